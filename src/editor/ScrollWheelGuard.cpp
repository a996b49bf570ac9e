/*
 * Switches off wheel scrolling on sliders by walking the component tree, and listens to each
 * visited component so that update walks again only after a change.
 */
#include "editor/ScrollWheelGuard.h"

ScrollWheelGuard::ScrollWheelGuard (juce::Component& r) : root (r) {}

ScrollWheelGuard::~ScrollWheelGuard()
{
    stopListening();
}

void ScrollWheelGuard::update()
{
    if (! treeChanged)
        return;
    treeChanged = false;
    stopListening();
    walk (root);
}

void ScrollWheelGuard::walk (juce::Component& component)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&component))
        slider->setScrollWheelEnabled (false);
    component.addComponentListener (this);
    listened.emplace_back (&component);
    for (auto* child : component.getChildren())
        walk (*child);
}

void ScrollWheelGuard::stopListening()
{
    // A component deleted since the walk has left a null safe pointer and is skipped.
    for (auto& component : listened)
        if (component != nullptr)
            component->removeComponentListener (this);
    listened.clear();
}
