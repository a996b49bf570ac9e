/*
 * Checks both ways of showing dialogs. The real seam puts up an actual alert window, so that test
 * pumps the message loop until the window has gone. The recording seam shows nothing by itself:
 * the test hands it requests, then gives the answers and moves its clock, and one list of events
 * proves the order.
 */
#include "editor/DialogSeam.h"
#include "editor/RecordingDialogSeam.h"
#include "editor/tools/ToolWindowTestSupport.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace
{
// The button results are 1 for Replace and 0 for Cancel, the same 0 that a dismissed alert answers
// with.
AlertRequest twoButtonRequest()
{
    AlertRequest request;
    request.title = "Replace?";
    request.message = "Line one\nLine two";
    request.icon = juce::MessageBoxIconType::QuestionIcon;
    request.buttons = { returnButton ("Replace", 1), escapeButton ("Cancel", 0) };
    return request;
}
} // namespace

// The real seam's alert is modal, hands the pressed button's result to its answer while its fields can still
// be read, and is gone afterwards; dismissing one early answers 0 and deletes it too.
TEST (DialogSeam, RealAlertAnswersWithItsButtonThenGoes)
{
    struct Case { const char* name; bool dismiss; int expected; };
    for (const auto& c : { Case { "Replace pressed", false, 1 }, Case { "dismissed", true, 0 } })
    {
        SCOPED_TRACE (c.name);
        auto request = twoButtonRequest();
        auto window = makeAlertWindow (request);
        // The text field is there to be read back from inside the answer, which shows that the
        // window still exists at that moment.
        window->addTextEditor ("name", "Dawn");
        EXPECT_EQ (window->getNumButtons(), 2);
        EXPECT_EQ (window->getAlertType(), juce::MessageBoxIconType::QuestionIcon);

        // Neither expected result, so an answer that is not given shows up as -1.
        int answer = -1;
        juce::String fieldSeen;
        // Declared ahead of the call because the answer captures it by reference; it is filled
        // once showAlert returns. As a SafePointer it turns null when the window is deleted.
        juce::Component::SafePointer<juce::AlertWindow> shown;
        shown = realDialogSeam().showAlert (std::move (window), request, [&] (int result)
        {
            answer = result;
            if (shown != nullptr)
                fieldSeen = shown->getTextEditorContents ("name");
        });
        ASSERT_NE (shown.getComponent(), nullptr);
        EXPECT_TRUE (shown->isCurrentlyModal (false));

        if (c.dismiss)
        {
            // Passes a copy, so that shown remains a separate witness: clearing the handle alone
            // would not make shown null.
            auto handle = shown;
            realDialogSeam().dismissAlert (handle);
            EXPECT_EQ (handle.getComponent(), nullptr);
        }
        else
        {
            shown->triggerButtonClick ("Replace");
        }
        // The window may go only after further messages have run. Waits at most 50 times 10 ms and
        // stops as soon as it is deleted.
        for (int i = 0; i < 50 && shown != nullptr; ++i)
            ToolWindowTest::pumpFor (10);

        EXPECT_EQ (answer, c.expected);
        EXPECT_EQ (fieldSeen, "Dawn");
        EXPECT_EQ (shown.getComponent(), nullptr);
    }
}

// The recording seam keeps what each request asked for, answers only when told, and runs delayed calls in
// time order as its own clock passes them.
TEST (DialogSeam, RecordingSeamAnswersLaterAndKeepsItsOwnClock)
{
    TestSupport::RecordingDialogSeam seam;
    std::vector<juce::String> events;

    std::unique_ptr<juce::FileChooser> holder;
    seam.launchChooser (holder, { "Pick a folder", juce::File ("/tmp"), "*.vtp", 5 },
                        [&] (const juce::Array<juce::File>& files) { events.push_back ("chooser " + juce::String (files.size())); });
    EXPECT_NE (holder, nullptr);
    EXPECT_EQ (seam.lastChooser().request.title, "Pick a folder");
    EXPECT_EQ (seam.lastChooser().request.flags, 5);

    auto request = twoButtonRequest();
    auto kept = seam.showAlert (makeAlertWindow (request), request, [&] (int r) { events.push_back ("alert " + juce::String (r)); });
    // Index 1 is Cancel, the second button of the request.
    EXPECT_EQ (seam.lastAlert().request.buttons[1].key1, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::PopupMenu menu;
    menu.addItem (7, "Seven");
    seam.showMenu (menu, {}, [&] (int id) { events.push_back ("menu " + juce::String (id)); });

    seam.callAfter (700, [&] { events.push_back ("at 700"); });
    // The inner call is made when the clock stands at 300, so it falls due at 400, within the same
    // advance.
    seam.callAfter (300, [&] { events.push_back ("at 300"); seam.callAfter (100, [&] { events.push_back ("at 400"); }); });

    EXPECT_TRUE (events.empty());
    // Stops one millisecond short of 700, which holds back the call that was registered first.
    seam.advance (699);
    EXPECT_EQ (events, (std::vector<juce::String> { "at 300", "at 400" }));
    EXPECT_EQ (seam.nowMilliseconds(), 699.0);

    // The answers come in a different order from the requests, so each must reach its own
    // callback.
    seam.answerMenu (0, 7);
    seam.dismissAlert (kept);
    seam.answerAlert (0, 1);   // already dismissed: no second answer
    seam.answerChooser (0, {});
    // Reaches 700 exactly; a call runs when its time is reached, not only once it has passed.
    seam.advance (1);
    EXPECT_EQ (events, (std::vector<juce::String> { "at 300", "at 400", "menu 7", "alert 0", "chooser 0", "at 700" }));
    EXPECT_EQ (seam.lastAlert().window, nullptr);
    EXPECT_EQ (seam.pendingCalls(), 0);
}
