/*
 * Drives the parts window as a user would, with button presses and clicks on the readout, and then
 * checks the processor's part list. Menus, alerts and choosers go to a recording seam instead of
 * the screen: a test reads the recorded request, then answers it by its place in the seam's list,
 * and that answer runs the rest of the action. A request must therefore be raised before it can be
 * answered, and its index counts from the start of that window. Some tests change the parts
 * between the two steps, to check that an outdated dialog refuses to act.
 */
#include "PartsTestSupport.h"

#include "editor/parts/PartActionsFlow.h"
#include "processor/UndoHistory.h"

// The part actions through the dialog seam: the add menu, the part list and actions menus, naming
// and removing a part, and what the dialogs do when the parts change while they are open.

using PartsTest::PartSpec;
using PartsTest::PartsWindow;
using InstrumentTest::menuText;

namespace
{
// Kind numbers as the parts carry them: 0 goes with the Generative tab, 1 with MIDI and 2 with
// Drums.
constexpr int G = 0, M = 1, D = 2;

// Lists the names in template order, so that one comparison of the joined text checks the order,
// the count and the names together.
juce::StringArray names (VeskSamplerAudioProcessor& p)
{
    juce::StringArray out;
    for (const auto& part : p.getEngine().tmpl->parts)
        out.add (part.name);
    return out;
}

const juce::UndoManager& undo (VeskSamplerAudioProcessor& p) { return p.getUndoHistory().getManager(); }

// The event is made for the readout but handed to the window's mouseDown, so the window has to
// tell from the event what was clicked.
void leftClickReadout (PartsWindow& w)
{
    w.window().mouseDown (WidgetTest::mouseEvent (*w.readout(), { 5.0f, 5.0f }, WidgetTest::left));
}

// The part actions as the part list menu of the readout shows them (after its parts).
juce::String actionsMenuText (PartsWindow& w)
{
    // The menu text holds the parts, a separator written as "-; " and then the actions, so cutting
    // at the first "-; " leaves the actions. A named part such as "MIDI - Bass" doesn't cut it
    // early, because no semicolon follows its dash. Without a separator the result is empty.
    leftClickReadout (w);
    const auto text = menuText (w.seam.lastMenu().menu);
    return text.fromFirstOccurrenceOf ("-; ", false, false);
}

// Opens a fresh part list menu and answers that newest one, so earlier menus of the same window
// don't matter. The window needs at least one part, since without parts the click opens no menu to
// answer.
void partAction (PartsWindow& w, int id)
{
    leftClickReadout (w);
    w.seam.answerMenu (w.seam.menus.size() - 1, id);
}
} // namespace

TEST (PartActionsFlow, AddMenuAddsAPartOfEachKindAndShowsItsTab)
{
    // Item 2 is left out because it leads to a file chooser before any part exists. Items 1 and 3
    // add their part at once.
    const struct
    {
        int item;
        int kind;
        const char* tab;
    } cases[] = { { 1, G, "Generative" }, { 3, D, "Drums" } };
    for (const auto& c : cases)
    {
        // The window starts with a MIDI part, so neither expected tab matches the part already
        // there. Pressing Arrange first makes the switch to the new part's tab visible, as Arrange
        // has to turn off again.
        PartsWindow w ({ { M, "" } });
        w.press ("Arrange");
        w.press ("+ Part");
        EXPECT_EQ (menuText (w.seam.lastMenu().menu), "1 Generative part; 2 MIDI part from a file...; 3 Drum part; ");
        EXPECT_EQ (w.seam.lastMenu().options.getTargetComponent(), w.button ("+ Part"));
        w.seam.answerMenu (0, c.item);
        ASSERT_EQ (w.proc().getPartCount(), 2);
        EXPECT_EQ (w.part (1).kind, c.kind);
        EXPECT_EQ (w.selected(), 1);
        EXPECT_TRUE (w.button (c.tab)->getToggleState());
        EXPECT_FALSE (w.button ("Arrange")->getToggleState());
    }
}

TEST (PartActionsFlow, DismissedAddMenuAddsNothing)
{
    PartsWindow w ({ { G, "" } });
    w.press ("+ Part");
    // A popup menu reports 0 when it is closed without a choice, so no item may use that id.
    w.seam.answerMenu (0, 0);
    EXPECT_EQ (w.proc().getPartCount(), 1);
    EXPECT_TRUE (w.seam.choosers.empty());
}

TEST (PartActionsFlow, PartListMenuListsThePartsThenTheActions)
{
    // Part 1 is both muted and soloed to show that the list marks it as muted only. The selected
    // part is MIDI, which is what brings the Replace MIDI File item into the menu.
    PartsWindow w ({ { G, "" }, { M, "Bass" }, { D, "" } }, 1);
    w.setMuted (0, true);
    w.setSoloed (0, true);
    w.setSoloed (2, true);
    leftClickReadout (w);
    ASSERT_EQ (w.seam.menus.size(), 1u);
    // Part items use 100 plus the part's index, so index 2 has id 102, which keeps them apart from
    // the action ids 1 to 7. The tick follows the selection.
    EXPECT_EQ (menuText (w.seam.lastMenu().menu),
               "100 1   Generative  (muted); 101 2   MIDI - Bass(ticked); 102 3   Drums  (solo); -; 1 Duplicate Part; -; "
               "2 Move Part Up; 3 Move Part Down; 4 Move Part to Top; 5 Move Part to Bottom; -; 6 Name Part...; -; "
               "7 Replace MIDI File...; ");
    EXPECT_EQ (w.seam.lastMenu().options.getMinimumWidth(), w.readout()->getWidth());

    w.seam.answerMenu (0, 101); // the selected one: nothing
    EXPECT_EQ (w.selected(), 1);
    EXPECT_TRUE (w.button ("MIDI")->getToggleState());

    // The first menu has been answered, so this click records a second one, at index 1.
    leftClickReadout (w);
    w.seam.answerMenu (1, 102);
    EXPECT_EQ (w.selected(), 2);
    EXPECT_TRUE (w.button ("Drums")->getToggleState());

    // Without parts the readout opens nothing; a right click on it opens no part list either.
    PartsWindow none ({});
    leftClickReadout (none);
    EXPECT_TRUE (none.seam.menus.empty());
}

TEST (PartActionsFlow, MovesAreEnabledAwayFromTheEnds)
{
    // Moves that can't apply are turned off but stay in the menu, so the ids and the layout are
    // the same for every selection. The selected parts are Generative, so the text ends at Name
    // Part with no Replace item.
    const struct
    {
        int selected;
        const char* expected;
    } cases[] = {
        { 0, "1 Duplicate Part; -; 2 Move Part Up(off); 3 Move Part Down; 4 Move Part to Top(off); 5 Move Part to Bottom; -; 6 Name Part...; " },
        { 1, "1 Duplicate Part; -; 2 Move Part Up; 3 Move Part Down; 4 Move Part to Top; 5 Move Part to Bottom; -; 6 Name Part...; " },
        { 2, "1 Duplicate Part; -; 2 Move Part Up; 3 Move Part Down(off); 4 Move Part to Top; 5 Move Part to Bottom(off); -; 6 Name Part...; " },
    };
    for (const auto& c : cases)
    {
        PartsWindow w (PartsTest::generativeParts (3), c.selected);
        EXPECT_EQ (actionsMenuText (w), c.expected);
    }
}

TEST (PartActionsFlow, ActionsDuplicateAndMoveTheSelectedPart)
{
    // All cases start from A,B,C with B selected. The copy goes right behind its source and
    // becomes the selection: B is at index 1, so "B copy" lands at index 2. After a move the
    // selection follows the part, so moving B up selects index 0.
    const struct
    {
        int action;
        const char* order;
        int selected;
    } cases[] = {
        { 1, "A,B,B copy,C", 2 }, { 2, "B,A,C", 0 }, { 3, "A,C,B", 2 }, { 4, "B,A,C", 0 }, { 5, "A,C,B", 2 },
    };
    for (const auto& c : cases)
    {
        PartsWindow w ({ { G, "A" }, { G, "B" }, { G, "C" } }, 1);
        partAction (w, c.action);
        EXPECT_EQ (names (w.proc()).joinIntoString (","), c.order) << c.action;
        EXPECT_EQ (w.selected(), c.selected) << c.action;
        EXPECT_TRUE (w.seam.alerts.empty());
    }
}

TEST (PartActionsFlow, DuplicateStaysOfferedAtFifteenPartsAndSaysWhyNot)
{
    // Fifteen parts is the limit. The duplicate item must still be enabled, shown by the missing
    // "(off)" in its text, so that choosing it can explain the refusal instead of leaving a dead
    // item.
    PartsWindow w (PartsTest::generativeParts (15));
    EXPECT_TRUE (actionsMenuText (w).startsWith ("1 Duplicate Part; "));
    partAction (w, 1);
    EXPECT_EQ (w.proc().getPartCount(), 15);
    ASSERT_EQ (w.seam.alerts.size(), 1u);
    EXPECT_EQ (w.seam.lastAlert().request.title, "Can't duplicate");
    EXPECT_EQ (w.seam.lastAlert().request.message, "A template holds up to 15 parts.");
    EXPECT_EQ (w.seam.lastAlert().request.icon, juce::MessageBoxIconType::InfoIcon);
}

//==================================================================================================
// Naming.

TEST (PartActionsFlow, NamingDialogFillsTheFieldWithASetNameOnly)
{
    // "Part 2" is an automatic name and counts as no name, so the field starts empty. Otherwise
    // accepting the dialog untouched would turn the automatic name into typed text.
    const std::pair<const char*, const char*> cases[] = { { "Bass", "Bass" }, { "Part 2", "" } };
    for (const auto& [name, field] : cases)
    {
        PartsWindow w ({ { G, "" }, { G, name } }, 1);
        w.window().mouseDoubleClick (WidgetTest::mouseEvent (*w.readout(), { 5.0f, 5.0f }, WidgetTest::left, 2));
        ASSERT_EQ (w.seam.alerts.size(), 1u);
        auto& a = w.seam.lastAlert();
        EXPECT_EQ (a.request.title, "Name this part");
        EXPECT_EQ (a.request.message, "Give part 2 a name, up to 24 characters. Leave it empty to remove the name.");
        EXPECT_EQ (a.request.associatedComponent, &w.window());
        ASSERT_NE (a.window->getTextEditor ("name"), nullptr);
        EXPECT_EQ (a.window->getTextEditorContents ("name"), field);
        EXPECT_EQ (a.window->getNumButtons(), 2);
    }
}

TEST (PartActionsFlow, RenameRecordsOneUndoStepOnlyWhenTheNameChanges)
{
    // The typed name is trimmed first, so "  Bass " equals the old name and records nothing. An
    // empty name falls back to the automatic one, which for index 0 is "Part 1"; if the part
    // already had that name, there is no step either. Longer text is cut to 24 characters, which
    // here ends at the "t" of "twenty".
    const struct
    {
        const char* oldName;
        const char* typed;
        const char* newName;
        bool recorded;
    } cases[] = {
        { "Bass", "Lead", "Lead", true },
        { "Bass", "  Bass ", "Bass", false },
        { "Bass", "", "Part 1", true },
        { "Part 1", "", "Part 1", false },
        { "Bass", "A name far longer than twenty-four", "A name far longer than t", true },
    };
    for (const auto& c : cases)
    {
        PartsWindow w ({ { G, c.oldName } });
        w.window().mouseDoubleClick (WidgetTest::mouseEvent (*w.readout(), { 5.0f, 5.0f }, WidgetTest::left, 2));
        // The field keeps 24 characters; set the text as pasted, past the limit, to reach the processor's rule.
        w.seam.lastAlert().window->getTextEditor ("name")->setText (c.typed, false);
        w.seam.answerAlert (0, 1);
        EXPECT_EQ (w.part (0).name, c.newName) << c.typed;
        // This relies on a new window starting with an empty undo history; any step recorded
        // during setup would fail the unchanged cases.
        EXPECT_EQ (undo (w.proc()).canUndo(), c.recorded) << c.typed;
        // Undo and redo are both run, because the step has to restore the old name and then the
        // stored new one, not the raw typed text.
        if (c.recorded)
        {
            EXPECT_EQ (undo (w.proc()).getUndoDescription(), "Part Name");
            EXPECT_TRUE (w.proc().getUndoHistory().undo());
            EXPECT_EQ (w.part (0).name, c.oldName);
            EXPECT_TRUE (w.proc().getUndoHistory().redo());
            EXPECT_EQ (w.part (0).name, c.newName);
        }
    }
}

TEST (PartActionsFlow, CancelledRenameChangesNothing)
{
    PartsWindow w ({ { G, "Bass" } });
    partAction (w, 6);
    w.seam.lastAlert().window->getTextEditor ("name")->setText ("Lead", false);
    // Button result 0 is the cancel answer and 1 the accepting one. The text is typed beforehand
    // to show that cancelling drops it.
    w.seam.answerAlert (0, 0);
    EXPECT_EQ (w.part (0).name, "Bass");
    EXPECT_FALSE (undo (w.proc()).canUndo());
}

TEST (PartActionsFlow, RenameRefusesWhenThePartsChangedMeanwhile)
{
    // The dialog belongs to the part at index 1. The last change renames only the other part, and
    // even that is enough for a refusal: any change of the parts makes the open dialog outdated,
    // not just one to its own part.
    const std::function<void (VeskSamplerAudioProcessor&)> changes[] = {
        [] (VeskSamplerAudioProcessor& p) { p.movePart (2, 1); },
        [] (VeskSamplerAudioProcessor& p) { p.removePart (1); },
        [] (VeskSamplerAudioProcessor& p) { p.setPartName (0, "Other"); },
    };
    for (const auto& change : changes)
    {
        PartsWindow w ({ { G, "A" }, { G, "B" } }, 1);
        partAction (w, 6);
        w.seam.lastAlert().window->getTextEditor ("name")->setText ("Lead", false);
        change (w.proc());
        // Taken after the change and before the answer, so the comparison shows that the answer
        // itself altered nothing.
        const auto before = names (w.proc());
        w.seam.answerAlert (0, 1);
        EXPECT_EQ (names (w.proc()), before);
        // The dialog is the first alert and the refusal the second. The assertion has to come
        // before lastAlert is read, or the texts checked would be those of the dialog.
        ASSERT_EQ (w.seam.alerts.size(), 2u);
        EXPECT_EQ (w.seam.lastAlert().request.title, "Couldn't rename part");
        EXPECT_TRUE (w.seam.lastAlert().request.message.contains ("no part was renamed"));
    }
}

//==================================================================================================
// Removing.

TEST (PartActionsFlow, RemoveCountsThePartsOfTheTabsKind)
{
    PartsWindow w ({ { M, "m1" }, { G, "g1" }, { M, "m2" }, { M, "m3" } }, 1);
    // Pressing the tab shows the MIDI parts while the Generative part stays selected, so the kind
    // asked about comes from the tab and not from the selection.
    w.press ("MIDI");
    w.press ("- Part");
    ASSERT_EQ (w.seam.alerts.size(), 1u);
    auto& a = w.seam.lastAlert();
    EXPECT_EQ (a.request.title, "Remove Part");
    EXPECT_EQ (a.request.message, "Which MIDI part number would you like to remove? (1-3)");
    EXPECT_EQ (a.request.icon, juce::MessageBoxIconType::QuestionIcon);
    // The selected part is Generative: the field starts at 1.
    EXPECT_EQ (a.window->getTextEditorContents ("partNumber"), "1");
    // The number counts MIDI parts only. MIDI part 2 is "m2", at index 2 of the template; read as
    // a place in the whole list, 2 would have removed "g1".
    a.window->getTextEditor ("partNumber")->setText ("2", false);
    w.seam.answerAlert (0, 1);
    EXPECT_EQ (names (w.proc()).joinIntoString (","), "m1,g1,m3");
    EXPECT_EQ (w.seam.alerts.size(), 1u);
}

TEST (PartActionsFlow, RemoveFieldStartsAtTheSelectedPartsPlaceAmongItsKind)
{
    // No tab is pressed, so the window opens on the tab of the selected part. That part is third
    // in the template but second among the MIDI parts, hence the 2 in the field.
    PartsWindow w ({ { M, "" }, { G, "" }, { M, "" } }, 2);
    w.press ("- Part");
    EXPECT_EQ (w.seam.lastAlert().request.message, "Which MIDI part number would you like to remove? (1-2)");
    EXPECT_EQ (w.seam.lastAlert().window->getTextEditorContents ("partNumber"), "2");
}

TEST (PartActionsFlow, RemoveTakesOnlyAPlainNumberInRange)
{
    // Text that only begins with a number, such as "2abc" or "1e3", is refused as a whole, so a
    // typing slip can't remove part 2 or part 1. "4" is a proper number but lies past the three
    // parts. Spaces around the number and leading zeros are accepted.
    const std::pair<const char*, bool> cases[] = {
        { "", false }, { "0", false }, { "-1", false }, { "abc", false }, { "2abc", false }, { "1e3", false },
        { "99999999999", false }, { "4", false }, { " 2 ", true }, { "2", true }, { "02", true },
    };
    for (const auto& [typed, removes] : cases)
    {
        PartsWindow w ({ { G, "a" }, { G, "b" }, { G, "c" } });
        w.press ("- Part");
        w.seam.lastAlert().window->getTextEditor ("partNumber")->setText (typed, false);
        w.seam.answerAlert (0, 1);
        EXPECT_EQ (w.proc().getPartCount(), removes ? 2 : 3) << "'" << typed << "'";
        if (removes)
        {
            EXPECT_EQ (names (w.proc()).joinIntoString (","), "a,c");
            EXPECT_EQ (w.seam.alerts.size(), 1u);
        }
        else
        {
            ASSERT_EQ (w.seam.alerts.size(), 2u) << typed;
            EXPECT_EQ (w.seam.lastAlert().request.title, "Couldn't remove part");
            EXPECT_EQ (w.seam.lastAlert().request.message, "Enter a valid Generative part number.");
        }
    }
}

TEST (PartActionsFlow, RemoveWithoutAPartOfTheKindSaysSo)
{
    PartsWindow w ({ { G, "" } });
    w.press ("Drums");
    w.window().mouseDown (WidgetTest::mouseEvent (*w.readout(), { 1.0f, 1.0f }, WidgetTest::right)); // no menu
    // With no part of the kind there is no number to ask for, so the first alert is already the
    // failure message.
    auto* remove = w.button ("- Part");
    remove->onClick(); // disabled, but a click delivered anyway is answered
    ASSERT_EQ (w.seam.alerts.size(), 1u);
    EXPECT_EQ (w.seam.lastAlert().request.title, "Couldn't remove part");
    EXPECT_EQ (w.seam.lastAlert().request.message, "There are no Drum parts to remove.");
}

TEST (PartActionsFlow, RemoveRefusesWhenThePartsChangedMeanwhile)
{
    // The dialog was opened on a, b and c. Adding a part leaves those three in place and is
    // refused all the same. The last change starts a new template and adds parts with the same
    // names, so equal names must not pass for the same parts. It edits the engine directly, inside
    // an edit scope that lasts until the parts are added.
    const std::function<void (VeskSamplerAudioProcessor&)> changes[] = {
        [] (VeskSamplerAudioProcessor& p) { p.movePart (3, 1); },
        [] (VeskSamplerAudioProcessor& p) { p.addPart(); },
        [] (VeskSamplerAudioProcessor& p) { p.removePart (1); },
        [] (VeskSamplerAudioProcessor& p) { p.setPartName (2, "x"); },
        [] (VeskSamplerAudioProcessor& p) { p.newTemplate(); const VeskSamplerAudioProcessor::EngineEditScope s (p); for (auto n : { "a", "b", "c" }) { p.getEngine().addPart(); p.getEngine().tmpl->parts.back().name = n; } },
    };
    for (const auto& change : changes)
    {
        PartsWindow w ({ { G, "a" }, { G, "b" }, { G, "c" } });
        w.press ("- Part");
        w.seam.lastAlert().window->getTextEditor ("partNumber")->setText ("2", false);
        change (w.proc());
        const auto before = names (w.proc());
        w.seam.answerAlert (0, 1);
        EXPECT_EQ (names (w.proc()), before);
        ASSERT_EQ (w.seam.alerts.size(), 2u);
        EXPECT_EQ (w.seam.lastAlert().request.title, "Couldn't remove part");
        EXPECT_TRUE (w.seam.lastAlert().request.message.contains ("no part was removed"));
    }
}

TEST (PartActionsFlow, PartNumbersAreReadStrictly)
{
    // A result of -1 stands for refused text and can't be mistaken for a number, since signs are
    // refused. "1234567890" would fit in an int, so it is turned down for its ten digits and not
    // for overflow.
    const std::pair<const char*, int> cases[] = { { "1", 1 }, { " 12\t", 12 }, { "007", 7 }, { "", -1 }, { "+1", -1 },
                                                  { "1.0", -1 }, { "1 2", -1 }, { "1234567890", -1 } };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (PartActionsFlow::readPartNumber (text).value_or (-1), expected) << text;
}
