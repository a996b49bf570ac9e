// Saving an auto-mapped instrument into a scratch library through the whole window: the save
// menu, the name dialog, the overwrite question, the progress window and what a failure brings
// back; and the save menu's places on a flow of its own.

#include "AutoMapTestSupport.h"

#include "editor/instruments/InstrumentSaveFlow.h"
#include "processor/TemplateSession.h"
#include "sampler/SamplerTestSupport.h"

#include <regex>

using AutoMapTest::tone;
using Alert = TestSupport::RecordingDialogSeam::Alert;

namespace
{
// Drives a save through the recorded dialogs. A test maps a folder, opens the save menu with
// confirm(), then answers the newest menu or alert by its index, where 0 means dismissed or
// cancelled. Each answer may open the next dialog, so the newest one has to be looked up again
// after every step.
struct SaveWindow : AutoMapTest::Window
{
    // The folder's name matters: the name dialog suggests it for a new instrument.
    juce::File folder = library.scratch / "Felt Piano";

    // A folder of two agreeing tones mapped onto the selected part: the banner shows.
    void importForBanner (int rate = 44100, int bits = 16)
    {
        // The names agree with the pitches, C4 with 60 and G4 with 67, and this brings the banner.
        // A file named C4 that sounds 62 brings the results window instead.
        tone (folder, "Felt_C4.wav", 60, rate, bits);
        tone (folder, "Felt_G4.wav", 67, rate, bits);
        autoMap (folder);
        ASSERT_TRUE (banner().isVisible());
    }

    // Confirm & Save: the save menu it opened.
    TestSupport::RecordingDialogSeam::Menu& confirm()
    {
        // Counted before the click, so that the check below proves this click opened a menu and
        // lastMenu() is not an older one.
        const auto menus = seam.menus.size();
        click ("Confirm & Save");
        EXPECT_EQ (seam.menus.size(), menus + 1);
        return seam.lastMenu();
    }

    Alert& lastAlert() { return seam.lastAlert(); }
    // The index answerAlert() takes. At least one alert must have been shown, as the size is
    // unsigned and would wrap below zero.
    size_t last() const { return seam.alerts.size() - 1; }

    // Names the instrument in the open name dialog and presses Save or Cancel.
    void answerName (const juce::String& name, bool save, bool convert = false)
    {
        auto& dialog = lastAlert();
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_NE (dialog.window, nullptr);
        dialog.window->getTextEditor ("instrumentName")->setText (name);
        // The conversion option is one of the dialog's custom components and is found by its type.
        // In a dialog without one, `convert` has no effect.
        for (int i = 0; i < dialog.window->getNumCustomComponents(); ++i)
            if (auto* option = dynamic_cast<ConvertSamplesOption*> (dialog.window->getCustomComponent (i)))
                option->getToggle().setToggleState (convert, juce::dontSendNotification);
        seam.answerAlert (last(), save ? 1 : 0);
    }

    // The newest progress window, open or already closed, or null when no save has started. Tests
    // use the null to show that a cancelled flow never reached the save.
    Alert* progress()
    {
        auto found = alertsTitled ("Saving Instrument");
        return found.empty() ? nullptr : found.back();
    }

    // Waits for the progress window to close (the save's answer).
    void waitForSave()
    {
        ASSERT_NE (progress(), nullptr);
        // The window is looked up afresh on each check, and `answered` stays set after it closes,
        // so a save that finished early is still seen.
        EXPECT_TRUE (InstrumentTest::pumpUntil ([this] { return progress()->answered; }));
    }

    // Lists every file and not only .vin, so a leftover of another kind would upset the counts.
    // Sorted because a folder's listing has no fixed order.
    juce::Array<juce::File> saved() const
    {
        auto files = library.instruments.findChildFiles (juce::File::findFiles, false, "*");
        files.sort();
        return files;
    }
};

// The whole name has to match: 32 lower-case hex digits and ".vin". A file named after its
// instrument, such as "Soft Felt.vin", fails.
bool isFreshName (const juce::File& file)
{
    return std::regex_match (file.getFileName().toStdString(), std::regex ("[0-9a-f]{32}\\.vin"));
}

// cmp exits with 0 only for identical contents. A missing file gives another code and so counts as
// different.
bool sameBytes (const juce::File& a, const juce::File& b)
{
    return TestSupport::runProcess ({ "cmp", a.getFullPathName(), b.getFullPathName() }).exitCode == 0;
}
} // namespace

TEST (InstrumentSave, TheMenuOffersAnOverwriteOnlyWithInstrumentsInTheLibrary)
{
    SaveWindow w;
    w.importForBanner();
    auto& menu = w.confirm();
    EXPECT_EQ (InstrumentTest::menuText (menu.menu), "1 Save as New Instrument...; 2 Overwrite Existing Instrument...(off); ");
    // The menu is anchored to the banner even though confirming has just hidden it.
    EXPECT_EQ (menu.options.getTargetComponent(), &w.banner());
    EXPECT_FALSE (w.banner().isVisible()) << "Confirm hides the banner";
    // Dismissing the menu must end the flow there, with no name dialog.
    w.seam.answerMenu (w.seam.menus.size() - 1, 0);
    EXPECT_TRUE (w.seam.alerts.empty());

    w.library.addInstrument ("Old Piano", "old");
    // Confirm hid the banner and its button with it, so the folder is mapped again to bring them
    // back. The menu is then built anew and finds the added instrument.
    w.autoMap (w.folder);
    EXPECT_EQ (InstrumentTest::menuText (w.confirm().menu), "1 Save as New Instrument...; 2 Overwrite Existing Instrument...; ");
}

TEST (InstrumentSave, SaveAsNewWritesAFreshFileUnderTheTrimmedName)
{
    SaveWindow w;
    w.importForBanner();
    w.confirm();
    w.seam.answerMenu (w.seam.menus.size() - 1, 1);

    auto& dialog = w.lastAlert();
    EXPECT_EQ (dialog.request.title, "Name This Instrument");
    EXPECT_EQ (dialog.request.message, "What would you like to call the instrument?");
    EXPECT_EQ (dialog.request.icon, juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ (dialog.window->getTextEditor ("instrumentName")->getText(), "Felt Piano");

    w.answerName ("  Soft Felt  ", true);
    auto* progress = w.progress();
    ASSERT_NE (progress, nullptr);
    // The progress text quotes the name as typed, spaces included. Trimming shows only in the
    // stored name, checked below.
    EXPECT_EQ (progress->request.message, "Encrypting and saving \"  Soft Felt  \" to your VESK Library...");
    // Without buttons the user can't dismiss the window; it closes when the save gives its answer.
    EXPECT_TRUE (progress->request.buttons.empty());
    EXPECT_EQ (progress->request.icon, juce::MessageBoxIconType::NoIcon);
    w.waitForSave();
    EXPECT_TRUE (w.alertsTitled ("Couldn't save to VESK Library").empty());

    auto files = w.saved();
    ASSERT_EQ (files.size(), 1);
    EXPECT_TRUE (isFreshName (files[0])) << files[0].getFileName();
    EXPECT_EQ (InstrumentContainer::readName (files[0]), "Soft Felt");
    // Saving also points the selected part at the new file, so the session refers to the library's
    // copy.
    EXPECT_EQ (w.processor->getTemplateSession().getChannelInstrumentPaths()[(size_t) w.channel()], files[0].getFullPathName());

    // The same name again: a second file.
    w.autoMap (w.folder);
    w.confirm();
    w.seam.answerMenu (w.seam.menus.size() - 1, 1);
    w.answerName ("Soft Felt", true);
    w.waitForSave();
    files = w.saved();
    ASSERT_EQ (files.size(), 2);
    // The instrument's name plays no part in the file's name, so equal names don't collide and the
    // first save is left alone.
    EXPECT_NE (files[0].getFileName(), files[1].getFileName());
    for (const auto& f : files)
    {
        EXPECT_TRUE (isFreshName (f));
        EXPECT_EQ (InstrumentContainer::readName (f), "Soft Felt");
    }
}

TEST (InstrumentSave, AnOverwriteKeepsTheFileAndTakesTheNewName)
{
    SaveWindow w;
    // Added before the menu is opened, since the overwrite item is off while the library is empty.
    const auto old = w.library.addInstrument ("Old Piano", "old");
    w.importForBanner();
    w.confirm();
    // Item 2 opens a second menu, the picker, whose ids start at 1. "Old Piano" is the only
    // instrument and is therefore item 1.
    w.seam.answerMenu (w.seam.menus.size() - 1, 2);

    auto& picker = w.seam.lastMenu();
    EXPECT_TRUE (InstrumentTest::menuText (picker.menu).contains ("1 Old Piano"));
    // Unlike the save menu, the picker opens at the button with this text and not at the banner.
    EXPECT_EQ (picker.options.getTargetComponent(), w.buttonText (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb8")));
    w.seam.answerMenu (w.seam.menus.size() - 1, 1);

    EXPECT_EQ (w.lastAlert().request.title, "Overwrite \"Old Piano\"");
    // An overwrite suggests the replaced instrument's name, where a new save suggests the
    // folder's.
    EXPECT_EQ (w.lastAlert().window->getTextEditor ("instrumentName")->getText(), "Old Piano");
    w.answerName ("New Piano", true);

    auto& question = w.lastAlert();
    EXPECT_EQ (question.request.title, "Overwrite Instrument?");
    EXPECT_EQ (question.request.icon, juce::MessageBoxIconType::WarningIcon);
    // The question names the instrument being lost, "Old Piano", and not the new name just
    // entered.
    EXPECT_EQ (question.request.message,
               "This permanently replaces \"Old Piano\" with the newly Auto-Mapped instrument. This cannot be undone.");
    ASSERT_EQ (question.request.buttons.size(), 2u);
    EXPECT_EQ (question.request.buttons[0].text, "Overwrite");
    EXPECT_EQ (question.request.buttons[0].result, 1);
    EXPECT_EQ (question.request.buttons[1].text, "Cancel");
    EXPECT_EQ (question.request.buttons[1].result, 0);
    // Entering a name is not enough for an overwrite: no save may start until the question is
    // answered.
    EXPECT_EQ (w.progress(), nullptr);
    w.seam.answerAlert (w.last(), 1);

    EXPECT_EQ (w.progress()->request.message, "Encrypting and saving \"New Piano\" to your VESK Library...");
    w.waitForSave();
    const auto files = w.saved();
    ASSERT_EQ (files.size(), 1);
    // The path stays old.vin, with no fresh hex name, so whatever refers to the file by path still
    // finds it. Only the name stored inside changes.
    EXPECT_EQ (files[0], old);
    EXPECT_EQ (InstrumentContainer::readName (old), "New Piano");
}

TEST (InstrumentSave, EveryCancelWritesNothing)
{
    SaveWindow w;
    const auto old = w.library.addInstrument ("Old Piano", "old");
    // Kept outside the Instruments folder so that saved() doesn't count it. Comparing bytes with
    // it reveals a rewrite that the file list alone would miss.
    const auto copy = w.library.scratch / "old-copy.vin";
    ASSERT_TRUE (old.copyFileTo (copy));
    w.importForBanner();

    // Each function starts with the save menu open and ends at a different cancel, going one
    // dialog further in the later cases.
    struct Case { const char* name; std::function<void (SaveWindow&)> run; };
    const Case cases[] {
        { "menu dismissed", [] (SaveWindow& s) { s.seam.answerMenu (s.seam.menus.size() - 1, 0); } },
        { "name cancelled", [] (SaveWindow& s)
          {
              s.seam.answerMenu (s.seam.menus.size() - 1, 1);
              s.answerName ("Another", false);
          } },
        { "picker dismissed", [] (SaveWindow& s)
          {
              s.seam.answerMenu (s.seam.menus.size() - 1, 2);
              s.seam.answerMenu (s.seam.menus.size() - 1, 0);
          } },
        { "overwrite name cancelled", [] (SaveWindow& s)
          {
              s.seam.answerMenu (s.seam.menus.size() - 1, 2);
              s.seam.answerMenu (s.seam.menus.size() - 1, 1);
              s.answerName ("New", false);
          } },
        { "overwrite question cancelled", [] (SaveWindow& s)
          {
              s.seam.answerMenu (s.seam.menus.size() - 1, 2);
              s.seam.answerMenu (s.seam.menus.size() - 1, 1);
              // The name is accepted and conversion ticked, so the question is the last thing
              // between this case and a save.
              s.answerName ("New", true, true);
              ASSERT_EQ (s.lastAlert().request.title, "Overwrite Instrument?");
              s.seam.answerAlert (s.last(), 0);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The case before left the banner hidden, so the folder is mapped again to get its button
        // back.
        w.autoMap (w.folder);
        w.confirm();
        c.run (w);
        // Gives a save started by mistake time to show itself before the checks that nothing
        // happened.
        InstrumentTest::pumpFor (50);
        EXPECT_EQ (w.progress(), nullptr);
        EXPECT_EQ (w.saved(), juce::Array<juce::File> { old });
        EXPECT_TRUE (sameBytes (old, copy));
        EXPECT_NE (w.processor->getSampler().getAutoMapped(), nullptr) << "the import stays pending";
    }
}

// A refused save closes the progress window, shows why, and then the banner comes back.
TEST (InstrumentSave, ABlankNameFailsAndTheBannerComesBack)
{
    SaveWindow w;
    w.importForBanner();
    // The shift comes before the text is read, so the banner that returns must match its state
    // after the shift.
    w.click ("Pitch +1");
    const auto shownReport = w.banner().message.getText();
    w.confirm();
    w.seam.answerMenu (w.seam.menus.size() - 1, 1);
    // Three spaces trim to nothing, and the save refuses an empty name.
    w.answerName ("   ", true);

    auto* progress = w.progress();
    ASSERT_NE (progress, nullptr);
    // Nothing is pumped or waited for here: the refusal has closed the progress window by the time
    // answerName() returns.
    EXPECT_TRUE (progress->answered && progress->window == nullptr) << "opened and closed again";
    const auto failed = w.alertsTitled ("Couldn't save to VESK Library");
    ASSERT_EQ (failed.size(), 1u);
    // The later index shows the order: the failure alert comes after the progress window, not
    // underneath it.
    EXPECT_GT (w.indexOf (failed[0]), w.indexOf (progress));
    EXPECT_EQ (failed[0]->request.message, "Enter a name for the instrument.");
    EXPECT_EQ (failed[0]->request.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_TRUE (w.saved().isEmpty());
    // While the failure alert is open the banner stays away. Answering the alert is what brings it
    // back.
    EXPECT_FALSE (w.banner().isVisible());

    w.seam.answerAlert (w.indexOf (failed[0]), 1);
    EXPECT_TRUE (w.banner().isVisible());
    EXPECT_EQ (w.banner().message.getText(), shownReport);

    // And it saves from there.
    w.confirm();
    w.seam.answerMenu (w.seam.menus.size() - 1, 1);
    w.answerName ("Felt", true);
    w.waitForSave();
    EXPECT_EQ (w.saved().size(), 1);
}

// From the results window: the menu opens at its "Save...", the progress closes the window, and a
// failure opens it again.
TEST (InstrumentSave, FromTheResultsWindowAFailureOpensItAgain)
{
    SaveWindow w;
    // Named C4, which is 60, but sounding 62. The disagreement opens the results window in place
    // of the banner.
    tone (w.folder, "Lead_C4.wav", 62);
    tone (w.folder, "Lead_G4.wav", 67);
    w.autoMap (w.folder);
    ASSERT_NE (w.resultsWindow(), nullptr);
    auto* save = AutoMapTest::Window::resultsButton ("Save...");
    ASSERT_NE (save, nullptr);
    AutoMapTest::Window::click (save);
    ASSERT_FALSE (w.seam.menus.empty());
    // The menu belongs to the button that was clicked, not to the window around it.
    EXPECT_EQ (w.seam.lastMenu().options.getTargetComponent(), save);
    w.seam.answerMenu (w.seam.menus.size() - 1, 1);
    // An empty name is a simple way to make the save fail without touching the disk.
    w.answerName ("", true);
    InstrumentTest::pumpFor (30);
    EXPECT_EQ (w.resultsWindow(), nullptr);
    const auto failed = w.alertsTitled ("Couldn't save to VESK Library");
    ASSERT_EQ (failed.size(), 1u);
    EXPECT_FALSE (w.banner().isVisible());

    w.seam.answerAlert (w.indexOf (failed[0]), 1);
    ASSERT_NE (w.resultsWindow(), nullptr);
    // The import returns to the place it was saved from, so the window opens again and the banner
    // doesn't.
    EXPECT_FALSE (w.banner().isVisible());

    // Cancel Import closes it for good; a save failing then brings nothing back.
    AutoMapTest::Window::click (AutoMapTest::Window::resultsButton ("Cancel Import"));
    InstrumentTest::pumpFor (30);
    EXPECT_EQ (w.resultsWindow(), nullptr);
    // Cancel Import drops the pending mapping itself, while cancelling a save dialog keeps it.
    EXPECT_EQ (w.processor->getSampler().getAutoMapped(), nullptr);
}

// Converted, a 24-bit 48 kHz zone is stored as 16-bit 44.1 kHz; otherwise byte for byte.
TEST (InstrumentSave, TheConversionChoiceDecidesHowZonesAreStored)
{
    // Both runs start from the same 24-bit, 48 kHz tones in a new window and library, so only the
    // toggle can account for a difference.
    for (const auto convert : { true, false })
    {
        SCOPED_TRACE (convert);
        SaveWindow w;
        w.importForBanner (48000, 24);
        w.confirm();
        w.seam.answerMenu (w.seam.menus.size() - 1, 1);
        w.answerName ("Felt", true, convert);
        w.waitForSave();
        const auto files = w.saved();
        ASSERT_EQ (files.size(), 1);

        const auto dump = w.library.scratch / "dump";
        dump.createDirectory();
        // The tool unpacks the saved container into the dump folder, so the stored samples can be
        // checked apart from the sampler's own reader.
        const auto result = SamplerTestSupport::containerTool ({ "vin-dump", SamplerTestSupport::keyHex(),
                                                                 files[0].getFullPathName(), dump.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto zone = dump.getChildFile ("zone-0.bin");
        const auto wav = w.library.scratch / "zone.wav";
        // The copy has a .wav extension, which tells soxi how to read it.
        ASSERT_TRUE (zone.copyFileTo (wav));
        // soxi prints one property for each option: -b the bits per sample, -r the sample rate.
        auto soxi = [&] (const char* option) { return TestSupport::runProcess ({ "soxi", option, wav.getFullPathName() }).output.trim(); };
        EXPECT_EQ (soxi ("-b"), convert ? "16" : "24");
        EXPECT_EQ (soxi ("-r"), convert ? "44100" : "48000");
        // Zone 0 may come from either tone, so a match with one of them is enough. Converted audio
        // can't match, hence the condition.
        if (! convert)
            EXPECT_TRUE (sameBytes (zone, w.folder.getChildFile ("Felt_C4.wav")) || sameBytes (zone, w.folder.getChildFile ("Felt_G4.wav")));
    }
}

//==================================================================================================
// The save menu's place, on a flow of its own.

namespace
{
// Supplies only the components a menu could open at. The other calls do nothing, because the test
// shows the menu and never answers it.
struct PlaceHost : InstrumentSaveFlow::Host
{
    juce::Component banner, window, instrumentButton;
    bool windowOpen = false;
    // Differs from all the expected targets, so a save menu that opened here would fail each case.
    juce::Component* menuAnchor() override { return &instrumentButton; }
    juce::Component* openImportResultsWindow() override { return windowOpen ? &window : nullptr; }
    juce::Component& importBannerComponent() override { return banner; }
    juce::Component* alertParent() override { return nullptr; }
    void askInstrumentNameThen (const juce::String&, const juce::String&, NameInstrumentContinuation) override {}
    void closeImportResultsWindow() override {}
    void updateInstrumentStatusLabel() override {}
    void restoreImportAfterFailedSave (const juce::File&, bool) override {}
};
} // namespace

TEST (InstrumentSave, TheMenuOpensAtTheAnchorElseTheWindowElseTheBanner)
{
    InstrumentTest::ScratchLibrary library;
    TestSupport::RecordingDialogSeam seam;
    PlaceHost host;
    juce::Component anchor;
    // Declared last and so destroyed first, before the processor, seam and host it was given.
    InstrumentSaveFlow flow (*library.processor, seam, host);

    struct Case { bool windowOpen; juce::Component* anchor; juce::Component* target; };
    // A given anchor wins whether or not the window is open. Without one, an open window comes
    // before the banner.
    const Case cases[] {
        { false, nullptr, &host.banner },
        { true, nullptr, &host.window },
        { true, &anchor, &anchor },
        { false, &anchor, &anchor },
    };
    for (const auto& c : cases)
    {
        host.windowOpen = c.windowOpen;
        flow.showAutoMapSaveOrOverwriteMenu (library.scratch / "Piano", c.anchor);
        EXPECT_EQ (seam.lastMenu().options.getTargetComponent(), c.target);
    }
}
