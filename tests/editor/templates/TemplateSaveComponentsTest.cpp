/*
 * Tests the parts of the save question on their own: the mood checklist, the game audio question,
 * the state picker and the highlighter that fills an alert's default or focused button. The first
 * three are built directly, sized by the test and read through their public children. The
 * highlighter follows the keyboard focus, so HighlightedAlert puts a real alert on the desktop for
 * it. Clicks and focus changes need messages to be handled, so pumpPending has to run between
 * causing one and checking its effect.
 */
#include "editor/templates/AlertButtonHighlighter.h"
#include "editor/templates/GameAudioQuestion.h"
#include "editor/templates/MoodChecklist.h"
#include "editor/templates/StateSavePicker.h"
#include "editor/DialogSeam.h"
#include "editor/tools/ToolWindowTestSupport.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

using ToolWindowTest::pumpPending;

namespace
{
juce::String joined (const std::vector<juce::String>& items)
{
    juce::StringArray a;
    for (const auto& s : items)
        a.add (s);
    return a.joinIntoString (",");
}

// The text form of a rectangle is "x y width height": "110 0 110 32" starts 110 from the left and
// is 32 high.
juce::String boundsOf (const juce::Component& c) { return c.getBounds().toString(); }
} // namespace

TEST (MoodChecklist, TicksExactNamesAndAnswersInTableOrder)
{
    // The answer follows the table, not the clicks: 5, 2, 0 comes back as Fantasy, Tense, Ambient.
    // In the last row Calm starts ticked, so clicking 1 takes it off and clicking 3 leaves Action
    // alone.
    const struct
    {
        std::vector<juce::String> current;
        std::vector<int> clicks;   // toggles clicked, in this order
        const char* answer;
    } cases[] = {
        { {}, {}, "" },
        { { "calm", "Tense", "Spooky" }, {}, "Tense" },   // the match is exact; other names are ignored
        { { "Ambient", "Fantasy" }, {}, "Fantasy,Ambient" },
        { {}, { 5, 2, 0 }, "Fantasy,Tense,Ambient" },
        { { "Calm" }, { 1, 3 }, "Action" },
    };
    for (const auto& c : cases)
    {
        MoodChecklist list (c.current);
        // triggerClick posts the click as a message; without the pumping after the loop the list
        // would still show its starting ticks.
        for (auto i : c.clicks)
            list.toggle (i).triggerClick();
        pumpPending();
        EXPECT_EQ (joined (list.getSelectedMoods()), c.answer) << joined (c.current);
    }
}

TEST (MoodChecklist, LaysTheMoodsOutThreeByTwo)
{
    MoodChecklist list ({});
    // An alert window lays a custom component out at the size it already has, so the constructor
    // must have set one.
    EXPECT_EQ (list.getWidth(), 330);
    EXPECT_EQ (list.getHeight(), 64);
    list.setBounds (0, 0, 330, 64);
    const char* const expected[] = { "0 0 110 32", "110 0 110 32", "220 0 110 32",
                                     "0 32 110 32", "110 32 110 32", "220 32 110 32" };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (list.toggle (i).getButtonText(), MoodChecklist::moodNames[(size_t) i]);
        EXPECT_EQ (boundsOf (list.toggle (i)), expected[i]) << i;
        EXPECT_EQ (list.toggle (i).findColour (juce::ToggleButton::textColourId), juce::Colours::white);
    }
    // 100 / 3 gives columns of 33 and 7 / 2 rows of 3. Toggle 4 is the middle one of the second
    // row, so it starts at 33, 3, and the odd pixel at the right and at the bottom stays unused.
    list.setBounds (0, 0, 100, 7);   // integer division
    EXPECT_EQ (boundsOf (list.toggle (4)), "33 3 33 3");
}

TEST (MoodChecklist, OutlinesTheFocusedToggle)
{
    MoodChecklist list ({ "Calm" });
    list.setBounds (0, 0, 330, 64);
    // Only a component that is showing on screen can take the keyboard focus, so the list needs a
    // window on the desktop around it.
    juce::Component window;
    window.setBounds (50, 50, 330, 64);
    window.addAndMakeVisible (list);
    window.addToDesktop (0);
    window.setVisible (true);
    window.toFront (true);
    pumpPending();

    auto& calm = list.toggle (1);
    // Reads the pixel one in from the toggle's left edge, halfway down. Calm is in the top row, so
    // half its height is also the right y in the list's image: 111, 16.
    const auto outlineAt = [&calm] (const juce::Image& shot) { return shot.getPixelAt (calm.getX() + 1, calm.getHeight() / 2); };
    const auto before = outlineAt (list.createComponentSnapshot (list.getLocalBounds()));
    // grabKeyboardFocus doesn't give the focus to a component that doesn't want it, so the toggle
    // is made willing first.
    calm.setWantsKeyboardFocus (true);
    calm.grabKeyboardFocus();
    pumpPending();
    ASSERT_TRUE (calm.hasKeyboardFocus (false));
    const auto shot = list.createComponentSnapshot (list.getLocalBounds());
    juce::PNGImageFormat png;
    // The stream would append to a picture left by an earlier run, so it is rewound and truncated
    // first.
    juce::FileOutputStream out (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-mood-focus.png"));
    if (out.openedOk() && out.setPosition (0) && out.truncate().wasOk())
        png.writeImageToStream (shot, out);

    const auto focused = outlineAt (shot);
    EXPECT_NE (focused, before);
    EXPECT_GT (focused.getBlue(), focused.getRed() + 60);   // the accent is a clear blue
    // The same colour four pixels further down shows an edge that runs on, not a single dot.
    EXPECT_EQ (outlineAt (shot), shot.getPixelAt (calm.getX() + 1, calm.getHeight() / 2 + 4));

    calm.giveAwayKeyboardFocus();
    pumpPending();
    // Losing the focus must bring back exactly the earlier colour, so the outline has to go as
    // well as come.
    EXPECT_EQ (outlineAt (list.createComponentSnapshot (list.getLocalBounds())), before);
    window.removeFromDesktop();
}

TEST (GameAudioQuestion, ShowsItsRowsAndStartsAsAsked)
{
    for (const auto core : { false, true })
    {
        GameAudioQuestion q (core);
        EXPECT_EQ (q.getWidth(), 360);
        EXPECT_EQ (q.getHeight(), 92);
        EXPECT_EQ (q.coreToggle.getToggleState(), core);
        // Setting the size it already has would not trigger a layout, so the layout is called
        // directly.
        q.resized();
        EXPECT_EQ (boundsOf (q.question), "0 0 360 50");
        EXPECT_EQ (boundsOf (q.coreToggle), "0 50 360 24");
        // The rows add up to the full height, 50 + 24 + 18 = 92, and the note is indented by 4.
        EXPECT_EQ (boundsOf (q.note), "4 74 356 18");
        q.coreToggle.triggerClick();
        pumpPending();
        EXPECT_EQ (q.coreToggle.getToggleState(), ! core);
    }

    GameAudioQuestion small (false);
    // Of 60 pixels the question takes 50, the toggle gets 10 of its 24 and the note none. The
    // note's indent of 4 is more than the width of 3, so its width ends at 0 and not below.
    small.setSize (3, 60);   // each row takes only what is left
    EXPECT_EQ (boundsOf (small.question), "0 0 3 50");
    EXPECT_EQ (boundsOf (small.coreToggle), "0 50 3 10");
    EXPECT_EQ (boundsOf (small.note), "4 60 0 0");
    EXPECT_EQ (small.note.findColour (juce::Label::textColourId), juce::Colour (0xffd3d3d3));
}

// The question's label draws its text fitted into its area with as many lines as the area holds:
// the whole question must fit, not end in an ellipsis.
TEST (GameAudioQuestion, ShowsTheWholeQuestion)
{
    GameAudioQuestion q (false);
    auto& label = q.question;
    // The text is drawn inside the label's border, so the border comes off first; measuring with
    // the full bounds would let more text fit than the label can show.
    const auto area = label.getLookAndFeel().getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    const auto font = label.getFont();
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, label.getText(), (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                          (float) area.getHeight(), label.getJustificationType(),
                          std::max (1, (int) ((float) area.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
    juce::String shown;
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        shown << glyphs.getGlyph (i).getCharacter();
    // Spaces are left out on both sides because wrapping may drop them at a line break. A
    // shortened text would still differ, by its missing letters and its dots.
    EXPECT_EQ (shown.removeCharacters (" "), label.getText().removeCharacters (" "));
}

TEST (StateSavePicker, ListsTheStatesWithNoneAndTheCurrentOneSelected)
{
    // An item's id is the state's index plus 1, as a ComboBox keeps 0 for no selection. An empty
    // name is left out but keeps its number: "A", "", "C" gives 1 and 3, with None at 3 + 1 = 4.
    // The current state must match exactly, so "danger" doesn't find Danger and None is selected.
    const struct
    {
        std::vector<juce::String> states;
        const char* current;
        const char* items;   // id=text
        int selected;
    } cases[] = {
        { {}, "", "1=None - leave the states as they are", 1 },
        { { "Calm", "Danger" }, "Danger", "1=Calm|2=Danger   (current)|3=None - leave the states as they are", 2 },
        { { "Calm", "Danger" }, "danger", "1=Calm|2=Danger|3=None - leave the states as they are", 3 },
        { { "A", "", "C" }, "C", "1=A|3=C   (current)|4=None - leave the states as they are", 3 },
    };
    for (const auto& c : cases)
    {
        StateSavePicker picker (c.states, c.current);
        juce::StringArray items;
        for (int i = 0; i < picker.stateList.getNumItems(); ++i)
            items.add (juce::String (picker.stateList.getItemId (i)) + "=" + picker.stateList.getItemText (i));
        EXPECT_EQ (items.joinIntoString ("|"), c.items);
        EXPECT_EQ (picker.stateList.getSelectedId(), c.selected) << c.items;
        EXPECT_EQ (picker.noneItemId, (int) c.states.size() + 1);
    }
}

TEST (StateSavePicker, AnswersThePickedStateAndTheTrimmedNewName)
{
    StateSavePicker picker ({ "Calm", "Danger" }, "Danger");
    // Nothing has been touched yet, so the current state is the answer. The picker doesn't ask
    // about game audio and leaves that answer at -1.
    EXPECT_EQ (picker.getChoice().existingState, "Danger");
    EXPECT_EQ (picker.getChoice().gameAudioAnswer, -1);

    picker.stateList.setSelectedId (picker.noneItemId);
    EXPECT_EQ (picker.getChoice().existingState, "");

    picker.stateList.setSelectedId (1);
    // A typed name doesn't clear the picked state: the choice carries both, and its user has to
    // decide which one counts.
    picker.newStateField.setText ("  Treasure Room \t");
    EXPECT_EQ (picker.getChoice().existingState, "Calm");
    EXPECT_EQ (picker.getChoice().newStateName, "Treasure Room");

    // Typing stops at 40 characters.
    picker.newStateField.setText ({});
    // Inserting at the caret passes the field's input limit, as typing does: of the 45 characters
    // offered, 40 stay.
    picker.newStateField.insertTextAtCaret (juce::String::repeatedString ("x", 45));
    EXPECT_EQ (picker.newStateField.getText().length(), 40);
    EXPECT_EQ (picker.newStateField.getTextToShowWhenEmpty(), "e.g. Treasure Room");
}

TEST (StateSavePicker, StacksItsRowsInWhatHeightThereIs)
{
    StateSavePicker picker ({}, {});
    EXPECT_EQ (picker.getWidth(), 320);
    EXPECT_EQ (picker.getHeight(), 118);
    picker.resized();
    // The first label ends at 20 and the list at 46; after a gap of 6 the second label starts at
    // 52 and the field at 72.
    EXPECT_EQ (boundsOf (picker.titleLabel), "0 0 320 20");
    EXPECT_EQ (boundsOf (picker.stateList), "0 20 320 26");
    EXPECT_EQ (boundsOf (picker.newStateLabel), "0 52 320 20");
    EXPECT_EQ (boundsOf (picker.newStateField), "0 72 320 26");
    // At a height of 60 the second label gets the 8 pixels left below 52, and the field is empty
    // at the bottom edge.
    picker.setSize (200, 60);
    EXPECT_EQ (boundsOf (picker.newStateLabel), "0 52 200 8");
    EXPECT_EQ (boundsOf (picker.newStateField), "0 60 200 0");
}

namespace
{
// An alert with the buttons, highlighted, on the desktop so that the keyboard focus can move.
struct HighlightedAlert
{
    explicit HighlightedAlert (std::vector<vesk::AlertRequest::Button> buttons, bool withField = false)
    {
        vesk::AlertRequest request;
        request.title = "Question";
        request.buttons = std::move (buttons);
        alert = vesk::makeAlertWindow (request);
        if (withField)
            alert->addTextEditor ("field", "text");
        AlertButtonHighlighter::attach (*alert);
        // Recorded while the window is not on screen and no button has the focus, so it shows the
        // default button's fill. Taken after the window is shown, it would show the effect of the
        // focus instead.
        atAttach = looks();
        // Shown, the window gives its first button the keyboard focus.
        alert->addToDesktop (0);
        alert->setVisible (true);
        alert->toFront (true);
        pumpPending();
    }

    // Throws when the text isn't found, since a reference can't be null and the ASSERT macros of
    // GoogleTest work only in functions that return void.
    juce::Button& button (const juce::String& text)
    {
        for (auto* c : alert->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getButtonText() == text)
                return *b;
        throw std::runtime_error ("no button " + text.toStdString());
    }

    // "deep", "pale" or "plain" for each button, in order.
    juce::String looks()
    {
        juce::StringArray l;
        for (auto* c : alert->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (c))
            {
                // This asks for a colour set on the button itself, so a button is plain only if it
                // never got a fill or the fill was removed again, not if it was painted over with
                // a neutral one.
                if (! b->isColourSpecified (juce::TextButton::buttonColourId))
                    l.add (b->getButtonText() + ":plain");
                else
                {
                    EXPECT_EQ (b->findColour (juce::TextButton::textColourOffId), juce::Colours::white);
                    EXPECT_EQ (b->findColour (juce::TextButton::buttonOnColourId), b->findColour (juce::TextButton::buttonColourId));
                    const auto fill = b->findColour (juce::TextButton::buttonColourId);
                    // No test expects ":other", so a fill that is neither of the two makes the
                    // comparison fail.
                    l.add (b->getButtonText() + (fill == AlertButtonHighlighter::defaultFill() ? ":deep"
                                                 : fill == AlertButtonHighlighter::focusedFill() ? ":pale" : ":other"));
                }
            }
        return l.joinIntoString (" ");
    }

    std::unique_ptr<juce::AlertWindow> alert;
    juce::String atAttach;
};
} // namespace

TEST (AlertButtonHighlighter, FillsTheDefaultOrTheFocusedButton)
{
    // The fills are checked against the accent and not against fixed values: the default fill is
    // more saturated at the same brightness, the focused one less saturated in the same hue.
    EXPECT_GT (AlertButtonHighlighter::defaultFill().getSaturation(), Palette::blueAccent.getSaturation());
    EXPECT_LT (AlertButtonHighlighter::focusedFill().getSaturation(), Palette::blueAccent.getSaturation());
    EXPECT_NEAR (AlertButtonHighlighter::focusedFill().getHue(), Palette::blueAccent.getHue(), 0.001);
    EXPECT_NEAR (AlertButtonHighlighter::defaultFill().getBrightness(), Palette::blueAccent.getBrightness(), 0.01);

    {
        HighlightedAlert one ({ { "Close", 0 } });
        // A lone button is the default even without a Return key. Once the window is shown that
        // button has the focus, and the pale fill replaces the deep one.
        EXPECT_EQ (one.atAttach, "Close:deep");
        EXPECT_EQ (one.looks(), "Close:pale");
    }
    {
        HighlightedAlert none ({ { "A", 1 }, { "B", 0 } });   // no Return key and two buttons: no default
        EXPECT_EQ (none.atAttach, "A:plain B:plain");
    }

    // OK is the default by its Return key, although it comes second.
    HighlightedAlert two ({ vesk::escapeButton ("Cancel", 0), vesk::returnButton ("OK", 1) });
    EXPECT_EQ (two.atAttach, "Cancel:plain OK:deep");
    two.button ("Cancel").setWantsKeyboardFocus (true);
    two.button ("Cancel").grabKeyboardFocus();
    pumpPending();
    // While Cancel has the focus, OK loses its deep fill, so one button at a time stands out.
    EXPECT_EQ (two.looks(), "Cancel:pale OK:plain");
    two.button ("OK").setWantsKeyboardFocus (true);
    two.button ("OK").grabKeyboardFocus();
    pumpPending();
    // On the default button too, the focused fill wins over the default one.
    EXPECT_EQ (two.looks(), "Cancel:plain OK:pale");
}

TEST (AlertButtonHighlighter, GivesTheHighlightBackWhenAFieldTakesTheFocus)
{
    HighlightedAlert alert ({ vesk::returnButton ("OK", 1), vesk::escapeButton ("Cancel", 0) }, true);
    // Moves the highlight to Cancel first, so that finding it on OK afterwards proves a change.
    alert.button ("Cancel").setWantsKeyboardFocus (true);
    alert.button ("Cancel").grabKeyboardFocus();
    pumpPending();
    EXPECT_EQ (alert.looks(), "OK:plain Cancel:pale");
    alert.alert->getTextEditor ("field")->grabKeyboardFocus();
    pumpPending();
    EXPECT_EQ (alert.looks(), "OK:deep Cancel:plain");
}

TEST (AlertButtonHighlighter, GoesWithItsAlert)
{
    // Under the address sanitizer a highlighter left behind would be used after its window went.
    juce::TextEditor elsewhere;
    elsewhere.setBounds (0, 0, 100, 24);
    elsewhere.addToDesktop (0);
    elsewhere.setVisible (true);
    {
        // The alert is destroyed at the end of this block while its OK button has the focus.
        HighlightedAlert alert ({ vesk::returnButton ("OK", 1) });
        alert.button ("OK").setWantsKeyboardFocus (true);
        alert.button ("OK").grabKeyboardFocus();
        pumpPending();
    }
    // The highlight follows the focus, so moving the focus in another window would reach a
    // highlighter that had outlived its alert.
    elsewhere.grabKeyboardFocus();
    pumpPending();
    elsewhere.giveAwayKeyboardFocus();
    pumpPending();
    // There is no value to compare; the test passes by getting here without a crash.
    SUCCEED();
}
