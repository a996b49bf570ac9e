/*
 * Paints one table of weights as bars and turns mouse strokes into rule edits. Reads go through
 * rulesNow, which fetches a copy from the processor; edits change that copy and hand it to
 * applyRules, which writes it back and repaints. During a gesture mouseDown keeps the starting
 * rules, drags write at once, and endGesture turns the difference into one undo step. The shown
 * members are a snapshot the timer compares with the processor, so that changes made elsewhere get
 * painted. Mouse mapping and painting both rest on the strips that resized cuts.
 */
#include "editor/rules/RuleTablePanel.h"

#include "editor/rules/BuiltInRulePresets.h"
#include "processor/UndoHistory.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "ui/look/Palette.h"

#include <cmath>

namespace
{
const juce::Colour wellColour { 0xff1c1e23 };

// How far above and below the grid a press still starts a gesture.
constexpr int pressMargin = 6;

// Hands out a reference, so callers can read or overwrite the weight. The column isn't checked: it
// has to lie inside the table.
template <size_t N>
int& weightIn (std::array<int, N>& table, int column)
{
    return table[(size_t) column];
}

// Tables 0 to 2 are Scale, Next Note and Harmony; 3 or any other number gives Rhythm. Callers keep
// the column below columnCount, so it ends at 8 for Rhythm and 11 for the rest.
int& weightOf (PartRules& rules, int table, int column)
{
    switch (table)
    {
        case 0: return weightIn (rules.scale, column);
        case 1: return weightIn (rules.nextNote, column);
        case 2: return weightIn (rules.harmony, column);
        default: return weightIn (rules.rhythm, column);
    }
}

int weightOf (const PartRules& rules, int table, int column)
{
    // The cast lets one switch serve both overloads. The weight is returned by value, so nothing
    // is written through it.
    return weightOf (const_cast<PartRules&> (rules), table, column);
}

// Cuts a strip of up to `amount` px, never more than is left.
juce::Rectangle<int> takeTop (juce::Rectangle<int>& r, int amount)    { return r.removeFromTop (juce::jlimit (0, r.getHeight(), amount)); }
juce::Rectangle<int> takeBottom (juce::Rectangle<int>& r, int amount) { return r.removeFromBottom (juce::jlimit (0, r.getHeight(), amount)); }
} // namespace

RuleTablePanel::RuleTablePanel (VeskSamplerAudioProcessor& p, vesk::DialogSeam& s) : processor (p), seam (s)
{
    static const char* const tabTips[] {
        "Scale Rule: which notes this part may play (relative to the key), and how often.",
        "Next Note Rule: how much this part prefers each step away from the note it played just before.",
        "Harmony Rule: how well a note fits a note another part is sounding at that moment. Only used when other parts are playing.",
        "Rhythm Rule: how likely each note length is. Rests are drawn from it too.",
    };
    for (int t = 0; t < tableCount; ++t)
    {
        auto& b = tabButtons[t];
        // updateTabButtons alone sets the lit tab, so a click on the tab already shown can't
        // switch it off.
        b.setClickingTogglesState (false);
        b.setTooltip (tabTips[t]);
        b.onClick = [this, t] { selectTable (t); };
        addAndMakeVisible (b);
    }

    presetsButton.setTooltip ("Ready-made rules from the bundled templates: whole voices (harp, timpani, dark choir ...) "
                              "or just this table. Undo takes a preset back.");
    presetsButton.onClick = [this] { showPresetsMenu(); };
    resetButton.setTooltip ("Put this table back to the stock one (the Scale Rule goes back to following the key). "
                            "Undo brings your edits back.");
    resetButton.onClick = [this] { resetCurrentTable(); };
    resetAllButton.setTooltip ("Put all four tables of this part back to the stock ones - to clear out a pile of "
                               "experiments. Undo brings them back.");
    resetAllButton.onClick = [this] { resetAllTables(); };
    for (auto* b : { &presetsButton, &resetButton, &resetAllButton })
        addAndMakeVisible (*b);

    setAccentColour (juce::Colour (defaultAccent));
    updateTabButtons();
    // Loaded now because the status line looks for a matching saved preset from the first paint,
    // before the menu has been opened.
    userPresets = UserRulePresets::load();
    startTimer (refreshMilliseconds);
}

RuleTablePanel::~RuleTablePanel()
{
    stopTimer();
    // A gesture still held keeps its change, so it gets its step.
    endGesture();
    // First, so that the dialogs closed below answer nothing.
    alive.reset();
    for (auto& alert : openAlerts)
        if (alert != nullptr)
            seam.dismissAlert (alert);
}

//==================================================================================================
juce::String RuleTablePanel::tableName (int table)
{
    static const char* const names[] { "Scale", "Next Note", "Harmony", "Rhythm" };
    return juce::isPositiveAndBelow (table, tableCount) ? names[table] : "";
}

juce::String RuleTablePanel::helpText (int table)
{
    static const char* const texts[] {
        "Which notes it may play, and how often. 0 = never, chords too.",
        "How much it prefers each step from the note it just played.",
        "How well a note fits one another part is sounding.",
        "How likely each note length is. Rests use it too.",
    };
    return juce::isPositiveAndBelow (table, tableCount) ? texts[table] : "";
}

juce::String RuleTablePanel::columnLabel (int table, int column)
{
    static const juce::StringArray scale { "Root", "m2", "M2", "m3", "M3", "P4", "Tri", "P5", "m6", "M6", "m7", "M7" };
    static const juce::StringArray intervals { "Same", "m2", "M2", "m3", "M3", "P4", "Tri", "P5", "m6", "M6", "m7", "M7" };
    static const juce::StringArray lengths { "Whole", "Dot Half", "Half", "Dot Qtr", "Quarter", "Dot 8th", "8th", "8th Trip", "16th" };
    // Scale columns count from the key root and interval columns from another note, so column 0 is
    // "Root" in one and "Same" in the other.
    const auto& labels = table == 0 ? scale : table == 3 ? lengths : intervals;
    return labels[column];
}

juce::String RuleTablePanel::noteNameForColumn (int column) const
{
    static const juce::StringArray names { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The added 12 and second % 12 keep a negative sum inside 0 to 11. With key 2, column 11 gives
    // 13 % 12 = 1, which is "C#".
    return names[((column + processor.getEngine().currentKey()) % 12 + 12) % 12];
}

//==================================================================================================
PartRules RuleTablePanel::rulesNow (int part) const
{
    return processor.rulesOfPart (part);
}

PartRules RuleTablePanel::stockRules() const
{
    return processor.getEngine().stockPartRules();
}

// Takes the snapshot that timerCallback compares against. The key belongs to it even when the
// rules are unchanged, because the note names under the Scale table follow it.
void RuleTablePanel::refreshFromPart()
{
    shownPartIndex = processor.getSelectedPartIndex();
    shownRules = rulesNow (shownPartIndex);
    shownKeyRoot = processor.getEngine().currentKey();
    shownMode = processor.getEngine().currentMode();
    repaint();
}

void RuleTablePanel::setAccentColour (juce::Colour colour)
{
    accentColour = colour;
    for (auto& b : tabButtons)
        b.setColour (juce::TextButton::buttonOnColourId, colour);
    presetsButton.setColour (juce::TextButton::buttonColourId, colour.withAlpha ((juce::uint8) 115));
    repaint();
}

void RuleTablePanel::applyRules (int part, const PartRules& rules)
{
    processor.setPartRules (part, rules);
    // Reads back instead of keeping the argument: the timer compares shownRules with what the
    // processor returns, so both must come from the same source.
    shownRules = rulesNow (part);
    repaint();
}

// Records a change already made by applyRules. Both closures carry complete rule sets and a part
// index, so undoing restores all four tables of that part, not just the cell that moved.
void RuleTablePanel::pushUndo (int part, const PartRules& before, const PartRules& after, const juce::String& name)
{
    // No step for a change that ended where it began, such as a Rhythm bar dragged up and back.
    if (before == after)
        return;
    // Going through this reference keeps the panel itself out of the closures, which may stay in
    // the history after it is gone.
    auto& p = processor;
    processor.getUndoHistory().perform (name, [&p, part, before] { p.setPartRules (part, before); },
                                        [&p, part, after] { p.setPartRules (part, after); });
}

//==================================================================================================
bool RuleTablePanel::isStockTable (int table) const
{
    const auto rules = rulesNow (processor.getSelectedPartIndex());
    // The flag decides, not the weights: a Scale painted by hand to exactly the stock weights
    // still counts as custom, because it no longer follows the key.
    if (table == 0)
        return rules.scaleIsDefault;
    return UserRulePresets::tableOf (rules, table) == UserRulePresets::tableOf (stockRules(), table);
}

juce::String RuleTablePanel::statusText() const
{
    if (currentTable == 0)
        return isStockTable (0) ? "Follows the key" : "Custom";
    return isStockTable (currentTable) ? "Stock" : "Edited";
}

void RuleTablePanel::selectTable (int table)
{
    currentTable = juce::jlimit (0, tableCount - 1, table);
    updateTabButtons();
    repaint();
}

void RuleTablePanel::updateTabButtons()
{
    // No notification, or setting the state would run onClick and so selectTable again.
    for (int t = 0; t < tableCount; ++t)
        tabButtons[t].setToggleState (t == currentTable, juce::dontSendNotification);
    resetButton.setButtonText ("Reset " + tableName (currentTable));
}

void RuleTablePanel::resetCurrentTable()
{
    const auto part = processor.getSelectedPartIndex();
    const auto before = rulesNow (part);
    const auto stock = stockRules();
    auto rules = before;
    for (int c = 0; c < columnCount (currentTable); ++c)
        weightOf (rules, currentTable, c) = weightOf (stock, currentTable, c);
    // Copying the weights alone wouldn't bring back following the key; isStockTable goes by this
    // flag.
    if (currentTable == 0)
        rules.scaleIsDefault = true;
    applyRules (part, rules);
    pushUndo (part, before, rulesNow (part), "Reset " + tableName (currentTable) + " Rule");
}

void RuleTablePanel::resetAllTables()
{
    const auto part = processor.getSelectedPartIndex();
    const auto before = rulesNow (part);
    applyRules (part, stockRules());
    pushUndo (part, before, rulesNow (part), "Reset All Rules");
}

//==================================================================================================
void RuleTablePanel::resized()
{
    // Strips are cut from the top and bottom and the grid gets the rest. The cuts take 137 px: a
    // panel 300 px high has a grid of 163 px, and one shorter than 137 px has an empty grid.
    auto r = getLocalBounds();

    auto tabs = takeTop (r, 22);
    const auto slot = tabs.getWidth() / 4;
    for (int t = 0; t < tableCount; ++t)
    {
        // The last tab takes what the division leaves over: 402 px give slots of 100 px and a last
        // one of 102.
        auto s = t < 3 ? tabs.removeFromLeft (slot) : tabs;
        tabButtons[t].setBounds (s.reduced (2, 0));
    }

    takeTop (r, 3);
    areas.help = takeTop (r, 15);
    takeTop (r, 5);

    auto buttons = takeBottom (r, 26);
    presetsButton.setBounds (buttons.removeFromLeft (92).reduced (4, 0));
    resetButton.setBounds (buttons.removeFromLeft (124).reduced (4, 0));
    resetAllButton.setBounds (buttons.removeFromLeft (128).reduced (4, 0));

    takeBottom (r, 6);
    areas.status = takeBottom (r, 16).reduced (4, 0);
    takeBottom (r, 6);

    areas.value = takeTop (r, 12);
    areas.note = takeBottom (r, 13);
    areas.label = takeBottom (r, 13);
    areas.grid = r;
}

int RuleTablePanel::columnForX (int x) const
{
    const auto& g = areas.grid;
    const auto n = columnCount (currentTable);
    if (g.getWidth() <= 0)
        return 0;
    // Multiplying before dividing spreads the columns evenly when the width is no multiple of n.
    // In a grid 240 px wide with 12 columns, 59 px from the left gives 708 / 240 = 2.
    return juce::jlimit (0, n - 1, (x - g.getX()) * n / g.getWidth());
}

int RuleTablePanel::weightForY (int y) const
{
    const auto& g = areas.grid;
    // Counts up from the bottom edge: in a grid 200 px high, 50 px above the bottom is 25. Points
    // above the grid end at 100 and points below it at 0, so the press margin reaches both
    // extremes exactly.
    const auto value = (double) (g.getBottom() - y) * 100.0 / (double) juce::jmax (g.getHeight(), 1);
    return juce::jlimit (0, 100, (int) std::round (value));
}

void RuleTablePanel::setCellFromPoint (int x, int y, bool rightButton)
{
    const auto& g = areas.grid;
    if (g.getWidth() <= 0 || x < g.getX() || x >= g.getRight())
        return;

    const auto column = columnForX (x);
    const auto weight = rightButton ? 0 : weightForY (y);
    // Starts from the current rules, not from those at the press, so cells painted earlier in the
    // stroke stay.
    auto rules = rulesNow (gesturePart);
    auto& cell = weightOf (rules, currentTable, column);
    // Skips repeats while the mouse rests in a cell. A column just entered is written even at an
    // equal weight, so a press on a Scale bar at its present height still makes the table custom.
    if (cell == weight && column == lastEditedColumn)
        return;

    cell = juce::jlimit (0, 100, weight);
    if (currentTable == 0)
        rules.scaleIsDefault = false;
    lastEditedColumn = column;
    applyRules (gesturePart, rules);
}

void RuleTablePanel::mouseDown (const juce::MouseEvent& e)
{
    const auto& g = areas.grid;
    const auto p = e.getPosition();
    if (p.x < g.getX() || p.x >= g.getX() + juce::jmax (g.getWidth(), 0)
        || p.y < g.getY() - pressMargin || p.y >= g.getBottom() + pressMargin)
        return;

    // A gesture still open gets its step before its start rules are overwritten.
    endGesture();
    dragging = true;
    lastEditedColumn = -1;
    gesturePart = processor.getSelectedPartIndex();
    // Read before the first cell is written, or undo would miss that cell.
    gestureStartRules = rulesNow (gesturePart);
    setCellFromPoint (p.x, p.y, e.mods.isRightButtonDown());
}

void RuleTablePanel::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    // Another part selected (by the host, OSC or a key) ends the gesture on the part it began on.
    if (processor.getSelectedPartIndex() != gesturePart)
    {
        endGesture();
        return;
    }
    const auto& g = areas.grid;
    // Pulled past a side, the stroke goes on in the outermost column. The limit is one pixel short
    // of the right edge, which setCellFromPoint refuses.
    const auto x = juce::jlimit (g.getX(), juce::jmax (g.getX(), g.getRight() - 1), e.getPosition().x);
    setCellFromPoint (x, e.getPosition().y, e.mods.isRightButtonDown());
}

void RuleTablePanel::mouseUp (const juce::MouseEvent&)
{
    endGesture();
}

void RuleTablePanel::visibilityChanged()
{
    if (! isVisible())
        endGesture();
}

// Closes the gesture with one undo step for the whole stroke. Callers needn't check first: without
// a gesture it returns at once, so a release after a part change adds no second step.
void RuleTablePanel::endGesture()
{
    if (! dragging)
        return;
    dragging = false;
    lastEditedColumn = -1;
    const auto part = gesturePart;
    gesturePart = -1;
    pushUndo (part, gestureStartRules, rulesNow (part), tableName (currentTable) + " Rule");
}

void RuleTablePanel::timerCallback()
{
    // Checked before the visibility test and without waiting for mouseDrag, since the mouse may be
    // held still while the selection changes.
    if (dragging && processor.getSelectedPartIndex() != gesturePart)
        endGesture();
    if (! isVisible() || dragging)
        return;

    const auto part = processor.getSelectedPartIndex();
    const auto& engine = processor.getEngine();
    // Catches changes made outside the panel, undo and redo among them: their closures set the
    // rules without telling it.
    if (part != shownPartIndex || rulesNow (part) != shownRules || engine.currentKey() != shownKeyRoot
        || engine.currentMode() != shownMode)
        refreshFromPart();
}

//==================================================================================================
void RuleTablePanel::paint (juce::Graphics& g)
{
    if (processor.getPartCount() == 0)
        return;
    const auto part = processor.getSelectedPartIndex();
    if (processor.getPartClamped (part).kind != PartKind::Generative)
        return;

    const auto& grid = areas.grid;
    const auto n = columnCount (currentTable);
    const auto colW = (float) grid.getWidth() / (float) n;
    const auto rules = rulesNow (part);
    const auto stock = stockRules();

    g.setColour (Palette::dimText);
    g.setFont (juce::Font (11.0f));
    g.drawFittedText (helpText (currentTable), areas.help.reduced (4, 0), juce::Justification::centredLeft, 1, 0.9f);

    g.setColour (Palette::nearBlack);
    g.fillRoundedRectangle ((float) grid.getX(), (float) grid.getY() - 2.0f, (float) grid.getWidth(),
                            (float) grid.getHeight() + 4.0f, 3.0f);

    for (int i = 0; i < n; ++i)
    {
        const auto x = (float) grid.getX() + (float) i * colW;
        const auto w = weightOf (rules, currentTable, i);
        // A note counts as in the scale when its stock Scale weight is at least 1. The result
        // matters for the Scale table alone.
        const auto inScale = weightOf (stock, 0, i) >= 1;

        g.setColour (wellColour);
        g.fillRoundedRectangle (x + 3.0f, (float) grid.getY(), colW - 6.0f, (float) grid.getHeight(), 2.0f);

        if (w > 0)
        {
            // At least 2 px, so that a weight of 1 in a grid 100 px high still shows clearly
            // against 0.
            const auto h = juce::jmax ((float) w * (float) grid.getHeight() / 100.0f, 2.0f);
            const auto alpha = currentTable == 0 && ! inScale ? 0.55f : 0.9f;
            g.setColour (accentColour.withAlpha (alpha));
            g.fillRoundedRectangle (x + 3.0f, (float) grid.getBottom() - h, colW - 6.0f, h, 2.0f);
        }

        const auto textColour = w >= 1 ? Palette::text : Palette::dimText;
        g.setColour (textColour);
        g.setFont (juce::Font (10.0f));
        g.drawText (juce::String (w), juce::Rectangle<float> (x, (float) areas.value.getY(), colW, 12.0f),
                    juce::Justification::centred, false);

        const juce::Rectangle<int> labelBox ((int) x, areas.label.getY(), (int) colW, 13);
        g.setFont (juce::Font (currentTable == 3 ? 9.5f : 10.5f));
        g.drawFittedText (columnLabel (currentTable, i), labelBox, juce::Justification::centred, 1, 0.7f);

        if (currentTable == 0)
        {
            g.setColour (inScale ? accentColour : Palette::dimText);
            g.setFont (juce::Font (10.5f, inScale ? juce::Font::bold : juce::Font::plain));
            g.drawFittedText (noteNameForColumn (i), labelBox.withY (areas.note.getY()), juce::Justification::centred, 1, 0.7f);
        }
    }

    auto status = areas.status;
    // The status text gets a third of the strip, at most 104 px: 330 px give 104, 150 px give 50.
    // The preset name has the rest.
    const auto s = juce::jmin (status.getWidth() / 3, 104, status.getWidth());
    g.setFont (juce::Font (11.5f));
    g.setColour (Palette::dimText);
    g.drawFittedText (statusText(), status.removeFromRight (s), juce::Justification::centredRight, 1, 0.8f);

    const auto name = presetNameForCurrentTable();
    if (name.isNotEmpty())
    {
        const auto left = status.getWidth() - juce::jmin (status.getWidth(), 8);
        g.setColour (Palette::text);
        g.drawFittedText ("Preset: " + name, status.withWidth (left), juce::Justification::centredRight, 1, 0.8f);
    }
}
