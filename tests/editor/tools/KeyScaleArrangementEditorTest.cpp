/*
 * Drives the key/scale arrangement editor through its own widgets on a desktop window and checks
 * what reaches the processor and the undo history. A test builds a schedule from plain values,
 * hands it to the processor, opens the editor, works a combo, button or text field and lets the
 * message loop run. It then compares the processor's stored schedule with what the rows show. The
 * two can differ: an empty stored schedule is still shown as one starting change. Changes made
 * directly on the processor or template reach the open editor later, so the tests poll for them
 * instead of checking at once.
 */
#include "editor/tools/KeyScaleArrangementEditor.h"
#include "processor/UndoHistory.h"
#include "ui/look/Palette.h"

#include "CallOutTestSupport.h"

#include <functional>
#include <limits>

using namespace ToolWindowTest;
using CallOutTest::menuTexts;

namespace
{
// Root and mode count from 0, while the combo ids count from 1: root 2 is key id 3, mode 29 is
// scale id 30. The section and its number are stored as a pair, not as a combo id.
KeyScaleChange change (int measure, double beat, int root = 0, int mode = 0, int section = 0, int number = 0)
{
    KeyScaleChange c;
    // Sets every field to its default first, so that a field not named below cannot make two
    // changes compare unequal.
    KeyScaleChange::init (c);
    c.measure = measure;
    c.beat = beat;
    c.root = root;
    c.mode = mode;
    c.section = section;
    c.sectionNumber = number;
    return c;
}

// Leaves the loop, end and duration fields at their defaults; tests that need them set them on the
// returned list.
KeyScaleList scheduleOf (std::vector<KeyScaleChange> changes)
{
    KeyScaleList list;
    list.changes = std::move (changes);
    return list;
}

struct KeyScaleEditing : CallOutTest::OnDesktop<KeyScaleArrangementEditor>
{
    // The schedule is in place before the editor opens, so its first rows already show it.
    KeyScaleArrangementEditor& openWith (const KeyScaleList& schedule)
    {
        processor->setKeyScaleSchedule (schedule);
        auto& opened = open();
        settle();
        // Cleared last, so that steps() counts only what the test does from here on.
        history().clear();
        return opened;
    }

    // The posted rebuilds run.
    void settle()
    {
        // Several rounds, because handling one message may post another.
        for (int i = 0; i < 5; ++i)
            pumpPending();
    }

    void choose (juce::ComboBox& combo, int id)
    {
        // The synchronous notification runs the editor's handler before this call returns;
        // settle() then only has the posted follow-up work to do.
        combo.setSelectedId (id, juce::sendNotificationSync);
        settle();
    }

    void press (juce::Button& button)
    {
        // triggerClick() only posts the click, so nothing has happened until settle() runs the
        // message loop. The button is not touched after that, since its row may be gone.
        button.triggerClick();
        settle();
    }

    // What the processor holds, as opposed to snapshot(), which is what the editor shows.
    KeyScaleList stored() const { return processor->captureArrangement(); }
    UndoHistory& history() { return processor->getUndoHistory(); }
    // Counts the transactions that can still be undone, so an undo lowers it by one.
    int steps() { return history().getManager().getUndoDescriptions().size(); }
};

// For checks where only the order and position of the changes matter.
std::vector<int> measuresOf (const KeyScaleList& list)
{
    std::vector<int> measures;
    for (const auto& c : list.changes)
        measures.push_back (c.measure);
    return measures;
}
} // namespace

// The starting change is only shown: opening the editor (and its timer's ticks) leaves the
// template as it was, unmodified, with no step.
TEST (KeyScaleArrangementEditor, AnEmptyScheduleOpensWithItsStartingChangeAndNoStep)
{
    KeyScaleEditing fixture;
    // Key 2 and mode 2 differ from the defaults, so the shown change must come from the template:
    // D Dorian.
    fixture.processor->getEngine().tmpl->key = 2;
    fixture.processor->getEngine().tmpl->mode = 2;
    // The saved mark comes after the setup writes, so a modified flag later on can only come from
    // the editor.
    fixture.processor->markTemplateSaved();
    fixture.processor->getUndoHistory().clear();
    auto& editor = fixture.open();
    fixture.settle();
    ASSERT_EQ (editor.rows.size(), 1u);
    EXPECT_EQ (editor.snapshot().changes, std::vector<KeyScaleChange> { change (1, 1.0, 2, 2) });
    EXPECT_TRUE (fixture.stored().changes.empty());
    EXPECT_FALSE (fixture.processor->isTemplateModified());
    EXPECT_EQ (fixture.steps(), 0);
    EXPECT_EQ (editor.rows[0]->key.getText(), "D");
    EXPECT_EQ (editor.rows[0]->scale.getText(), "Dorian (Minor w/ #6)");
    auto* firstRow = editor.rows[0].get();
    // The editor's own timer ticks, as its 250 ms timer would run them (a C-style cast reaches
    // the private base).
    for (int tick = 0; tick < 3; ++tick)
        ((juce::Timer&) editor).timerCallback();
    // A rebuild posted by one of the ticks would run here, before the row's identity is compared.
    fixture.settle();
    EXPECT_EQ (editor.rows[0].get(), firstRow) << "the rows are not rebuilt while nothing changes";
    EXPECT_TRUE (fixture.stored().changes.empty());

    // Nor does closing it.
    fixture.close();
    EXPECT_TRUE (fixture.stored().changes.empty());
    EXPECT_FALSE (fixture.processor->isTemplateModified());
    EXPECT_EQ (fixture.steps(), 0);
    auto& reopened = fixture.open();
    fixture.settle();
    ASSERT_EQ (reopened.rows.size(), 1u);

    // The first row's position and removal cannot be used; its key, scale and section can.
    auto& first = *reopened.rows[0];
    EXPECT_FALSE (first.measure.isEnabled());
    EXPECT_FALSE (first.beat.isEnabled());
    EXPECT_FALSE (first.remove.isEnabled());
    EXPECT_TRUE (first.key.isEnabled() && first.scale.isEnabled() && first.section.isEnabled() && first.insert.isEnabled());
    EXPECT_EQ (first.measure.getTooltip(), "The chord progression always starts at Measure 1, Beat 1");
    EXPECT_EQ (first.remove.getTooltip(), "The starting change can't be removed - edit its Key/Scale instead");

    // With one change the repeat cannot be used, and its rows stay hidden even when it is on.
    auto withRepeat = fixture.stored();
    // The stored schedule is still empty here: the repeat is switched on with no stored change and
    // one shown, which is below the two it needs.
    withRepeat.innerLoop = true;
    fixture.processor->setKeyScaleSchedule (withRepeat);
    // Set past the editor, so the test waits until the editor has picked the new schedule up.
    ASSERT_TRUE (pumpUntil ([&] { return reopened.snapshot().innerLoop; }, 5000));
    EXPECT_FALSE (reopened.repeatButton.isEnabled());
    EXPECT_EQ (reopened.repeatButton.getButtonText(), "Repeat a section: ON (needs 2+ changes)");
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &reopened.loopBackCombo, &reopened.repeatCountCombo, &reopened.loopEndCombo, &reopened.firstEndingCombo,
             &reopened.loopBackLabel, &reopened.repeatLabel, &reopened.loopEndLabel, &reopened.firstEndingLabel })
        EXPECT_FALSE (c->isVisible());
    EXPECT_TRUE (reopened.help.getText().contains ("use the \"+\" button to start a progression"));
}

// Every edit is one "Key/Scale Arrangement" step; the rows then show the stored schedule.
TEST (KeyScaleArrangementEditor, RowEditsLandAsOneStepEach)
{
    // One edit and the whole schedule expected after it; the same 'before' also serves as the
    // expected result of the undo.
    struct Row
    {
        const char* what;
        std::vector<KeyScaleChange> before;
        std::function<void (KeyScaleEditing&, KeyScaleArrangementEditor&)> edit;
        std::vector<KeyScaleChange> after;
    };
    // "+" copies the key and scale of its row but not its section, and puts the copy on beat 1 of
    // the next measure: 8 gives 9. If the next change already sits there, as 5 does after 4, the
    // copy stays at measure 4. At the largest int it stays too, since adding one would overflow. A
    // typed measure re-sorts the list, so the change moved to 7 lands behind the one at 5. On an
    // empty schedule the first edit also stores the starting change that was only shown.
    const Row rows[] {
        { "+ after the last change at measure 8", { change (1, 1), change (8, 3, 4, 5, 2, 1) },
          [] (auto& f, auto& e) { f.press (e.rows[1]->insert); },
          { change (1, 1), change (8, 3, 4, 5, 2, 1), change (9, 1, 4, 5) } },
        { "+ before a change one measure on", { change (1, 1), change (4, 1, 7), change (5, 1) },
          [] (auto& f, auto& e) { f.press (e.rows[1]->insert); },
          { change (1, 1), change (4, 1, 7), change (4, 1, 7), change (5, 1) } },
        { "+ after a change at the largest measure", { change (1, 1), change (std::numeric_limits<int>::max(), 1) },
          [] (auto& f, auto& e) { f.press (e.rows[1]->insert); },
          { change (1, 1), change (std::numeric_limits<int>::max(), 1), change (std::numeric_limits<int>::max(), 1) } },
        { "removing a change", { change (1, 1), change (3, 1), change (5, 2) },
          [] (auto& f, auto& e) { f.press (e.rows[1]->remove); }, { change (1, 1), change (5, 2) } },
        { "a beat of 2.5 is stored as 3 at the next edit", { change (1, 1), change (3, 2.5) },
          [] (auto& f, auto& e) { f.choose (e.rows[0]->key, 3); }, { change (1, 1, 2), change (3, 3) } },
        { "a typed measure sorts the change", { change (1, 1), change (3, 1, 1), change (5, 1, 2) },
          [] (auto& f, auto& e) { f.type (e.rows[1]->measure, "7"); f.leaveFields(); },
          { change (1, 1), change (5, 1, 2), change (7, 1, 1) } },
        { "a measure typed as text is measure 1", { change (1, 1), change (3, 1, 1) },
          [] (auto& f, auto& e) { f.type (e.rows[1]->measure, "x"); f.leaveFields(); },
          { change (1, 1), change (1, 1, 1) } },
        { "a measure past the int range saturates", { change (1, 1), change (3, 1, 1) },
          [] (auto& f, auto& e) { f.type (e.rows[1]->measure, "99999999999"); f.leaveFields(); },
          { change (1, 1), change (std::numeric_limits<int>::max(), 1, 1) } },
        { "a section", { change (1, 1), change (3, 1) }, [] (auto& f, auto& e) { f.choose (e.rows[1]->section, 13); },
          { change (1, 1), change (3, 1, 0, 0, 3, 2) } },
        { "a scale", { change (1, 1) }, [] (auto& f, auto& e) { f.choose (e.rows[0]->scale, 30); },
          { change (1, 1, 0, 29) } },
        { "the shown starting change's key, on an empty schedule", {},
          [] (auto& f, auto& e) { f.choose (e.rows[0]->key, 8); }, { change (1, 1, 7) } },
        { "+ after the shown starting change", {}, [] (auto& f, auto& e) { f.press (e.rows[0]->insert); },
          { change (1, 1), change (2, 1) } },
        { "Schedule on, on an empty schedule", {}, [] (auto& f, auto& e) { f.press (e.scheduleButton); },
          { change (1, 1) } },
        { "a beat", { change (1, 1), change (2, 1) }, [] (auto& f, auto& e) { f.choose (e.rows[1]->beat, 4); },
          { change (1, 1), change (2, 4) } },
        { "Clear all", { change (1, 1), change (2, 1) }, [] (auto& f, auto& e) { f.press (e.clearAllButton); }, {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // A new fixture for each row, so the step count and schedule of one case cannot leak into
        // the next.
        KeyScaleEditing fixture;
        auto& editor = fixture.openWith (scheduleOf (row.before));
        row.edit (fixture, editor);
        fixture.settle();
        // Checked after the rebuild, which must not record a step of its own.
        EXPECT_EQ (fixture.steps(), 1);
        EXPECT_EQ (fixture.history().getManager().getUndoDescription(), "Key/Scale Arrangement");

        // Undo and redo need no editor.
        fixture.close();
        ASSERT_TRUE (fixture.history().undo());
        // The undo restores the exact old values, not tidied ones: the beat stored as 3 goes back
        // to 2.5, and a schedule that was empty is empty again.
        EXPECT_EQ (fixture.stored().changes, row.before);
        ASSERT_TRUE (fixture.history().redo());
        EXPECT_EQ (fixture.stored().changes, row.after);
    }
}

TEST (KeyScaleArrangementEditor, ReSelectingTheSameItemRecordsNothing)
{
    KeyScaleEditing fixture;
    auto& editor = fixture.openWith (scheduleOf ({ change (1, 1, 4), change (5, 1) }));
    // Id 5 is root 4, which the row already has; end id 1 and measure 5 likewise match the stored
    // values.
    fixture.choose (editor.rows[0]->key, 5);
    fixture.choose (editor.endCombo, 1);
    fixture.type (editor.rows[1]->measure, "5");
    fixture.leaveFields();
    fixture.settle();
    EXPECT_EQ (fixture.steps(), 0);

    // On an empty schedule, choosing the shown starting change's own key or clearing it leaves
    // the template untouched.
    KeyScaleEditing empty;
    auto& shown = empty.openWith ({});
    empty.processor->markTemplateSaved();
    // Id 1 is root 0, the key already shown. A different key would store the shown change, as the
    // edit table has it for id 8.
    empty.choose (shown.rows[0]->key, 1);
    empty.press (shown.clearAllButton);
    EXPECT_EQ (empty.steps(), 0);
    EXPECT_TRUE (empty.stored().changes.empty());
    EXPECT_FALSE (empty.processor->isTemplateModified());
}

// The loop points are stored as positions, not as row indexes, so removing the change at such a
// position has to repair them within the same step.
TEST (KeyScaleArrangementEditor, RemovingALoopTargetMovesTheLoopBack)
{
    KeyScaleEditing fixture;
    auto schedule = scheduleOf ({ change (1, 1), change (3, 1), change (5, 1), change (7, 1) });
    schedule.innerLoop = true;
    schedule.loopBackMeasure = 3;
    schedule.bodyEndMeasure = 5;
    schedule.bodyEndBeat = 1.0;
    auto& editor = fixture.openWith (schedule);
    ASSERT_TRUE (editor.loopBackCombo.isVisible());
    EXPECT_EQ (editor.loopBackCombo.getText(), "M3 B1 - C Major");
    EXPECT_EQ (editor.loopEndCombo.getText(), "M5 B1 - C Major");
    EXPECT_EQ (editor.firstEndingCombo.getText(), "Same as Loop ends at");

    // Row 1 is the change at measure 3, the loop-back target; the target falls back to measure 1.
    fixture.press (editor.rows[1]->remove);
    EXPECT_EQ (fixture.stored().loopBackMeasure, 1);
    EXPECT_EQ (editor.loopBackCombo.getText(), "M1 B1 - C Major");
    // The rows are now at measures 1, 5 and 7, so row 1 is the loop end. A stored end measure of 0
    // means the last change.
    fixture.press (editor.rows[1]->remove);
    EXPECT_EQ (fixture.stored().bodyEndMeasure, 0);
    EXPECT_EQ (editor.loopEndCombo.getText(), "Last change");
    // Two removals, two steps: the moved loop points add none.
    EXPECT_EQ (fixture.steps(), 2);

    // A loop end whose beat matches no change closely enough shows the first item.
    auto off = fixture.stored();
    off.bodyEndMeasure = 7;
    // Measure 7 does have a change on beat 1, so the difference of 0.00001 beat alone prevents the
    // match.
    off.bodyEndBeat = 1.00001;
    fixture.processor->setKeyScaleSchedule (off);
    ASSERT_TRUE (pumpUntil ([&] { return editor.snapshot().bodyEndMeasure == 7; }, 5000));
    EXPECT_EQ (editor.loopEndCombo.getText(), "Last change");
}

TEST (KeyScaleArrangementEditor, TheDurationFieldShowsTheAutomaticLengthInDimText)
{
    KeyScaleEditing fixture;
    auto schedule = scheduleOf ({ change (1, 1), change (5, 1) });
    // End 1 shows the duration field; end 0, which is Hold, hides it.
    schedule.end = 1;
    auto& editor = fixture.openWith (schedule);
    ASSERT_TRUE (editor.durationField.isVisible());
    // No duration is stored yet, so the 4 is computed for the changes at measures 1 and 5. The dim
    // colour is what tells it from a typed value.
    EXPECT_EQ (editor.durationField.getText(), "4");
    EXPECT_EQ (editor.durationField.findColour (juce::TextEditor::textColourId), Palette::dimText);

    fixture.type (editor.durationField, "8", false);
    fixture.leaveFields();
    fixture.settle();
    EXPECT_EQ (fixture.stored().outerDuration, 8.0);
    EXPECT_EQ (editor.durationField.getText(), "8");
    EXPECT_EQ (editor.durationField.findColour (juce::TextEditor::textColourId), Palette::text);

    // An empty field stores 0, which stands for the automatic length, so the 4 comes back.
    fixture.type (editor.durationField, "", false);
    fixture.leaveFields();
    fixture.settle();
    EXPECT_EQ (fixture.stored().outerDuration, 0.0);
    EXPECT_EQ (editor.durationField.getText(), "4");
    EXPECT_EQ (fixture.steps(), 2);

    // Hold hides the field.
    fixture.choose (editor.endCombo, 1);
    EXPECT_FALSE (editor.durationField.isVisible());
    EXPECT_EQ (fixture.stored().end, 0);
}

TEST (KeyScaleArrangementEditor, BeatsFollowTheMeter)
{
    // Numerator, denominator, expected beats. Beats are whole quarter notes, the remainder
    // dropped: 7/8 is 7 * 4 / 8 = 3.5, giving 3, and 9/8 is 4.5, giving 4.
    const std::tuple<int, int, int> meters[] {
        { 4, 4, 4 }, { 3, 4, 3 }, { 6, 8, 3 }, { 7, 8, 3 }, { 5, 8, 2 }, { 2, 4, 2 }, { 9, 8, 4 },
    };
    for (const auto& [numerator, denominator, beats] : meters)
        EXPECT_EQ (KeyScaleArrangementEditor::beatChoices (numerator, denominator), beats) << numerator << "/" << denominator;

    KeyScaleEditing fixture;
    auto& editor = fixture.openWith (scheduleOf ({ change (1, 1), change (2, 4) }));
    EXPECT_EQ (editor.rows[1]->beat.getNumItems(), 4);
    EXPECT_EQ (editor.rows[1]->beat.getSelectedId(), 4);
    // Changed on the template directly; the editor has to notice the new meter by itself.
    fixture.processor->getEngine().tmpl->meterNumerator = 3;
    // The row count is tested first so that the index stays valid while the rows are being
    // rebuilt.
    ASSERT_TRUE (pumpUntil ([&] { return editor.rows.size() == 2 && editor.rows[1]->beat.getNumItems() == 3; }, 5000));
    // Beat 4 no longer exists in 3/4, so the combo shows the last beat there is.
    EXPECT_EQ (editor.rows[1]->beat.getSelectedId(), 3);
}

TEST (KeyScaleArrangementEditor, ListsSectionsScalesAndChangeLabels)
{
    juce::ComboBox sections;
    KeyScaleArrangementEditor::fillSectionCombo (sections);
    const std::pair<int, const char*> sectionIds[] {
        { 1, "-" }, { 2, "Intro" }, { 3, "Verse 1" }, { 11, "Verse 9" }, { 12, "Chorus 1" }, { 21, "Bridge 1" },
        { 29, "Bridge 9" }, { 30, "Outro" }, { 31, "Coda" },
    };
    // "-" and Intro, nine each of Verse, Chorus and Bridge, then Outro and Coda: 2 + 27 + 2 = 31.
    EXPECT_EQ (sections.getNumItems(), 31);
    for (const auto& [id, text] : sectionIds)
        EXPECT_EQ (sections.getItemText (sections.indexOfItemId (id)), text) << id;
    // The choice at index i has combo id i + 1, so index 12 is id 13, the second Chorus, stored as
    // section 3, number 2.
    EXPECT_EQ (KeyScaleArrangementEditor::sectionChoices()[12], std::make_pair (3, 2));

    juce::ComboBox scales;
    KeyScaleArrangementEditor::fillScaleCombo (scales);
    const auto texts = menuTexts (*scales.getRootMenu());
    EXPECT_EQ (texts[0], "Standard Western Keys");
    EXPECT_EQ (texts[1], "Major (Ionian)");
    // The menu texts include the group headings: the first is at 0, four scales follow, and the
    // second is at 5. getNumItems() below counts only the 32 selectable scales.
    EXPECT_EQ (texts.indexOf ("Seven Diatonic Modes"), 5);
    EXPECT_EQ (texts[texts.size() - 1], "In Sen (Japanese)");
    EXPECT_EQ (scales.getNumItems(), 32);
    const std::pair<int, const char*> scaleIds[] {
        { 1, "Major (Ionian)" }, { 8, "Harmonic Minor" }, { 3, "Dorian (Minor w/ #6)" }, { 28, "Major Pentatonic" },
        { 25, "Whole Tone" }, { 23, "Harmonic Major" }, { 32, "In Sen (Japanese)" },
    };
    for (const auto& [id, text] : scaleIds)
        EXPECT_EQ (scales.getItemText (scales.indexOfItemId (id)), text) << id;

    // A label cuts the beat down, so 1.9 reads B1, whereas an edit rounds 2.5 up to 3. It also
    // uses a shorter scale name than the combo.
    EXPECT_EQ (KeyScaleArrangementEditor::keyScaleChangeLabel (change (5, 1.9, 2, 2)), "M5 B1 - D Dorian");
    // Values past the end are held at the last entry: root 14 becomes 11, which is B, and mode 40
    // becomes 31, In Sen. Wrapping root 14 round would have given D.
    EXPECT_EQ (KeyScaleArrangementEditor::keyScaleChangeLabel (change (12, 3, 14, 40)), "M12 B3 - B In Sen");

    // A Verse without a number is no choice: it shows "-".
    KeyScaleEditing fixture;
    auto& editor = fixture.openWith (scheduleOf ({ change (1, 1), change (2, 1, 0, 0, 2, 0) }));
    EXPECT_EQ (editor.rows[1]->section.getText(), "-");
}

TEST (KeyScaleArrangementEditor, TheTitleNamesTheStateWhenThereAreStates)
{
    KeyScaleEditing fixture;
    auto& editor = fixture.openWith (scheduleOf ({ change (1, 1) }));
    EXPECT_EQ (editor.title.getText(), "Key/Scale Arrangement");
    juce::String error;
    ASSERT_TRUE (fixture.processor->storeState ("Verse", error)) << error;
    ASSERT_TRUE (pumpUntil ([&] { return editor.title.getText().startsWith ("Key/Scale Arrangement - State: "); }, 5000));
    // Read from the processor instead of assuming "Verse"; an empty name is shown as "-".
    const auto name = fixture.processor->getCurrentStateName();
    EXPECT_EQ (editor.title.getText(), "Key/Scale Arrangement - State: " + (name.isEmpty() ? juce::String ("-") : name));
}

// Closing keeps what was typed: it lands as one step.
TEST (KeyScaleArrangementEditor, ClosingCommitsATypedMeasure)
{
    KeyScaleEditing fixture;
    auto& editor = fixture.openWith (scheduleOf ({ change (1, 1), change (3, 1) }));
    // The field is not left after typing, so closing is the only thing that can commit the 6.
    fixture.type (editor.rows[1]->measure, "6", false);
    fixture.close();
    EXPECT_EQ (measuresOf (fixture.stored()), (std::vector<int> { 1, 6 }));
    EXPECT_EQ (fixture.steps(), 1);

    // The undo with the editor open shows in its rows within a tick.
    auto& reopened = fixture.open();
    fixture.settle();
    // The undo acts on the processor alone; the reopened editor must replace its 6 with the 3.
    ASSERT_TRUE (fixture.history().undo());
    EXPECT_TRUE (pumpUntil ([&] { return reopened.rows.size() == 2 && reopened.rows[1]->measure.getText() == "3"; }, 5000));
}

// Same typing and closing as in the test before, with the template replaced in between. The
// pending text belongs to the old template, so closing must not write it into the new one.
TEST (KeyScaleArrangementEditor, AnEditBegunOnAReplacedTemplateIsDropped)
{
    KeyScaleEditing fixture;
    auto& editor = fixture.openWith (scheduleOf ({ change (1, 1), change (3, 1) }));
    fixture.type (editor.rows[1]->measure, "6", false);
    fixture.processor->newTemplate();
    fixture.close();
    EXPECT_EQ (fixture.steps(), 0);
    // The new template's own schedule is not spelled out here; it only must not carry the typed
    // measure.
    EXPECT_TRUE (measuresOf (fixture.stored()) != (std::vector<int> { 1, 6 }));
}
