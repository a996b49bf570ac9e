#pragma once

#include "engine/GenerativeTemplate.h"
#include "sampler/InstrumentContainer.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

// A template of eight parts, each with its own instrument of ten zones of 12 s stereo FLAC (about
// 20 MB of files per instrument), written under the temporary folder and removed with the
// fixture. Two fixtures with different names hold different instruments.
namespace switch_fixture
{
inline constexpr int numParts = 8;
inline constexpr int zonesPerInstrument = 10;

struct SwitchFixture
{
    explicit SwitchFixture (const juce::String& templateName = "Eight")
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vesk-switch-bench", "")),
          templateFile (folder.getChildFile (templateName + ".vtp"))
    {
        folder.createDirectory();
        GenerativeTemplate t;
        t.name = templateName;
        for (int p = 0; p < numParts && failed.isEmpty(); ++p)
        {
            Instrument instrument;
            instrument.name = "I" + juce::String (p);
            for (int i = 0; i < zonesPerInstrument; ++i)
            {
                const auto wav = folder.getChildFile ("i" + juce::String (p) + "z" + juce::String (i) + ".wav");
                const auto flac = wav.withFileExtension (".flac");
                // 12 s of stereo noise with a tone: about 2 MB of FLAC.
                run ("sox -r 44100 -c 2 -b 16 -n '" + wav.getFullPathName() + "' synth 12 whitenoise synth 12 sine mix "
                     + juce::String (100 + 37 * p + 11 * i) + " vol 0.5");
                run ("flac -s -f -o '" + flac.getFullPathName() + "' '" + wav.getFullPathName() + "'");
                wav.deleteFile();

                Zone z;
                z.sampleFile = flac;
                z.loNote = 12 * i;
                z.hiNote = 12 * i + 11;
                z.rootNote = 12 * i + 6;
                instrument.zones.push_back (z);
            }
            const auto vin = folder.getChildFile ("I" + juce::String (p) + ".vin");
            juce::String error;
            if (! InstrumentContainer::write (instrument, vin, error))
                failed = error;

            GenerativePart part;
            part.midiChannel = p + 1;
            part.instrument = vin;
            t.parts.push_back (part);
        }

        juce::String error;
        if (failed.isEmpty() && ! t.saveToFile (templateFile, error))
            failed = error;
    }

    ~SwitchFixture() { folder.deleteRecursively(); }

    void run (const juce::String& command)
    {
        if (std::system (command.toRawUTF8()) != 0)
            failed = "command failed: " + command;
    }

    juce::File folder;
    juce::File templateFile;
    juce::String failed;
};
} // namespace switch_fixture
