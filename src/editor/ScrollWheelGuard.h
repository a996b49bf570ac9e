#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Keeps the scroll wheel off for every slider of a component tree, so that scrolling over the
// window never turns a control. It walks the tree only when some component of it gained or lost
// children since the last walk, which it hears of as a listener of every component it walked.
// Message thread.
class ScrollWheelGuard : private juce::ComponentListener
{
public:
    explicit ScrollWheelGuard (juce::Component& root);
    ~ScrollWheelGuard() override;

    // Walks the tree if it changed since the last walk (the first call always walks).
    void update();

private:
    void walk (juce::Component& component);
    void stopListening();

    void componentChildrenChanged (juce::Component&) override { treeChanged = true; }
    void componentBeingDeleted (juce::Component&) override { treeChanged = true; }

    juce::Component& root;
    bool treeChanged = true;
    std::vector<juce::Component::SafePointer<juce::Component>> listened;

    JUCE_DECLARE_NON_COPYABLE (ScrollWheelGuard)
};
