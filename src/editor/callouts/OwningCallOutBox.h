#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vesk
{
// A call-out box that owns its content and is itself on the heap, modal, deleted when dismissed.
// The framework's own launcher keeps the box inside a helper that only it may delete; this one can
// be deleted at once when its opener goes.
//
// It stays open when the window it points into is only restacked. The framework takes any note
// of a window's place from the window manager (which may come after a click has opened the box,
// on a busy machine, as the answer to that click's raise) for a drag of the window, and closes
// the box. A click outside, Escape, or the window really moved, resized or hidden still close it.
class OwningCallOutBox final : public juce::CallOutBox
{
public:
    OwningCallOutBox (std::unique_ptr<juce::Component> c, juce::Rectangle<int> area, juce::Component* parent);

    // Shows it modal, deleted by the modal manager once dismissed; parent null puts it on the desktop.
    static OwningCallOutBox* launch (std::unique_ptr<juce::Component> c, juce::Rectangle<int> area, juce::Component* parent);

    // Dismisses the call-out box that holds this content, if any.
    static void dismissHolding (juce::Component& content);

    void inputAttemptWhenModal() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    bool pointedWindowOnlyRestacked() const;

    std::unique_ptr<juce::Component> content;
    juce::Component::SafePointer<juce::Component> pointedWindow;
    juce::Rectangle<int> pointedWindowBounds;
};
} // namespace vesk
