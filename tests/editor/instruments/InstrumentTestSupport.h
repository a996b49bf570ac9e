#pragma once

#include "TestSupport.h"
#include "editor/tools/ToolWindowTestSupport.h"
#include "editor/RecordingDialogSeam.h"
#include "library/VeskLibrary.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "sampler/InstrumentContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace InstrumentTest
{
using ToolWindowTest::pumpFor;
using ToolWindowTest::pumpUntil;

// A list of paths or names, for comparing with the recent list.
inline juce::StringArray strings (std::initializer_list<juce::String> items)
{
    juce::StringArray list;
    for (const auto& item : items)
        list.add (item);
    return list;
}

// A tone made by sox: `format` holds sox's output options (rate, bits, channels).
inline juce::File makeWav (const juce::File& file, const juce::String& seconds = "0.05",
                           const juce::StringArray& format = { "-r", "44100", "-b", "16", "-c", "1" })
{
    file.getParentDirectory().createDirectory();
    juce::StringArray args { "sox", "-n" };
    args.addArray (format);
    args.addArray ({ file.getFullPathName(), "synth", seconds, "sine", "440" });
    EXPECT_EQ (TestSupport::runProcess (args).exitCode, 0) << "sox could not make " << file.getFullPathName();
    return file;
}

// An instrument file with one zone per entry over the given WAV, written by the instrument writer.
struct ZoneSpec
{
    int root = 60, lo = 0, hi = 127, loVelocity = 0, hiVelocity = 127;
    bool loop = false;
    int roundRobin = 0;
};

inline juce::File writeInstrument (const juce::File& target, const juce::String& name, const juce::File& wav,
                                   std::vector<ZoneSpec> zones = { ZoneSpec {} }, const juce::String& about = {},
                                   int rangeLow = -1, int rangeHigh = -1)
{
    Instrument instrument;
    instrument.name = name;
    instrument.about = about;
    instrument.rangeLow = rangeLow;
    instrument.rangeHigh = rangeHigh;
    for (const auto& z : zones)
    {
        Zone zone;
        zone.sampleFile = wav;
        zone.rootNote = z.root;
        zone.loNote = z.lo;
        zone.hiNote = z.hi;
        zone.loVelocity = z.loVelocity;
        zone.hiVelocity = z.hiVelocity;
        zone.loopEnabled = z.loop;
        zone.loopStart = 0;
        zone.loopEnd = z.loop ? 1000 : 0;
        zone.roundRobin = z.roundRobin;
        instrument.zones.push_back (zone);
    }
    juce::String error;
    EXPECT_TRUE (InstrumentContainer::write (instrument, target, error)) << error.toStdString();
    return target;
}

// A settings folder and a library of the test's own. The processor is made before the library
// gets its root, so its seeding copies no starter instruments into the Instruments folder.
struct ScratchLibrary
{
    TestSupport::TempFolder scratch;
    TestSupport::ScopedEnvironment config { "XDG_CONFIG_HOME", (scratch / "config").getFullPathName().toStdString() };
    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    juce::File root = scratch / "VESK";
    juce::File instruments = root.getChildFile ("VESK Sample Libraries/Instruments");
    juce::File wav = makeWav (scratch / "tone.wav");

    explicit ScratchLibrary (bool withRoot = true)
    {
        processor = std::make_unique<VeskSamplerAudioProcessor>();
        VeskLibrary::waitForSeeding (false);
        processor->newTemplate();
        if (withRoot)
            setRoot();
    }

    ~ScratchLibrary()
    {
        processor = nullptr;
        VeskLibrary::waitForSeeding (false);
    }

    void setRoot()
    {
        instruments.createDirectory();
        auto file = VeskLibrary::openSettings();
        file->setValue ("veskLibraryRoot", root.getFullPathName());
        EXPECT_TRUE (file->saveIfNeeded());
    }

    juce::File addInstrument (const juce::String& name, const juce::String& fileName = {})
    {
        return writeInstrument (instruments.getChildFile ((fileName.isEmpty() ? name : fileName) + ".vin"), name, wav);
    }
};
} // namespace InstrumentTest
