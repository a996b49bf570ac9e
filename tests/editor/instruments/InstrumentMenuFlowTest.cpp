// The instrument menu flow on a real processor, every menu, chooser and alert answered through
// the recording seam: the menu's items, the picker, the chooser, loading with feedback, the
// recent list, and answers that arrive after the flow has gone.

#include "editor/instruments/InstrumentMenuFlow.h"
#include "editor/instruments/InstrumentTestSupport.h"
#include "editor/instruments/InstrumentTexts.h"
#include "editor/instruments/MenuText.h"
#include "processor/TemplateSession.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

using InstrumentTest::menuText;
using InstrumentTest::pumpUntil;
using juce::File;
using juce::String;

namespace
{
struct FakeHost : InstrumentMenuFlow::Host
{
    explicit FakeHost (VeskSamplerAudioProcessor& p) : processor (p) {}

    juce::Component* menuAnchor() override { return &button; }
    std::unique_ptr<juce::FileChooser>& chooserHolder() override { return chooser; }
    bool requireVeskLibrary() override
    {
        ++libraryAsks;
        return libraryReady;
    }
    void setInstrumentStatusText (const String& text, juce::Colour colour) override
    {
        statusText = text;
        statusColour = colour;
        shownTexts.add (text);
    }
    void updateInstrumentStatusLabel() override
    {
        ++refreshes;
        const auto shown = composeInstrumentStatus (InstrumentStatusValues::read (processor));
        setInstrumentStatusText (shown.status, shown.colour);
    }
    void chooseInstrumentFolder() override { ++folderChoices; }
    void deleteInstrument() override { ++deletes; }

    VeskSamplerAudioProcessor& processor;
    juce::TextButton button;
    std::unique_ptr<juce::FileChooser> chooser;
    bool libraryReady = true;
    int libraryAsks = 0, refreshes = 0, folderChoices = 0, deletes = 0;
    String statusText;
    juce::Colour statusColour;
    juce::StringArray shownTexts;
};

struct InstrumentMenuFlowTest : ::testing::Test
{
    InstrumentTest::ScratchLibrary library;
    VeskSamplerAudioProcessor& p = *library.processor;
    TestSupport::RecordingDialogSeam seam;
    FakeHost host { p };
    std::unique_ptr<InstrumentMenuFlow> flow = std::make_unique<InstrumentMenuFlow> (p, seam, host);

    TemplateSession& session() { return p.getTemplateSession(); }
    int channel() { return p.getSelectedPartChannel(); }

    // Loads through the flow and waits for the status to be refreshed.
    void loadAndWait (const File& file)
    {
        const auto before = host.refreshes;
        flow->loadInstrumentFileWithFeedback (file);
        ASSERT_TRUE (pumpUntil ([&] { return host.refreshes > before; })) << file.getFullPathName();
    }

    File instrument (const String& name, int low = -1, int high = -1)
    {
        return InstrumentTest::writeInstrument (library.scratch / (name + ".vin"), name, library.wav, { {} }, {}, low, high);
    }
};
} // namespace

// Red "Loading Piano..." while the load runs, then the dim status with the instrument's range;
// a corrupt file gives the reader's text in an alert and the label shows what the channel holds.
TEST_F (InstrumentMenuFlowTest, LoadingShowsFeedbackThenTheStatus)
{
    const auto piano = instrument ("Piano", 36, 84);
    flow->loadInstrumentFileWithFeedback (piano);
    EXPECT_EQ (host.statusText, "Loading Piano...");
    EXPECT_EQ (host.statusColour, instrumentAlertColour);
    ASSERT_TRUE (pumpUntil ([&] { return host.refreshes > 0; }));
    EXPECT_EQ (host.statusText, "Instrument: Piano, Range: C2-C6");
    EXPECT_EQ (host.statusColour, Palette::dimText);
    EXPECT_TRUE (seam.alerts.empty());
    EXPECT_EQ (session().getRecentInstruments(), juce::StringArray (piano.getFullPathName()));

    const auto corrupt = library.scratch / "Broken.vin";
    corrupt.replaceWithText ("VESKGIN1 but nothing after");
    loadAndWait (corrupt);
    EXPECT_EQ (host.shownTexts[host.shownTexts.size() - 2], "Loading Broken...");
    ASSERT_EQ (seam.alerts.size(), 1u);
    const auto& alert = seam.lastAlert().request;
    EXPECT_EQ (alert.title, "Couldn't load instrument");
    EXPECT_TRUE (alert.message.startsWith ("Instrument file is truncated")) << alert.message;
    EXPECT_TRUE (alert.message.contains (corrupt.getFullPathName()));
    EXPECT_EQ (alert.icon, juce::MessageBoxIconType::WarningIcon);
    ASSERT_EQ (alert.buttons.size(), 1u);
    EXPECT_EQ (alert.buttons[0].text, "OK");
    EXPECT_EQ (host.statusText, "Instrument: Piano, Range: C2-C6");
}

// The eleventh load drops the oldest; loading one already listed moves it up without a copy.
TEST_F (InstrumentMenuFlowTest, RecentsKeepTenNewestFirstWithoutCopies)
{
    juce::StringArray loaded;
    for (int i = 0; i < 11; ++i)
    {
        const auto file = instrument ("Keys " + String (i));
        loadAndWait (file);
        loaded.insert (0, file.getFullPathName());
    }
    auto expected = loaded;
    expected.remove (10);
    EXPECT_EQ (session().getRecentInstruments(), expected);

    loadAndWait (File (loaded[5]));
    expected.move (5, 0);
    EXPECT_EQ (session().getRecentInstruments(), expected);
    EXPECT_EQ (session().getRecentInstruments().size(), 10);

    flow->showInstrumentMenu();
    const auto* recent = InstrumentTest::subMenu (seam.lastMenu().menu, "Recent");
    ASSERT_NE (recent, nullptr);
    EXPECT_TRUE (menuText (*recent).startsWith ("1000 Keys 5; 1001 Keys 10; 1002 Keys 9; "));
    EXPECT_EQ (seam.lastMenu().options.getTargetComponent(), &host.button);
}

// The handler's items on the selected part's channel.
TEST_F (InstrumentMenuFlowTest, MenuItemsDoWhatTheySay)
{
    ASSERT_TRUE (p.addPart());
    const auto piano = instrument ("Piano");
    loadAndWait (piano);
    const auto ch = channel();
    session().setMissingInstrumentPath (ch, "/lib/Lost.vin");

    // 2: sounds, both path entries and the missing text gone.
    flow->handleInstrumentMenuResult (2, {});
    EXPECT_FALSE (p.getSampler().hasChannelInstrument (ch));
    EXPECT_EQ (p.getSampler().getSynth().getNumSoundsInList(), 0);
    EXPECT_TRUE (session().getChannelInstrumentPaths()[(size_t) ch].isEmpty());
    EXPECT_TRUE (session().getMissingInstrumentPaths()[(size_t) ch].isEmpty());
    EXPECT_TRUE (host.statusText.startsWith ("No instrument loaded"));
    EXPECT_EQ (host.statusColour, Palette::dimText);

    // 3 and 4 hand over to the editor; 0 does nothing.
    flow->handleInstrumentMenuResult (3, {});
    flow->handleInstrumentMenuResult (4, {});
    flow->handleInstrumentMenuResult (0, {});
    EXPECT_EQ (host.folderChoices, 1);
    EXPECT_EQ (host.deletes, 1);

    // 5 empties the recent list.
    ASSERT_FALSE (session().getRecentInstruments().isEmpty());
    flow->handleInstrumentMenuResult (5, {});
    EXPECT_TRUE (session().getRecentInstruments().isEmpty());

    // 1 opens the picker only once the library is there.
    host.libraryReady = false;
    flow->handleInstrumentMenuResult (1, {});
    EXPECT_EQ (host.libraryAsks, 1);
    EXPECT_TRUE (seam.menus.empty());
    host.libraryReady = true;
    flow->handleInstrumentMenuResult (1, {});
    ASSERT_EQ (seam.menus.size(), 1u);
    EXPECT_EQ (menuText (seam.lastMenu().menu), "1 Browse for File...; ");
}

// A recent item loads the path its label showed, even when a load ending while the menu was open
// reordered the list; a relative path fails with the alert without becoming a file.
TEST_F (InstrumentMenuFlowTest, RecentItemsLoadWhatTheyShowed)
{
    const auto a = instrument ("Alpha"), b = instrument ("Beta");
    loadAndWait (a);
    loadAndWait (b);
    flow->showInstrumentMenu(); // Beta 1000, Alpha 1001
    loadAndWait (a);            // now Alpha first; item 1001 still stands for Alpha
    const auto before = host.refreshes;
    seam.answerMenu (0, 1001);
    EXPECT_EQ (host.statusText, "Loading Alpha...");
    ASSERT_TRUE (pumpUntil ([&] { return host.refreshes > before; }));
    EXPECT_TRUE (host.statusText.startsWith ("Instrument: Alpha, Range: ")) << host.statusText;

    // A path a host's state brought: relative, with a control character.
    session().setRecentInstruments ({ "Relative/Ghost\x01.vin", a.getFullPathName() });
    flow->showInstrumentMenu();
    EXPECT_TRUE (menuText (seam.lastMenu().menu).contains ("Recent[1000 Ghost\x01; 1001 Alpha; "));
    seam.answerMenu (seam.menus.size() - 1, 1000);
    ASSERT_EQ (seam.alerts.size(), 1u);
    EXPECT_EQ (seam.lastAlert().request.title, "Couldn't load instrument");
    EXPECT_EQ (seam.lastAlert().request.message, "Instrument file not found: Relative/Ghost\x01.vin");
    EXPECT_TRUE (host.shownTexts.contains ("Loading Ghost\x01..."));
    EXPECT_TRUE (host.statusText.startsWith ("Instrument: Alpha, Range: ")) << host.statusText;

    // A gone file loads through the same path and fails with the reader's text.
    const auto gone = library.scratch / "Gone.vin";
    session().setRecentInstruments ({ gone.getFullPathName() });
    flow->showInstrumentMenu();
    seam.answerMenu (seam.menus.size() - 1, 1000);
    ASSERT_TRUE (pumpUntil ([&] { return seam.alerts.size() == 2; }));
    EXPECT_EQ (seam.lastAlert().request.message, "Instrument file not found: " + gone.getFullPathName());
}

// The picker loads the entry it listed; "Browse for File..." opens the mapping chooser, whose
// folder or cancel does nothing and whose file loads.
TEST_F (InstrumentMenuFlowTest, PickerAndChooser)
{
    const auto strings = library.addInstrument ("Warm Strings");
    library.addInstrument ("Snare Kit");
    flow->showInstrumentPicker();
    ASSERT_EQ (seam.menus.size(), 1u);
    EXPECT_EQ (menuText (seam.lastMenu().menu),
               "Strings[1001 Warm Strings; ]; Percussion[1000 Snare Kit; ]; -; 1 Browse for File...; ");

    // The listed file is loaded even when the folder changed after the listing.
    library.addInstrument ("Another Strings");
    seam.answerMenu (0, 1001);
    ASSERT_TRUE (pumpUntil ([&] { return host.statusText.startsWith ("Instrument: Warm Strings"); }));
    seam.answerMenu (0, 7); // already answered: nothing more

    flow->showInstrumentPicker();
    seam.answerMenu (1, 1);
    ASSERT_EQ (seam.choosers.size(), 1u);
    const auto& request = seam.lastChooser().request;
    EXPECT_EQ (request.title, "Select an instrument mapping (.json or .sfz)");
    EXPECT_EQ (request.patterns, "*.json;*.sfz");
    EXPECT_EQ (request.startFile, File());
    EXPECT_NE (request.flags & juce::FileBrowserComponent::openMode, 0);
    EXPECT_EQ (request.flags & juce::FileBrowserComponent::canSelectMultipleItems, 0);
    EXPECT_NE (host.chooser, nullptr);

    const auto refreshes = host.refreshes;
    seam.answerChooser (0, { library.scratch.dir });
    flow->chooseInstrumentFile();
    seam.answerChooser (1, {});
    InstrumentTest::pumpFor (100);
    EXPECT_EQ (host.refreshes, refreshes);

    const auto sfz = library.scratch / "Mapped.sfz";
    sfz.replaceWithText ("<region> sample=" + library.wav.getFullPathName() + " lokey=0 hikey=127 pitch_keycenter=60\n");
    flow->chooseInstrumentFile();
    seam.answerChooser (2, { sfz });
    EXPECT_EQ (host.statusText, "Loading Mapped...");
    ASSERT_TRUE (pumpUntil ([&] { return host.refreshes > refreshes; }));
    EXPECT_TRUE (seam.alerts.empty()) << seam.lastAlert().request.message;
    EXPECT_EQ (session().getRecentInstruments()[0], sfz.getFullPathName());
}

// Closing the editor (the flow goes) with a menu, the picker, the chooser, an alert or a load
// under way, then the processor: the answers that come later do nothing, and the open alert is
// dismissed.
TEST_F (InstrumentMenuFlowTest, AnswersAfterTheFlowWentDoNothing)
{
    library.addInstrument ("Piano");
    flow->showInstrumentMenu();
    flow->showInstrumentPicker();
    flow->chooseInstrumentFile();
    const auto corrupt = library.scratch / "Broken.vin";
    corrupt.replaceWithText ("nothing");
    loadAndWait (corrupt);
    ASSERT_EQ (seam.alerts.size(), 1u);
    flow->loadInstrumentFileWithFeedback (instrument ("Late"));

    const auto refreshes = host.refreshes;
    const auto texts = host.shownTexts.size();
    flow = nullptr;
    EXPECT_TRUE (seam.alerts[0].dismissed);
    library.processor = nullptr; // the plug-in unloaded too

    seam.answerMenu (0, 1);
    seam.answerMenu (1, 1000);
    seam.answerChooser (0, { library.instruments.getChildFile ("Piano.vin") });
    InstrumentTest::pumpFor (500);
    EXPECT_EQ (seam.menus.size(), 2u);
    EXPECT_EQ (seam.choosers.size(), 1u);
    EXPECT_EQ (host.refreshes, refreshes);
    EXPECT_EQ (host.shownTexts.size(), texts);
}
