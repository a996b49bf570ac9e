/*
 * Edits the key/scale schedule through a working copy, which rebuildRows loads from the processor
 * and spreads over the controls. An edit takes a snapshot, changes the copy and ends in commit,
 * which pushes the copy, records the undo step and posts a rebuild, so the controls end up showing
 * what the processor holds. A timer compares the copy with the processor's schedule to pick up
 * changes made elsewhere. The template generation remembered at loading ties the copy to its
 * template, and startShownOnly marks a first change that the template doesn't hold.
 */
#include "editor/tools/KeyScaleArrangementEditor.h"

#include "editor/tools/CallOutTexts.h"
#include "processor/UndoHistory.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "ui/look/Palette.h"

#include <cmath>

namespace
{
const juce::Colour toggleOnColour { 0xffffb454 };

// Beats are doubles, so they match within a small tolerance; an exact comparison could miss a
// change after rounding.
bool samePosition (int measureA, double beatA, int measureB, double beatB)
{
    return measureA == measureB && std::abs (beatA - beatB) <= 1.0e-6;
}

void setUpSmallLabel (juce::Component& owner, juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (12.0f));
    label.setColour (juce::Label::textColourId, Palette::dimText);
    owner.addAndMakeVisible (label);
}

// Without trailing zeros: 4.00 is "4", 2.50 "2.5"; empty (automatic) unless above 0.
juce::String durationText (double measures)
{
    return measures > 0.0 ? formatWithoutTrailingZeros (measures, 2) : juce::String();
}

void applySchedule (VeskSamplerAudioProcessor& processor, const KeyScaleList& schedule)
{
    processor.setKeyScaleSchedule (schedule);
}
} // namespace

KeyScaleArrangementEditor::KeyScaleArrangementEditor (VeskSamplerAudioProcessor& p) : processor (p)
{
    title.setFont (juce::Font (16.0f, juce::Font::bold));
    title.setColour (juce::Label::textColourId, Palette::text);
    addAndMakeVisible (title);
    updateTitle();

    for (auto* button : { &scheduleButton, &repeatButton })
    {
        button->setClickingTogglesState (true);
        button->setColour (juce::TextButton::buttonOnColourId, toggleOnColour);
        addAndMakeVisible (button);
    }
    scheduleButton.setTooltip ("Turns the whole chord progression on or off. While OFF, the header's own Key/Scale combo "
                               "controls the song live, exactly like a template with no chord progression at all - every "
                               "row below is kept, just not applied, so you can build or edit it without committing to it yet.");
    scheduleButton.onClick = [this]
    {
        // The snapshot has to come before the change to the working copy, because commit finds out
        // what was edited by comparing the two. The other edit handlers keep the same order.
        const auto before = snapshot();
        schedule.enabled = scheduleButton.getToggleState();
        scheduleButton.setButtonText (schedule.enabled ? "On" : "Off");
        commit (before);
    };

    setUpSmallLabel (*this, endLabel, "At the end");
    endCombo.addItem ("Hold", 1);
    endCombo.addItem ("Loop", 2);
    endCombo.addItem ("End", 3);
    endCombo.setTooltip ("Once the WHOLE chord progression is done (including any repeated section above, once it's run "
                         "its course): Hold stays on the last change forever.  Loop restarts the entire progression from "
                         "its very first entry, forever.  End stops the Generative Engine.");
    endCombo.onChange = [this] { setEnd(); };
    addAndMakeVisible (endCombo);

    setUpSmallLabel (*this, durationLabel, "for (measures)");
    durationField.setJustification (juce::Justification::centred);
    durationField.setSelectAllWhenFocused (true);
    durationField.setTextToShowWhenEmpty ("Auto", Palette::dimText);
    durationField.setTooltip ("How many measures the last change plays before Loop wraps back to the first entry (or End "
                              "stops the Generative Engine). Until you type a number here, VESK works it out itself - the "
                              "spacing before the last change - and shows that number. Type a number to set it yourself; "
                              "clear the box to go back to VESK's own.");
    durationField.onCommit = [this] { setOuterDuration(); };
    addAndMakeVisible (durationField);

    repeatButton.setTooltip ("Repeats a Verse/Bridge-shaped section of the chord progression before continuing on - "
                             "independent of \"At the end\" above, which decides what happens once everything (including "
                             "this repeat) is finished.");
    repeatButton.onClick = [this]
    {
        const auto before = snapshot();
        schedule.innerLoop = repeatButton.getToggleState();
        repeatButton.setButtonText (schedule.innerLoop ? "Repeat a section: ON" : "Repeat a section: OFF");
        commit (before);
    };

    setUpSmallLabel (*this, loopBackLabel, "Loop back to");
    loopBackCombo.setTooltip ("Which change the chord progression jumps back to once it reaches the end. Changes before it "
                              "play once, as an intro; it through the end of the loop body repeat.");
    loopBackCombo.onChange = [this] { chooseLoopBack(); };

    setUpSmallLabel (*this, repeatLabel, "Repeat");
    repeatCountCombo.addItem ("Forever", 1);
    // Ids are the count plus one, since id 1 is "Forever" and a combo box reserves 0 for no
    // selection: "3 times" has id 4.
    for (int n = 1; n <= 10; ++n)
        repeatCountCombo.addItem (juce::String (n) + (n == 1 ? " time" : " times"), n + 1);
    repeatCountCombo.setTooltip ("How many times the loop body repeats before holding on its last change forever. "
                                 "\"Forever\" never holds.");
    repeatCountCombo.onChange = [this] { chooseRepeatCount(); };

    setUpSmallLabel (*this, loopEndLabel, "Loop ends at");
    loopEndCombo.setTooltip ("Which change marks the end of the part that actually repeats - leave as \"Last change\" "
                             "unless some material after this point (like a Chorus) should play once and then be skipped "
                             "on the repeat.");
    loopEndCombo.onChange = [this] { chooseLoopEnd (loopEndCombo, schedule.bodyEndMeasure, schedule.bodyEndBeat); };

    setUpSmallLabel (*this, firstEndingLabel, "1st ending ends at");
    firstEndingCombo.setTooltip ("How far the very first time through continues before the repeat begins - no matter how "
                                 "many times \"Repeat\" repeats, this is always just ONE pass. The material between \"Loop "
                                 "ends at\" and here plays once (a musical \"1st ending\"), then is skipped on every repeat. "
                                 "Leave as \"Same as Loop ends at\" if there's no such one-time material.");
    firstEndingCombo.onChange = [this]
    { chooseLoopEnd (firstEndingCombo, schedule.firstPassEndMeasure, schedule.firstPassEndBeat); };

    for (auto* combo : { &loopBackCombo, &repeatCountCombo, &loopEndCombo, &firstEndingCombo })
        addAndMakeVisible (combo);

    setUpSmallLabel (*this, measureColumn, "Measure");
    setUpSmallLabel (*this, beatColumn, "Beat");
    setUpSmallLabel (*this, keyColumn, "Key");
    setUpSmallLabel (*this, scaleColumn, "Scale");
    setUpSmallLabel (*this, sectionColumn, "Section");

    // False keeps ownership here: rowContainer is a member, and the viewport must not delete it.
    viewport.setViewedComponent (&rowContainer, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    clearAllButton.onClick = [this]
    {
        const auto before = snapshot();
        // The rebuild that follows finds an empty schedule and shows a starting change again, so
        // one row remains in view.
        schedule.changes.clear();
        commit (before);
    };
    addAndMakeVisible (clearAllButton);

    help.setFont (juce::Font (11.5f));
    help.setColour (juce::Label::textColourId, Palette::dimText.withAlpha ((juce::uint8) 0xd9));
    help.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (help);

    // The controls get their contents before setSize, whose resized call lays them out.
    rebuildRows();
    setSize (600, 640);
    startTimer (250);
}

KeyScaleArrangementEditor::~KeyScaleArrangementEditor()
{
    stopTimer();
    // What was typed but not committed yet is kept: each field commits as it would on leaving.
    durationField.commitIfEdited();
    // These commits still reach the processor and its undo history. The rebuilds they post find
    // the safe pointer null and do nothing.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->measure.commitIfEdited();
    // A field can lose the focus while it is being destroyed. Without a callback that no longer
    // leads into a half-destroyed editor.
    durationField.onCommit = nullptr;
    for (auto& row : rows)
        row->measure.onCommit = nullptr;
}

void KeyScaleArrangementEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

void KeyScaleArrangementEditor::resized()
{
    // Fixed rows are taken from the top and the bottom, and the viewport gets the rest. At 600 x
    // 640 the area is 572 x 616; 200 go to the top and 98 to the bottom, leaving 318 for the rows.
    auto area = getLocalBounds().reduced (14, 12);
    title.setBounds (area.removeFromTop (24));
    area.removeFromTop (6);
    scheduleButton.setBounds (area.removeFromTop (24));
    area.removeFromTop (6);

    auto endRow = area.removeFromTop (26);
    endLabel.setBounds (endRow.removeFromLeft (90));
    endCombo.setBounds (endRow.removeFromLeft (150));
    endRow.removeFromLeft (10);
    durationLabel.setBounds (endRow.removeFromLeft (94));
    durationField.setBounds (endRow.removeFromLeft (52));
    area.removeFromTop (4);

    repeatButton.setBounds (area.removeFromTop (24));
    area.removeFromTop (4);

    auto loopRow = area.removeFromTop (26);
    loopBackLabel.setBounds (loopRow.removeFromLeft (76));
    loopBackCombo.setBounds (loopRow.removeFromLeft (230));
    loopRow.removeFromLeft (8);
    repeatLabel.setBounds (loopRow.removeFromLeft (48));
    repeatCountCombo.setBounds (loopRow);
    area.removeFromTop (4);

    auto endsRow = area.removeFromTop (26);
    loopEndLabel.setBounds (endsRow.removeFromLeft (104));
    loopEndCombo.setBounds (endsRow.removeFromLeft (190));
    endsRow.removeFromLeft (8);
    firstEndingLabel.setBounds (endsRow.removeFromLeft (100));
    firstEndingCombo.setBounds (endsRow);
    area.removeFromTop (8);

    auto columns = area.removeFromTop (18);
    columns.removeFromLeft (32);
    measureColumn.setBounds (columns.removeFromLeft (56));
    beatColumn.setBounds (columns.removeFromLeft (48));
    keyColumn.setBounds (columns.removeFromLeft (60));
    scaleColumn.setBounds (columns.removeFromLeft (160));
    sectionColumn.setBounds (columns.removeFromLeft (110));

    clearAllButton.setBounds (area.removeFromBottom (28).removeFromLeft (90));
    area.removeFromBottom (6);
    help.setBounds (area.removeFromBottom (58));

    area.removeFromBottom (6);
    viewport.setBounds (area);
    layoutRows();
}

void KeyScaleArrangementEditor::postRebuild()
{
    // Deferred because edits arrive from inside a control's own callback, and rebuildRows clears
    // and refills those same combos. The safe pointer covers an editor that is deleted before the
    // message is handled.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<KeyScaleArrangementEditor> (this)]
                                     {
                                         if (safe != nullptr)
                                             safe->rebuildRows();
                                     });
}

void KeyScaleArrangementEditor::scheduleRefresh()
{
    // An edit begun on a template that has since been replaced belongs to no template: dropped.
    if (processor.getTemplateGeneration() == templateGeneration)
        applySchedule (processor, schedule);
    // Posted for a dropped edit too, so the controls go back to what the current template holds.
    postRebuild();
}

KeyScaleArrangementEditor::ScheduleSnapshot KeyScaleArrangementEditor::asStored (ScheduleSnapshot shown) const
{
    // Works on its own copy. With a shown start at measure 1 and a stored change at measure 5,
    // only the change at measure 5 is returned.
    if (startShownOnly && ! shown.changes.empty())
        shown.changes.erase (shown.changes.begin());
    return shown;
}

void KeyScaleArrangementEditor::commit (const ScheduleSnapshot& before)
{
    // Read before the push, so the undo decision below rests on the template as the edit found it.
    const auto current = processor.getTemplateGeneration() == templateGeneration;
    // Until the user edits, the starting change is only shown: the template keeps what it held.
    const auto stored = asStored (before);
    // Two cases count as no edit: the copy is unchanged, or it equals what the template holds
    // without the shown start. Clearing a list that has only the shown start is the second case:
    // the copy becomes empty, as the template already is. Nothing is pushed, but the rebuild
    // brings the row back.
    if (startShownOnly && (schedule == before || schedule == stored))
    {
        postRebuild();
        return;
    }
    // From here on the starting change belongs to the schedule, so it is pushed with the edit and
    // no longer left out of comparisons.
    startShownOnly = false;
    scheduleRefresh();
    if (! current || schedule == stored)
        return;
    // Undo restores the stored form and not the shown one, so it also takes back a starting change
    // that this edit brought in. The steps hold copies of both schedules and refer to the
    // processor, not to this editor, so they still work once the editor is closed.
    processor.getUndoHistory().perform (
        "Key/Scale Arrangement", [&p = processor, stored] { applySchedule (p, stored); },
        [&p = processor, after = schedule] { applySchedule (p, after); });
}

// Loads the working copy first and then sets the controls from it. They are set without
// notifications, since a refresh that fired onChange would come back as an edit of the user.
void KeyScaleArrangementEditor::rebuildRows()
{
    schedule = processor.captureArrangement();
    // Taken together with the schedule, so that a later edit or tick can tell whether the template
    // has been replaced since.
    templateGeneration = processor.getTemplateGeneration();
    startShownOnly = false;
    // Without a template the meter keeps its previous values, which are 4/4 at first.
    if (const auto& t = processor.getEngine().tmpl; t.has_value())
    {
        meterNumerator = t->meterNumerator;
        meterDenominator = t->meterDenominator;
    }

    // The empty test must come first, because front() is undefined on an empty list. A schedule
    // whose first change is at measure 3 gets a start at measure 1 in front of it.
    if (schedule.changes.empty() || schedule.changes.front().measure != 1
        || std::abs (schedule.changes.front().beat - 1.0) > 1.0e-6)
    {
        KeyScaleChange start;
        KeyScaleChange::init (start);
        // Without a template the start keeps the key and scale that init gave it.
        if (const auto& t = processor.getEngine().tmpl; t.has_value())
        {
            start.root = t->key;
            start.mode = t->mode;
        }
        schedule.changes.insert (schedule.changes.begin(), start);
        startShownOnly = true;
    }

    // Includes a start that is only shown: a template holding a single change at measure 5 counts
    // as 2, which is enough to enable the repeated section.
    const auto count = (int) schedule.changes.size();
    scheduleButton.setToggleState (schedule.enabled, juce::dontSendNotification);
    scheduleButton.setButtonText (schedule.enabled ? "On" : "Off");

    // The stored values 0, 1 and 2 for Hold, Loop and End become ids 1, 2 and 3; an unknown value
    // shows as Hold. setEnd maps them back.
    endCombo.setSelectedId (schedule.end == 1 ? 2 : schedule.end == 2 ? 3 : 1, juce::dontSendNotification);
    durationLabel.setVisible (schedule.end != 0);
    durationField.setVisible (schedule.end != 0);

    // A duration being typed is left alone, even when the rebuild comes from an edit to another
    // control.
    if (! durationField.hasKeyboardFocus (true))
    {
        // Only a value above 0 is the user's own. Otherwise the computed one is shown dimmed,
        // while the schedule keeps its 0.
        const auto typed = schedule.outerDuration > 0.0;
        durationField.setText (durationText (typed ? schedule.outerDuration : automaticDuration()), false);
        // Recolours the text just set; the colour set next is for text entered later.
        durationField.applyColourToAllText (typed ? Palette::text : Palette::dimText);
        durationField.setColour (juce::TextEditor::textColourId, typed ? Palette::text : Palette::dimText);
        // The text was just replaced, so an edit still marked from before must not be committed
        // when the field loses the focus.
        durationField.edited = false;
    }

    repeatButton.setToggleState (schedule.innerLoop, juce::dontSendNotification);
    repeatButton.setEnabled (count >= 2);
    repeatButton.setButtonText ("Repeat a section: " + juce::String (schedule.innerLoop ? "ON" : "OFF")
                                + (count < 2 ? " (needs 2+ changes)" : ""));

    const auto loopRows = count >= 2 && schedule.innerLoop;
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &loopBackLabel, &loopBackCombo, &repeatLabel, &repeatCountCombo, &loopEndLabel, &loopEndCombo,
             &firstEndingLabel, &firstEndingCombo })
        c->setVisible (loopRows);

    // The inverse of chooseRepeatCount: 0 selects "Forever" with id 1, and 3 selects "3 times"
    // with id 4.
    repeatCountCombo.setSelectedId (schedule.loopRepeat + 1, juce::dontSendNotification);

    loopBackCombo.clear (juce::dontSendNotification);
    // A stored position that matches no change, for example after its row was removed, shows as
    // the first one. Only the display falls back; the schedule keeps its position.
    auto loopBackId = 1;
    for (int i = 0; i < count; ++i)
    {
        const auto& change = schedule.changes[(size_t) i];
        loopBackCombo.addItem (keyScaleChangeLabel (change), i + 1);
        if (samePosition (change.measure, change.beat, schedule.loopBackMeasure, schedule.loopBackBeat))
            loopBackId = i + 1;
    }
    loopBackCombo.setSelectedId (loopBackId, juce::dontSendNotification);
    fillChangeCombo (loopEndCombo, "Last change", schedule.bodyEndMeasure, schedule.bodyEndBeat);
    fillChangeCombo (firstEndingCombo, "Same as Loop ends at", schedule.firstPassEndMeasure, schedule.firstPassEndBeat);

    if (count == 1)
        help.setText ("Template-wide: every part follows the same chord progression. The Measure 1, Beat 1 change always "
                      "matches the song's starting Key/Scale and can't be moved or removed - edit its Key/Scale here, or "
                      "use the \"+\" button to start a progression. \"Schedule\" above is OFF by default, so the header's "
                      "own Key/Scale combo still controls the song live until you turn it on.",
                      juce::dontSendNotification);
    else
        help.setText ("Template-wide: every part follows the same chord progression. \"Schedule\" above turns the whole "
                      "progression on or off - while OFF, the header's own Key/Scale combo controls the song live and "
                      "nothing below is applied, even though it's kept. Each change takes effect the instant playback "
                      "reaches its Measure and Beat, and can be tagged with a Section just for your own reference. The "
                      "Beat choices follow the template's current meter. \"Repeat a section\" and \"At the end\" are "
                      "independent: Repeat limits how many times the inner section repeats before moving on; Loop ends "
                      "at/1st ending ends at let a Chorus play once after the first pass and get skipped on the repeat; "
                      "\"At the end\" decides what happens once the WHOLE progression, repeat included, is done. \"for "
                      "(measures)\" sets exactly how long the last change plays first - leave it Auto to mirror the "
                      "spacing before it instead.",
                      juce::dontSendNotification);

    // Rebuilding the rows would take the field away from under the user's typing, so it waits, and
    // rowsStale makes the timer catch up once the focus has gone. When the number of changes
    // differs, the rows no longer match the schedule by index and are rebuilt regardless.
    if (isEditingText() && rows.size() == schedule.changes.size())
    {
        rowsStale = true;
        return;
    }
    rowsStale = false;
    buildRows();
}

double KeyScaleArrangementEditor::automaticDuration() const
{
    // back() below needs at least one change.
    if (schedule.changes.empty())
        return 0.0;
    const auto& engine = processor.getEngine();
    double length = 0.0;
    engine.keyScaleSchedulePosition (0, length);
    const auto& last = schedule.changes.back();
    // What remains of the schedule's length after the last change starts: a length of 8 with that
    // change at position 6 gives 2. A negative remainder becomes 0, which durationText shows as an
    // empty field.
    return juce::jmax (0.0, length - engine.measurePosition (last.measure, last.beat));
}

void KeyScaleArrangementEditor::fillChangeCombo (juce::ComboBox& combo, const juce::String& firstItem, int measure,
                                                 double beat) const
{
    // Id 1 is the first item, so the change at index i gets id i + 2: the third change, index 2,
    // has id 4. chooseLoopEnd relies on the same offset.
    combo.clear (juce::dontSendNotification);
    combo.addItem (firstItem, 1);
    auto selected = 1;
    for (size_t i = 0; i < schedule.changes.size(); ++i)
    {
        const auto& change = schedule.changes[i];
        combo.addItem (keyScaleChangeLabel (change), (int) i + 2);
        // Measure 0 means that no change was chosen, so the first item stays selected, as it does
        // when the position matches no change.
        if (measure > 0 && samePosition (change.measure, change.beat, measure, beat))
            selected = (int) i + 2;
    }
    combo.setSelectedId (selected, juce::dontSendNotification);
}

juce::String KeyScaleArrangementEditor::keyScaleChangeLabel (const KeyScaleChange& change)
{
    static const char* const keys[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    static const char* const scales[] = {
        "Major", "Minor", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Locrian", "Harmonic Minor", "Melodic Minor",
        "Dorian b2", "Lydian Dominant", "Altered Scale", "Phrygian Dominant", "Double Harmonic", "Lydian Augmented",
        "Mixolydian b6", "Half-Diminished", "Locrian Natural 6", "Ionian Augmented", "Ukrainian Dorian",
        "Lydian Sharp 2", "Ultra Locrian", "Harmonic Major", "Hungarian Minor", "Whole Tone", "Whole-Half Diminished",
        "Half-Whole Diminished", "Major Pentatonic", "Minor Pentatonic", "Blues Scale", "Hirajoshi", "In Sen"
    };
    // Converting a non-finite double to an integer is undefined, so such a beat is shown as 0.
    // Fractions are cut off: measure 5, beat 2.5, root 7, mode 1 reads "M5 B2 - G Minor", so two
    // changes within one beat can have equal labels.
    const auto beat = std::isfinite (change.beat) ? (juce::int64) change.beat : (juce::int64) 0;
    // The limits keep an out-of-range root or mode inside the 12 keys and 32 scales of the tables.
    return "M" + juce::String (change.measure) + " B" + juce::String (beat) + " - "
           + keys[juce::jlimit (0, 11, change.root)] + " " + scales[juce::jlimit (0, 31, change.mode)];
}

void KeyScaleArrangementEditor::updateTitle()
{
    juce::String text = "Key/Scale Arrangement";
    // The state is named only for a template that has states; an empty name shows as a dash.
    if (const auto& t = processor.getEngine().tmpl; t.has_value() && ! t->states.empty())
    {
        const auto name = processor.getCurrentStateName();
        text << " - State: " << (name.isEmpty() ? juce::String ("-") : name);
    }
    if (title.getText() != text)
        title.setText (text, juce::dontSendNotification);
}

// Only typed fields count. A focused combo doesn't hold back a rebuild, since its choice is
// committed as soon as it is made.
bool KeyScaleArrangementEditor::isEditingText() const
{
    if (durationField.hasKeyboardFocus (true))
        return true;
    for (const auto& row : rows)
        if (row->measure.hasKeyboardFocus (true))
            return true;
    return false;
}

void KeyScaleArrangementEditor::timerCallback()
{
    // The title follows the current state even while the user types, because updating it touches
    // no field.
    updateTitle();
    if (templateDiffers() && ! isEditingText())
        rebuildRows();
}

bool KeyScaleArrangementEditor::templateDiffers() const
{
    // Stale rows count as a difference even when the schedules agree, because the working copy was
    // already reloaded when the rows were left as they were.
    if (rowsStale || processor.getTemplateGeneration() != templateGeneration)
        return true;
    const auto stored = processor.captureArrangement();
    // Compared without the shown start; otherwise a schedule that lacks one would differ on every
    // tick and be rebuilt four times a second.
    const auto held = asStored (schedule);
    // The size test also keeps the index loop below within both lists.
    if (stored.changes.size() != held.changes.size())
        return true;
    for (size_t i = 0; i < stored.changes.size(); ++i)
        if (stored.changes[i] != held.changes[i])
            return true;

    const auto apart = [] (double a, double b) { return std::abs (a - b) > 1.0e-9; };
    // Starts from the remembered meter, so having no template is no difference. A changed meter
    // needs a rebuild because the beat choices depend on it.
    int numerator = meterNumerator, denominator = meterDenominator;
    if (const auto& t = processor.getEngine().tmpl; t.has_value())
    {
        numerator = t->meterNumerator;
        denominator = t->meterDenominator;
    }
    return stored.end != schedule.end || stored.enabled != schedule.enabled || stored.innerLoop != schedule.innerLoop
           || stored.loopBackMeasure != schedule.loopBackMeasure || stored.loopRepeat != schedule.loopRepeat
           || stored.bodyEndMeasure != schedule.bodyEndMeasure
           || stored.firstPassEndMeasure != schedule.firstPassEndMeasure || numerator != meterNumerator
           || denominator != meterDenominator || apart (stored.loopBackBeat, schedule.loopBackBeat)
           || apart (stored.bodyEndBeat, schedule.bodyEndBeat)
           || apart (stored.firstPassEndBeat, schedule.firstPassEndBeat)
           || apart (stored.outerDuration, schedule.outerDuration);
}

void KeyScaleArrangementEditor::setEnd()
{
    const auto before = snapshot();
    const auto id = endCombo.getSelectedId();
    // With nothing selected the id is 0, which falls to Hold like id 1.
    schedule.end = id == 2 ? 1 : id == 3 ? 2 : 0;
    // Shown or hidden at once, without waiting for the posted rebuild. Choosing Hold hides the
    // duration but leaves its value in the schedule.
    durationLabel.setVisible (schedule.end != 0);
    durationField.setVisible (schedule.end != 0);
    commit (before);
}

void KeyScaleArrangementEditor::setOuterDuration()
{
    const auto before = snapshot();
    // Runs only after the user changed the text, so leaving the field with the automatic number in
    // it doesn't store that number as the user's own.
    schedule.outerDuration = readOuterDuration (durationField.getText());
    commit (before);
}

void KeyScaleArrangementEditor::chooseLoopBack()
{
    const auto before = snapshot();
    const auto id = loopBackCombo.getSelectedId();
    // Excludes id 0, no selection, as well as ids beyond the list. Id 3 takes the change at index
    // 2. What is stored is its measure and beat and not its index, so the target stays the same
    // when rows are added before it.
    if (id >= 1 && id <= (int) schedule.changes.size())
    {
        schedule.loopBackMeasure = schedule.changes[(size_t) id - 1].measure;
        schedule.loopBackBeat = schedule.changes[(size_t) id - 1].beat;
    }
    commit (before);
}

void KeyScaleArrangementEditor::chooseRepeatCount()
{
    const auto before = snapshot();
    const auto id = repeatCountCombo.getSelectedId();
    // Id 4 stores 3 repeats; "Forever" and no selection store 0.
    schedule.loopRepeat = id >= 2 ? id - 1 : 0;
    commit (before);
}

void KeyScaleArrangementEditor::chooseLoopEnd (juce::ComboBox& combo, int& measure, double& beat)
{
    // measure and beat refer to fields of the working copy, so writing them before the snapshot
    // would hide the edit from commit.
    const auto before = snapshot();
    const auto id = combo.getSelectedId();
    // The ids of changes run from 2 to the size plus 1: with 4 changes, 2 to 5, for indices 0 to
    // 3.
    if (id >= 2 && id <= (int) schedule.changes.size() + 1)
    {
        measure = schedule.changes[(size_t) id - 2].measure;
        beat = schedule.changes[(size_t) id - 2].beat;
    }
    else
    {
        // The first item is stored as measure 0, which fillChangeCombo reads back as that same
        // item.
        measure = 0;
        beat = 0.0;
    }
    commit (before);
}
