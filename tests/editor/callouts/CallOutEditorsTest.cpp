#include "editor/callouts/CallOutEditors.h"
#include "editor/callouts/CallOutStandIns.h"

#include "editor/tools/ToolWindowTestSupport.h"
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

    auto* editor = dynamic_cast<KeyScaleArrangementStandIn*> (box->getChildComponent (0));
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 640);
    EXPECT_EQ (editor->getSummary(), "Key/Scale Arrangement: 0 changes");

    processor->getEngine().tmpl->keyScaleChanges = { changeAt (2, 1.0), changeAt (3, 2.0) };
    pumpFor (400);
    EXPECT_EQ (editor->getSummary(), "Key/Scale Arrangement: 2 changes");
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

    auto* editor = dynamic_cast<AutomationLaneStandIn*> (box->getChildComponent (0));
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 400);
    EXPECT_EQ (editor->getHeight(), 572);
    EXPECT_EQ (editor->getPartIndex(), 2);
    EXPECT_EQ (editor->getTarget(), AutomationTarget::Pan);
    EXPECT_EQ (editor->getSummary(), "Part 3 lane: off, 0 points");

    AutomationLane lane;
    lane.mode = AutomationLane::loop;
    lane.points = { { 0.0f, 0.2f }, { 0.5f, 0.8f } };
    processor->setAutomationLane (2, AutomationTarget::Pan, lane);
    EXPECT_TRUE (pumpUntil ([&] { return editor->getSummary() == "Part 3 lane: loop, 2 points"; }, 5000))
        << editor->getSummary();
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
