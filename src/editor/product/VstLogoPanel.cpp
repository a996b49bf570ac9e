/*
 * Draws one picture, by default the embedded badge, at a fixed size in a see-through panel.
 */
#include "VstLogoPanel.h"

#include "VeskResources.h"

VstLogoPanel::VstLogoPanel()
    : VstLogoPanel (juce::ImageCache::getFromMemory (VeskResources::VST_Compatible_logo_png,
                                                     VeskResources::VST_Compatible_logo_pngSize))
{
}

VstLogoPanel::VstLogoPanel (juce::Image picture) : logo (std::move (picture))
{
    setOpaque (false);
    setSize (440, 142);
}

juce::Rectangle<int> VstLogoPanel::pictureArea (int panelWidth)
{
    // At width 440 the picture starts at x = (440 - 112) / 2 = 164 and ends at y = 133, 9 pixels
    // above the bottom.
    return { (panelWidth - 112) / 2, 28, 112, 105 };
}

void VstLogoPanel::paint (juce::Graphics& g)
{
    if (logo.isValid())
        g.drawImage (logo, pictureArea (getWidth()).toFloat(), juce::RectanglePlacement::centred);
}
