// The program's no-output line: shown while its window's device manager runs no output device,
// gone once one runs, never shown where there is no device manager (a plug-in's window).

#include "editor/instruments/AudioDeviceBanner.h"
#include "editor/instruments/AudioMidiSettingsContent.h"

#include <gtest/gtest.h>

namespace
{
// A device that opens with the channels it is asked for and runs once started.
struct FakeDevice : juce::AudioIODevice
{
    FakeDevice() : juce::AudioIODevice ("Fake Out", "Fake") {}

    juce::StringArray getOutputChannelNames() override { return { "1", "2" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 512 }; }
    int getDefaultBufferSize() override { return 512; }
    // Keeps the requested output mask, which getActiveOutputChannels reports back; the rate and
    // buffer size are ignored. The empty string tells the device manager that opening succeeded.
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double, int) override
    {
        outputsOn = outputs;
        opened = true;
        return {};
    }
    void close() override { opened = playing = false; }
    bool isOpen() override { return opened; }
    // Starting a device that is not open leaves it stopped. The callback is not used, so no audio
    // is rendered.
    void start (juce::AudioIODeviceCallback*) override { playing = opened; }
    void stop() override { playing = false; }
    bool isPlaying() override { return playing; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 512; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return outputsOn; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    bool opened = false, playing = false;
    juce::BigInteger outputsOn;
};

// Offers one output and no inputs, so a real device manager can go through its selection and
// opening steps without sound hardware.
struct FakeType : juce::AudioIODeviceType
{
    FakeType() : juce::AudioIODeviceType ("Fake") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool inputs) const override { return inputs ? juce::StringArray() : juce::StringArray ("Fake Out"); }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    // With a single output, a device is at index 0 among the outputs; -1 means not in the list, as
    // for null or when inputs are asked for.
    int getIndexOfDevice (juce::AudioIODevice* d, bool inputs) const override { return d != nullptr && ! inputs ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    // The caller takes ownership of the new device. Any other name, an empty one included, gives
    // null.
    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String&) override
    {
        return output == "Fake Out" ? new FakeDevice() : nullptr;
    }
};

// The device finder answers for the banner alone while the test runs.
struct FinderFor
{
    // The finder keeps a reference to the component and a plain pointer to the devices, so both
    // must outlive this object.
    FinderFor (juce::Component& c, juce::AudioDeviceManager* devices)
    {
        setStandaloneDeviceFinder ([&c, devices] (juce::Component& top) { return &top == &c ? devices : nullptr; });
    }
    ~FinderFor() { setStandaloneDeviceFinder (nullptr); }
};
} // namespace

TEST (AudioDeviceBanner, OutputRunsOnlyWhenAnOpenDevicePlaysOutputs)
{
    EXPECT_FALSE (AudioDeviceBanner::outputRuns (nullptr));
    const struct
    {
        const char* what;
        bool opened, playing;
        // A bit mask of channels, not a count: 3 is binary 11, which is channels 0 and 1.
        int outputs;
        bool runs;
    } cases[] = {
        { "closed", false, false, 0, false },
        { "open, not started", true, false, 3, false },
        { "playing no output channel", true, true, 0, false },
        { "playing two outputs", true, true, 3, true },
    };
    for (const auto& c : cases)
    {
        // The flags are set directly, without open or start, so states such as playing with no
        // channels can be tried.
        FakeDevice device;
        device.opened = c.opened;
        device.playing = c.playing;
        device.outputsOn = c.outputs;
        EXPECT_EQ (AudioDeviceBanner::outputRuns (&device), c.runs) << c.what;
    }
}

TEST (AudioDeviceBanner, ShowsUntilADeviceRunsAndAgainWhenItCloses)
{
    AudioDeviceBanner banner;
    EXPECT_EQ (banner.getText(), "No audio output device. Choose one in Audio/MIDI Settings (gear menu).");

    juce::AudioDeviceManager devices;
    // Registered before the manager is asked for its types, so it does not build the platform's
    // own list.
    devices.addAudioDeviceType (std::make_unique<FakeType>());
    {
        // Lives only to the end of this block, where its destructor clears the finder for the last
        // check.
        const FinderFor finder (banner, &devices);
        banner.refresh();
        EXPECT_TRUE (banner.isVisible()) << "no device chosen yet";

        devices.setCurrentAudioDeviceType ("Fake", true);
        auto setup = devices.getAudioDeviceSetup();
        setup.outputDeviceName = "Fake Out";
        setup.useDefaultOutputChannels = true;
        // An empty string means success. The manager opens the device with its default outputs and
        // starts it within this call, so outputRuns is true straight afterwards.
        ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
        ASSERT_TRUE (AudioDeviceBanner::outputRuns (devices.getCurrentAudioDevice()));
        banner.refresh();
        EXPECT_FALSE (banner.isVisible()) << "a device runs";

        // Closing deletes the device, so getCurrentAudioDevice returns null from here on.
        devices.closeAudioDevice();
        banner.refresh();
        EXPECT_TRUE (banner.isVisible()) << "the device closed";
    }

    // Outside the program's window (a plug-in's editor) there is no device manager, and no line.
    banner.refresh();
    EXPECT_FALSE (banner.isVisible());
}
