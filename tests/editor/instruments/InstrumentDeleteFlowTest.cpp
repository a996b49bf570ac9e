// Deleting an instrument on a real processor and a scratch library, answered through the
// recording seam: exactly the listed file goes, Cancel deletes nothing, the recents are cleaned
// in order, and what changed on disk after the listing is refused rather than deleted.

#include "editor/instruments/InstrumentDeleteFlow.h"
#include "editor/instruments/InstrumentTestSupport.h"
#include "editor/instruments/MenuText.h"
#include "processor/TemplateSession.h"

#include <gtest/gtest.h>

#include <tuple>

using InstrumentTest::menuText;
using juce::File;
using juce::String;

namespace
{
struct FakeHost : InstrumentDeleteFlow::Host
{
    juce::Component* menuAnchor() override { return &button; }
    juce::TextButton button;
};

struct InstrumentDeleteFlowTest : ::testing::Test
{
    InstrumentTest::ScratchLibrary library;
    VeskSamplerAudioProcessor& p = *library.processor;
    TestSupport::RecordingDialogSeam seam;
    FakeHost host;
    std::unique_ptr<InstrumentDeleteFlow> flow = std::make_unique<InstrumentDeleteFlow> (p, seam, host);

    TemplateSession& session() { return p.getTemplateSession(); }

    juce::StringArray filesLeft()
    {
        juce::StringArray names;
        for (const auto& f : library.instruments.findChildFiles (File::findFilesAndDirectories, false))
            names.add (f.getFileName());
        names.sort (true);
        return names;
    }

    // The picker's item for the chosen instrument, then the answer to the warning.
    void pickAndAnswer (int itemId, int button)
    {
        seam.answerMenu (seam.menus.size() - 1, itemId);
        ASSERT_FALSE (seam.alerts.empty());
        seam.answerAlert (seam.alerts.size() - 1, button);
    }
};
} // namespace

// With three string instruments the picker shows one "Strings" submenu; the second item asks
// about exactly that instrument, and "Delete" removes exactly its file. The recents lose it and
// every other entry whose file is gone (empty and relative ones too), keeping their order; a part
// playing it keeps its sounds.
TEST_F (InstrumentDeleteFlowTest, DeletesExactlyTheChosenFileAndCleansTheRecents)
{
    const auto cello = library.addInstrument ("Cello");
    const auto viola = library.addInstrument ("Viola");
    const auto violin = library.addInstrument ("Violin");
    const auto elsewhere = InstrumentTest::writeInstrument (library.scratch / "Elsewhere.vin", "Elsewhere", library.wav);
    ASSERT_TRUE (p.addPart());
    String error;
    ASSERT_TRUE (p.getSampler().loadInstrumentForChannel (p.getSelectedPartChannel(), viola, error)) << error;
    session().setRecentInstruments (InstrumentTest::strings ({ cello.getFullPathName(), (library.scratch / "Gone.vin").getFullPathName(),
                                      viola.getFullPathName(), "relative.vin", elsewhere.getFullPathName() }));

    flow->deleteInstrument();
    ASSERT_EQ (seam.menus.size(), 1u);
    EXPECT_EQ (menuText (seam.lastMenu().menu), "Strings[1 Cello; 2 Viola; 3 Violin; ]; ");
    EXPECT_EQ (seam.lastMenu().options.getTargetComponent(), &host.button);

    seam.answerMenu (0, 2);
    ASSERT_EQ (seam.alerts.size(), 1u);
    const auto& warning = seam.lastAlert().request;
    EXPECT_EQ (warning.title, "Delete Instrument?");
    EXPECT_EQ (warning.message, "This permanently deletes \"Viola\" from your VESK Library. This cannot be undone.");
    EXPECT_EQ (warning.icon, juce::MessageBoxIconType::WarningIcon);
    ASSERT_EQ (warning.buttons.size(), 2u);
    EXPECT_EQ (warning.buttons[0].text, "Delete");
    EXPECT_EQ (warning.buttons[1].text, "Cancel");

    seam.answerAlert (0, warning.buttons[0].result);
    EXPECT_EQ (filesLeft(), InstrumentTest::strings ({ "Cello.vin", "Violin.vin" }));
    EXPECT_EQ (seam.alerts.size(), 1u);
    EXPECT_EQ (session().getRecentInstruments(), InstrumentTest::strings ({ cello.getFullPathName(), elsewhere.getFullPathName() }));
    EXPECT_TRUE (p.getSampler().hasChannelInstrument (p.getSelectedPartChannel()));
    EXPECT_EQ (p.getSampler().getChannelName (p.getSelectedPartChannel()), "Viola");
}

// "Cancel", closing the warning and dismissing the picker delete nothing and leave the recents.
TEST_F (InstrumentDeleteFlowTest, CancelDeletesNothing)
{
    const auto cello = library.addInstrument ("Cello");
    const auto recents = InstrumentTest::strings ({ cello.getFullPathName(), (library.scratch / "Gone.vin").getFullPathName() });

    for (const auto& [what, menuAnswer, alertAnswer] : { std::tuple { "Cancel", 1, 0 }, std::tuple { "picker dismissed", 0, -1 } })
    {
        SCOPED_TRACE (what);
        session().setRecentInstruments (recents);
        const auto alertsBefore = seam.alerts.size();
        flow->deleteInstrument();
        seam.answerMenu (seam.menus.size() - 1, menuAnswer);
        if (alertAnswer >= 0)
            seam.answerAlert (seam.alerts.size() - 1, alertAnswer);
        else
            EXPECT_EQ (seam.alerts.size(), alertsBefore);
        EXPECT_EQ (filesLeft(), InstrumentTest::strings ({ "Cello.vin" }));
        EXPECT_EQ (session().getRecentInstruments(), recents);
    }
}

// No library, an empty one, or one whose instruments don't read: "No Instruments", no picker.
TEST_F (InstrumentDeleteFlowTest, NoInstrumentsToDelete)
{
    struct Case
    {
        const char* what;
        std::function<void()> setUp;
    };

    const Case cases[] {
        { "empty library", [] {} },
        { "only a file that isn't an instrument", [&] { library.instruments.getChildFile ("Note.vin").replaceWithText ("hello"); } },
        { "no Instruments folder", [&] { library.instruments.deleteRecursively(); } },
        { "no library root", [&] { library.root.deleteRecursively(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.setUp();
        const auto before = seam.alerts.size();
        flow->deleteInstrument();
        EXPECT_TRUE (seam.menus.empty());
        ASSERT_EQ (seam.alerts.size(), before + 1);
        const auto& alert = seam.lastAlert().request;
        EXPECT_EQ (alert.title, "No Instruments");
        EXPECT_EQ (alert.message, "Your VESK Library has no instruments to delete.");
        EXPECT_EQ (alert.icon, juce::MessageBoxIconType::InfoIcon);
        ASSERT_EQ (alert.buttons.size(), 1u);
        EXPECT_EQ (alert.buttons[0].text, "OK");
    }
}

// What changed between the listing and "Delete": a folder in the file's place, the file replaced
// by one that isn't an instrument, or the Instruments folder swapped for another through a link
// are refused with "Couldn't delete instrument" and delete nothing; a file already gone counts
// as deleted; a link to an instrument goes, its target stays. The recents are cleaned each time.
TEST_F (InstrumentDeleteFlowTest, WhatChangedAfterTheListingIsRefused)
{
    const auto target = InstrumentTest::writeInstrument (library.scratch / "Target.vin", "Linked Cello", library.wav);

    struct Case
    {
        const char* what;
        std::function<void (const File& chosen)> change;
        bool refused;
        juce::StringArray left;
    };

    const Case cases[] {
        { "a non-empty folder in its place", [] (const File& f)
          {
              f.deleteFile();
              f.getChildFile ("inside.txt").create();
          }, true, { "Cello.vin" } },
        { "replaced by another kind of file", [] (const File& f) { f.replaceWithText ("not an instrument"); }, true, { "Cello.vin" } },
        { "already gone", [] (const File& f) { f.deleteFile(); }, false, {} },
        { "its folder moved away, a link left in its place", [&] (const File&)
          {
              const auto moved = library.scratch / "Moved Instruments";
              ASSERT_TRUE (library.instruments.moveFileTo (moved));
              ASSERT_TRUE (moved.createSymbolicLink (library.instruments, true));
          }, true, { "Cello.vin" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        library.instruments.deleteRecursively();
        (library.scratch / "Moved Instruments").deleteRecursively();
        library.setRoot();
        const auto cello = library.addInstrument ("Cello");
        session().setRecentInstruments (InstrumentTest::strings ({ (library.scratch / "Gone.vin").getFullPathName(), target.getFullPathName() }));

        flow->deleteInstrument();
        seam.answerMenu (seam.menus.size() - 1, 1);
        c.change (cello);
        const auto alertsBefore = seam.alerts.size();
        seam.answerAlert (seam.alerts.size() - 1, 1);

        if (c.refused)
        {
            ASSERT_EQ (seam.alerts.size(), alertsBefore + 1);
            EXPECT_EQ (seam.lastAlert().request.title, "Couldn't delete instrument");
            EXPECT_EQ (seam.lastAlert().request.message, "\"Cello\" couldn't be deleted.");
            EXPECT_EQ (seam.lastAlert().request.icon, juce::MessageBoxIconType::WarningIcon);
        }
        else
        {
            EXPECT_EQ (seam.alerts.size(), alertsBefore);
        }
        EXPECT_EQ (filesLeft(), c.left);
        EXPECT_EQ (session().getRecentInstruments(), juce::StringArray (target.getFullPathName()));
    }

    // A link in the folder goes, never the file it points at.
    library.instruments.deleteRecursively();
    (library.scratch / "Moved Instruments").deleteRecursively();
    library.setRoot();
    ASSERT_TRUE (target.createSymbolicLink (library.instruments.getChildFile ("Link.vin"), true));
    flow->deleteInstrument();
    EXPECT_EQ (menuText (seam.lastMenu().menu), "Strings[1 Linked Cello; ]; ");
    pickAndAnswer (1, 1);
    EXPECT_TRUE (filesLeft().isEmpty());
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (InstrumentContainer::readName (target), "Linked Cello");
}

// The editor closing with the picker or the warning open: later answers delete nothing and the
// open warning is dismissed.
TEST_F (InstrumentDeleteFlowTest, AnswersAfterTheFlowWentDoNothing)
{
    library.addInstrument ("Cello");
    flow->deleteInstrument();
    flow->deleteInstrument();
    seam.answerMenu (1, 1);
    ASSERT_EQ (seam.alerts.size(), 1u);

    flow = nullptr;
    EXPECT_TRUE (seam.alerts[0].dismissed);
    library.processor = nullptr;
    seam.answerMenu (0, 1);
    seam.answerAlert (0, 1);
    EXPECT_EQ (seam.alerts.size(), 1u);
    EXPECT_EQ (filesLeft(), InstrumentTest::strings ({ "Cello.vin" }));
}
