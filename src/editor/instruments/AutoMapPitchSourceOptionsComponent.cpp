/*
 * Builds the two lists shown in the Auto-Map folder chooser and turns their selections into
 * AutoMapping values. Nothing is stored apart from the list boxes: each getter reads the current
 * selection when it is called, so a late change counts. The first list also decides whether the
 * second can be used, since a drum kit import takes no pitch source choice here.
 */
#include "editor/instruments/AutoMapPitchSourceOptionsComponent.h"

namespace
{
constexpr int drumKitId = 2, detectedId = 1;

void setUpCaption (juce::Label& caption)
{
    caption.setFont (juce::Font (13.0f));
    caption.setJustificationType (juce::Justification::centredLeft);
}
} // namespace

AutoMapPitchSourceOptionsComponent::AutoMapPitchSourceOptionsComponent()
{
    setUpCaption (mappingCaption);
    addAndMakeVisible (mappingCaption);

    mappingBox.addItem ("Instrument (spread across the keys)", 1);
    mappingBox.addItem ("Drum Kit (each sample on its own key)", drumKitId);
    mappingBox.setSelectedId (1, juce::dontSendNotification);
    mappingBox.setTooltip ("Drum Kit keeps every sample on one key only, reads velocity layers from the file names, "
                           "and looks in subfolders. Files without a key in their name are placed by what they are "
                           "called (kick, snare, hihat...).");
    // Only the enabled state changes. The pitch selection is kept, so switching back to Instrument
    // brings back the earlier choice, and getPitchSource still answers while the list is greyed
    // out.
    mappingBox.onChange = [this] { pitchSourceBox.setEnabled (mappingBox.getSelectedId() != drumKitId); };
    addAndMakeVisible (mappingBox);

    setUpCaption (pitchCaption);
    addAndMakeVisible (pitchCaption);

    pitchSourceBox.addItem ("Check Names Against the Audio (recommended)", detectedId);
    pitchSourceBox.addItem ("Trust the File Names' Notes", 2);
    pitchSourceBox.setSelectedId (detectedId, juce::dontSendNotification);
    pitchSourceBox.setTooltip ("Every file is listened to. If a name says one note and the audio sounds like another, "
                               "\"Check Names Against the Audio\" puts the file where the audio says (and lists it); "
                               "\"Trust the File Names' Notes\" keeps the name (and lists the disagreement).");
    addAndMakeVisible (pitchSourceBox);

    setSize (panelWidth, panelHeight);
}

AutoMapPitchSourceOptionsComponent::~AutoMapPitchSourceOptionsComponent() = default;

AutoMapping::MappingMode AutoMapPitchSourceOptionsComponent::getMappingMode() const
{
    // Any id other than the drum kit's, including 0 for no selection, counts as melodic.
    return mappingBox.getSelectedId() == drumKitId ? AutoMapping::drumKit : AutoMapping::melodic;
}

AutoMapping::PitchSource AutoMapPitchSourceOptionsComponent::getPitchSource() const
{
    return pitchSourceBox.getSelectedId() == detectedId ? AutoMapping::detected : AutoMapping::fileName;
}

void AutoMapPitchSourceOptionsComponent::resized()
{
    // Two caption-over-list pairs, stacked from the top: a chooser may make the panel taller.
    auto area = getLocalBounds().reduced (6, 4);
    // At the panel's own height of 112 the inset leaves 104, so each pair gets 52: 20 for the
    // caption, 26 for the list and 6 spare. A taller panel keeps 52 and leaves the rest empty at
    // the bottom; a shorter one splits what it has in half.
    const auto pairHeight = juce::jmin (area.getHeight() / 2, (panelHeight - 8) / 2);
    for (auto [caption, box] : { std::pair<juce::Label*, juce::ComboBox*> { &mappingCaption, &mappingBox },
                                 std::pair<juce::Label*, juce::ComboBox*> { &pitchCaption, &pitchSourceBox } })
    {
        auto pair = area.removeFromTop (pairHeight);
        caption->setBounds (pair.removeFromTop (juce::jmin (pair.getHeight(), 20)));
        box->setBounds (pair.removeFromTop (juce::jmin (pair.getHeight(), 26)));
    }
}
