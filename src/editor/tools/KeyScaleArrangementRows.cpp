/*
 * Builds and reads the list of key/scale changes in which each row of widgets stands for one entry
 * of schedule.changes. Data goes round in a loop: buildRows() fills the widgets from the schedule,
 * any edit makes readRows() rebuild the whole schedule from the widgets, and the insert and remove
 * buttons edit the schedule directly by row index. Each of these edits takes a snapshot() before
 * it touches the schedule and hands it to commit() afterwards. Combo ids are the stored value or
 * list index plus one, because a juce::ComboBox uses id 0 for "nothing selected".
 */
#include "editor/tools/KeyScaleArrangementEditor.h"

#include "editor/tools/CallOutTexts.h"

#include <cmath>
#include <limits>

namespace
{
// Indexed by a change's root, 0 to 11; the key combo's ids are these indices plus one.
const char* const keyNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// Beats are doubles, so they match within a small tolerance: beat 3.0 and 3.0000005 of the same
// measure count as one position. Measures must be equal.
bool samePosition (const KeyScaleChange& change, int measure, double beat)
{
    return change.measure == measure && std::abs (change.beat - beat) <= 1.0e-6;
}
} // namespace

// The (section, number) pairs in the order the combo shows them; number 0 means the name stands
// without one. The list has 31 entries: two plain ones, 3 x 9 numbered ones, then two plain ones.
// Both directions of the section combo rely on this order, since an item's id is its index plus
// one: pair (3, 1) is at index 11 and has id 12.
const std::vector<std::pair<int, int>>& KeyScaleArrangementEditor::sectionChoices()
{
    static const auto choices = []
    {
        std::vector<std::pair<int, int>> list { { 0, 0 }, { 1, 0 } };
        for (auto section : { 2, 3, 4 })
            for (int number = 1; number <= 9; ++number)
                list.emplace_back (section, number);
        list.emplace_back (5, 0);
        list.emplace_back (6, 0);
        return list;
    }();
    return choices;
}

// The first number of a pair indexes the names, so this array has to cover each section value that
// sectionChoices() lists. Pair (2, 1) becomes "Verse 1" with id 3, and (5, 0) becomes plain
// "Outro" with id 30.
void KeyScaleArrangementEditor::fillSectionCombo (juce::ComboBox& combo)
{
    static const char* const names[] = { "-", "Intro", "Verse", "Chorus", "Bridge", "Outro", "Coda" };
    const auto& choices = sectionChoices();
    for (size_t i = 0; i < choices.size(); ++i)
    {
        juce::String text = names[choices[i].first];
        if (choices[i].second > 0)
            text << " " << choices[i].second;
        combo.addItem (text, (int) i + 1);
    }
}

// Items are grouped for reading, so their ids do not run in order; each id is the change's mode
// plus one. Together the groups use each id from 1 to 32 once, which matches the 0 to 31 that
// readRows() clamps to. A new scale needs its own id and a wider clamp there.
void KeyScaleArrangementEditor::fillScaleCombo (juce::ComboBox& combo)
{
    struct Group
    {
        const char* heading;
        std::vector<std::pair<const char*, int>> items;
    };
    static const Group groups[] = {
        { "Standard Western Keys",
          { { "Major (Ionian)", 1 }, { "Natural Minor (Aeolian)", 2 }, { "Harmonic Minor", 8 }, { "Melodic Minor", 9 } } },
        { "Seven Diatonic Modes",
          { { "Dorian (Minor w/ #6)", 3 }, { "Phrygian (Minor w/ b2)", 4 }, { "Lydian (Major w/ #4)", 5 },
            { "Mixolydian (Major w/ b7)", 6 }, { "Locrian (Dim. w/ b2 & b5)", 7 } } },
        { "Common Advanced Modes",
          { { "Dorian b2 (Melodic Minor)", 10 }, { "Lydian Dominant (Melodic Minor)", 11 },
            { "Altered Scale (Super Locrian)", 12 }, { "Phrygian Dominant (Harmonic Minor)", 13 },
            { "Double Harmonic (Byzantine)", 14 } } },
        { "Melodic Minor Modes",
          { { "Lydian Augmented (Melodic Minor)", 15 }, { "Mixolydian b6 (Melodic Minor)", 16 },
            { "Half-Diminished (Melodic Minor)", 17 } } },
        { "Harmonic Minor Modes",
          { { "Locrian Natural 6 (Harmonic Minor)", 18 }, { "Ionian Augmented (Harmonic Minor)", 19 },
            { "Ukrainian Dorian (Harmonic Minor)", 20 }, { "Lydian Sharp 2 (Harmonic Minor)", 21 },
            { "Ultra Locrian (Harmonic Minor)", 22 } } },
        { "Pentatonic & Blues", { { "Major Pentatonic", 28 }, { "Minor Pentatonic", 29 }, { "Blues Scale", 30 } } },
        { "Symmetric Scales", { { "Whole Tone", 25 }, { "Whole-Half Diminished", 26 }, { "Half-Whole Diminished", 27 } } },
        { "World & Exotic Scales",
          { { "Harmonic Major", 23 }, { "Hungarian Minor (Gypsy)", 24 }, { "Hirajoshi (Japanese)", 31 },
            { "In Sen (Japanese)", 32 } } },
    };
    for (const auto& group : groups)
    {
        combo.addSectionHeading (group.heading);
        for (const auto& [text, id] : group.items)
            combo.addItem (text, id);
    }
}

// Counts the whole quarter-note beats in a measure, at least one. 4/4 gives 4, 6/8 gives 4 / 8 * 6
// = 3, 7/8 gives 3.5 and so 3, and 3/16 gives 0.75, which is raised to 1. A denominator of zero or
// less gives 1 instead of dividing by it.
int KeyScaleArrangementEditor::beatChoices (int numerator, int denominator)
{
    if (denominator <= 0)
        return 1;
    return juce::jmax (1, (int) std::floor (4.0 / (double) denominator * (double) numerator));
}

// Throws away the rows and makes new ones from the schedule. The click handlers keep the row's
// index by value, so rows and schedule.changes have to stay in step: a change added or removed
// anywhere needs a rebuild.
void KeyScaleArrangementEditor::buildRows()
{
    // The commit callbacks are cut before the teardown, so that nothing that happens to a field
    // while it is being removed can reach readRows() and rebuild the schedule from half-removed
    // rows.
    for (auto& row : rows)
    {
        row->measure.onCommit = nullptr;
        row->measure.edited = false;
    }
    // The container holds plain pointers to widgets the rows own, so they are detached before the
    // rows are destroyed.
    rowContainer.removeAllChildren();
    rows.clear();

    const auto beats = beatChoices (meterNumerator, meterDenominator);
    const auto& choices = sectionChoices();
    for (size_t i = 0; i < schedule.changes.size(); ++i)
    {
        const auto& change = schedule.changes[i];
        auto row = std::make_unique<ChangeRow>();
        const auto index = (int) i;

        row->insert.setTooltip ("Insert a new change after this one");
        row->insert.onClick = [this, index] { insertChangeAfter (index); };

        row->measure.setJustification (juce::Justification::centred);
        row->measure.setSelectAllWhenFocused (true);
        row->measure.setText (juce::String (change.measure), false);
        row->measure.edited = false;
        row->measure.onCommit = [this] { readRows(); };

        for (int b = 1; b <= beats; ++b)
            row->beat.addItem (juce::String (b), b);
        // The combo offers whole beats only: 2.6 shows as 3, and 7 in a measure of 4 beats shows
        // as 4. Anything that is not finite or rounds below 1 shows as 1. The limit is applied
        // while the value is still a double, as converting a huge one to int would be undefined.
        const auto rounded = std::isfinite (change.beat) ? std::round (change.beat) : 0.0;
        row->beat.setSelectedId (rounded > 0.0 ? (int) juce::jmin ((double) beats, rounded) : 1, juce::dontSendNotification);

        for (int k = 0; k < 12; ++k)
            row->key.addItem (keyNames[k], k + 1);
        row->key.setSelectedId (change.root + 1, juce::dontSendNotification);

        fillScaleCombo (row->scale);
        row->scale.setSelectedId (change.mode + 1, juce::dontSendNotification);

        fillSectionCombo (row->section);
        // Id 1 is the "-" entry, which stays selected when the change holds a pair that is not in
        // the list.
        auto sectionId = 1;
        for (size_t c = 0; c < choices.size(); ++c)
            if (choices[c].first == change.section && choices[c].second == change.sectionNumber)
                sectionId = (int) c + 1;
        row->section.setSelectedId (sectionId, juce::dontSendNotification);

        // Attached after the selections are made, and those are set without notification, so
        // filling a row never counts as an edit.
        for (auto* combo : { &row->beat, &row->key, &row->scale, &row->section })
            combo->onChange = [this] { readRows(); };

        row->remove.setTooltip ("Remove this change");
        row->remove.onClick = [this, index] { removeChange (index); };

        // The first change anchors the progression, so its position and its remove button are
        // locked, while key, scale and section stay editable.
        if (i == 0)
        {
            row->measure.setEnabled (false);
            row->beat.setEnabled (false);
            row->measure.setTooltip ("The chord progression always starts at Measure 1, Beat 1");
            row->beat.setTooltip ("The chord progression always starts at Measure 1, Beat 1");
            row->remove.setEnabled (false);
            row->remove.setTooltip ("The starting change can't be removed - edit its Key/Scale instead");
        }

        for (juce::Component* c : std::initializer_list<juce::Component*> {
                 &row->insert, &row->measure, &row->beat, &row->key, &row->scale, &row->section, &row->remove })
            rowContainer.addAndMakeVisible (c);
        rows.push_back (std::move (row));
    }
    layoutRows();
}

// Rows are 28 pixels apart with 26 pixel widgets, which leaves one pixel above and below. The
// container keeps the height of one row even when there are none.
void KeyScaleArrangementEditor::layoutRows()
{
    const auto width = viewport.getMaximumVisibleWidth();
    rowContainer.setSize (width, 28 * juce::jmax ((int) rows.size(), 1));
    // Cuts a widget at the right edge: at a width of 500, the button at x 484 gets 16 of its 24
    // pixels, and at 480 it gets zero instead of a negative width.
    const auto place = [width] (juce::Component& c, int x, int y, int w)
    { c.setBounds (x, y, juce::jlimit (0, w, width - x), 26); };
    for (size_t i = 0; i < rows.size(); ++i)
    {
        auto& row = *rows[i];
        const auto y = 28 * (int) i + 1;
        place (row.insert, 2, y, 24);
        place (row.measure, 30, y, 56);
        place (row.beat, 90, y, 48);
        place (row.key, 142, y, 60);
        place (row.scale, 206, y, 160);
        place (row.section, 370, y, 110);
        place (row.remove, 484, y, 24);
    }
}

// Rebuilds each change from its row, whichever widget was edited. What a row does not show gets
// the value KeyScaleChange::init() gives it.
void KeyScaleArrangementEditor::readRows()
{
    const auto before = snapshot();
    const auto& choices = sectionChoices();
    schedule.changes.clear();
    for (const auto& row : rows)
    {
        KeyScaleChange change;
        KeyScaleChange::init (change);
        change.measure = readChangeMeasure (row->measure.getText());
        const auto beat = row->beat.getSelectedId();
        // Covers id 0, nothing selected, as well as beat 1.
        change.beat = beat < 2 ? 1.0 : (double) beat;
        change.root = juce::jlimit (0, 11, row->key.getSelectedId() - 1);
        change.mode = juce::jlimit (0, 31, row->scale.getSelectedId() - 1);
        const auto sectionId = row->section.getSelectedId();
        // An id of 0 falls back to the first pair, and one past the end to the last, so the index
        // is always within the list.
        const auto& pair = choices[(size_t) (sectionId > 0 ? juce::jmin (sectionId, (int) choices.size()) - 1 : 0)];
        change.section = pair.first;
        change.sectionNumber = pair.second;
        schedule.changes.push_back (change);
    }
    commit (before);
}

// The new change repeats the root and mode of the row above it and takes the rest from init(). It
// goes one measure later unless the following change is already there: between measures 1 and 5 it
// lands on 2, between 1 and 2 it shares measure 1. This keeps measures that were in order in
// order.
void KeyScaleArrangementEditor::insertChangeAfter (int rowIndex)
{
    if (rowIndex < 0 || rowIndex >= (int) schedule.changes.size())
        return;
    const auto before = snapshot();
    // A reference into the vector, so it must not be used after the insert below, which can move
    // the elements.
    const auto& at = schedule.changes[(size_t) rowIndex];
    KeyScaleChange change;
    KeyScaleChange::init (change);
    change.root = at.root;
    change.mode = at.mode;
    // The largest measure has no next one: the new change shares it.
    change.measure = at.measure < std::numeric_limits<int>::max() ? at.measure + 1 : at.measure;
    const auto next = (size_t) rowIndex + 1;
    if (next < schedule.changes.size() && schedule.changes[next].measure <= change.measure)
        change.measure = at.measure;
    schedule.changes.insert (schedule.changes.begin() + (std::ptrdiff_t) next, change);
    commit (before);
}

// Also moves or clears the markers that stood on the removed change, so that they do not point to
// a position without one.
void KeyScaleArrangementEditor::removeChange (int rowIndex)
{
    if (rowIndex < 0 || rowIndex >= (int) schedule.changes.size())
        return;
    const auto before = snapshot();
    // Copied, because the comparisons below need its position after the erase.
    const auto removed = schedule.changes[(size_t) rowIndex];
    schedule.changes.erase (schedule.changes.begin() + rowIndex);

    // The loop-back point moves to the first remaining change; the two end markers below are reset
    // to zero instead.
    if (samePosition (removed, schedule.loopBackMeasure, schedule.loopBackBeat) && ! schedule.changes.empty())
    {
        schedule.loopBackMeasure = schedule.changes.front().measure;
        schedule.loopBackBeat = schedule.changes.front().beat;
    }
    if (samePosition (removed, schedule.bodyEndMeasure, schedule.bodyEndBeat))
    {
        schedule.bodyEndMeasure = 0;
        schedule.bodyEndBeat = 0.0;
    }
    if (samePosition (removed, schedule.firstPassEndMeasure, schedule.firstPassEndBeat))
    {
        schedule.firstPassEndMeasure = 0;
        schedule.firstPassEndBeat = 0.0;
    }
    commit (before);
}
