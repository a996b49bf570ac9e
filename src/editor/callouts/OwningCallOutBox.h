#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vesk
{
// A call-out box that owns its content and is itself on the heap, modal, deleted when dismissed.
// The framework's own launcher keeps the box inside a helper that only it may delete; this one can
// be deleted at once when its opener goes.
class OwningCallOutBox final : public juce::CallOutBox
{
public:
    OwningCallOutBox (std::unique_ptr<juce::Component> c, juce::Rectangle<int> area, juce::Component* parent)
        : juce::CallOutBox (*c, area, parent), content (std::move (c))
    {
    }

    // Shows it modal, deleted by the modal manager once dismissed; parent null puts it on the desktop.
    static OwningCallOutBox* launch (std::unique_ptr<juce::Component> c, juce::Rectangle<int> area, juce::Component* parent)
    {
        auto* box = new OwningCallOutBox (std::move (c), area, parent);
        box->setVisible (true);
        box->enterModalState (true, nullptr, true);
        return box;
    }

    // Dismisses the call-out box that holds this content, if any.
    static void dismissHolding (juce::Component& content)
    {
        if (auto* box = content.findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    }

private:
    std::unique_ptr<juce::Component> content;
};
} // namespace vesk
