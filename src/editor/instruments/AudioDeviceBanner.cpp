/*
 * Shows a fixed warning line while the window's device manager has no running output. It starts
 * hidden; startWatching checks once and then leaves the timer to repeat refresh.
 */
#include "editor/instruments/AudioDeviceBanner.h"

#include "editor/instruments/AudioMidiSettingsContent.h"

const char* const AudioDeviceBanner::noOutputText = "No audio output device. Choose one in Audio/MIDI Settings (gear menu).";

AudioDeviceBanner::AudioDeviceBanner()
{
    setText (noOutputText, juce::dontSendNotification);
    setColour (juce::Label::textColourId, juce::Colours::white);
    setColour (juce::Label::backgroundColourId, juce::Colour (0xffb0400c));
    setFont (juce::Font (13.0f, juce::Font::bold));
    setJustificationType (juce::Justification::centred);
    setVisible (false);
}

AudioDeviceBanner::~AudioDeviceBanner() { stopTimer(); }

bool AudioDeviceBanner::outputRuns (juce::AudioIODevice* device)
{
    // The null test comes first, as the other calls need a device.
    return device != nullptr && device->isOpen() && device->isPlaying() && ! device->getActiveOutputChannels().isZero();
}

void AudioDeviceBanner::startWatching()
{
    // Checked now, so that the line does not wait half a second for the first tick.
    refresh();
    startTimer (500);
}

void AudioDeviceBanner::refresh()
{
    auto* devices = findStandaloneDeviceManager (*this);
    const auto show = devices != nullptr && ! outputRuns (devices->getCurrentAudioDevice());
    if (show != isVisible())
        setVisible (show);
}
