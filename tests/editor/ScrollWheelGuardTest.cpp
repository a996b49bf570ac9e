#include "editor/ScrollWheelGuard.h"

#include <gtest/gtest.h>

#include <memory>

// Sliders that join the tree anywhere after the first walk, on their own or inside a panel that
// joins with them, have the wheel off after the next update; a tree that did not change is not
// walked again; components deleted before or after the guard leave nothing dangling.
TEST (ScrollWheelGuard, SlidersThatJoinTheTreeAnywhereLoseTheWheel)
{
    juce::Component root, middle;
    juce::Slider top, deep, inPanel, late;
    root.addAndMakeVisible (top);
    root.addAndMakeVisible (middle);

    ScrollWheelGuard guard (root);
    guard.update();
    EXPECT_FALSE (top.isScrollWheelEnabled());

    // Unchanged, the tree is left alone (a wheel turned on by hand stays on).
    top.setScrollWheelEnabled (true);
    guard.update();
    EXPECT_TRUE (top.isScrollWheelEnabled());

    middle.addAndMakeVisible (deep);
    guard.update();
    EXPECT_FALSE (deep.isScrollWheelEnabled());

    auto panel = std::make_unique<juce::Component>();
    panel->addAndMakeVisible (inPanel);
    middle.addAndMakeVisible (*panel);
    guard.update();
    EXPECT_FALSE (inPanel.isScrollWheelEnabled());

    panel->addAndMakeVisible (late); // the panel was walked, so it is heard
    guard.update();
    EXPECT_FALSE (late.isScrollWheelEnabled());

    panel.reset(); // deleted while the guard listens to it
    guard.update();

    auto outlives = std::make_unique<juce::Slider>();
    {
        ScrollWheelGuard shortLived (*outlives);
        shortLived.update();
    }
    EXPECT_FALSE (outlives->isScrollWheelEnabled());
}
