/*
 * Lays out the device selector above a metronome volume slider, and keeps the hook through which
 * other code reaches the desktop program's device manager. The slider's value travels through a
 * parameter attachment, while its text goes through the two gain conversions here. The hook is
 * empty until a finder is registered, and lookups then give null.
 */
#include "editor/instruments/AudioMidiSettingsContent.h"

#include "processor/ParameterIds.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <cmath>

namespace
{
// The floor doubles as minus infinity in the slider's text, both when shown and when typed.
constexpr double gainFloorDb = -100.0, gainCeilingDb = 12.0;
constexpr int margin = 10, rowHeight = 30, labelWidth = 130, gap = 10;

int channelsOf (const juce::AudioProcessor::Bus* bus) { return bus != nullptr ? bus->getNumberOfChannels() : 0; }
} // namespace

AudioMidiSettingsContent::AudioMidiSettingsContent (VeskSamplerAudioProcessor& p, juce::AudioDeviceManager& devices)
    : processor (p)
{
    // The channel limits come from the processor's first input and output bus; a bus that does not
    // exist gives a maximum of 0.
    deviceSelector = std::make_unique<juce::AudioDeviceSelectorComponent> (
        devices, 0, channelsOf (processor.getBus (true, 0)), 0, channelsOf (processor.getBus (false, 0)),
        true, processor.producesMidi(), true, false);
    addAndMakeVisible (*deviceSelector);

    metronomeLabel.setText ("Metronome Volume", juce::dontSendNotification);
    metronomeLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (metronomeLabel);

    metronomeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    metronomeSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 56, 22);
    addAndMakeVisible (metronomeSlider);
    metronomeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processor.parameters, ParamIds::metronomeGain, metronomeSlider);
    // Set after the attachment is made, because the attachment installs text functions of its own
    // and would replace these. The box already shows text by then, hence updateText.
    metronomeSlider.textFromValueFunction = [] (double value) { return metronomeGainText (value); };
    metronomeSlider.valueFromTextFunction = [] (const juce::String& text) { return metronomeGainFromText (text); };
    metronomeSlider.updateText();

    // Comes last: setting the size calls resized, which uses the device selector.
    setSize (500, 620);
}

AudioMidiSettingsContent::~AudioMidiSettingsContent()
{
    // The attachment lets go of the slider while the slider still exists.
    metronomeAttachment = nullptr;
    deviceSelector = nullptr;
}

juce::String AudioMidiSettingsContent::metronomeGainText (double decibels)
{
    // Compared before rounding: -100 gives the infinity text, but -99.6 gives "-100 dB".
    if (decibels <= gainFloorDb)
        return juce::String::fromUTF8 ("-\xe2\x88\x9e dB");
    return juce::String (juce::roundToInt (decibels)) + " dB";
}

double AudioMidiSettingsContent::metronomeGainFromText (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.startsWith (juce::String::fromUTF8 ("-\xe2\x88\x9e")))
        return gainFloorDb;
    const auto value = trimmed.getDoubleValue();
    // A text that reads as no finite number gives the quiet end, never a full click.
    if (! std::isfinite (value))
        return gainFloorDb;
    // "20 dB" is held to 12, and "-6.5 dB" stays -6.5.
    return juce::jlimit (gainFloorDb, gainCeilingDb, value);
}

void AudioMidiSettingsContent::resized()
{
    auto area = getLocalBounds();
    // The limits keep sizes from going negative in a tiny window. At 500 by 620 the inner area is
    // 480 by 600: the bottom row takes 30, the gap 10, and the selector the remaining 560; the
    // slider gets 350 beside the label.
    area = area.withSizeKeepingCentre (juce::jmax (0, area.getWidth() - 2 * margin),
                                       juce::jmax (0, area.getHeight() - 2 * margin));
    auto row = area.removeFromBottom (juce::jmin (rowHeight, area.getHeight()));
    metronomeLabel.setBounds (row.removeFromLeft (juce::jmin (labelWidth, row.getWidth())));
    metronomeSlider.setBounds (row);
    area.removeFromBottom (juce::jmin (gap, area.getHeight()));
    deviceSelector->setBounds (area);
}

namespace
{
StandaloneDeviceFinder& deviceFinder()
{
    static StandaloneDeviceFinder finder;
    return finder;
}
} // namespace

void setStandaloneDeviceFinder (StandaloneDeviceFinder finder) { deviceFinder() = std::move (finder); }

juce::AudioDeviceManager* findStandaloneDeviceManager (juce::Component& component)
{
    auto* top = component.getTopLevelComponent();
    // An empty std::function throws when called, so it is tested first.
    return top != nullptr && deviceFinder() ? deviceFinder() (*top) : nullptr;
}
