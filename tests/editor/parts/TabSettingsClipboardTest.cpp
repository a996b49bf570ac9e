/*
 * Checks that a tab section's settings can be copied from one part and pasted onto another. Some
 * tests drive the window: a right click opens a recorded menu, and answerMenu takes that menu's
 * number, counted from 0 in each window, and the ID of the chosen item: 1 for Copy, 2 for Paste, 3
 * for Clear. Others call copyTabSettings and pasteTabSettings directly with a section key. Both
 * ways act on the part selected at that moment, so the order of selectPart, copy and paste decides
 * what a test shows.
 */
#include "PartsTestSupport.h"

#include "editor/parts/TabSettingsClipboard.h"
#include "processor/UndoHistory.h"

// Copy and paste of a tab's settings: the section table, the tab menus, what a copy holds, and a
// paste as one undo step onto whatever part is selected.

using PartsTest::PartSpec;
using PartsTest::PartsWindow;
using InstrumentTest::menuText;

namespace
{
constexpr int G = 0, M = 1, D = 2;

// The window gets the event directly, with c as its component, so a button's own click handler
// does not run and the window must tell from the event which section is meant.
void rightClick (PartsWindow& w, juce::Component& c)
{
    w.window().mouseDown (WidgetTest::mouseEvent (c, { 3.0f, 3.0f }, WidgetTest::right));
}

// Values are normalised to 0..1, whatever the parameter's own range, and belong to the part
// selected at the time of the call, or to Master FX while that is being edited.
float normalised (VeskSamplerAudioProcessor& p, const juce::String& id) { return p.parameters.getParameter (id)->getValue(); }
void setNormalised (VeskSamplerAudioProcessor& p, const juce::String& id, float v)
{
    p.parameters.getParameter (id)->setValueNotifyingHost (v);
}

// The order matters: the paste test pairs entry i with values[i], so the last two must stay
// minimum then maximum to receive 0.25 and 0.75.
const char* const performanceIds[] = { "generativeRest", "generativeArticulation", "generativeMicroDelay", "generativePartGain",
                                        "generativePartPan", "generativeVelocityMin", "generativeVelocityMax" };
} // namespace

TEST (TabSettingsClipboard, UnionsKeepTheFirstPlaceOfEachIdAndEveryFlag)
{
    const auto& s = tabSettingSections();
    EXPECT_EQ (s.size(), 16u);
    const auto& all = s.at ("gen.all");
    // The sum is 25, so index 24 below is the last ID of the list. A copy of this section holds
    // the same number of values, as the rules test checks.
    EXPECT_EQ (all.parameterIds.size(), 7 + 6 + 6 + 6);
    EXPECT_TRUE (all.includesRules);
    EXPECT_FALSE (all.includesDrumPattern);
    EXPECT_EQ (all.parameterIds[0], "generativeRest");
    EXPECT_EQ (all.parameterIds[24], "generativePauseTargetPart");
    // The MIDI sections share no ID; the pause target ends the list.
    const auto& midi = s.at ("midi.all");
    EXPECT_EQ (midi.parameterIds.size(), 12);
    EXPECT_EQ (midi.parameterIds.indexOf ("generativePauseTargetPart"), 11);
    const auto& drums = s.at ("drum.all");
    EXPECT_TRUE (drums.includesDrumPattern);
    EXPECT_EQ (drums.parameterIds, s.at ("drum.mix").parameterIds);

    const std::pair<const char*, bool> effects[] = { { "generativeDelayTime", true }, { "generativeChorusSyncDivision", true },
                                                     { "generativeReverbFreeze", true }, { "generativeRest", false },
                                                     { "generativeArrangeEnter", false } };
    for (const auto& [id, effect] : effects)
        EXPECT_EQ (isEffectParameter (id), effect) << id;
}

TEST (TabSettingsClipboard, TabAndSectionButtonsOfferTheirSection)
{
    PartsWindow w ({ { G, "" } });
    const struct
    {
        const char* button;
        int n;
        const char* title;
    } cases[] = {
        { "Performance", 0, "Performance" }, { "Runs", 0, "Runs" },       { "Chords", 0, "Chords" },
        { "Look Ahead", 0, "Look Ahead" },   { "Rules", 0, "Rules" },     { "Performance", 1, "Performance" },
        { "Melody", 0, "Melody" },           { "Arrange", 0, "Arrange" }, { "Pattern", 0, "Drum Pattern" },
        { "Mix", 0, "Drum Mix" },            { "Generative", 0, "Generative" }, { "MIDI", 0, "MIDI" },
        { "Drums", 0, "Drums" },             { "Reverb", 0, "Reverb" },   { "Delay", 0, "Delay" },
        { "Modulation", 0, "Modulation" },
    };
    // n picks among buttons with the same text, as with the two called Performance. The menu title
    // can differ from the button, Mix giving Drum Mix. Nothing has been copied yet, so Paste and
    // Clear are off in every case.
    for (const auto& c : cases)
    {
        const auto before = w.seam.menus.size();
        auto* b = w.button (c.button, c.n);
        ASSERT_NE (b, nullptr) << c.button;
        rightClick (w, *b);
        ASSERT_EQ (w.seam.menus.size(), before + 1) << c.button;
        EXPECT_EQ (menuText (w.seam.lastMenu().menu), "1 Copy " + juce::String (c.title) + " Settings; 2 Paste " + c.title
                                                          + " Settings(off); -; 3 Clear Copied Settings(off); ");
    }
}

TEST (TabSettingsClipboard, PerformancePastedOntoAnotherPartSetsAllSevenValuesAsOneUndoStep)
{
    PartsWindow w ({ { G, "Lead" }, { G, "" } });
    // Each value is at least 0.05 from the others, so with a tolerance of 0.02 a value pasted into
    // the wrong parameter would fail.
    const float values[] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.25f, 0.75f };
    for (size_t i = 0; i < 7; ++i)
        setNormalised (w.proc(), performanceIds[i], values[i]);
    rightClick (w, *w.button ("Performance"));
    w.seam.answerMenu (0, 1);

    w.proc().selectPart (1);
    // Read after selecting part 1, since the parameters now stand for that part; the undo must
    // bring these back.
    std::vector<float> before;
    for (auto* id : performanceIds)
        before.push_back (normalised (w.proc(), id));
    // Emptied just before the paste, so the single undo below, with nothing left to undo after it,
    // proves that the seven values form one step.
    w.proc().getUndoHistory().clear();

    rightClick (w, *w.button ("Performance"));
    EXPECT_EQ (menuText (w.seam.lastMenu().menu), "1 Copy Performance Settings; 2 Paste Performance Settings (from Part 1 (Lead)); "
                                                  "-; 3 Clear Copied Settings (from Part 1 (Lead)); ");
    w.seam.answerMenu (1, 2);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR (normalised (w.proc(), performanceIds[i]), values[i], 0.02f) << performanceIds[i];
    EXPECT_EQ (w.proc().getUndoHistory().getManager().getUndoDescription(), "Paste Performance Settings");

    EXPECT_TRUE (w.proc().getUndoHistory().undo());
    EXPECT_FALSE (w.proc().getUndoHistory().getManager().canUndo());
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR (normalised (w.proc(), performanceIds[i]), before[i], 0.02f) << performanceIds[i];
}

TEST (TabSettingsClipboard, PasteIsOfferedOnlyForTheCopiedSection)
{
    PartsWindow w ({ { D, "" }, { G, "" } });
    w.press ("Drums");
    rightClick (w, *w.button ("Mix"));
    w.seam.answerMenu (0, 1);
    w.press ("Generative");
    w.proc().selectPart (1);
    rightClick (w, *w.button ("Performance"));
    // The clipboard holds the drum mix, so Paste is off here while Clear still names the source.
    // That part has no name, so no bracketed name follows Part 1.
    EXPECT_EQ (menuText (w.seam.lastMenu().menu), "1 Copy Performance Settings; 2 Paste Performance Settings(off); -; "
                                                  "3 Clear Copied Settings (from Part 1); ");
    w.seam.answerMenu (1, 3);
    rightClick (w, *w.button ("Performance"));
    EXPECT_EQ (menuText (w.seam.lastMenu().menu), "1 Copy Performance Settings; 2 Paste Performance Settings(off); -; "
                                                  "3 Clear Copied Settings(off); ");
}

TEST (TabSettingsClipboard, RulesArePastedOnlyWhenTheyDiffer)
{
    PartsWindow w ({ { G, "" }, { G, "" } });
    auto rules = w.proc().rulesOfPart (0);
    // Makes part 0's rules differ from part 1's. With equal rules the later paste would have none
    // to change, and its undo could not be seen.
    rules.scale[3] = rules.scale[3] + 7;
    rules.scaleIsDefault = false;
    ASSERT_TRUE (w.proc().setPartRules (0, rules));

    CopiedTabSettings copy;
    ASSERT_TRUE (copyTabSettings (w.proc(), copy, "gen.all"));
    EXPECT_TRUE (copy.hasRules);
    EXPECT_FALSE (copy.hasDrumPattern);
    EXPECT_EQ (copy.values.size(), 25u);

    // Onto the part it came from: identical rules, so no rules step, one paste step all the same.
    w.proc().getUndoHistory().clear();
    // The result says that the section matched, not that something changed: it is true here with
    // no action recorded.
    ASSERT_TRUE (pasteTabSettings (w.proc(), copy, "gen.all", "Generative"));
    EXPECT_EQ (w.proc().getUndoHistory().getManager().getNumActionsInCurrentTransaction(), 0);

    w.proc().selectPart (1);
    ASSERT_TRUE (pasteTabSettings (w.proc(), copy, "gen.all", "Generative"));
    EXPECT_EQ (w.proc().rulesOfPart (1), rules);
    EXPECT_TRUE (w.proc().getUndoHistory().undo());
    EXPECT_NE (w.proc().rulesOfPart (1), rules);
    EXPECT_TRUE (w.proc().getUndoHistory().redo());
    EXPECT_EQ (w.proc().rulesOfPart (1), rules);

    // The section key must match exactly: a gen.all copy is refused for gen.rules although it
    // holds rules. An unknown key fails as well and leaves the earlier copy untouched.
    EXPECT_FALSE (pasteTabSettings (w.proc(), copy, "gen.rules", "Rules"));
    EXPECT_FALSE (copyTabSettings (w.proc(), copy, "no.such"));
    EXPECT_EQ (copy.sectionKey, "gen.all");
}

TEST (TabSettingsClipboard, DrumPatternGoesOnlyOntoADrumPart)
{
    PartsWindow w ({ { D, "" }, { G, "" }, { D, "" } });
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (w.proc());
        w.part (0).drumLanes.resize (2);
        w.part (0).drumLanes[0].key = 38;
        w.part (0).drumSteps = 12;
    }
    CopiedTabSettings copy;
    ASSERT_TRUE (copyTabSettings (w.proc(), copy, "drum.pattern"));
    EXPECT_TRUE (copy.hasDrumPattern);

    w.proc().selectPart (1);
    // Returns true although the part is Generative; the pattern is left out, so its lanes stay
    // empty.
    ASSERT_TRUE (pasteTabSettings (w.proc(), copy, "drum.pattern", "Drum Pattern"));
    EXPECT_TRUE (w.part (1).drumLanes.empty());

    w.proc().selectPart (2);
    ASSERT_TRUE (pasteTabSettings (w.proc(), copy, "drum.pattern", "Drum Pattern"));
    ASSERT_EQ (w.part (2).drumLanes.size(), 2u);
    EXPECT_EQ (w.part (2).drumSteps, 12);
    EXPECT_TRUE (w.proc().getUndoHistory().undo());
    EXPECT_TRUE (w.part (2).drumLanes.empty());

    // A drum copy taken from a Generative part holds only the mix values.
    w.proc().selectPart (1);
    // The same object held a pattern from the earlier copy, so the false below also shows that a
    // new copy resets the flag.
    ASSERT_TRUE (copyTabSettings (w.proc(), copy, "drum.all"));
    EXPECT_FALSE (copy.hasDrumPattern);
    EXPECT_EQ (copy.values.size(), 6u);
}

TEST (TabSettingsClipboard, MasterEffectsServeOnlyTheEffectSections)
{
    PartsWindow w ({ { G, "" }, { G, "Pad" } });
    w.press ("Master FX");
    ASSERT_TRUE (w.proc().isMasterFxEditing());
    rightClick (w, *w.button ("Performance"));
    EXPECT_TRUE (w.seam.menus.empty());

    setNormalised (w.proc(), "generativeDelayFeedback", 0.7f);
    rightClick (w, *w.button ("Delay"));
    ASSERT_EQ (w.seam.menus.size(), 1u);
    w.seam.answerMenu (0, 1);

    w.press ("Master FX");
    ASSERT_FALSE (w.proc().isMasterFxEditing());
    w.proc().selectPart (1);
    // Set well away from 0.7, so the final check can pass only if the paste wrote the master's
    // value onto Pad.
    setNormalised (w.proc(), "generativeDelayFeedback", 0.1f);
    rightClick (w, *w.button ("Delay"));
    EXPECT_EQ (menuText (w.seam.lastMenu().menu), "1 Copy Delay Settings; 2 Paste Delay Settings (from Master FX); -; "
                                                  "3 Clear Copied Settings (from Master FX); ");
    w.seam.answerMenu (1, 2);
    EXPECT_NEAR (normalised (w.proc(), "generativeDelayFeedback"), 0.7f, 0.02f);
}

TEST (TabSettingsClipboard, NoPartsAndNoMasterShowNoMenu)
{
    PartsWindow w ({});
    for (auto* b : { "Generative", "Reverb", "Arrange" })
        rightClick (w, *w.button (b));
    EXPECT_TRUE (w.seam.menus.empty());
}

TEST (TabSettingsClipboard, TargetsNamingPartsGoneAfterALoadPasteWithoutHarm)
{
    // Targets count parts from 1, so 15 is the last of these parts and names nothing in the window
    // of three below.
    PartsWindow w (PartsTest::generativeParts (15), 0);
    ProcessorTest::setPlain (w.proc(), "generativeLookAheadWatchPart", 15.0f);
    ProcessorTest::setPlain (w.proc(), "generativePauseTargetPart", 15.0f);
    CopiedTabSettings copy;
    ASSERT_TRUE (copyTabSettings (w.proc(), copy, "gen.lookahead"));

    PartsWindow small (PartsTest::generativeParts (3), 0);
    ASSERT_TRUE (pasteTabSettings (small.proc(), copy, "gen.lookahead", "Look Ahead"));
    // A watch target naming the selected part itself, too.
    ProcessorTest::setPlain (small.proc(), "generativeLookAheadWatchPart", 1.0f);
    small.refresh();
    ProcessorTest::FakeAudioThread audio (small.proc());
    small.proc().setPlaying (true);
    audio.waitForBlocks (200);
    // Joined before the count is read. The main point is that the blocks render at all with such
    // targets.
    audio.join();
    EXPECT_GT (audio.blocks.load(), 0);
}

// The menu's answer comes after the clicks that followed it: a copy or paste answered once another
// part shows does nothing, instead of copying or changing the part the menu was not opened for.
TEST (TabSettingsClipboard, AnAnswerAfterAnotherPartWasChosenDoesNothing)
{
    PartsWindow w ({ { G, "Lead" }, { G, "Pad" } });
    rightClick (w, *w.button ("Performance"));
    w.proc().selectPart (1);
    // This menu was opened on Lead but is answered while Pad shows, so nothing is copied, as the
    // next menu shows by its two items being off.
    w.seam.answerMenu (0, 1);
    rightClick (w, *w.button ("Performance"));
    EXPECT_EQ (menuText (w.seam.lastMenu().menu), "1 Copy Performance Settings; 2 Paste Performance Settings(off); -; "
                                                  "3 Clear Copied Settings(off); ");

    // Pad's settings copied, a paste opened on Pad and answered once Lead shows: Lead keeps its own.
    setNormalised (w.proc(), "generativeArticulation", 0.9f);
    w.seam.answerMenu (1, 1);
    rightClick (w, *w.button ("Performance"));
    w.proc().selectPart (0);
    const auto leadBefore = normalised (w.proc(), "generativeArticulation");
    // Without this gap Lead could hold 0.9 already, and the last check would pass even if the late
    // paste had gone through.
    ASSERT_GT (std::abs (leadBefore - 0.9f), 0.1f);
    w.seam.answerMenu (2, 2);
    EXPECT_NEAR (normalised (w.proc(), "generativeArticulation"), leadBefore, 0.02f);
}
