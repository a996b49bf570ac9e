/*
 * Builds a window for each arrangement of part kinds, clicks its tab and section buttons as a user
 * would, and checks which controls are visible, enabled or captioned as expected. Processors come
 * from withKinds, which sets the kinds and the selection before the window exists, so the window
 * opens on finished parts. A table of named lookups finds one control for each group, and the
 * first test compares every group with the names its case lists. Clicks go through press, which
 * runs the message loop, so what a click changes can be read on the next line.
 */
#include "EditorTestSupport.h"

using namespace EditorTest;

namespace
{
// A processor whose parts have these kinds (PartKind values), with the part at `selected` shown.
std::unique_ptr<VeskSamplerAudioProcessor> withKinds (std::vector<int> kinds, int selected)
{
    auto p = ProcessorTest::withParts ((int) kinds.size());
    // Parts of the Generative kind are left as withParts made them; the others are converted one
    // at a time.
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] != PartKind::Generative)
        {
            // The edit scope lasts for one conversion and has ended before selectPart runs below.
            const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
            // A MIDI part is given a path, while a drum part gets an empty juce::File. These tests
            // look only at the controls, so no notes are needed from the path.
            p->getEngine().setPartKind ((int) i, kinds[i], kinds[i] == PartKind::Midi ? juce::File ("/nowhere/song.mid") : juce::File());
        }
    // With no parts there is nothing to select, and the value of `selected` is ignored.
    if (! kinds.empty())
        p->selectPart (selected);
    return p;
}

// One representative control of each group, by how the window is searched.
struct Group
{
    // Must match the strings in a case's `shown` list exactly, since that is how a group is looked
    // up.
    const char* name;
    // Run again for each window, because the controls belong to the window and go with it. It has
    // to find the control even while it is hidden.
    std::function<juce::Component* (const Window&)> find;
};

// Where several controls share an ID or parameter, the index picks one in depth-first child order:
// "drumPause" is the third control bound to its parameter, and "partVolume" the first with its ID.
const Group groups[] = {
    { "rest", [] (const Window& w) { return w.byId ("generativeRest"); } },
    { "articulation", [] (const Window& w) { return w.byId ("generativeArticulation"); } },
    { "partVolume", [] (const Window& w) { return w.byId ("generativePartGain", 0); } },
    { "velocityRange", [] (const Window& w) { return w.every<VelocityRangeKnob>()[0]; } },
    { "runs", [] (const Window& w) { return w.byId ("generativePhraseLength"); } },
    { "chords", [] (const Window& w) { return w.boundAs<juce::Component> ("generativeChordType"); } },
    { "look", [] (const Window& w) { return w.boundAs<juce::Component> ("generativeLookAheadMode"); } },
    { "rules", [] (const Window& w) { return w.first<RuleTablePanel>(); } },
    { "generativeSections", [] (const Window& w) { return w.button ("Runs"); } },
    { "arrangeKnobs", [] (const Window& w) { return w.byId ("generativeArrangeEnter"); } },
    { "arrangeButtons", [] (const Window& w) { return w.button ("Arrangement Grid..."); } },
    { "drumSections", [] (const Window& w) { return w.button ("Pattern"); } },
    { "drumPattern", [] (const Window& w) { return w.first<vesk::rules::DrumPatternPanel>(); } },
    { "drumPause", [] (const Window& w) { return w.boundAs<juce::Component> ("generativePauseTargetPart", 2); } },
    { "midiSections", [] (const Window& w) { return w.button ("Melody"); } },
    { "midiPerformance", [] (const Window& w) { return w.byId ("generativeMidiPlayPercent"); } },
    { "midiMelody", [] (const Window& w) { return w.boundAs<juce::Component> ("generativeMidiNoteLengthQuantize"); } },
    { "midiFileLine", [] (const Window& w) {
          // This label has no ID and its text varies, so it is known by its italic font of height
          // 13, within 0.01 for float rounding. The second such label is the one wanted; with
          // fewer than two the result is null, which the caller's assertion reports.
          auto all = w.every<juce::Label> ([] (juce::Label& l) { return l.getFont().isItalic() && std::abs (l.getFont().getHeight() - 13.0f) < 0.01f; });
          return all.size() > 1 ? all[1] : nullptr; } },
};

// A click as the mouse makes it, run to its end.
void press (juce::Button* button)
{
    // A failed ASSERT returns from this helper only: the test is marked as failed, but the caller
    // goes on to its next line.
    ASSERT_NE (button, nullptr);
    // triggerClick only posts the click, so without the pump after it the button's handler would
    // not have run when the caller checks the result.
    button->triggerClick();
    WidgetTest::pump (5);
}

// Finds the visible label with a font height of 17, or returns null if there is none. A second
// visible one fails the test without stopping it, and the later label is then returned.
juce::Label* shownHint (const Window& w)
{
    juce::Label* shown = nullptr;
    for (auto* l : w.every<juce::Label> ([] (juce::Label& l) { return std::abs (l.getFont().getHeight() - 17.0f) < 0.01f; }))
        if (l->isVisible())
        {
            EXPECT_EQ (shown, nullptr) << "two hints show";
            shown = l;
        }
    return shown;
}
} // namespace

// What each tab and section shows for the selected part's kind, and the hint that replaces the
// controls otherwise.
TEST (EditorVisibility, TabsAndSectionsShowTheirGroups)
{
    const struct
    {
        const char* what;
        std::vector<int> kinds;
        // An index into `kinds`, counted from 0.
        int selected;
        const char* tab;
        const char* section; // clicked after the tab; may be null
        // The complete list of visible groups: a group not named here is expected to be hidden, so
        // a new entry in `groups` has to be added to each case that shows it.
        std::vector<const char*> shown;
        const char* hint; // null: no hint
    } cases[] = {
        { "no parts, Generative", {}, 0, "Generative", nullptr, {}, "No Generative parts yet - use + Part to add one" },
        { "no parts, MIDI", {}, 0, "MIDI", nullptr, {}, "No MIDI parts yet - use + Part to add one" },
        { "no parts, Drums", {}, 0, "Drums", nullptr, {}, "No Drum parts yet - use + Part to add one" },
        { "no parts, Arrange", {}, 0, "Arrange", nullptr, { "arrangeButtons" }, nullptr },
        { "Generative Performance", { 0, 1, 2 }, 0, "Generative", "Performance", { "rest", "articulation", "partVolume", "velocityRange", "generativeSections" }, nullptr },
        { "Generative Runs", { 0 }, 0, "Generative", "Runs", { "runs", "generativeSections" }, nullptr },
        { "Generative Chords", { 0 }, 0, "Generative", "Chords", { "chords", "generativeSections" }, nullptr },
        { "Generative Look Ahead", { 0 }, 0, "Generative", "Look Ahead", { "look", "generativeSections" }, nullptr },
        { "Generative Rules", { 0 }, 0, "Generative", "Rules", { "rules", "generativeSections" }, nullptr },
        { "a drum part on Generative", { 0, 2 }, 1, "Generative", nullptr, {}, "You have a Drum part selected\nSwitch to the Drum tab to edit it" },
        { "a MIDI part on Generative", { 1 }, 0, "Generative", nullptr, { "midiFileLine" }, "You have a MIDI part selected\nSwitch to the MIDI tab to edit it" },
        { "a Generative part on MIDI", { 0 }, 0, "MIDI", nullptr, {}, "You have a Generative part selected\nSwitch to the Generative tab to edit it" },
        { "a Generative part on Drums", { 0 }, 0, "Drums", nullptr, {}, "You have a Generative part selected\nSwitch to the Generative tab to edit it" },
        { "Drums Pattern", { 2 }, 0, "Drums", "Pattern", { "drumSections", "drumPattern" }, nullptr },
        { "Drums Mix", { 2 }, 0, "Drums", "Mix", { "drumSections", "drumPause", "rest", "partVolume", "velocityRange" }, nullptr },
        { "MIDI Performance", { 0, 1 }, 1, "MIDI", "Performance#1", { "midiSections", "midiPerformance", "midiFileLine" }, nullptr },
        { "MIDI Melody", { 1 }, 0, "MIDI", "Melody", { "midiSections", "midiMelody", "midiFileLine" }, nullptr },
        { "Arrange with parts", { 0 }, 0, "Arrange", nullptr, { "arrangeKnobs", "arrangeButtons" }, nullptr },
    };
    for (const auto& c : cases)
    {
        // A new window for each case, so that no tab or section chosen earlier carries over.
        Window w (withKinds (c.kinds, c.selected));
        press (w.button (c.tab));
        if (c.section != nullptr)
        {
            const juce::String s (c.section);
            // A "#" marks a caption that more than one button has: "Performance#1" presses the
            // second button captioned "Performance". A name without it, such as "Runs", is used
            // whole and presses the first.
            press (w.button (s.upToFirstOccurrenceOf ("#", false, false), s.contains ("#") ? 1 : 0));
        }
        for (const auto& g : groups)
        {
            auto* control = g.find (w);
            // Hidden controls must still exist; a group that cannot be found ends the test here
            // instead of passing as hidden.
            ASSERT_NE (control, nullptr) << g.name;
            // The names are compared as juce::String because comparing two char pointers would
            // compare addresses, not text.
            const auto expected = std::find_if (c.shown.begin(), c.shown.end(), [&] (const char* n) { return juce::String (n) == g.name; })
                                  != c.shown.end();
            // isVisible reads the control's own flag, not its parents', so a group counts as
            // hidden only when the found control itself is.
            EXPECT_EQ (control->isVisible(), expected) << c.what << ": " << g.name;
        }
        auto* hint = shownHint (w);
        if (c.hint == nullptr)
            EXPECT_EQ (hint, nullptr) << c.what << ": " << (hint != nullptr ? hint->getText() : juce::String());
        else
        {
            ASSERT_NE (hint, nullptr) << c.what;
            EXPECT_EQ (hint->getText(), juce::String (c.hint)) << c.what;
        }
    }
}

// The section buttons light only through the window; a new window follows the selected part's
// kind; the Mix section keeps articulation hidden.
TEST (EditorVisibility, SectionButtonsAndTheOpeningTab)
{
    // Part 1 is the drum part, so Drums must be lit before anything is pressed.
    Window w (withKinds ({ 0, 2 }, 1));
    EXPECT_TRUE (w.button ("Drums")->getToggleState()) << "opens on the selected part's tab";
    EXPECT_FALSE (w.button ("Generative")->getToggleState());
    press (w.button ("Mix"));
    EXPECT_TRUE (w.button ("Mix")->getToggleState());
    EXPECT_FALSE (w.button ("Pattern")->getToggleState());
    EXPECT_FALSE (w.byId ("generativeArticulation")->isVisible());
    EXPECT_TRUE (w.byId ("generativeMicroDelay", 0)->isVisible());
    press (w.button ("Generative"));
    EXPECT_TRUE (w.button ("Generative")->getToggleState());
    EXPECT_FALSE (w.button ("Drums")->getToggleState());
    // Generative was shown in between; coming back must find Mix still lit, not Pattern.
    press (w.button ("Drums"));
    EXPECT_TRUE (w.button ("Mix")->getToggleState()) << "the section survives a tab change";
    press (w.button ("Arrange"));
    EXPECT_TRUE (w.button ("Arrange")->getToggleState());
    EXPECT_FALSE (w.button ("Drums")->getToggleState());

    // With "generativeSelectedPart" beyond the parts the window shows the last one's tab.
    press (w.button ("Generative"));
    // Two parts make 1 the highest valid index, so 15 is out of range and the last part, the drum
    // one, decides the tab. Generative was pressed first so that Drums lighting up shows a real
    // change.
    ProcessorTest::setPlain (*w.processor, "generativeSelectedPart", 15.0f);
    // Called directly, so the check below does not depend on when a notification would arrive.
    w.editor->onProcessorStateChanged();
    EXPECT_TRUE (w.button ("Drums")->getToggleState());
}

// Random Length disables the Note Length box without hiding it; the sync toggles swap the time and
// rate knobs for their division knobs.
TEST (EditorVisibility, RandomLengthAndTheSyncSwaps)
{
    Window w (withKinds ({ 0 }, 0));
    press (w.button ("Runs"));
    auto* box = w.boundAs<juce::ComboBox> ("generativeRunNoteLength");
    auto* random = w.boundAs<juce::Button> ("generativeRandomizeRunNoteLength");
    // Starts from a known off state whatever the default is; the synchronous notification runs the
    // listeners before the box is checked.
    random->setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (box->isEnabled());
    press (random);
    WidgetTest::pump (10);
    EXPECT_TRUE (random->getToggleState());
    EXPECT_FALSE (box->isEnabled());
    EXPECT_TRUE (box->isVisible());
    press (random);
    WidgetTest::pump (10);
    EXPECT_TRUE (box->isEnabled());

    const struct
    {
        const char* toggle;
        const char* plain;
        const char* division;
    } swaps[] = { { "generativeDelaySyncEnabled", "generativeDelayTime", "generativeDelaySyncDivision" },
                  { "generativeChorusSyncEnabled", "generativeChorusRate", "generativeChorusSyncDivision" } };
    for (const auto& s : swaps)
    {
        auto* toggle = w.boundAs<juce::Button> (s.toggle);
        // Covers the swap in both directions and then once more, so a swap that works only the
        // first time fails.
        for (const auto on : { true, false, true })
        {
            // A click flips the toggle, so it is pressed only when its state differs; the loop
            // therefore works whichever state the toggle starts in.
            if (toggle->getToggleState() != on)
                press (toggle);
            WidgetTest::pump (5);
            EXPECT_EQ (w.byId (s.plain)->isVisible(), ! on) << s.toggle;
            EXPECT_EQ (w.byId (s.division)->isVisible(), on) << s.toggle;
        }
    }
}

// The Arrange tab's summary of the key/scale schedule.
TEST (EditorVisibility, KeyScaleSummary)
{
    // The expected text depends on the fields in order. Zero changes gives the first text whatever
    // the rest says; a disabled schedule gives "OFF" and ignores both the inner loop and the end
    // mode. Otherwise the inner loop adds "repeats" before the ending, as in "3 changes, repeats,
    // then ends". One change takes the singular.
    const struct
    {
        int changes;
        bool enabled, innerLoop;
        int endMode; // 0 Hold, 1 Loop, 2 End
        const char* text;
    } cases[] = {
        { 0, true, true, 2, "No changes - one Key/Scale for the whole song" },
        { 3, true, true, 2, "3 changes, repeats, then ends" },
        { 1, true, false, 1, "1 change, loops" },
        { 2, true, false, 0, "2 changes, holds" },
        { 1, false, true, 1, "1 change, OFF" },
        { 4, false, false, 0, "4 changes, OFF" },
    };
    for (const auto& c : cases)
    {
        Window w (withKinds ({ 0 }, 0));
        {
            // The window is already open when the schedule is filled in, so the summary must be
            // brought up to date by the Arrange click, not just at construction.
            auto& t = *w.processor->getEngine().tmpl;
            // Default entries are enough, as the text depends on how many there are and not on
            // what they hold.
            t.keyScaleChanges.assign ((size_t) c.changes, KeyScaleChange {});
            t.keyScaleScheduleEnabled = c.enabled;
            t.keyScaleInnerLoopEnabled = c.innerLoop;
            t.keyScaleScheduleEnd = c.endMode;
        }
        press (w.button ("Arrange"));
        EXPECT_NE (w.label (c.text), nullptr) << c.text;
        // The lookup by text also finds hidden labels, so visibility is checked separately; the
        // null test keeps a missing label from being dereferenced.
        EXPECT_TRUE (w.label (c.text) != nullptr && w.label (c.text)->isVisible()) << c.text;
    }
}

// The window copes with no template, 15 parts, and 500 key and scale changes.
TEST (EditorVisibility, CopesWithEmptyFullAndBusyTemplates)
{
    {
        // This processor has had no template opened and no parts added; each tab must still have
        // its button and survive a click.
        Window w (std::make_unique<VeskSamplerAudioProcessor>());
        for (const auto* tab : { "Generative", "MIDI", "Drums", "Arrange" })
            press (w.button (tab));
        // Arrange was the last tab pressed, yet its knobs stay hidden because there are no parts.
        EXPECT_FALSE (w.byId ("generativeArrangeEnter")->isVisible());
    }
    {
        Window w (withKinds (std::vector<int> (15, 0), 14));
        auto* pause = w.boundAs<juce::ComboBox> ("generativePauseTargetPart");
        // "None" comes first, followed by the 15 parts, so part 15 is at index 15.
        EXPECT_EQ (pause->getNumItems(), 16);
        EXPECT_EQ (pause->getItemText (15), "Part 15 (Gen 15)");
        EXPECT_EQ (pause->getItemText (0), "None");
        auto* watch = w.boundAs<juce::ComboBox> ("generativeLookAheadWatchPart");
        // Here part 15 is at index 14, one lower than in the pause list, so the two boxes' indices
        // are not interchangeable.
        EXPECT_EQ (watch->getItemText (14), "Part 15 (Gen 15)");
        auto& t = *w.processor->getEngine().tmpl;
        for (int i = 0; i < 500; ++i)
        {
            // Each pass also moves the key parameters with the window open, the root cycling
            // through 0 to 11 and the mode through 0 to 31.
            ProcessorTest::setPlain (*w.processor, "generativeKeyRoot", (float) (i % 12));
            ProcessorTest::setPlain (*w.processor, "generativeKeyMode", (float) (i % 32));
            t.keyScaleChanges.push_back ({});
        }
        press (w.button ("Arrange"));
        WidgetTest::pump (300);
        // Nothing in this block enables the schedule, hence "OFF" after the count.
        EXPECT_NE (w.label ("500 changes, OFF"), nullptr);
    }
}
