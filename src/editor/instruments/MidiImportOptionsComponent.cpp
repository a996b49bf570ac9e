/*
 * Builds and lays out the small quantize panel: a caption above a list that starts at "Off".
 */
#include "editor/instruments/MidiImportOptionsComponent.h"

MidiImportOptionsComponent::MidiImportOptionsComponent()
{
    caption.setText ("Quantize to Grid", juce::dontSendNotification);
    caption.setFont (juce::Font (13.0f));
    caption.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (caption);
    // Ids start at 1, since 0 means no selection in a ComboBox; quantizeIndex subtracts that 1
    // again.
    gridList.addItemList ({ "Off", "Quarter", "8th", "16th", "32nd" }, 1);
    gridList.setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (gridList);
    setSize (260, 56);
}

void MidiImportOptionsComponent::resized()
{
    auto area = getLocalBounds().reduced (8);
    caption.setBounds (area.removeFromTop (std::min (20, area.getHeight())));
    // At the default height of 56, 40 remain inside the margins, so after the caption's 20 the
    // list gets 20, not 24.
    gridList.setBounds (area.removeFromTop (std::min (24, area.getHeight())));
}
