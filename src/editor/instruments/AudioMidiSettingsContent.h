#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>

class VeskSamplerAudioProcessor;

/*  The desktop program's "Audio/MIDI Settings": the framework's device selector on the program's
    device manager, and under it the metronome's volume, bound to its host parameter. It holds no
    state of its own: the devices belong to the manager, the volume to the parameter.
*/
class AudioMidiSettingsContent : public juce::Component
{
public:
    AudioMidiSettingsContent (VeskSamplerAudioProcessor& processor, juce::AudioDeviceManager& devices);
    ~AudioMidiSettingsContent() override;

    void resized() override;

    // "-∞ dB" at -100 or less, else the whole decibels; typed text is read as its leading number,
    // and the minus-infinity text (or anything that reads as no finite number) as the floor.
    static juce::String metronomeGainText (double decibels);
    static double metronomeGainFromText (const juce::String& text);

    juce::Slider& getMetronomeSlider() noexcept { return metronomeSlider; }

private:
    VeskSamplerAudioProcessor& processor;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> deviceSelector;
    juce::Label metronomeLabel;
    juce::Slider metronomeSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> metronomeAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMidiSettingsContent)
};

// The desktop program's device manager belongs to its window, which this layer cannot see: the
// program registers how to get it from a top-level component (null for any other component).
using StandaloneDeviceFinder = std::function<juce::AudioDeviceManager* (juce::Component& topLevel)>;
void setStandaloneDeviceFinder (StandaloneDeviceFinder finder);

// The device manager of the desktop program's window that holds component; null in a plug-in.
juce::AudioDeviceManager* findStandaloneDeviceManager (juce::Component& component);
