/*
 * These tests drive the named-states window as a user would and check it against a real processor.
 * A fixture puts the content in a desktop window, so keys, clicks and text take the same route as
 * in the program. An action goes from a control through the content to the processor, and the
 * tests read back the processor's states, the status line and the list. The content shows its own
 * copy of the names, which a timer compares with the processor, so a change made behind its back
 * needs the message loop to run before it appears. States must therefore be stored before the
 * content is built, or the list refreshed, before a row can be selected.
 */
#include "editor/tools/StatesDialogContent.h"
#include "editor/tools/ToolWindowTestSupport.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/UndoHistory.h"

#include <gtest/gtest.h>

using namespace ToolWindowTest;

namespace
{
// A processor with five parts and the named states given, and the States content for it in a
// window on the desktop.
struct StatesWindow
{
    // The states are stored before the content exists, so its list has them from the start without
    // waiting for a tick. The last name stored becomes the current state: { "Calm", "Danger" }
    // leaves Danger current. The holder has to be on the desktop and visible, as keyboard focus
    // and the peer that press() uses both depend on it.
    explicit StatesWindow (const juce::StringArray& names = {}, int parts = 5)
        : processor (ProcessorTest::withParts (parts))
    {
        for (const auto& name : names)
            addState (name);
        content = std::make_unique<StatesDialogContent> (*processor);
        holder.setBounds (100, 100, content->getWidth(), content->getHeight());
        holder.addAndMakeVisible (*content);
        holder.addToDesktop (0);
        holder.setVisible (true);
        holder.toFront (true);
    }

    // The content goes while the holder showing it and the processor it works on still exist.
    ~StatesWindow() { content = nullptr; }

    // A separate void function because ASSERT_TRUE returns from the function it stands in, which a
    // constructor doesn't allow. A failed store is reported here and the rest of the test still
    // runs.
    void addState (const juce::String& name)
    {
        juce::String error;
        ASSERT_TRUE (processor->storeState (name, error)) << error;
    }

    // Looks among the content's direct children by component ID. A missing ID or a control of
    // another type throws, so the test fails with the ID in its message instead of crashing on a
    // null reference.
    template <typename Type>
    Type& find (const char* id)
    {
        auto* component = dynamic_cast<Type*> (content->findChildWithID (id));
        if (component == nullptr)
            throw std::runtime_error (std::string ("no ") + id);
        return *component;
    }

    juce::ListBox& list() { return find<juce::ListBox> ("list"); }
    juce::TextEditor& nameField() { return find<juce::TextEditor> ("nameField"); }
    juce::TextEditor& fadeField() { return find<juce::TextEditor> ("fadeField"); }
    juce::String status() { return find<juce::Label> ("statusLabel").getText(); }
    void click (const char* button)
    {
        // triggerClick posts the click instead of running it, so the queue has to be pumped before
        // the result can be read.
        find<juce::Button> (button).triggerClick();
        pumpPending();
    }

    // A key as the window receives it, delivered to the component with the focus.
    void press (int keyCode)
    {
        // The key goes wherever the keyboard focus is, so a caller sets the focus first.
        holder.getPeer()->handleKeyPress (juce::KeyPress (keyCode));
        pumpPending();
    }

    // Replaces the whole text of the field. Inserting at the caret passes the field's input filter
    // as real typing does, which setText would skip. An empty text clears the field, and the focus
    // stays in it afterwards.
    void type (juce::TextEditor& field, const juce::String& text)
    {
        field.grabKeyboardFocus();
        field.selectAll();
        field.insertTextAtCaret (text);
        pumpPending();
    }

    // Takes the row number from the processor's list, so it is right while the content's copy has
    // the same order. A name that isn't there leaves the selection as it was.
    void select (const juce::String& name)
    {
        const auto& states = processor->getEngine().tmpl->states;
        for (int i = 0; i < (int) states.size(); ++i)
            if (states[(size_t) i].name == name)
                list().selectRow (i);
    }

    void doubleClick (int row)
    {
        // The list's row component at that row, in the list's scrolled content.
        auto* rows = list().getViewport()->getViewedComponent();
        // The point lies 20 pixels in and 10 below the top of the row, in the coordinates of the
        // scrolled content: row 0 gives y = 10, row 1 one row height more.
        auto* rowComponent = rows->getComponentAt (20, row * list().getRowHeight() + 10);
        ASSERT_NE (rowComponent, nullptr);
        // An event with a click count of 2 and no drag. The single presses that normally come
        // before it are not sent, so a row selected afterwards was selected by the double-click
        // itself.
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 10.0f }, {},
                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, rowComponent,
                                      rowComponent, juce::Time::getCurrentTime(), { 20.0f, 10.0f },
                                      juce::Time::getCurrentTime(), 2, false);
        rowComponent->mouseDoubleClick (event);
        pumpPending();
    }

    // These are the processor's states, not the rows on show. The two can differ until the next
    // tick, so tests of the list ask its model instead.
    juce::StringArray rowNames()
    {
        juce::StringArray names;
        for (const auto& state : processor->getEngine().tmpl->states)
            names.add (state.name);
        return names;
    }

    // The content holds on to the processor, so the processor is declared before it and outlives
    // it.
    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    juce::Component holder;
    std::unique_ptr<StatesDialogContent> content;
};

juce::String sixteenth (int i)
{
    return "S" + juce::String (i);
}

// S0 to S15, as many states as a template can have. S15 is stored last and so is the current one.
juce::StringArray sixteenStates()
{
    juce::StringArray names;
    for (int i = 0; i < 16; ++i)
        names.add (sixteenth (i));
    return names;
}
} // namespace

// The margin is 16 pixels on both sides: the list ends at 16 + 528 = 544, as do the save button
// (334 + 210) and the delete button (454 + 90), and 560 - 16 = 544.
TEST (StatesDialogContent, LaysItsControlsOutAt560By470AndItsButtonsTakeNoFocus)
{
    StatesWindow window;
    EXPECT_EQ (window.content->getBounds(), juce::Rectangle<int> (0, 0, 560, 470));

    const std::pair<const char*, juce::Rectangle<int>> expected[] {
        { "list", { 16, 102, 528, 242 } },        { "saveButton", { 334, 354, 210, 28 } },
        { "recallButton", { 16, 392, 90, 28 } },  { "deleteButton", { 454, 392, 90, 28 } },
        { "statusLabel", { 16, 428, 528, 22 } },  { "helpLabel", { 16, 16, 528, 78 } },
        { "nameField", { 16, 354, 310, 28 } },    { "fadeLabel", { 120, 392, 100, 28 } },
        { "fadeField", { 220, 392, 60, 28 } },
    };
    for (const auto& [id, bounds] : expected)
        EXPECT_EQ (window.find<juce::Component> (id).getBounds(), bounds) << id;

    // A button that took the focus on a click would pull it out of the name field or the list, and
    // the keys that work there would stop doing so.
    for (const auto* id : { "saveButton", "recallButton", "deleteButton" })
    {
        auto& button = window.find<juce::Button> (id);
        EXPECT_FALSE (button.getWantsKeyboardFocus()) << id;
        EXPECT_FALSE (button.getMouseClickGrabsKeyboardFocus()) << id;
    }
    EXPECT_EQ (window.status(), "");
    EXPECT_EQ (window.fadeField().getText(), "0");
}

// The signature is the names in order and then the current state, joined by bars. Deleting the
// current state leaves no current one, so the last part is empty and the text ends in a bar.
TEST (StatesDialogContent, TheSignatureListsTheNamesAndTheCurrentState)
{
    StatesWindow window ({ "Calm", "Danger" });
    EXPECT_EQ (window.content->listSignature(), "Calm|Danger|Danger");
    // recallState returns its error text, so an empty string means it worked.
    EXPECT_EQ (window.processor->recallState ("Calm", 0.0), "");
    EXPECT_EQ (window.content->listSignature(), "Calm|Danger|Calm");
    window.processor->deleteState ("Calm");
    EXPECT_EQ (window.content->listSignature(), "Danger|");
}

// The right half of a row: key, scale, rounded tempo, muted parts and the restart measure.
TEST (StatesDialogContent, RowTextsNameTheKeyTempoMutesAndRestart)
{
    struct Row
    {
        int key, mode;
        float tempo;
        int parts, muted, restart;
        const char* expected;
    };
    // The rows cover the edges. A tempo of 95.5 rounds up to 96 and 60.4 down to 60. Key -4 reads
    // as C and key 40 as B, the ends of the range 0 to 11. The restart is named from measure 1 on,
    // and 0 or -2 leaves it out. A state without parts still gives "0 of 0".
    const Row rows[] {
        { 2, 1, 96.0f, 5, 2, 9, "D Minor   96 BPM   2 of 5 parts muted   restarts at m.9" },
        { 0, 0, 120.0f, 1, 0, 0, "C Major   120 BPM   0 of 1 parts muted" },
        { 11, 2, 95.5f, 3, 3, 3, "B Dorian   96 BPM   3 of 3 parts muted   restarts at m.3" },
        { -4, 0, 60.4f, 0, 0, 1, "C Major   60 BPM   0 of 0 parts muted   restarts at m.1" },
        { 40, 31, 200.0f, 2, 1, -2, "B In Sen   200 BPM   1 of 2 parts muted" },
    };
    for (const auto& row : rows)
    {
        TemplateState state;
        state.name = "Any";
        state.key = row.key;
        state.mode = row.mode;
        state.tempoBpm = row.tempo;
        state.restartAtMeasure = row.restart;
        state.parts.resize ((size_t) row.parts);
        for (int i = 0; i < row.muted; ++i)
            state.parts[(size_t) i].muted = true;
        EXPECT_EQ (StatesDialogContent::describeState (state), row.expected);
    }
}

// Saving, recalling and deleting from the window, with the exact texts the status line shows.
TEST (StatesDialogContent, ActionsReportTheirOutcomeInTheStatusLine)
{
    enum class Action { saveByReturn, saveByButton, recall, recallByDoubleClick, recallRemovedElsewhere, remove };
    struct Row
    {
        const char* what;
        juce::StringArray existing;
        const char* selected; // nullptr: no row selected
        Action action;
        const char* typed;
        const char* status;
        juce::StringArray statesAfter;
        int selectedAfter;
        const char* fieldAfter;
        const char* currentAfter;
    };
    const auto sixteen = sixteenStates();
    auto sixteenAfterSave = sixteen;
    // Kept in a variable of its own because a row below stores the raw pointer into its text,
    // which has to stay valid until the loop ends.
    const juce::String full = "A template can have 16 states. Delete one first.";
    // A successful save empties the name field and selects the saved row, while a refused one
    // keeps both the typed text and the selection. Names match without regard to capitals: "s3"
    // finds S3 in row 3, so no seventeenth state is needed and the save goes through with sixteen.
    // The status quotes the name as typed, but the state keeps its first spelling. Deleting row 0
    // leaves row 0 selected, now the state that followed.
    const Row rows[] {
        { "a new name by Return", { "Calm" }, nullptr, Action::saveByReturn, "Danger",
          "Saved \"Danger\". Save the template to keep it.", { "Calm", "Danger" }, 1, "", "Danger" },
        { "a new name by the button, spaces around", { "Calm" }, nullptr, Action::saveByButton, "  Storm  ",
          "Saved \"Storm\". Save the template to keep it.", { "Calm", "Storm" }, 1, "", "Storm" },
        { "other capitals replace the state, which keeps its name", { "Danger", "Calm" }, nullptr, Action::saveByReturn,
          "danger", "Saved \"danger\". Save the template to keep it.", { "Danger", "Calm" }, 0, "", "Danger" },
        { "a blank name", { "Calm" }, nullptr, Action::saveByButton, "   ", "A state needs a name.", { "Calm" }, -1,
          "   ", "Calm" },
        { "an empty name", { "Calm" }, "Calm", Action::saveByReturn, "", "A state needs a name.", { "Calm" }, 0, "", "Calm" },
        { "a seventeenth new name", sixteen, nullptr, Action::saveByButton, "Extra", full.toRawUTF8(), sixteen, -1,
          "Extra", "S15" },
        { "an existing name with sixteen states", sixteen, nullptr, Action::saveByReturn, "s3",
          "Saved \"s3\". Save the template to keep it.", sixteen, 3, "", "S3" },
        { "recall with nothing selected", { "Calm", "Danger" }, nullptr, Action::recall, "", "Pick a state first.",
          { "Calm", "Danger" }, -1, "", "Danger" },
        { "recall the selected state", { "Calm", "Danger" }, "Calm", Action::recall, "", "Playing \"Calm\".",
          { "Calm", "Danger" }, 0, "", "Calm" },
        { "a double-click selects and recalls", { "Calm", "Danger" }, nullptr, Action::recallByDoubleClick, "",
          "Playing \"Calm\".", { "Calm", "Danger" }, 0, "", "Calm" },
        { "recall a state deleted elsewhere", { "Calm", "Danger" }, "Calm", Action::recallRemovedElsewhere, "",
          "\"Calm\": no state named \"Calm\" in this template", { "Danger" }, 0, "", "Danger" },
        { "delete with nothing selected", { "Calm", "Danger" }, nullptr, Action::remove, "", "", { "Calm", "Danger" }, -1,
          "", "Danger" },
        { "delete the selected state", { "Calm", "Danger" }, "Calm", Action::remove, "", "Deleted \"Calm\".", { "Danger" },
          0, "", "Danger" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        StatesWindow window (row.existing);
        if (row.selected != nullptr)
            window.select (row.selected);
        // Typed even when the text is empty, so each row starts with the focus in the name field.
        // The row selected before it stays selected.
        window.type (window.nameField(), row.typed);

        switch (row.action)
        {
            case Action::saveByReturn:
                window.nameField().grabKeyboardFocus();
                window.press (juce::KeyPress::returnKey);
                break;
            case Action::saveByButton: window.click ("saveButton"); break;
            case Action::recall: window.click ("recallButton"); break;
            case Action::recallByDoubleClick: window.doubleClick (0); break;
            case Action::recallRemovedElsewhere:
                // The press reaches the window at once, before its next tick could take the new
                // list (a posted click can wait behind a tick on a slow machine).
                window.processor->deleteState ("Calm");
                window.find<juce::Button> ("recallButton").onClick();
                pumpPending();
                break;
            case Action::remove: window.click ("deleteButton"); break;
        }

        EXPECT_EQ (window.status(), row.status);
        EXPECT_EQ (window.rowNames(), row.statesAfter);
        if (row.action != Action::recallRemovedElsewhere) // the list catches up on the next tick
        {
            // The window's own actions update its copy at once, so the rows are checked here
            // without waiting for a tick.
            EXPECT_EQ (window.list().getModel()->getNumRows(), row.statesAfter.size());
            EXPECT_EQ (window.list().getSelectedRow(), row.selectedAfter);
            EXPECT_EQ (window.list().getNumSelectedRows(), row.selectedAfter >= 0 ? 1 : 0);
        }
        EXPECT_EQ (window.nameField().getText(), row.fieldAfter);
        EXPECT_EQ (window.processor->getCurrentStateName(), row.currentAfter);
        // None of these actions leaves a step to undo, whether it succeeds or is refused.
        EXPECT_FALSE (window.processor->getUndoHistory().getManager().canUndo());
    }
}

// Delete and Backspace delete the selected state while the list has the focus, and only then.
TEST (StatesDialogContent, DeleteAndBackspaceInTheListDeleteTheSelectedState)
{
    struct Row
    {
        const char* what;
        int key;
        bool listFocused;
        juce::StringArray after;
        const char* status;
    };
    // In the name field Backspace is ordinary editing: "Wip" becomes "Wi" and Calm stays, although
    // its row is selected. In the list the same key deletes Calm and leaves the typed name alone.
    const Row rows[] {
        { "Delete in the list", juce::KeyPress::deleteKey, true, { "Danger" }, "Deleted \"Calm\"." },
        { "Backspace in the list", juce::KeyPress::backspaceKey, true, { "Danger" }, "Deleted \"Calm\"." },
        { "Backspace in the name field", juce::KeyPress::backspaceKey, false, { "Calm", "Danger" }, "" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        StatesWindow window ({ "Calm", "Danger" });
        // Typing leaves the caret behind the last letter, so one Backspace in the field removes
        // just the "p".
        window.type (window.nameField(), "Wip");
        window.select ("Calm");
        if (row.listFocused)
            window.list().grabKeyboardFocus();
        else
            window.nameField().grabKeyboardFocus();
        window.press (row.key);
        EXPECT_EQ (window.rowNames(), row.after);
        EXPECT_EQ (window.status(), row.status);
        EXPECT_EQ (window.nameField().getText(), row.listFocused ? "Wip" : "Wi");
    }
}

// States added, removed or recalled through the processor (as OSC does) show after one tick of
// the timer, with the selection and the typed name kept.
TEST (StatesDialogContent, ChangesMadeElsewhereShowAfterOneTick)
{
    // One window serves all the steps, so each starts from the list and selection the step before
    // left.
    StatesWindow window ({ "Calm", "Danger" });
    auto& list = window.list();
    window.type (window.nameField(), "Half typed");
    window.select ("Danger");

    struct Step
    {
        const char* what;
        std::function<void (VeskSamplerAudioProcessor&)> change;
        int rowsAfter;
        const char* signatureAfter;
        int selectedAfter;
    };
    // The selection is kept as a row number, not as a state. Danger is row 1 until Calm is
    // removed; then Danger moves up to row 0 and row 1 is Boss. Removing Boss leaves one row, so
    // row 1 no longer exists and nothing is selected (-1).
    const Step steps[] {
        { "a state added", [] (auto& p) { juce::String e; p.storeState ("Boss", e); }, 3, "Calm|Danger|Boss|Boss", 1 },
        { "the current state recalled", [] (auto& p) { p.recallState ("Calm", 0.0); }, 3, "Calm|Danger|Boss|Calm", 1 },
        { "a state removed", [] (auto& p) { p.deleteState ("Calm"); }, 2, "Danger|Boss|", 1 },
        { "the selected last row removed", [] (auto& p) { p.deleteState ("Boss"); }, 1, "Danger|", -1 },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        const auto rowsBefore = list.getModel()->getNumRows();
        step.change (*window.processor);
        EXPECT_EQ (list.getModel()->getNumRows(), rowsBefore); // the copy, until the timer looks
        // The tick comes late on a busy machine: wait for the rows and the selection it shows.
        EXPECT_TRUE (pumpUntil ([&] { return list.getModel()->getNumRows() == step.rowsAfter && list.getSelectedRow() == step.selectedAfter; }));
        // Checked again one by one, so that after a timeout the failure shows which value was
        // wrong and what it was.
        EXPECT_EQ (list.getModel()->getNumRows(), step.rowsAfter);
        EXPECT_EQ (window.content->listSignature(), step.signatureAfter);
        EXPECT_EQ (list.getSelectedRow(), step.selectedAfter);
        EXPECT_EQ (window.nameField().getText(), "Half typed");
    }
}

// The selected row is filled in blue; the current state's name, after its bullet, is light blue.
TEST (StatesDialogContent, TheSelectedRowAndTheCurrentStateAreMarked)
{
    StatesWindow window ({ "Calm", "Danger" }); // Danger is current
    window.select ("Calm");
    auto& list = window.list();
    const auto image = list.createComponentSnapshot (list.getLocalBounds(), true, 1.0f);
    const auto rowHeight = list.getRowHeight();
    // With this variable set, a picture of the whole window is also written to that folder for
    // looking at. The checks don't depend on it.
    if (auto* dir = std::getenv ("VESK_SNAPSHOT_DIR"))
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile ("states-list.png"));
        // A FileOutputStream starts at the end of an existing file. Going back to the start and
        // truncating replaces an old picture instead of appending to it.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (window.content->createComponentSnapshot (window.content->getLocalBounds()), out);
    }

    // Counts the pixels of exactly this colour. The smoothed edges of text are blends and don't
    // match, so a text yields far fewer than it seems to cover.
    const auto count = [&] (juce::Rectangle<int> area, juce::Colour colour)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y) == colour ? 1 : 0;
        return n;
    };
    const juce::Colour selected (0xff2c4a7a), current (0xff7fd0ff);
    // One pixel inside the list's edge on each side, and one less than the row height, so neither
    // the border nor the next row is counted.
    const auto firstRow = juce::Rectangle<int> (1, 1, list.getWidth() - 2, rowHeight - 1);
    const auto secondRow = firstRow.translated (0, rowHeight);

    // One point near the left edge and one near the right: the fill spans the whole row, not just
    // the text.
    EXPECT_EQ (image.getPixelAt (4, rowHeight / 2), selected);
    EXPECT_EQ (image.getPixelAt (list.getWidth() - 4, 4), selected);
    EXPECT_EQ (count (secondRow, selected), 0);
    EXPECT_EQ (count (firstRow, current), 0);

    // The bullet is a filled disc in the first pixels of the text, the name after it.
    juce::Rectangle<int> disc;
    // Grows a rectangle around each matching pixel in columns 8 to 21, which ends as the bounds of
    // the bullet. The name starts after them and can't widen it.
    for (int y = secondRow.getY(); y < secondRow.getBottom(); ++y)
        for (int x = 8; x < 22; ++x)
            if (image.getPixelAt (x, y) == current)
                disc = disc.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : disc.getUnion ({ x, y, 1, 1 });
    // Together these describe a filled disc without fixing its exact size: at least 5 pixels wide,
    // as high as wide within one pixel, lit in its centre (a ring would fail there) and within 2
    // pixels of the row's middle.
    EXPECT_GE (disc.getWidth(), 5) << disc.toString();
    EXPECT_LE (std::abs (disc.getWidth() - disc.getHeight()), 1) << disc.toString();
    EXPECT_EQ (image.getPixelAt (disc.getCentreX(), disc.getCentreY()), current);
    EXPECT_NEAR (disc.getCentreY(), secondRow.getCentreY(), 2);
    // From behind the bullet to the middle of the list, as the right half holds the key, tempo and
    // mutes. Twelve full-colour pixels are enough to show that the name is drawn in this colour.
    const auto name = juce::Rectangle<int> (22, secondRow.getY(), list.getWidth() / 2 - 22, rowHeight);
    EXPECT_GE (count (name, current), 12);

    // Recalling Calm moves the mark; a sound that is no state marks none.
    window.processor->recallState ("Calm", 0.0);
    // Painted at once, with no tick in between: the mark follows the processor's current state
    // when the row is drawn and doesn't wait for the list's copy.
    auto after = list.createComponentSnapshot (list.getLocalBounds(), true, 1.0f);
    int marked = 0;
    for (int y = secondRow.getY(); y < secondRow.getBottom(); ++y)
        for (int x = 0; x < list.getWidth(); ++x)
            marked += after.getPixelAt (x, y) == current ? 1 : 0;
    EXPECT_EQ (marked, 0);
}

// The fade field is read leniently and limited to 600 seconds: the recall's volume ramp runs
// over that time.
TEST (StatesDialogContent, RecallFadesOverTheTypedTime)
{
    struct Row
    {
        const char* typed;
        double seconds;
    };
    // "900" and "600.1" are cut to 600. "1.2.3" is read up to its second point, as 1.2. An empty
    // field and one of points alone count as 0, which means no fade.
    const Row rows[] { { "2.5", 2.5 }, { "900", 600.0 }, { "600.1", 600.0 }, { "1.2.3", 1.2 }, { ".5", 0.5 },
                       { "0", 0.0 },   { "", 0.0 },      { "....", 0.0 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.typed);
        StatesWindow window;
        auto& p = *window.processor;
        // The part starts at -60 dB and the state wants 0 dB, so the recall has a rise of 60 dB to
        // measure.
        ProcessorTest::part (p, 1).gainDb = -60.0f;
        auto state = p.captureState ("Loud");
        state.parts[1].volumeDb = 0.0f;
        // Put straight into the template, so the content knows nothing of it yet. Without the
        // refresh that follows, its list would have no row to select.
        p.getEngine().tmpl->states.push_back (state);
        window.content->refreshList();
        window.select ("Loud");
        window.type (window.fadeField(), row.typed);
        EXPECT_EQ (window.fadeField().getText(), row.typed);

        // Read before the click, so the measured time covers the whole of the ramp so far.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        window.click ("recallButton");
        ASSERT_EQ (window.status(), "Playing \"Loud\".");
        // Without a fade the level is at its target as soon as the click is handled, and there is
        // no slope to measure.
        if (row.seconds == 0.0)
        {
            EXPECT_FLOAT_EQ (ProcessorTest::part (p, 1).gainDb, 0.0f);
            continue;
        }
        // Long enough for a measurable rise, yet short of the end of the shortest fade, 0.5
        // seconds, which has risen by about 48 of its 60 dB by then.
        pumpFor (400);
        const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        const auto risen = ProcessorTest::part (p, 1).gainDb + 60.0f;
        // The estimate below divides by the rise, so a ramp that never started has to stop the
        // test here.
        ASSERT_GT (risen, 0.0f);
        // The ramp's last step is at most a few timer periods behind the clock read here.
        const auto estimate = 60.0 * elapsed / risen;
        // The ramp is linear in dB, so the time so far and the rise give its full length: 9.6 dB
        // after 0.4 seconds means 60 * 0.4 / 9.6 = 2.5 seconds. A late step makes the rise too
        // small and the estimate too long, hence the wider room above than below. An uncut 900
        // would still fail, as the limit for 600 is 600 * 1.35 = 810.
        EXPECT_GT (estimate, row.seconds * 0.95);
        EXPECT_LT (estimate, row.seconds * 1.35);
    }
}

// Names of many-byte characters, combining marks and right-to-left text are saved whole,
// listed and recalled by name; the field stops at 40 characters, never inside one.
TEST (StatesDialogContent, NamesOfAnyCharactersAreSavedListedAndRecalledWhole)
{
    // Goes through fromUTF8 because a juce::String made from a plain char pointer expects ASCII.
    auto repeated = [] (const char* utf8, int times)
    {
        juce::String s;
        for (int i = 0; i < times; ++i)
            s += juce::String::fromUTF8 (utf8);
        return s;
    };
    struct Row
    {
        const char* what;
        juce::String typed, saved;
    };
    // The limit counts code points, not bytes or visible letters. Forty two-byte letters fit with
    // their 80 bytes, and 45 four-byte signs are cut to 40, which is 160 bytes. Twenty letters "e"
    // with a combining accent are exactly 40 code points and stay whole.
    const Row rows[] {
        { "40 two-byte letters", repeated ("\xc3\xa9", 40), repeated ("\xc3\xa9", 40) },
        { "45 four-byte signs keep 40", repeated ("\xf0\x9d\x84\x9e", 45), repeated ("\xf0\x9d\x84\x9e", 40) },
        { "combining accents", repeated ("e\xcc\x81", 20), repeated ("e\xcc\x81", 20) },
        { "right-to-left text", juce::String::fromUTF8 ("\xd7\x9e\xd7\xa6\xd7\x91 \xd7\xa1\xd7\x9b\xd7\xa0\xd7\x94"),
          juce::String::fromUTF8 ("\xd7\x9e\xd7\xa6\xd7\x91 \xd7\xa1\xd7\x9b\xd7\xa0\xd7\x94") },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        StatesWindow window ({ "Calm" });
        window.type (window.nameField(), row.typed);
        // The cut happens while typing, before anything is saved.
        EXPECT_EQ (window.nameField().getText(), row.saved);
        window.click ("saveButton");
        EXPECT_EQ (window.status(), "Saved \"" + row.saved + "\". Save the template to keep it.");
        EXPECT_EQ (window.rowNames(), juce::StringArray (juce::String ("Calm"), row.saved));
        // A name cut in the middle of a character would leave broken UTF-8, which this finds. The
        // second argument is the most bytes to look at, far more than any name here has.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (row.saved.toRawUTF8(), 1 << 20));

        // Saving has already made the new state current. Recalling Calm in between means the last
        // two checks can pass only if the recall by the long name really worked.
        window.select ("Calm");
        window.click ("recallButton");
        window.select (row.saved);
        window.click ("recallButton");
        EXPECT_EQ (window.status(), "Playing \"" + row.saved + "\".");
        EXPECT_EQ (window.processor->getCurrentStateName(), row.saved);
    }
}
