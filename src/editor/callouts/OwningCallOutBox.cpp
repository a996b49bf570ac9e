#include "editor/callouts/OwningCallOutBox.h"

namespace vesk
{
namespace
{
// The desktop window that holds the point the box is opened for.
juce::Component* windowAt (juce::Rectangle<int> area, juce::Component* parent)
{
    if (parent != nullptr)
        return parent->getTopLevelComponent();
    if (auto* under = juce::Desktop::getInstance().findComponentAt (area.getCentre()))
        return under->getTopLevelComponent();
    return nullptr;
}
} // namespace

OwningCallOutBox::OwningCallOutBox (std::unique_ptr<juce::Component> c, juce::Rectangle<int> area, juce::Component* parent)
    : juce::CallOutBox (*c, area, parent), content (std::move (c))
{
}

OwningCallOutBox* OwningCallOutBox::launch (std::unique_ptr<juce::Component> c, juce::Rectangle<int> area, juce::Component* parent)
{
    // Looked up before the box is on the screen, so that the box does not find itself.
    auto* pointed = windowAt (area, parent);

    auto* box = new OwningCallOutBox (std::move (c), area, parent);
    box->pointedWindow = pointed;
    if (pointed != nullptr)
        box->pointedWindowBounds = pointed->getScreenBounds();
    box->setVisible (true);
    box->enterModalState (true, nullptr, true);
    return box;
}

void OwningCallOutBox::dismissHolding (juce::Component& content)
{
    if (auto* box = content.findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

bool OwningCallOutBox::pointedWindowOnlyRestacked() const
{
    // A click outside comes with its button down and the pointer outside the box; the window
    // manager's note without either (a drag inside the box holds a button down).
    const auto pointer = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() && ! getScreenBounds().contains (pointer))
        return false;
    auto* window = pointedWindow.getComponent();
    return window != nullptr && window->isShowing() && window->getScreenBounds() == pointedWindowBounds;
}

void OwningCallOutBox::inputAttemptWhenModal()
{
    if (! pointedWindowOnlyRestacked())
        juce::CallOutBox::inputAttemptWhenModal();
}

bool OwningCallOutBox::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        juce::CallOutBox::inputAttemptWhenModal();
        return true;
    }
    return false;
}
} // namespace vesk
