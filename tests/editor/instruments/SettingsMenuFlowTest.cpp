// The settings menu flow on a real processor over a library of the test's own, every menu and
// alert answered through the recording seam: what each id does, checked from outside (the
// settings files read by another program, a parameter listener, a host transport on a thread of
// its own), the skin reports, the template export, and answers that arrive after the flow has gone.

#include "control/ExternalControlMappings.h"
#include "control/ExternalControlSettings.h"
#include "editor/LibrarySkinAccess.h"
#include "editor/instruments/InstrumentTestSupport.h"
#include "editor/instruments/MenuText.h"
#include "editor/instruments/SettingsMenuFlow.h"
#include "processor/HostTransport.h"
#include "processor/ParameterIds.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/UndoHistory.h"
#include "ui/skins/SkinManager.h"

#include <gtest/gtest.h>

using InstrumentTest::menuText;
using InstrumentTest::pumpUntil;

namespace
{
// Reads the value through a separate Python program, so a test sees what is on disk and not what
// this process holds in memory. With countChildren the program is also given "children", and
// callers compare the answer with a number of entries, such as "11". A failing run fails the test
// but doesn't stop it: its trimmed output is still returned.
juce::String readSetting (const juce::File& file, const juce::String& key, bool countChildren = false)
{
    juce::StringArray args { key };
    if (countChildren)
        args.add ("children");
    // The file goes in front of what was added before, so the program gets file, key and then, if
    // asked for, "children".
    args.insert (0, file.getFullPathName());
    const auto result = TestSupport::runPythonTool ("read_properties.py", args);
    EXPECT_EQ (result.exitCode, 0) << result.output;
    return result.output.trim();
}

// A skin folder made by ImageMagick whose skin.json names `missing` pictures that aren't there.
juce::File makeSkinWithMissingFiles (const juce::File& skins, const juce::String& name, int missing)
{
    // The background picture is really made and only the knob pictures are left out, so `missing`
    // is exactly the number of files that can't be found. With 0 the "knobs" object is empty and
    // the skin has nothing to complain about.
    const juce::File folder (skins.getFullPathName() + "/" + name);
    folder.createDirectory();
    const auto made = TestSupport::runProcess ({ "convert", "-size", "16x16", "xc:blue",
                                                 "PNG32:" + folder.getChildFile ("back.png").getFullPathName() });
    EXPECT_EQ (made.exitCode, 0) << made.output;
    juce::String knobs;
    // Two missing pictures give "k00": { "body": "gone00.png" }, "k01": { "body": "gone01.png" }.
    // The padding to two digits keeps the order by name equal to the order by number, which the
    // expected warnings rely on once there are more than ten.
    for (int i = 0; i < missing; ++i)
        knobs << (i > 0 ? ", " : "") << "\"k" << juce::String (i).paddedLeft ('0', 2) << "\": { \"body\": \"gone"
              << juce::String (i).paddedLeft ('0', 2) << ".png\" }";
    EXPECT_TRUE (folder.getChildFile ("skin.json").replaceWithText ("{ \"background\": \"back.png\", \"knobs\": { " + knobs + " } }"));
    return folder;
}

// The order of the members matters. The flow takes references to the processor, the skins and the
// seam, and its hooks capture the fixture, so it is declared last: it is built after everything it
// uses and destroyed before it.
struct SettingsMenuFlowTest : ::testing::Test
{
    InstrumentTest::ScratchLibrary library;
    VeskSamplerAudioProcessor& p = *library.processor;
    TestSupport::RecordingDialogSeam seam;
    // Never put on screen; the tests only compare its address with the target component the menu
    // was given.
    juce::TextButton gear;
    juce::Component parent;
    SkinManager skins { makeLibrarySkinAccess() };
    // Read by a hook whenever the flow asks, so a test can change it after the flow was built and
    // the next menu follows.
    bool standalone = false;
    // Stays null in these tests: picking id 1 is seen by the "devices" entry in `calls`, and the
    // flow has to cope with getting no device manager.
    juce::AudioDeviceManager* devices = nullptr;
    std::vector<bool> helpShown;
    // One word for each recorded hook call, in the order they came. Tests that need a fresh record
    // clear it first.
    juce::StringArray calls;
    // Held by pointer so that a test can destroy the flow while its menu and alerts are still
    // open.
    std::unique_ptr<SettingsMenuFlow> flow = std::make_unique<SettingsMenuFlow> (p, skins, seam, hooks());

    // Runs while the flow member is being initialised, when the members declared above it already
    // exist. The lambdas capture `this` and read the members when called, not when the hooks are
    // made.
    SettingsMenuFlow::Hooks hooks()
    {
        SettingsMenuFlow::Hooks h;
        h.menuTarget = [this] { return &gear; };
        h.alertParent = [this] { return &parent; };
        h.isStandalone = [this] { return standalone; };
        h.standaloneDeviceManager = [this] { calls.add ("devices"); return devices; };
        h.setControlHelpShown = [this] (bool shown) { helpShown.push_back (shown); };
        h.showCcMappingsWindow = [this] { calls.add ("cc"); };
        h.showOscMappingDialog = [this] { calls.add ("osc"); };
        h.chooseVeskLibraryLocation = [this] { calls.add ("library"); };
        h.createSkinLayoutImage = [this]
        {
            // Recorded so that the export test can count the pictures asked for: one for each
            // template made, none for a cancelled export.
            calls.add ("picture");
            juce::Image picture (juce::Image::ARGB, 40, 74, true);
            picture.clear (picture.getBounds(), juce::Colour (0xff1a1d24));
            return picture;
        };
        return h;
    }

    // Shows the menu and picks the item, as the user does.
    void choose (int id)
    {
        flow->showSettingsMenu();
        // The seam keeps every menu shown, so the newest is at size() - 1. Tests that answer late
        // show the menu themselves and keep its index.
        seam.answerMenu (seam.menus.size() - 1, id);
    }

    size_t alertsTitled (const juce::String& title) const
    {
        return (size_t) std::count_if (seam.alerts.begin(), seam.alerts.end(),
                                       [&] (auto& a) { return a.request.title == title; });
    }
};
} // namespace

TEST_F (SettingsMenuFlowTest, TheMenuOpensAtTheGearWithWhatHoldsNow)
{
    // Empty actions are enough here, because only the step's name reaches the menu.
    p.getUndoHistory().perform ("Name Part", [] {}, [] {});
    p.setTemplateFadeSeconds (3.0f);
    flow->showSettingsMenu();
    ASSERT_EQ (seam.menus.size(), 1u);
    EXPECT_EQ (seam.lastMenu().options.getTargetComponent(), &gear);
    const auto text = menuText (seam.lastMenu().menu);
    // No play head has given a tempo yet, so item 18 is off, while item 9 can be used without one.
    EXPECT_TRUE (text.startsWith ("6 Undo Name Part; 7 Redo(off); -; 9 Start/Stop With DAW Transport; 18 Follow DAW Tempo(off); -; "))
        << text;
    // A restored fade of 3 s is none of the five.
    EXPECT_TRUE (text.contains ("Template Change Fade[13 Off; 14 0.5 seconds; 15 1 second; 16 2 seconds; 17 4 seconds; ]")) << text;

    // The same flow is asked again, which shows that the place it runs in is looked up for each
    // menu and not kept from its construction.
    standalone = true;
    flow->showSettingsMenu();
    EXPECT_TRUE (menuText (seam.lastMenu().menu).contains ("1 Audio/MIDI Settings...; -; 10 Show Control Help(ticked)"));
    // One search covers both transport items, since 9 and 18 each have "DAW" in their text.
    EXPECT_FALSE (menuText (seam.lastMenu().menu).contains ("DAW"));
}

TEST_F (SettingsMenuFlowTest, EachIdDoesItsOwnThingAndUnknownIdsNothing)
{
    struct Case { int id; const char* call; };
    // Id 1 isn't in the plug-in menu shown here, as `standalone` is false, yet its answer still
    // reaches the hook: answers are carried out by id, whatever the menu listed. The joined text
    // must equal one word, so a second hook called by the same id would fail too.
    const Case cases[] { { 2, "cc" }, { 11, "osc" }, { 4, "library" }, { 1, "devices" } };
    for (const auto& c : cases)
    {
        calls.clear();
        choose (c.id);
        EXPECT_EQ (calls.joinIntoString (","), c.call) << c.id;
    }

    // Undo and redo step the processor's history.
    int undone = 0, redone = 0;
    // Performing only records the step. Had it run either lambda, that count would end at 2 and
    // not at 1.
    p.getUndoHistory().perform ("Step", [&] { ++undone; }, [&] { ++redone; });
    // Undo has to come first, since redo has nothing to step to until a step was undone.
    choose (6);
    choose (7);
    EXPECT_EQ (undone, 1);
    EXPECT_EQ (redone, 1);

    // The five fades, stored as they are.
    for (int id = 13; id <= 17; ++id)
    {
        // The ids run along with templateFadeChoices: 13 is index 0, 15 is index 2 (1 second) and
        // 17 is index 4.
        choose (id);
        EXPECT_FLOAT_EQ (p.getTemplateFadeSeconds(), templateFadeChoices[(size_t) (id - 13)]) << id;
    }

    calls.clear();
    // None of the five choices is 3 s, so a fade set by mistake below can't go unnoticed.
    p.setTemplateFadeSeconds (3.0f);
    const auto skin = skins.getSelectedName();
    const auto sync = ProcessorTest::plain (p, ParamIds::syncToHostTransport);
    // 0 is what a menu gives when it is closed without a choice. 12 and 19 lie just outside the
    // ids 13 to 18, 998 just below the default skin's 999, and 1000 plus the number of skins just
    // past the last skin. -1 and 100000 are far from any item.
    for (int id : { 0, 12, 19, 998, 1000 + skins.availableSkinNames().size(), -1, 100000 })
        choose (id);
    EXPECT_TRUE (calls.isEmpty()) << calls.joinIntoString (",");
    EXPECT_FLOAT_EQ (p.getTemplateFadeSeconds(), 3.0f);
    EXPECT_FLOAT_EQ (ProcessorTest::plain (p, ParamIds::syncToHostTransport), sync);
    EXPECT_TRUE (seam.alerts.empty());
    EXPECT_EQ (skins.getSelectedName(), skin);
}

TEST_F (SettingsMenuFlowTest, ControlHelpSwitchesAndIsSavedEachTime)
{
    const auto file = VeskLibrary::settingsFile();
    // Help starts out shown, so the first choice turns it off and the second turns it on again.
    choose (10);
    // Read straight after the choice with no waiting, so the flow must have saved by the time the
    // answer returns.
    EXPECT_EQ (readSetting (file, "showControlHelp"), "0");
    choose (10);
    EXPECT_EQ (readSetting (file, "showControlHelp"), "1");
    // The hook is handed the new state, not the old one, and once for each choice.
    EXPECT_EQ (helpShown, (std::vector<bool> { false, true }));
    flow->showSettingsMenu();
    EXPECT_TRUE (menuText (seam.lastMenu().menu).contains ("10 Show Control Help(ticked)"));
}

// The transport switch is a value change the host hears, with no gesture around it, so nothing
// is recorded for undo.
TEST_F (SettingsMenuFlowTest, TransportSwitchIsAValueChangeWithoutAGesture)
{
    // Stands in for the host. Values are kept for the one parameter under test, but a gesture on
    // any parameter is counted.
    struct Listener : juce::AudioProcessorListener
    {
        std::vector<float> values;
        int gestures = 0;
        // Matches no parameter until the real index is set, which is done before the listener is
        // added.
        int index = -1;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float v) override
        {
            if (i == index)
                values.push_back (v);
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    } listener;
    listener.index = p.parameters.getParameter (ParamIds::syncToHostTransport)->getParameterIndex();
    p.addListener (&listener);

    // The starting value is read and not assumed. If the switch was off, the values heard must be
    // 1 then 0; if it was on, 0 then 1.
    const bool before = ProcessorTest::plain (p, ParamIds::syncToHostTransport) >= 0.5f;
    choose (9);
    choose (9);
    // The listener lives on the stack and the processor outlives it, so it has to be taken off
    // before the test returns.
    p.removeListener (&listener);

    EXPECT_EQ (listener.values, (std::vector<float> { before ? 0.0f : 1.0f, before ? 1.0f : 0.0f }));
    EXPECT_EQ (listener.gestures, 0);
    EXPECT_FALSE (p.getUndoHistory().getManager().canUndo());
}

// Unticking "Follow DAW Tempo" holds the template's tempo until the host moves half a BPM; a menu
// shown while holding follows again when chosen, even when the host ended the hold meanwhile.
TEST_F (SettingsMenuFlowTest, FollowDawTempoTakesTheTickTheMenuShowed)
{
    // Starts at 100 BPM, the tempo that the half BPM limit is measured from below.
    ProcessorTest::ScriptedPlayHead head;
    head.set (100.0, 0.0, false);
    p.setPlayHead (&head);
    auto& transport = p.getHostTransport();
    // The audio thread reads the play head while rendering, so the tempo is changed under the
    // processor's callback lock and can't change inside a block that holds the same lock.
    auto setHost = [&] (double bpm)
    {
        const juce::ScopedLock lock (p.getCallbackLock());
        head.set (bpm, 0.0, false);
    };
    {
        // The inner scope makes the audio thread go before the play head is taken away at the end.
        ProcessorTest::FakeAudioThread audio (p);
        // The tempo arrives with a rendered block. A menu shown earlier would have item 18 off,
        // because no host tempo would be known.
        ASSERT_TRUE (pumpUntil ([&] { return transport.isHostTempoUsed(); }));

        flow->showSettingsMenu();
        EXPECT_TRUE (menuText (seam.lastMenu().menu).contains ("18 Follow DAW Tempo(ticked)"));
        seam.answerMenu (seam.menus.size() - 1, 18);
        EXPECT_TRUE (transport.getUseTemplateTempo());
        // The tempo at the moment of choosing is kept as the base for deciding when the host has
        // moved far enough.
        EXPECT_DOUBLE_EQ (transport.getTempoAtChoice(), 100.0);
        const auto blocks = audio.blocks.load();
        // That something did not happen can be checked only after audio has had time to run, hence
        // the wait for more than 20 further blocks before the checks that nothing changed.
        ASSERT_TRUE (pumpUntil ([&] { return audio.blocks.load() > blocks + 20; }));
        EXPECT_FALSE (transport.isHostTempoUsed());
        EXPECT_TRUE (transport.getUseTemplateTempo());

        // 0.4 BPM away from 100, so the hold stays.
        setHost (100.4);
        const auto later = audio.blocks.load();
        ASSERT_TRUE (pumpUntil ([&] { return audio.blocks.load() > later + 20; }));
        EXPECT_FALSE (transport.isHostTempoUsed());

        // Exactly 0.5 BPM away, which already counts as a move: the host's tempo is used again and
        // the hold's flag is cleared with it.
        setHost (100.5);
        ASSERT_TRUE (pumpUntil ([&] { return transport.isHostTempoUsed(); }));
        EXPECT_FALSE (transport.getUseTemplateTempo());

        // Held again; the menu shows it unticked; the host moves before the choice arrives.
        choose (18);
        // Waits until the audio thread has taken up the hold, so the next menu is built while it
        // really applies.
        ASSERT_TRUE (pumpUntil ([&] { return ! transport.isHostTempoUsed(); }));
        flow->showSettingsMenu();
        EXPECT_TRUE (menuText (seam.lastMenu().menu).contains ("18 Follow DAW Tempo;"));
        setHost (110.0);
        ASSERT_TRUE (pumpUntil ([&] { return transport.isHostTempoUsed(); }));
        // Following is already on again when this answer comes. Flipping the present state would
        // start a new hold; going by the unticked item the menu showed means "follow", so it stays
        // on.
        seam.answerMenu (seam.menus.size() - 1, 18);
        EXPECT_FALSE (transport.getUseTemplateTempo());
        const auto last = audio.blocks.load();
        ASSERT_TRUE (pumpUntil ([&] { return audio.blocks.load() > last + 20; }));
        EXPECT_TRUE (transport.isHostTempoUsed());
        EXPECT_DOUBLE_EQ (transport.getTempoAtChoice(), 110.0);
    }
    // The processor belongs to the fixture and outlives the local play head, so its pointer must
    // be cleared first.
    p.setPlayHead (nullptr);
}

TEST_F (SettingsMenuFlowTest, ResetAsksFirstAndOnlyResetResets)
{
    auto& mappings = p.getExternalControlMappings();
    const auto file = openExternalControlSettings()->getFile();
    struct Case { const char* label; std::function<void (TestSupport::RecordingDialogSeam&)> answer; bool resets; };
    // The answer values aren't the button positions: Reset is first in the list and answers 1,
    // Cancel is second and answers 0. Closing the window is a case of its own and must count as a
    // refusal.
    const Case cases[] {
        { "Cancel", [] (auto& s) { s.answerAlert (s.alerts.size() - 1, 0); }, false },
        { "closed", [] (auto& s)
          {
              // A SafePointer turns null if the window is deleted while it is being dismissed.
              juce::Component::SafePointer<juce::AlertWindow> open (s.lastAlert().window.get());
              s.dismissAlert (open);
          }, false },
        { "Reset", [] (auto& s) { s.answerAlert (s.alerts.size() - 1, 1); }, true },
    };
    for (const auto& c : cases)
    {
        // Each case starts from no mappings, both in memory and in the file, so the 11 defaults
        // can only come from the reset.
        mappings.clearAll();
        ASSERT_EQ (readSetting (file, "mappings", true), "0") << c.label;
        choose (3);
        auto& alert = seam.lastAlert();
        EXPECT_EQ (alert.request.title, "Reset to CC Defaults?");
        EXPECT_EQ (alert.request.icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (alert.request.message, "This discards any MIDI CC mappings you've Learned and restores VESK's built-in "
                                          "defaults (Gain on CC7, Attack on CC73, etc). This cannot be undone.");
        ASSERT_EQ (alert.request.buttons.size(), 2u);
        EXPECT_EQ (alert.request.buttons[0].text, "Reset");
        EXPECT_EQ (alert.request.buttons[1].text, "Cancel");
        c.answer (seam);
        EXPECT_EQ (readSetting (file, "mappings", true), c.resets ? "11" : "0") << c.label;
        EXPECT_EQ (mappings.getMappings().size(), c.resets ? 11u : 0u) << c.label;
        // A reset leaves no undo step, in keeping with the message's "This cannot be undone".
        EXPECT_FALSE (p.getUndoHistory().getManager().canUndo()) << c.label;
    }
}

TEST_F (SettingsMenuFlowTest, SkinChoicesReportWhatWentWrong)
{
    const auto skinsFolder = library.root.getChildFile ("Skins");
    skinsFolder.createDirectory();
    // Four outcomes: nothing missing, as many missing files as one alert lists, more than it
    // lists, and a folder that exists and is listed but whose name is refused.
    makeSkinWithMissingFiles (skinsFolder, "Clean", 0);
    makeSkinWithMissingFiles (skinsFolder, "Eight", 8);
    makeSkinWithMissingFiles (skinsFolder, "Eleven", 11);
    makeSkinWithMissingFiles (skinsFolder, "a..b", 0);

    flow->showSettingsMenu();
    const auto shown = skins.availableSkinNames();
    // A name not in the list would give index -1 and so id 999, which is the built-in look and not
    // an error. The check keeps such a mix-up from passing as a choice.
    ASSERT_TRUE (shown.contains ("Eleven"));
    // Answers the open menu and shows the next one, so there is always a menu waiting for the
    // following pick. The ids come from `shown`, which holds as long as the folder list doesn't
    // change.
    auto pick = [&] (const juce::String& name)
    {
        seam.answerMenu (seam.menus.size() - 1, 1000 + shown.indexOf (name));
        flow->showSettingsMenu();
    };

    // The expected warning lines for pictures `from` up to but not including `to`. Each ends in a
    // line break, so "...and 3 more." stands on a line of its own.
    auto bullets = [] (int from, int to)
    {
        juce::String text;
        for (int i = from; i < to; ++i)
            text << juce::String::fromUTF8 ("\xe2\x80\xa2 ") << "gone" << juce::String (i).paddedLeft ('0', 2) << ".png was listed in skin.json but isn't in the skin folder - ignored\n";
        return text;
    };

    pick ("Clean");
    EXPECT_TRUE (seam.alerts.empty());
    EXPECT_EQ (skins.getSelectedName(), "Clean");

    pick ("Eight");
    ASSERT_EQ (seam.alerts.size(), 1u);
    EXPECT_EQ (seam.lastAlert().request.title, "Skin loaded with warnings");
    EXPECT_EQ (seam.lastAlert().request.icon, juce::MessageBoxIconType::InfoIcon);
    // Eight warnings are all listed, with no closing count. The skin is in use despite them.
    EXPECT_EQ (seam.lastAlert().request.message, "Some of this skin couldn't be used:\n\n" + bullets (0, 8));
    EXPECT_EQ (skins.getSelectedName(), "Eight");

    pick ("Eleven");
    ASSERT_EQ (seam.alerts.size(), 2u);
    // Of eleven warnings the first eight are listed and the other 11 - 8 = 3 only counted.
    EXPECT_EQ (seam.lastAlert().request.message, "Some of this skin couldn't be used:\n\n" + bullets (0, 8) + "...and 3 more.");
    EXPECT_EQ (skins.getSelectedName(), "Eleven");

    pick ("a..b");
    ASSERT_EQ (seam.alerts.size(), 3u);
    EXPECT_EQ (seam.lastAlert().request.title, "Couldn't load skin");
    EXPECT_EQ (seam.lastAlert().request.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (seam.lastAlert().request.message, "That isn't a valid skin name");
    // A refused skin leaves the one before it in use.
    EXPECT_EQ (skins.getSelectedName(), "Eleven");

    // A name shown in the menu stays what its item means after the folder list changed.
    const auto stale = seam.menus.size() - 1;
    // A new folder can move the others along in a fresh list. The answer must go by the names
    // captured with the menu, or the id for "Clean" could pick its neighbour.
    makeSkinWithMissingFiles (skinsFolder, "0 First", 0);
    seam.answerMenu (stale, 1000 + shown.indexOf ("Clean"));
    EXPECT_EQ (skins.getSelectedName(), "Clean");
    // A fresh list has one name more, so this id would be valid there. In the captured names it is
    // one past the end and picks nothing.
    seam.answerMenu (seam.menus.size() - 1, 1000 + shown.size());   // past the captured names
    EXPECT_EQ (skins.getSelectedName(), "Clean");

    choose (999);
    EXPECT_EQ (skins.getSelectedName(), "");
    EXPECT_EQ (seam.alerts.size(), 3u);
    choose (999);   // the built-in look again: nothing to tell
    EXPECT_EQ (seam.alerts.size(), 3u);
}

TEST_F (SettingsMenuFlowTest, SkinsFolderIsMadeAndShownOnlyWithARoot)
{
    const auto skinsFolder = library.root.getChildFile ("Skins");
    // Removed first, so that the folder found afterwards must have been made by item 5.
    skinsFolder.deleteRecursively();
    choose (5);
    EXPECT_TRUE (skinsFolder.isDirectory());
    ASSERT_EQ (seam.revealed.size(), 1);
    EXPECT_EQ (seam.revealed[0], skinsFolder);

    // The root went while the menu was open: nothing is made at the top of the file system.
    flow->showSettingsMenu();
    {
        // The inner scope closes these settings again before the flow looks up the root.
        auto settings = VeskLibrary::openSettings();
        settings->setValue ("veskLibraryRoot", "");
        ASSERT_TRUE (settings->saveIfNeeded());
    }
    // This menu was built while there was a root, so items 5 and 8 were enabled in it. The flow
    // has to check the root again when the answer comes.
    seam.answerMenu (seam.menus.size() - 1, 5);
    seam.answerMenu (seam.menus.size() - 1, 8);
    flow->showSettingsMenu();
    // The new menu has item 8 switched off, but the seam can still answer it, and that too must
    // ask nothing.
    seam.answerMenu (seam.menus.size() - 1, 8);
    // The one entry is from the first half of the test.
    EXPECT_EQ (seam.revealed.size(), 1);
    EXPECT_TRUE (seam.alerts.empty());
    EXPECT_TRUE (menuText (seam.lastMenu().menu).contains ("5 Open Skins Folder(off); 8 Export Skin Template...(off)"));
}

TEST_F (SettingsMenuFlowTest, ExportAsksForANameAndMakesTheFolder)
{
    const auto skinsFolder = library.root.getChildFile ("Skins");
    // Goes through the whole question: picks item 8, checks the alert and its suggested name,
    // types over it and presses the button (1 exports, 0 cancels).
    auto exportNamed = [&] (const juce::String& typed, int button)
    {
        choose (8);
        auto& question = seam.lastAlert();
        EXPECT_EQ (question.request.title, "Export Skin Template");
        EXPECT_EQ (question.request.icon, juce::MessageBoxIconType::NoIcon);
        auto* field = question.window->getTextEditor ("name");
        if (field == nullptr)
        {
            ADD_FAILURE() << "no name field";
            return;
        }
        // The suggestion stays "My Skin" even when that folder exists; a number is added only when
        // the folder is made.
        EXPECT_EQ (field->getText(), "My Skin");
        field->setText (typed);
        seam.answerAlert (seam.alerts.size() - 1, button);
    };

    // Cancelled: no folder, and the question itself stays the only alert.
    exportNamed ("My Skin", 0);
    EXPECT_FALSE (skinsFolder.getChildFile ("My Skin").exists());
    EXPECT_EQ (seam.alerts.size(), 1u);

    exportNamed ("My Skin", 1);
    // The same name again must not touch the first template, so the second goes into "My Skin 2".
    exportNamed ("My Skin", 1);
    const auto first = skinsFolder.getChildFile ("My Skin"), second = skinsFolder.getChildFile ("My Skin 2");
    EXPECT_TRUE (first.getChildFile ("skin.json").existsAsFile());
    EXPECT_TRUE (second.getChildFile ("layout.png").existsAsFile());
    EXPECT_EQ (seam.revealed, (juce::Array<juce::File> { first, second }));
    EXPECT_EQ (seam.lastAlert().request.title, "Skin template created");
    EXPECT_EQ (seam.lastAlert().request.message,
               "\"My Skin 2\" is in your Skins folder. Open README.txt and layout.png to get started, then replace the "
               "placeholder PNGs with your art and pick the skin from Settings > Skin.");
    EXPECT_EQ (calls.joinIntoString (","), "picture,picture");

    // Names that clean down to something else, or to nothing.
    struct Case { juce::String typed, folder; };
    // The long name is cut to 60 characters and the control characters are dropped. The third name
    // has nothing left and falls back to "My Skin", which becomes "My Skin 3" because the exports
    // above took the first two. The literal "Ab\x01" "c\td" is split because the c would otherwise
    // be read as part of the hex escape.
    const Case cases[] {
        { juce::String::repeatedString ("n", 10000), juce::String::repeatedString ("n", 60) },
        { "Ab\x01" "c\td", "Abcd" },
        { juce::String::fromUTF8 ("\xf0\x9f\x8e\xa8\xf0\x9f\x8e\xb8"), "My Skin 3" },
    };
    for (const auto& c : cases)
    {
        exportNamed (c.typed, 1);
        EXPECT_TRUE (skinsFolder.getChildFile (c.folder).getChildFile ("skin.json").existsAsFile()) << c.folder;
    }
}

TEST_F (SettingsMenuFlowTest, AnswersAfterTheFlowWentDoNothing)
{
    flow->showSettingsMenu();
    choose (3);
    choose (8);
    // Three menus were shown, one here and one by each choose(), so size() - 3 is the first, which
    // is still unanswered.
    const auto menu = seam.menus.size() - 3;
    const auto fade = p.getTemplateFadeSeconds();
    // With no mappings left, a reset carried out late would show up as new entries.
    p.getExternalControlMappings().clearAll();
    // Destroyed with a menu, the reset question and the export question all open.
    flow = nullptr;

    // The framework answers 0 when the gear goes; a late real choice does nothing either.
    seam.answerMenu (menu, 13);
    EXPECT_FLOAT_EQ (p.getTemplateFadeSeconds(), fade);
    // The test answers neither alert itself, so both must have been closed by the flow's going,
    // and without resetting or exporting anything.
    for (auto& alert : seam.alerts)
        EXPECT_TRUE (alert.answered) << alert.request.title;
    EXPECT_TRUE (p.getExternalControlMappings().getMappings().empty());
    EXPECT_FALSE (library.root.getChildFile ("Skins/My Skin").exists());
}

// A file where the Skins folder belongs: the menu still builds, lists no skin, and the folder
// can't be made, so nothing is shown.
TEST_F (SettingsMenuFlowTest, AFileNamedSkinsListsNothingAndShowsNothing)
{
    const auto skinsPath = library.root.getChildFile ("Skins");
    // The path has to be free first, as a file can't be written where a folder stands.
    skinsPath.deleteRecursively();
    ASSERT_TRUE (skinsPath.replaceWithText ("not a folder"));
    flow->showSettingsMenu();
    EXPECT_TRUE (menuText (seam.lastMenu().menu).contains ("Skin[999 Default")) << menuText (seam.lastMenu().menu);
    // There is still a library root, so this gets as far as trying to make the folder, which fails
    // on the file of the same name. The file must be left as it was.
    seam.answerMenu (seam.menus.size() - 1, 5);
    EXPECT_TRUE (seam.revealed.isEmpty());
    EXPECT_TRUE (skinsPath.existsAsFile());
}
