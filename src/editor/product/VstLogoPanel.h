#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The compatibility badge under the About box's message: 440 x 142, the picture fitted into a
// 112 x 105 area centred across the top, nothing else painted (the alert's background shows).
class VstLogoPanel : public juce::Component
{
public:
    // With the embedded badge, decoded once and kept in the framework's image cache.
    VstLogoPanel();

    // With a picture of the caller's; an invalid one paints nothing.
    explicit VstLogoPanel (juce::Image picture);

    void paint (juce::Graphics& g) override;

    // Where the picture goes in a panel of this width.
    static juce::Rectangle<int> pictureArea (int panelWidth);

private:
    juce::Image logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VstLogoPanel)
};
