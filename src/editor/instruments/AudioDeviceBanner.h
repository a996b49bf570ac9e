#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

/*  The desktop program's line that says why nothing is heard when no output device runs (no sound
    card, no JACK server, a device that would not open) and where to choose one. Once watching, it
    looks at its window's device manager twice a second and shows or hides itself only when that
    changes; a plug-in's editor never watches, as its host owns the devices.
*/
class AudioDeviceBanner : public juce::Label, private juce::Timer
{
public:
    AudioDeviceBanner();
    ~AudioDeviceBanner() override;

    static const char* const noOutputText;

    // True when the device is open, running and has at least one output channel on.
    static bool outputRuns (juce::AudioIODevice* device);

    void startWatching();
    // Reads the window's device manager now; hidden when there is none (not in the program's window).
    void refresh();

private:
    void timerCallback() override { refresh(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceBanner)
};
