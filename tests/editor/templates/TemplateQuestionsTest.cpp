/*
 * Checks the questions that template code puts up as alerts: the buttons and keys they ask for,
 * the texts and components they carry, and what reaches the callback. With the recording seam an
 * alert is built but stays open until the test calls answerAlert with its index and a button
 * result. The Return test uses the real seam instead: it sends a key press up from the ticked box
 * and pumps messages until the callback has run. The last test draws the window and samples the
 * colours of its buttons.
 */
#include "TemplateFlowTestSupport.h"
#include "editor/templates/GameAudioQuestion.h"
#include "editor/templates/MoodChecklist.h"
#include "editor/templates/TemplateQuestions.h"
#include "MessageQueue.h"

using namespace TemplateFlowTest;

namespace
{
// Folds the buttons into one string of text:key=result, so a single comparison covers their order,
// shortcuts and results. "Cancel:Escape=0" is a Cancel button on Escape that answers 0. Of the
// keys, key1 is the one read, and anything but Return or Escape shows as "-".
juce::String keysOf (const vesk::AlertRequest& request)
{
    juce::StringArray keys;
    for (const auto& b : request.buttons)
        keys.add (b.text + ":" + (b.key1 == juce::KeyPress (juce::KeyPress::returnKey)   ? "Return"
                                  : b.key1 == juce::KeyPress (juce::KeyPress::escapeKey) ? "Escape"
                                                                                         : "-")
                  + "=" + juce::String (b.result));
    return keys.joinIntoString (" | ");
}

// The texts an alert shows beside its message: its text blocks, in order.
juce::StringArray textBlocksOf (juce::AlertWindow& alert)
{
    juce::StringArray texts;
    // AlertWindow keeps its text blocks as read-only TextEditor children, so the read-only test
    // tells them from fields the user can type in.
    for (auto* c : alert.getChildren())
        if (auto* t = dynamic_cast<juce::TextEditor*> (c); t != nullptr && t->isReadOnly())
            texts.add (t->getText());
    return texts;
}

// Searches by type because the position varies: the game audio question, when asked, moves the
// other parts down by one. Gives null if the alert has no such part. The callers here use the
// result unchecked, so they depend on having asked for that part.
template <typename Type>
Type* customOf (juce::AlertWindow& alert)
{
    for (int i = 0; i < alert.getNumCustomComponents(); ++i)
        if (auto* c = dynamic_cast<Type*> (alert.getCustomComponent (i)))
            return c;
    return nullptr;
}
} // namespace

TEST (TemplateKindQuestion, NamesTheKindItIsNowAndAnswersWithItsButton)
{
    TestSupport::RecordingDialogSeam seam;
    juce::Component parent;
    // "(now)" moves with the current kind, while Return stays on the Sampler button and the
    // results stay 1, 2 and 0.
    const struct
    {
        bool coreNow;
        const char* keys;
    } cases[] = {
        { false, "VESK Sampler template (now):Return=1 | VESK Core template:-=2 | Cancel:Escape=0" },
        { true, "VESK Sampler template:Return=1 | VESK Core template (now):-=2 | Cancel:Escape=0" },
    };
    for (const auto& c : cases)
    {
        // No button answers -1, so the value shows that the callback has not run yet.
        int answer = -1;
        TemplateQuestions::askTemplateType (seam, &parent, "New Template", "What are you making?", c.coreNow,
                                            [&answer] (int r) { answer = r; });
        auto& alert = seam.lastAlert();
        EXPECT_EQ (keysOf (alert.request), c.keys);
        EXPECT_EQ (alert.request.title, "New Template");
        // The question travels as a text block, checked below, and leaves the alert's own message
        // empty.
        EXPECT_EQ (alert.request.message, "");
        EXPECT_EQ (alert.request.icon, juce::MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (alert.request.associatedComponent, &parent);
        EXPECT_EQ (textBlocksOf (*alert.window).joinIntoString ("|"),
                   "What are you making?|A VESK Core template is music for a video game and uses named states and "
                   "OSC. VESK Core templates cannot be played in VESK Player.");
        // The seam keeps the alerts of earlier passes, so the one just shown is the last; on the
        // second pass index 0 would be the first case's alert.
        seam.answerAlert (seam.alerts.size() - 1, 2);
        EXPECT_EQ (answer, 2);
    }
}

TEST (TemplateSaveQuestion, CarriesThePickerTheChecklistAndTheKindQuestion)
{
    FlowFixture f;
    juce::String error;
    // Storing Danger also makes it the current state, which the picker marks and selects in the
    // checks below.
    ASSERT_TRUE (f.processor->storeState ("Danger", error)) << error;
    f.processor->setTemplateMoods ({ "Calm", "Horror" });

    // Keys go by a button's place, not its text: the first gets Return, the last Escape, and one
    // in between neither.
    const struct
    {
        std::vector<TemplateQuestions::Button> buttons;
        bool askGameAudio;
        const char* keys;
    } cases[] = {
        { { { "Overwrite", 1 }, { "Save As...", 2 }, { "Cancel", 0 } }, false,
          "Overwrite:Return=1 | Save As...:-=2 | Cancel:Escape=0" },
        { { { "Save", 1 }, { "Cancel", 0 } }, true, "Save:Return=1 | Cancel:Escape=0" },
        { { { "OK", 1 } }, false, "OK:Escape=1" },   // the one button is the last: Escape
    };
    for (const auto& c : cases)
    {
        // The callback is empty because these alerts are never answered; the test looks at what
        // was shown.
        TemplateQuestions::showMoodsDialog (f.seam, &f.host.window, *f.processor, "Save \"Dawn\"", "", c.buttons,
                                            {}, c.askGameAudio);
        auto& alert = *f.seam.lastAlert().window;
        EXPECT_EQ (keysOf (f.seam.lastAlert().request), c.keys);
        EXPECT_EQ (f.seam.lastAlert().request.icon, juce::MessageBoxIconType::NoIcon);
        EXPECT_EQ (alert.getNumCustomComponents(), c.askGameAudio ? 3 : 2);
        if (c.askGameAudio)
        {
            ASSERT_NE (dynamic_cast<GameAudioQuestion*> (alert.getCustomComponent (0)), nullptr);
            // A template with named states starts the toggle on.
            EXPECT_TRUE (customOf<GameAudioQuestion> (alert)->coreToggle.getToggleState());
        }
        // The picker sits at 0, or at 1 when the game audio question comes before it, and the
        // checklist follows directly.
        const auto first = c.askGameAudio ? 1 : 0;
        EXPECT_NE (dynamic_cast<StateSavePicker*> (alert.getCustomComponent (first)), nullptr);
        EXPECT_NE (dynamic_cast<MoodChecklist*> (alert.getCustomComponent (first + 1)), nullptr);
        EXPECT_TRUE (textBlocksOf (alert).contains ("Select Moods (optional)?"));
        EXPECT_EQ (customOf<StateSavePicker> (alert)->stateList.getText(), "Danger   (current)");
        EXPECT_EQ (customOf<MoodChecklist> (alert)->getSelectedMoods(), (std::vector<juce::String> { "Calm", "Horror" }));
    }
}

TEST (TemplateSaveQuestion, AnswersWhatTheUserSetEvenOnCancel)
{
    FlowFixture f;
    const struct
    {
        bool askGameAudio;
        bool tickCore;
        int result;
        // -1 means the kind was not asked, 0 asked and left off, 1 asked and ticked. The last row
        // presses Cancel (0) and still expects the tick to come back as 1.
        int gameAudioAnswer;
    } cases[] = { { false, false, 0, -1 }, { true, false, 1, 0 }, { true, true, 0, 1 } };
    for (const auto& c : cases)
    {
        int result = -1;
        std::vector<juce::String> moods;
        StateSaveChoice choice;
        TemplateQuestions::showMoodsDialog (f.seam, &f.host.window, *f.processor, "Save", "", { { "Save", 1 }, { "Cancel", 0 } },
                                            [&] (int r, std::vector<juce::String> m, StateSaveChoice ch)
                                            {
                                                result = r;
                                                moods = std::move (m);
                                                choice = ch;
                                            },
                                            c.askGameAudio);
        auto& alert = *f.seam.lastAlert().window;
        auto* list = customOf<MoodChecklist> (alert);
        // Ambient (5) is ticked before Fantasy (0), yet the answer lists Fantasy first, in table
        // order. Setting the state without a notification fires no click handler, so the answer
        // has to come from the toggles themselves.
        list->toggle (5).setToggleState (true, juce::dontSendNotification);
        list->toggle (0).setToggleState (true, juce::dontSendNotification);
        customOf<StateSavePicker> (alert)->newStateField.setText (" Boss ");
        if (c.tickCore)
            customOf<GameAudioQuestion> (alert)->coreToggle.setToggleState (true, juce::dontSendNotification);

        f.seam.answerAlert (f.seam.alerts.size() - 1, c.result);
        EXPECT_EQ (result, c.result);
        EXPECT_EQ (moods, (std::vector<juce::String> { "Fantasy", "Ambient" }));
        EXPECT_EQ (choice.newStateName, "Boss");
        // This processor has no stored states, so the picker stands on its None entry, which
        // answers an empty name.
        EXPECT_EQ (choice.existingState, "");
        EXPECT_EQ (choice.gameAudioAnswer, c.gameAudioAnswer);
    }
}

// A person ticks a box with the mouse, which gives the box the keyboard focus, and presses Return:
// the question answers with its default button and the box stays as ticked. The key goes where the
// framework sends it, to the focused box first and on up its parents.
TEST (TemplateSaveQuestion, ReturnOnATickedBoxSavesWithTheBoxTicked)
{
    FlowFixture f;
    for (const bool onKindToggle : { false, true })
    {
        int result = -1;
        std::vector<juce::String> moods;
        StateSaveChoice choice;
        // A live window is needed here, because its own handling of the key is what gets tested.
        auto alert = TemplateQuestions::showMoodsDialog (vesk::realDialogSeam(), nullptr, *f.processor, "Save", "",
                                                         { { "Save", 1 }, { "Cancel", 0 } },
                                                         [&] (int r, std::vector<juce::String> m, StateSaveChoice ch)
                                                         {
                                                             result = r;
                                                             moods = std::move (m);
                                                             choice = ch;
                                                         },
                                                         true);
        ASSERT_NE (alert.getComponent(), nullptr);
        // Toggle 1 is Calm, the mood the last check expects.
        juce::Button* box = &customOf<MoodChecklist> (*alert)->toggle (1);
        if (onKindToggle)
            box = &customOf<GameAudioQuestion> (*alert)->coreToggle;
        box->setToggleState (true, juce::dontSendNotification);

        const juce::KeyPress returnKey (juce::KeyPress::returnKey);
        // Stops at the first component that takes the key; going on would deliver the same press a
        // second time.
        for (auto* c = static_cast<juce::Component*> (box); c != nullptr; c = c->getParentComponent())
            if (c->keyPressed (returnKey))
                break;
        // The answer may come through the message queue and not from within keyPressed, so
        // messages are pumped until result leaves -1. The limit of 200 rounds turns a missing
        // answer into a failed check instead of a hang.
        for (int i = 0; i < 200 && result < 0; ++i)
            juce::dispatchNextMessageOnSystemQueue (true);

        // The alert is gone once answered; what the boxes showed comes with the answer.
        EXPECT_EQ (result, 1) << (onKindToggle ? "kind toggle" : "mood toggle");
        if (onKindToggle)
            EXPECT_EQ (choice.gameAudioAnswer, 1);
        else
            EXPECT_EQ (moods, (std::vector<juce::String> { "Calm" }));
    }
}

// The save question as drawn: the default button carries the deep accent, and the parts sit in
// the window's layout. The picture is left in the temporary folder to look at.
TEST (TemplateSaveQuestion, DrawsTheDefaultButtonInTheAccent)
{
    FlowFixture f;
    TemplateQuestions::showMoodsDialog (f.seam, &f.host.window, *f.processor, "Save \"Dawn\"", "",
                                        { { "Save", 1 }, { "Cancel", 0 } }, {}, true);
    auto& alert = *f.seam.lastAlert().window;
    // 118 and 64 are the heights that the picker and the checklist give themselves, so the window
    // must have room for both and more.
    ASSERT_GT (alert.getHeight(), 82 + 118 + 64);
    const auto shot = alert.createComponentSnapshot (alert.getLocalBounds());
    juce::PNGImageFormat png;
    // FileOutputStream appends to a file that exists, so the position goes back to 0 and the old
    // content is cut off before writing. If the file can't be opened, the picture is skipped and
    // the colour checks still run.
    juce::FileOutputStream out (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-save-question.png"));
    if (out.openedOk() && out.setPosition (0) && out.truncate().wasOk())
        png.writeImageToStream (shot, out);

    for (auto* c : alert.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (c))
        {
            // Samples above the middle by a quarter of the button's height, off the centre line
            // where the caption is drawn. In a button 28 high that is 7 pixels up.
            const auto centre = shot.getPixelAt (b->getBounds().getCentreX(), b->getBounds().getCentreY() - b->getHeight() / 4);
            // The accent counts as blue when blue exceeds red by more than 60; the other buttons
            // must be near grey, with the two less than 40 apart.
            if (b->getButtonText() == "Save")
                EXPECT_GT (centre.getBlue(), centre.getRed() + 60) << centre.toString();
            else
                EXPECT_LT (std::abs (centre.getBlue() - centre.getRed()), 40) << centre.toString();
        }
}
