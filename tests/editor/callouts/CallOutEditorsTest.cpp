#include "editor/callouts/CallOutEditors.h"
#include "editor/tools/AutomationLaneEditor.h"
#include "editor/tools/KeyScaleArrangementEditor.h"

#include "editor/RecordingDialogSeam.h"
#include "editor/tools/ToolWindowTestSupport.h"
#include "processor/UndoHistory.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using ToolWindowTest::pumpFor;
using ToolWindowTest::pumpUntil;

namespace
{
// The editor's window with the controls that open call-outs: the key/scale button, and a knob
// inside a section.
struct MainWindow : juce::Component
{
    MainWindow()
    {
        setBounds (100, 100, 1100, 900);
        addAndMakeVisible (keyScaleButton);
        keyScaleButton.setBounds (700, 820, 160, 28);
        addAndMakeVisible (section);
        section.setBounds (40, 60, 400, 300);
        section.addAndMakeVisible (knob);
        knob.setBounds (30, 40, 64, 64);
        addToDesktop (0);
        setVisible (true);
    }

    juce::TextButton keyScaleButton { "Key/Scale Arrangement..." };
    juce::Component section;
    juce::Slider knob;
};

KeyScaleChange changeAt (int measure, double beat)
{
    KeyScaleChange change;
    KeyScaleChange::init (change);
    change.measure = measure;
    change.beat = beat;
    return change;
}

// One part with a Loop lane on its cutoff, and key/scale changes at measures 1 and 3.
std::unique_ptr<VeskSamplerAudioProcessor> withAScheduleAndACutoffLane()
{
    auto processor = ProcessorTest::withParts (1);
    KeyScaleList schedule;
    schedule.changes = { changeAt (1, 1.0), changeAt (3, 1.0) };
    processor->setKeyScaleSchedule (schedule);
    AutomationLane lane;
    lane.mode = AutomationLane::loop;
    lane.points = { { 0.0f, 0.2f }, { 0.5f, 0.8f } };
    processor->setAutomationLane (0, AutomationTarget::Cutoff, lane);
    return processor;
}

// True when the box sits beside the area it points at: not over it, and no farther than its arrow.
bool pointsAt (const juce::CallOutBox& box, juce::Rectangle<int> area)
{
    return ! box.getBounds().reduced (4).intersects (area) && box.getBounds().expanded (40).intersects (area);
}
} // namespace

TEST (CallOutEditors, KeyScaleEditorOpensAtItsButtonAndFollowsTheProcessor)
{
    auto processor = ProcessorTest::withParts (2);
    MainWindow window;
    CallOutEditors callOuts (*processor, window);
    callOuts.showKeyScaleArrangementEditor (window.keyScaleButton);

    const auto boxes = callOuts.getOpenBoxes();
    ASSERT_EQ (boxes.size(), 1);
    auto* box = boxes[0];
    EXPECT_EQ (box->getParentComponent(), &window);
    EXPECT_EQ (CallOutEditors::targetArea (window.keyScaleButton, window), window.keyScaleButton.getBounds());
    EXPECT_TRUE (pointsAt (*box, window.keyScaleButton.getBounds())) << box->getBounds().toString();

    auto* editor = dynamic_cast<KeyScaleArrangementEditor*> (box->getChildComponent (0));
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 640);
    // An empty schedule opens with its Measure 1 change.
    EXPECT_TRUE (pumpUntil ([&] { return editor->rows.size() == 1; }, 5000)) << editor->rows.size();

    processor->getEngine().tmpl->keyScaleChanges = { changeAt (2, 1.0), changeAt (3, 2.0) };
    EXPECT_TRUE (pumpUntil ([&] { return editor->rows.size() == 3; }, 5000)) << editor->rows.size();
}

TEST (CallOutEditors, LaneEditorOpensAtItsAnchorForTheSelectedPart)
{
    auto processor = ProcessorTest::withParts (3);
    processor->selectPart (2);
    MainWindow window;
    CallOutEditors callOuts (*processor, window);
    callOuts.showAutomationLaneEditor (AutomationTarget::Pan, window.knob);

    ASSERT_EQ (callOuts.getOpenBoxes().size(), 1);
    auto* box = callOuts.getOpenBoxes()[0];
    const auto knobArea = CallOutEditors::targetArea (window.knob, window);
    EXPECT_EQ (knobArea, juce::Rectangle<int> (70, 100, 64, 64));
    EXPECT_TRUE (pointsAt (*box, knobArea)) << box->getBounds().toString();
    EXPECT_EQ (box->getParentComponent(), &window);

    auto* editor = dynamic_cast<AutomationLaneEditor*> (box->getChildComponent (0));
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 400);
    EXPECT_EQ (editor->getHeight(), 572);
    EXPECT_EQ (editor->getPartIndex(), 2);
    EXPECT_EQ (editor->getTarget(), AutomationTarget::Pan);
    EXPECT_EQ (editor->getWorkingLane().mode, AutomationLane::off);
    EXPECT_TRUE (editor->getWorkingLane().points.empty());

    AutomationLane lane;
    lane.mode = AutomationLane::loop;
    lane.points = { { 0.0f, 0.2f }, { 0.5f, 0.8f } };
    processor->setAutomationLane (2, AutomationTarget::Pan, lane);
    EXPECT_TRUE (pumpUntil ([&] { return editor->getWorkingLane() == processor->getAutomationLane (2, AutomationTarget::Pan); }, 5000));
    EXPECT_EQ (editor->getWorkingLane().mode, AutomationLane::loop);
    EXPECT_EQ (editor->getWorkingLane().points.size(), 2u);
}

TEST (CallOutEditors, NoLaneEditorWithoutParts)
{
    auto processor = ProcessorTest::withParts (0);
    MainWindow window;
    CallOutEditors callOuts (*processor, window);
    callOuts.showAutomationLaneEditor (AutomationTarget::Cutoff, window.knob);
    EXPECT_TRUE (callOuts.getOpenBoxes().isEmpty());
    EXPECT_EQ (window.getNumChildComponents(), 2);
}

// The editor going closes every box at once, before the processor can go: nothing polls a
// processor that is gone (run under the address sanitiser, this reads freed memory otherwise).
TEST (CallOutEditors, ClosingTheEditorClosesEveryBoxBeforeTheProcessorGoes)
{
    auto processor = ProcessorTest::withParts (1);
    auto window = std::make_unique<MainWindow>();
    auto callOuts = std::make_unique<CallOutEditors> (*processor, *window);
    callOuts->showKeyScaleArrangementEditor (window->keyScaleButton);
    callOuts->showAutomationLaneEditor (AutomationTarget::Volume, window->knob);
    callOuts->showAutomationLaneEditor (AutomationTarget::Cutoff, window->knob);
    ASSERT_EQ (callOuts->getOpenBoxes().size(), 3);

    juce::Array<juce::Component::SafePointer<juce::Component>> contents;
    for (auto* box : callOuts->getOpenBoxes())
        contents.add (box->getChildComponent (0));

    callOuts = nullptr;   // as the editor's destructor runs closeAll
    for (auto& content : contents)
        EXPECT_EQ (content.getComponent(), nullptr);
    window = nullptr;
    processor = nullptr;
    pumpFor (300);
}

// A box the user closed by clicking outside is gone from the list; closeAll leaves the others to
// nothing.
TEST (CallOutEditors, DismissedBoxesAreForgotten)
{
    auto processor = ProcessorTest::withParts (1);
    MainWindow window;
    CallOutEditors callOuts (*processor, window);
    callOuts.showKeyScaleArrangementEditor (window.keyScaleButton);
    callOuts.getOpenBoxes()[0]->dismiss();
    for (int i = 0; i < 100 && ! callOuts.getOpenBoxes().isEmpty(); ++i)
        pumpFor (10);
    EXPECT_TRUE (callOuts.getOpenBoxes().isEmpty());

    callOuts.showAutomationLaneEditor (AutomationTarget::Volume, window.knob);
    EXPECT_EQ (callOuts.getOpenBoxes().size(), 1);
    callOuts.closeAll();
    EXPECT_TRUE (callOuts.getOpenBoxes().isEmpty());
}

// Closing with a measure typed in the key/scale editor keeps it as one step on the processor; a
// turn-off question still open when the editor and then the processor go answers into nothing.
TEST (CallOutEditors, ClosingKeepsATypedMeasureAndLeavesAnOpenQuestionHarmless)
{
    auto processor = withAScheduleAndACutoffLane();

    TestSupport::RecordingDialogSeam seam;
    auto window = std::make_unique<MainWindow>();
    auto callOuts = std::make_unique<CallOutEditors> (*processor, *window, seam);
    callOuts->showKeyScaleArrangementEditor (window->keyScaleButton);
    callOuts->showAutomationLaneEditor (AutomationTarget::Cutoff, window->knob);
    ASSERT_EQ (callOuts->getOpenBoxes().size(), 2);
    ToolWindowTest::pumpPending();
    processor->getUndoHistory().clear();

    auto* keyScale = dynamic_cast<KeyScaleArrangementEditor*> (callOuts->getOpenBoxes()[0]->getChildComponent (0));
    auto* laneEditor = dynamic_cast<AutomationLaneEditor*> (callOuts->getOpenBoxes()[1]->getChildComponent (0));
    ASSERT_TRUE (keyScale != nullptr && laneEditor != nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return keyScale->rows.size() == 2; }, 5000));
    keyScale->rows[1]->measure.setText ("7", false);
    keyScale->rows[1]->measure.edited = true;
    laneEditor->modeCombo.setSelectedId (1, juce::sendNotificationSync);
    ASSERT_EQ (seam.menus.size(), 1u);

    callOuts = nullptr;
    EXPECT_EQ (processor->captureArrangement().changes.back().measure, 7);
    EXPECT_EQ (processor->getUndoHistory().getManager().getUndoDescription(), "Key/Scale Arrangement");

    // The editor gone, a pick still sets the knob and turns nothing of the gone editor.
    window = nullptr;
    seam.answerMenu (0, 1);
    EXPECT_EQ (processor->getAutomationLane (0, AutomationTarget::Cutoff).mode, AutomationLane::loop);
    processor = nullptr;
    pumpFor (300);
}

// Both editors poll the processor on their timers while a render thread plays the lane and the
// schedule, and an edit made meanwhile reaches the processor (run under the thread sanitiser, a
// read of what the block writes outside the published values shows here).
TEST (CallOutEditors, BothEditorsPollWhileTheProcessorRenders)
{
    auto processor = withAScheduleAndACutoffLane();
    processor->setPlaying (true);

    MainWindow window;
    CallOutEditors callOuts (*processor, window);
    callOuts.showKeyScaleArrangementEditor (window.keyScaleButton);
    callOuts.showAutomationLaneEditor (AutomationTarget::Cutoff, window.knob);
    ASSERT_EQ (callOuts.getOpenBoxes().size(), 2);
    auto* keyScale = dynamic_cast<KeyScaleArrangementEditor*> (callOuts.getOpenBoxes()[0]->getChildComponent (0));
    auto* laneEditor = dynamic_cast<AutomationLaneEditor*> (callOuts.getOpenBoxes()[1]->getChildComponent (0));
    ASSERT_TRUE (keyScale != nullptr && laneEditor != nullptr);

    ProcessorTest::FakeAudioThread audio (*processor);
    audio.waitForBlocks (20);
    pumpFor (600);
    EXPECT_TRUE (pumpUntil ([&] { return keyScale->rows.size() == 2; }, 5000));
    EXPECT_EQ (laneEditor->rows.size(), 2u);

    laneEditor->modeCombo.setSelectedId (3, juce::sendNotificationSync);
    audio.waitForBlocks (20);
    pumpFor (300);
    EXPECT_EQ (processor->getAutomationLane (0, AutomationTarget::Cutoff).mode, AutomationLane::timeline);
    EXPECT_EQ (laneEditor->modeCombo.getSelectedId(), 3);
    audio.join();
    callOuts.closeAll();
}
