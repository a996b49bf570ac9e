/*
 * Drives the rule table panel through a fixture: it presses, drags and clicks at pixel positions,
 * then compares the part's rules, the status text and the names in the undo history with what is
 * expected. Most gesture checks start from known rules and an empty history, so that a whole rule
 * set can be compared and not just the touched weight. The layout and mapping tests pin the
 * geometry that the pixel positions in the other tests rely on. Later tests sample a snapshot for
 * colours and text weight, and the last runs the audio callback on a second thread while the panel
 * paints and edits.
 */
#include "RuleTestSupport.h"

#include "editor/rules/BuiltInRulePresets.h"
#include "ui/look/Palette.h"

#include <atomic>
#include <functional>
#include <set>
#include <thread>

namespace
{
using RuleTest::PanelFixture;
using Rect = juce::Rectangle<int>;

// GoogleTest builds a new fixture for each TEST_F, so rules, history and panel state do not carry
// over between tests. Loops inside one test share a fixture and have to reset what they changed
// themselves.
class RuleTablePanel_ : public PanelFixture {};

TEST_F (RuleTablePanel_, ButtonsCarryTheirCaptionsAndTooltips)
{
    const std::pair<const char*, const char*> expected[] {
        { "Scale", "Scale Rule: which notes this part may play (relative to the key), and how often." },
        { "Next Note", "Next Note Rule: how much this part prefers each step away from the note it played just before." },
        { "Harmony", "Harmony Rule: how well a note fits a note another part is sounding at that moment. Only used when other parts are playing." },
        { "Rhythm", "Rhythm Rule: how likely each note length is. Rests are drawn from it too." },
        { "Presets...", "Ready-made rules from the bundled templates: whole voices (harp, timpani, dark choir ...) or just this table. Undo takes a preset back." },
        { "Reset Scale", "Put this table back to the stock one (the Scale Rule goes back to following the key). Undo brings your edits back." },
        { "Reset All Rules", "Put all four tables of this part back to the stock ones - to clear out a pile of experiments. Undo brings them back." },
    };
    for (const auto& [caption, tip] : expected)
    {
        // Buttons are found by caption, so a changed caption shows up here as a null pointer.
        // ASSERT stops the test before that pointer is used.
        auto* b = button (caption);
        ASSERT_NE (b, nullptr) << caption;
        EXPECT_EQ (b->getTooltip(), tip) << caption;
        EXPECT_TRUE (b->isVisible()) << caption;
    }
    // The Scale tab is on before anything is clicked, so a new panel starts on table 0. Tests that
    // never call selectTable depend on this.
    EXPECT_TRUE (button ("Scale")->getToggleState());

    // A tab chooses the table, renames the reset button and records nothing.
    button ("Rhythm")->onClick();
    EXPECT_EQ (panel->getCurrentTable(), 3);
    EXPECT_TRUE (button ("Rhythm")->getToggleState());
    EXPECT_FALSE (button ("Scale")->getToggleState());
    EXPECT_NE (button ("Reset Rhythm"), nullptr);
    EXPECT_TRUE (steps().isEmpty());
}

// The rows have fixed heights and the grid takes what is left: everything but the grid needs 137
// px, so 258 leaves 121 and 140 leaves 3. Below that the rows between the help line and the
// buttons fall to zero height, and then the buttons shrink. At 60 the tabs, help line and gaps use
// 45, which leaves 15 of the buttons' 26. No height may ever go negative.
TEST_F (RuleTablePanel_, LayoutCutsItsStripsDownToNothing)
{
    struct Case
    {
        int height;
        Rect help, value, grid, label, note, status, presets, reset, resetAll, lastTab;
    };
    const Case cases[] {
        { 258, { 0, 25, 360, 15 }, { 0, 45, 360, 12 }, { 0, 57, 360, 121 }, { 0, 178, 360, 13 }, { 0, 191, 360, 13 },
          { 4, 210, 352, 16 }, { 4, 232, 84, 26 }, { 96, 232, 116, 26 }, { 220, 232, 120, 26 }, { 272, 0, 86, 22 } },
        { 140, { 0, 25, 360, 15 }, { 0, 45, 360, 12 }, { 0, 57, 360, 3 }, { 0, 60, 360, 13 }, { 0, 73, 360, 13 },
          { 4, 92, 352, 16 }, { 4, 114, 84, 26 }, { 96, 114, 116, 26 }, { 220, 114, 120, 26 }, { 272, 0, 86, 22 } },
        { 60, { 0, 25, 360, 15 }, { 0, 45, 360, 0 }, { 0, 45, 360, 0 }, { 0, 45, 360, 0 }, { 0, 45, 360, 0 },
          { 4, 45, 352, 0 }, { 4, 45, 84, 15 }, { 96, 45, 116, 15 }, { 220, 45, 120, 15 }, { 272, 0, 86, 22 } },
        { 0, { 0, 0, 360, 0 }, { 0, 0, 360, 0 }, { 0, 0, 360, 0 }, { 0, 0, 360, 0 }, { 0, 0, 360, 0 },
          { 4, 0, 352, 0 }, { 4, 0, 84, 0 }, { 96, 0, 116, 0 }, { 220, 0, 120, 0 }, { 272, 0, 86, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        // Setting the size lays the panel out at once, so the areas can be read on the next line
        // without a timer tick.
        panel->setSize (360, c.height);
        const auto& a = panel->getAreas();
        EXPECT_EQ (a.help, c.help);
        EXPECT_EQ (a.value, c.value);
        EXPECT_EQ (a.grid, c.grid);
        EXPECT_EQ (a.label, c.label);
        EXPECT_EQ (a.note, c.note);
        EXPECT_EQ (a.status, c.status);
        EXPECT_EQ (button ("Presets...")->getBounds(), c.presets);
        EXPECT_EQ (button ("Reset Scale")->getBounds(), c.reset);
        EXPECT_EQ (button ("Reset All Rules")->getBounds(), c.resetAll);
        EXPECT_EQ (button ("Rhythm")->getBounds(), c.lastTab);
        // Each tab gets a quarter of the 360 px, 90, with a 2 px margin on both sides. That puts
        // the tabs at 2, 92 and so on up to 272, each 86 wide.
        EXPECT_EQ (button ("Scale")->getBounds().getX(), 2);
        EXPECT_EQ (button ("Next Note")->getBounds().getX(), 92);
    }
}

// A column is x divided by the column width, held inside the table: 30 px each for twelve columns,
// 40 px for the nine of table 3, so x 39 is column 0 there and x 400 ends in column 11 of a
// twelve-column table. A weight is the distance up from the grid's bottom edge over its height,
// rounded and held to 0..100. With 121 rows from y 57 the bottom is 178, so y 117 gives 61 / 121,
// or 50.
TEST_F (RuleTablePanel_, PointsMapToColumnsAndWeights)
{
    struct Case
    {
        int height, table, x, y, column, weight;
    };
    // Grids: 258 px -> y 57, 121 high; 140 -> 3 high; 145 -> 8 high (halves); 138 -> 1; 137 -> 0.
    const Case cases[] {
        { 258, 0, 0, 57, 0, 100 },  { 258, 0, 29, 178, 0, 0 },   { 258, 0, 30, 117, 1, 50 },  { 258, 0, 359, 40, 11, 100 },
        { 258, 0, 400, 250, 11, 0 }, { 258, 3, 39, 117, 0, 50 },  { 258, 3, 40, 117, 1, 50 },  { 258, 3, 359, 117, 8, 50 },
        { 140, 1, 180, 59, 6, 33 },  { 140, 1, 180, 58, 6, 67 },   { 140, 1, 180, 10, 6, 100 }, { 140, 1, 180, 90, 6, 0 },
        { 145, 2, 100, 64, 3, 13 },  { 145, 2, 100, 60, 3, 63 },   { 145, 2, 100, 65, 3, 0 },
        { 138, 0, 10, 57, 0, 100 },  { 138, 0, 10, 58, 0, 0 },     { 137, 0, 10, 56, 0, 100 },  { 137, 0, 10, 57, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + " " + juce::String (c.x) + "," + juce::String (c.y));
        panel->setSize (360, c.height);
        // The table has to be chosen before the column is asked for, because the column width
        // depends on how many columns that table has.
        panel->selectTable (c.table);
        EXPECT_EQ (panel->columnForX (c.x), c.column);
        EXPECT_EQ (panel->weightForY (c.y), c.weight);
    }
}

// Each gesture from stock rules on part 1: what it leaves in the table, the status and the history.
TEST_F (RuleTablePanel_, GesturesEditOneTableAndRecordOneNamedStep)
{
    // A copy taken before any gesture. It serves as the starting point of each case and as the
    // base that the case's expect function changes.
    const auto stock = processor->getEngine().stockPartRules();
    struct Step
    {
        enum Kind { down, drag, up } kind;
        int x, y;
        bool right = false;
    };
    // One gesture with its outcome. The expect function names only the weights that should differ
    // from stock, so a stray write to some other column or table fails the comparison of the whole
    // rules. An empty history means that the gesture must leave no undo step.
    struct Case
    {
        const char* what;
        int table;
        std::vector<Step> steps;
        std::function<void (PartRules&)> expect; // applied to the stock rules
        const char* status;
        juce::StringArray history;
    };
    const auto y50 = yFor (50);
    const auto nn1 = stock.nextNote[1];
    // The literal y values fit the 258 px layout, whose grid covers rows 57 to 177. A press counts
    // from 6 px above to 6 px below it, rows 51 to 183, and the weight is then held to 100 or 0. A
    // press outside that area starts no gesture, so dragging into the grid afterwards writes
    // nothing. A drag writes only the column under each event: the case that jumps from column 2
    // to column 0 leaves column 1 at its stock weight.
    const Case cases[] {
        { "a click sets the column", 1, { { Step::down, xFor (1), y50 }, { Step::up, xFor (1), y50 } },
          [] (PartRules& r) { r.nextNote[1] = 50; }, "Edited", { "Next Note Rule" } },
        { "a click at the weight there records nothing", 1, { { Step::down, xFor (1), yFor (nn1) }, { Step::up, xFor (1), yFor (nn1) } },
          [] (PartRules&) {}, "Stock", {} },
        { "a right click sets 0", 2, { { Step::down, xFor (3), y50, true }, { Step::up, xFor (3), y50, true } },
          [] (PartRules& r) { r.harmony[3] = 0; }, "Edited", { "Harmony Rule" } },
        { "a drag paints every column it passes", 3,
          { { Step::down, xFor (0, 9), 57 }, { Step::drag, xFor (1, 9), 57 }, { Step::drag, xFor (2, 9), 57 }, { Step::up, xFor (2, 9), 57 } },
          [] (PartRules& r) { r.rhythm[0] = r.rhythm[1] = r.rhythm[2] = 100; }, "Edited", { "Rhythm Rule" } },
        { "leaving to the left keeps the first column, above writes 100", 1,
          { { Step::down, xFor (2), y50 }, { Step::drag, -40, 10 }, { Step::up, -40, 10 } },
          [] (PartRules& r) { r.nextNote[2] = 50; r.nextNote[0] = 100; }, "Edited", { "Next Note Rule" } },
        { "leaving to the right keeps the last column, below writes 0", 1,
          { { Step::down, xFor (10), y50 }, { Step::drag, 500, 240 }, { Step::up, 500, 240 } },
          [] (PartRules& r) { r.nextNote[10] = 50; r.nextNote[11] = 0; }, "Edited", { "Next Note Rule" } },
        { "back and forth over one column keeps updating it", 1,
          { { Step::down, xFor (4), yFor (20) }, { Step::drag, xFor (4), yFor (70) }, { Step::drag, xFor (4), yFor (30) }, { Step::up, xFor (4), yFor (30) } },
          [] (PartRules& r) { r.nextNote[4] = 30; }, "Edited", { "Next Note Rule" } },
        { "a drag that ends where it began records nothing", 1,
          { { Step::down, xFor (5), yFor (90) }, { Step::drag, xFor (5), yFor (stock.nextNote[5]) }, { Step::up, xFor (5), yFor (stock.nextNote[5]) } },
          [] (PartRules&) {}, "Stock", {} },
        { "a press 6 px above the grid writes 100", 2, { { Step::down, xFor (1), 51 }, { Step::up, xFor (1), 51 } },
          [] (PartRules& r) { r.harmony[1] = 100; }, "Edited", { "Harmony Rule" } },
        { "a press 6 px below the grid writes 0", 2, { { Step::down, xFor (2), 183 }, { Step::up, xFor (2), 183 } },
          [] (PartRules& r) { r.harmony[2] = 0; }, "Edited", { "Harmony Rule" } },
        { "a press 7 px above does nothing", 2, { { Step::down, xFor (1), 50 }, { Step::drag, xFor (1), 100 }, { Step::up, xFor (1), 100 } },
          [] (PartRules&) {}, "Stock", {} },
        { "a press beside the grid does nothing", 2, { { Step::down, 360, 100 }, { Step::drag, 300, 100 }, { Step::up, 300, 100 } },
          [] (PartRules&) {}, "Stock", {} },
        { "a Scale edit makes it custom", 0, { { Step::down, xFor (1), y50 }, { Step::up, xFor (1), y50 } },
          [] (PartRules& r) { r.scale[1] = 50; r.scaleIsDefault = false; }, "Custom", { "Scale Rule" } },
        { "a Scale edit back to the stock row follows the key", 0,
          { { Step::down, xFor (0), yFor (50) }, { Step::drag, xFor (0), yFor (stock.scale[0]) }, { Step::up, xFor (0), yFor (stock.scale[0]) } },
          [] (PartRules&) {}, "Follows the key", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // All cases share one processor and panel. The rules are put back first and the history is
        // cleared after that, so nothing from the previous case or from this reset can show up
        // among the steps.
        ASSERT_TRUE (processor->setPartRules (0, stock));
        processor->getUndoHistory().clear();
        panel->selectTable (c.table);
        for (const auto& s : c.steps)
        {
            const auto mods = s.right ? WidgetTest::right : WidgetTest::left;
            if (s.kind == Step::down)
                press (s.x, s.y, mods);
            else if (s.kind == Step::drag)
                dragTo (s.x, s.y, mods);
            else
                release (s.x, s.y, mods);
        }
        auto expected = stock;
        c.expect (expected);
        EXPECT_EQ (rules(), expected);
        EXPECT_EQ (panel->statusText(), c.status);
        EXPECT_EQ (steps(), c.history);
        // The neighbouring part began with the same stock rules, so a gesture that wrote to more
        // than the selected part would show here.
        EXPECT_EQ (rules (1), stock);
    }
}

TEST_F (RuleTablePanel_, ResetsRecordOnlyWhatChanged)
{
    const auto stock = processor->getEngine().stockPartRules();

    panel->selectTable (0);
    // Both resets run on untouched rules. They find nothing to change, so neither may add an undo
    // step.
    button ("Reset Scale")->onClick();
    button ("Reset All Rules")->onClick();
    EXPECT_TRUE (steps().isEmpty());

    auto edited = stock;
    // Three tables are edited, one of them a table that is never reset on its own. The two single
    // resets must leave rhythm[8] at 9, and only the full reset takes it back.
    edited.scale[1] = 40;
    edited.scaleIsDefault = false;
    edited.nextNote[2] = 7;
    edited.rhythm[8] = 9;
    ASSERT_TRUE (processor->setPartRules (0, edited));

    panel->resetCurrentTable();
    auto expected = edited;
    // The weights and the flag are reset together: stock weights alone would leave the Scale
    // custom, and it would no longer move with the key.
    expected.scale = stock.scale;
    expected.scaleIsDefault = true;
    EXPECT_EQ (rules(), expected);

    panel->selectTable (1);
    panel->resetCurrentTable();
    expected.nextNote = stock.nextNote;
    EXPECT_EQ (rules(), expected);

    panel->resetAllTables();
    EXPECT_EQ (rules(), stock);
    EXPECT_EQ (steps(), juce::StringArray ({ "Reset Scale Rule", "Reset Next Note Rule", "Reset All Rules" }));

    // Undo takes the steps back one by one, and the panel shows each within a tick.
    ASSERT_TRUE (processor->getUndoHistory().undo());
    // The undo goes straight to the processor and not through the panel, so a tick is run to let
    // the panel pick up the changed rules before its status is read. Table 1 is still chosen: it
    // is stock after the first undo and holds the 7 in column 2 again after the second.
    tick();
    EXPECT_EQ (rules().rhythm[8], 9);
    EXPECT_EQ (panel->statusText(), "Stock");
    ASSERT_TRUE (processor->getUndoHistory().undo());
    tick();
    EXPECT_EQ (panel->statusText(), "Edited");
    ASSERT_TRUE (processor->getUndoHistory().undo());
    EXPECT_EQ (rules(), edited);
}

TEST_F (RuleTablePanel_, UndoRestoresThePartTheGestureEditedWhateverIsSelectedNow)
{
    const auto before = rules();
    panel->selectTable (1);
    clickAt (xFor (6), yFor (90));
    ASSERT_EQ (rules().nextNote[6], 90);

    // The selection moves to another part between the edit and the undo. The step must therefore
    // remember its own part; going by the current selection would write the old rules into part
    // index 2 and leave the edit in place.
    processor->selectPart (2);
    tick();
    ASSERT_TRUE (processor->getUndoHistory().undo());
    EXPECT_EQ (rules (0), before);
    EXPECT_EQ (rules (2), before);
    ASSERT_TRUE (processor->getUndoHistory().redo());
    EXPECT_EQ (rules (0).nextNote[6], 90);
    EXPECT_EQ (rules (2), before);
}

// The host (here a thread of its own) selects part 3 mid-drag: the gesture ends on part 1 as a
// release would, and later drags write nowhere.
TEST_F (RuleTablePanel_, ASelectionChangeMidDragEndsTheGestureOnItsPart)
{
    const auto before = rules();
    panel->selectTable (2);
    press (xFor (0), yFor (10));
    dragTo (xFor (1), yFor (10));

    std::thread host ([this] {
        // The parameter is searched for by its ID, so the test does not depend on parameter order.
        // The first parameter is only a starting value for the pointer.
        auto* selected = processor->getParameters()[0];
        for (auto* parameter : processor->getParameters())
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameter); p != nullptr && p->getParameterID() == "generativeSelectedPart")
                selected = p;
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (selected);
        // The host side works with values from 0 to 1, so the plain value 3 is converted first.
        // The parameter counts parts from one, which makes this part index 2.
        selected->setValueNotifyingHost (ranged->convertTo0to1 (3.0f));
    });
    host.join();
    ASSERT_EQ (processor->getSelectedPartIndex(), 2);

    // No tick runs between the change of selection and this drag, so the gesture has to end
    // without the timer's help. Columns 2 and 3 must stay as they were on both parts, and the
    // release must not add a second step.
    dragTo (xFor (2), yFor (10));
    dragTo (xFor (3), yFor (10));
    release (xFor (3), yFor (10));

    auto expected = before;
    expected.harmony[0] = expected.harmony[1] = 10;
    EXPECT_EQ (rules (0), expected);
    EXPECT_EQ (rules (2), before);
    EXPECT_EQ (steps(), juce::StringArray ({ "Harmony Rule" }));

    ASSERT_TRUE (processor->getUndoHistory().undo());
    EXPECT_EQ (rules (0), before);
    EXPECT_EQ (rules (2), before);
}

TEST_F (RuleTablePanel_, AGestureCutShortStillRecordsItsStep)
{
    const auto before = rules();
    // A press changes the rules at once, but the step belongs to the whole gesture. If the panel
    // is hidden, destroyed or moved to another part before the release, it still has to record the
    // step, or the edit could not be undone. The destroyed case must come last, since the panel is
    // gone after it.
    for (const auto* how : { "hidden", "timer after a selection change", "destroyed" })
    {
        SCOPED_TRACE (how);
        // An earlier pass may have left another part selected and the panel hidden, so part 0 is
        // selected and the panel shown again before the press.
        processor->selectPart (0);
        ASSERT_TRUE (processor->setPartRules (0, before));
        processor->getUndoHistory().clear();
        panel->setVisible (true);
        panel->selectTable (3);
        press (xFor (4, 9), yFor (5));
        ASSERT_EQ (rules().rhythm[4], 5);

        if (juce::String (how) == "hidden")
            panel->setVisible (false);
        else if (juce::String (how) == "destroyed")
            panel.reset();
        else
        {
            processor->selectPart (1);
            tick();
        }

        EXPECT_EQ (steps(), juce::StringArray ({ "Rhythm Rule" }));
        ASSERT_TRUE (processor->getUndoHistory().undo());
        EXPECT_EQ (rules (0), before);
    }
    // The last pass left the panel pointer empty. A new panel is made so that the fixture ends the
    // test with one.
    makePanel();
}

TEST_F (RuleTablePanel_, StatusNamesTheStockTableAndItsPreset)
{
    // A new part: Harmony is stock and equals "Sweet".
    panel->selectTable (2);
    EXPECT_EQ (panel->statusText(), "Stock");
    EXPECT_EQ (panel->presetNameForCurrentTable(), "Sweet");

    // Painted by hand to a preset's weights, a table shows that preset.
    panel->selectTable (1);
    auto r = rules();
    // The preset is picked by position while its name is checked below, so reordering the built-in
    // list breaks this test even if the panel is right. The same goes for the Scale preset further
    // down.
    const auto& close = BuiltInRulePresets::nextNotePresets()[1];
    std::copy (close.weights.begin(), close.weights.end(), r.nextNote.begin());
    ASSERT_TRUE (processor->setPartRules (0, r));
    EXPECT_EQ (panel->presetNameForCurrentTable(), "Close neighbours");

    // A Scale that follows the key shows none, even when its row equals a preset.
    panel->selectTable (0);
    EXPECT_EQ (panel->statusText(), "Follows the key");
    EXPECT_EQ (panel->presetNameForCurrentTable(), "");
    const auto& fifth = BuiltInRulePresets::scalePresets()[2];
    std::copy (fifth.weights.begin(), fifth.weights.end(), r.scale.begin());
    // Clearing the flag is what lets the preset's name appear. With it set, the weights count as
    // the key's own, whatever preset they equal.
    r.scaleIsDefault = false;
    ASSERT_TRUE (processor->setPartRules (0, r));
    EXPECT_EQ (panel->statusText(), "Custom");
    EXPECT_EQ (panel->presetNameForCurrentTable(), "Root and fifth");
}

//==================================================================================================
// Painting: sampled colours of the bars, the note row follows the key.

struct Painted
{
    juce::Image image;
    juce::Colour well { 0xff1c1e23 };

    // Samples the middle of a column just above the grid's last row, 177, so that even a low bar
    // covers the point; a weight of 0 has no bar to sample. Column 3 of 12 is read at x 105. The
    // numbers hold for a panel 360 px wide and 258 px high.
    juce::Colour barAt (int column, int columns = 12) const
    {
        return image.getPixelAt ((int) ((column + 0.5) * 360.0 / columns), 176);
    }
};

TEST_F (RuleTablePanel_, ScaleBarsShowWhetherAColumnIsInTheKeysScale)
{
    const auto accent = juce::Colour (0xff3f6fae);
    panel->setAccentColour (accent);
    setKeyScale (0, 0);
    tick();

    auto r = rules();
    r.scale[1] = 50; // m2: outside C major
    r.scaleIsDefault = false;
    ASSERT_TRUE (processor->setPartRules (0, r));

    // Bars are drawn half transparent over the dark grid, so the expected colours are blended the
    // same way. For this accent the blue channel comes to about 160 at 0.9 and about 111 at 0.55,
    // far enough apart to tell the two kinds of bar from each other.
    const auto inScale = juce::Colour (0xff1c1e23).overlaidWith (accent.withAlpha (0.9f));
    const auto outside = juce::Colour (0xff1c1e23).overlaidWith (accent.withAlpha (0.55f));
    {
        const Painted p { WidgetTest::snapshot (*panel) };
        EXPECT_TRUE (WidgetTest::near (p.barAt (0), inScale));
        EXPECT_TRUE (WidgetTest::near (p.barAt (1), outside));
        EXPECT_TRUE (WidgetTest::near (p.barAt (2), inScale)); // M2 in C major
    }
    EXPECT_EQ (panel->noteNameForColumn (0), "C");
    EXPECT_EQ (panel->noteNameForColumn (1), "C#");

    // A new key root renames the notes; weights and highlights stay.
    setKeyScale (2, 0);
    tick();
    EXPECT_EQ (panel->noteNameForColumn (0), "D");
    // Columns count semitones up from the root, so column 11 above D (2) is (2 + 11) mod 12 = 1,
    // which is C#.
    EXPECT_EQ (panel->noteNameForColumn (11), "C#");
    EXPECT_EQ (rules(), r);
    {
        const Painted p { WidgetTest::snapshot (*panel) };
        EXPECT_TRUE (WidgetTest::near (p.barAt (1), outside));
    }

    // A new mode moves the highlights: in Minor, M2 stays in, M3 (4) goes out and m3 (3) comes in.
    r.scale[3] = 50;
    r.scale[4] = 50;
    ASSERT_TRUE (processor->setPartRules (0, r));
    setKeyScale (2, 1);
    tick();
    {
        const Painted p { WidgetTest::snapshot (*panel) };
        EXPECT_TRUE (WidgetTest::near (p.barAt (3), inScale));
        EXPECT_TRUE (WidgetTest::near (p.barAt (4), outside));
    }

    // Other tables draw every bar at 0.9, and a following Scale takes the mode's weights.
    panel->resetCurrentTable();
    EXPECT_EQ (rules().scale, defaultScaleRule (1));
    panel->selectTable (1);
    r = rules();
    r.nextNote[1] = 50;
    ASSERT_TRUE (processor->setPartRules (0, r));
    const Painted p { WidgetTest::snapshot (*panel) };
    EXPECT_TRUE (WidgetTest::near (p.barAt (1), inScale));
}

// Every value and column label of every table is plain, whatever the Scale table's bold note names
// before them. Each text's pixels in the panel's picture are compared with the same text drawn
// plain and bold in the same box, outside the grid's dark backing.
TEST_F (RuleTablePanel_, ValuesAndColumnLabelsArePlain)
{
    setKeyScale (0, 0);
    tick();
    const auto r = rules();
    const auto valueOf = [&r] (int table, int column)
    {
        switch (table)
        {
            case 0: return r.scale[(size_t) column];
            case 1: return r.nextNote[(size_t) column];
            case 2: return r.harmony[(size_t) column];
            default: return r.rhythm[(size_t) column];
        }
    };

    for (int table = 0; table < 4; ++table)
    {
        panel->selectTable (table);
        const auto image = WidgetTest::snapshot (*panel);
        const auto& a = panel->getAreas();
        // The backing reaches 2 px above and below the grid and so overlaps the value row and the
        // label row. Those pixels are skipped, because the backing's alpha would hide the shape of
        // the text.
        const auto backing = a.grid.expanded (0, 2);
        const auto n = RuleTablePanel::columnCount (table);
        const auto colW = (float) a.grid.getWidth() / (float) n;

        // How far the picture's alpha in box is from text drawn there with draw (alpha summed).
        const auto distance = [&] (juce::Rectangle<int> box, const std::function<void (juce::Graphics&)>& draw)
        {
            // The reference starts fully transparent and has the picture's size, so both images
            // can be read at the same coordinates. Alpha is compared and not colour, which keeps
            // differently coloured text comparable.
            juce::Image reference (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
            {
                juce::Graphics g (reference);
                g.setColour (Palette::text);
                draw (g);
            }
            int sum = 0;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    if (! backing.contains (x, y))
                        sum += std::abs ((int) image.getPixelAt (x, y).getAlpha() - (int) reference.getPixelAt (x, y).getAlpha());
            return sum;
        };

        for (int i = 0; i < n; ++i)
        {
            SCOPED_TRACE ("table " + juce::String (table) + ", column " + juce::String (i));
            const auto x = (float) a.grid.getX() + (float) i * colW;
            const auto value = juce::String (valueOf (table, i));
            const juce::Rectangle<float> valueBox (x, (float) a.value.getY(), colW, 12.0f);
            const juce::Rectangle<int> labelBox ((int) x, a.label.getY(), (int) colW, 13);
            const auto label = RuleTablePanel::columnLabel (table, i);
            // The font size, box and fitting must match what the panel draws. With other values
            // both distances would grow, and the comparison of plain with bold would say little.
            const auto labelSize = table == 3 ? 9.5f : 10.5f;

            const auto valueIn = [&] (bool bold)
            {
                return distance (valueBox.getSmallestIntegerContainer(), [&] (juce::Graphics& g)
                {
                    g.setFont (juce::Font (10.0f, bold ? juce::Font::bold : juce::Font::plain));
                    g.drawText (value, valueBox, juce::Justification::centred, false);
                });
            };
            const auto labelIn = [&] (bool bold)
            {
                return distance (labelBox, [&] (juce::Graphics& g)
                {
                    g.setFont (juce::Font (labelSize, bold ? juce::Font::bold : juce::Font::plain));
                    g.drawFittedText (label, labelBox, juce::Justification::centred, 1, 0.7f);
                });
            };
            // The test only asks which reference is closer, so small differences in rendering do
            // no harm. Equal distances fail as well, so a column with an empty text could not
            // pass.
            EXPECT_LT (valueIn (false), valueIn (true)) << "the value " << value << " is bold";
            EXPECT_LT (labelIn (false), labelIn (true)) << "the label " << label << " is bold";
        }
    }
}

TEST_F (RuleTablePanel_, AccentColoursTheTabsAndThePresetsButton)
{
    EXPECT_EQ (panel->getAccentColour(), juce::Colour (0xffd6a23a));
    const auto accent = juce::Colour (0xff5cb85c);
    panel->setAccentColour (accent);
    for (const auto* tab : { "Scale", "Next Note", "Harmony", "Rhythm" })
        EXPECT_EQ (button (tab)->findColour (juce::TextButton::buttonOnColourId), accent) << tab;
    // The cast picks the overload that takes alpha as 0..255. As a float the argument would mean a
    // fraction from 0 to 1. Here 115 is about 45 percent.
    EXPECT_EQ (button ("Presets...")->findColour (juce::TextButton::buttonColourId), accent.withAlpha ((juce::uint8) 115));
}

TEST_F (RuleTablePanel_, PaintsNothingForAPartThatIsNotGenerative)
{
    ASSERT_TRUE (processor->addDrumPart());
    processor->selectPart (3);
    const auto image = WidgetTest::snapshot (*panel);
    // This is the point where column 0's bar is sampled in the tests above. Zero alpha means that
    // not even the grid's dark backing was drawn.
    EXPECT_EQ (image.getPixelAt (15, 176).getAlpha(), 0);

    // Nor does an edit change such a part or record anything.
    processor->getUndoHistory().clear();
    clickAt (xFor (1), yFor (50));
    EXPECT_TRUE (steps().isEmpty());
}
} // namespace

namespace
{
// The audio thread rewrites a following Scale at each mode change of the schedule while the panel
// paints and edits Next Note: the panel never reads that table, and the part ends on the scale of
// the mode it is in.
TEST_F (RuleTablePanel_, AFollowingScaleKeepsUpWithAScheduleWhileNextNoteIsEdited)
{
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*processor);
        auto& t = *processor->getEngine().tmpl;
        t.keyScaleScheduleEnabled = true;
        t.keyScaleScheduleEnd = 1;
        t.keyScaleChanges = { KeyScaleChange { 1, 1.0, 0, 0 }, KeyScaleChange { 2, 1.0, 0, 1 }, KeyScaleChange { 3, 1.0, 0, 2 },
                              KeyScaleChange { 4, 1.0, 0, 7 } };
        // At 300 beats a minute a beat lasts 0.2 s, or 8820 samples, which is about 17 blocks of
        // 512. The schedule therefore moves through its modes quickly while the loop below runs.
        t.tempoBpm = 300.0;
    }
    processor->prepareToPlay (44100.0, 512);
    processor->setPlaying (true);

    std::atomic<bool> stop { false };
    std::set<int> modes;
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        while (! stop)
        {
            // The callback lock is taken before the suspended flag is read, as a host does, and is
            // given up on each pass so that the editing thread gets its turn. Without it a block
            // could run in the middle of an edit.
            const juce::ScopedLock lock (processor->getCallbackLock());
            if (processor->isSuspended())
                continue;
            midi.clear();
            processor->processBlock (buffer, midi);
            modes.insert (processor->getEngine().currentMode());
        }
    });

    panel->selectTable (1);
    for (int i = 0; i < 400; ++i)
    {
        juce::ignoreUnused (WidgetTest::snapshot (*panel));
        // Column and weight step at different rates, 12 and 101, so the clicks keep meeting new
        // pairs: pass 101 is column 5 at weight 0. Table 1 stays chosen, so the panel has no cause
        // to write the Scale that the audio thread is changing.
        clickAt (xFor (i % 12), yFor (i % 101));
        tick();
    }
    stop = true;
    // The set of modes has no lock of its own. It and the part's rules are read only after the
    // audio thread has ended.
    audio.join();
    processor->setPlaying (false);

    // At least two modes must have been seen. If the schedule had never moved, the checks below
    // would hold without any rewrite of the Scale having taken place.
    EXPECT_GE (modes.size(), 2u);
    const auto& part = processor->getEngine().tmpl->parts[0];
    EXPECT_TRUE (part.scaleRuleIsDefault);
    EXPECT_EQ (part.scaleRule, defaultScaleRule (processor->getEngine().currentMode()));
    EXPECT_EQ (rules().scale, part.scaleRule);
    processor->releaseResources();
}
} // namespace
