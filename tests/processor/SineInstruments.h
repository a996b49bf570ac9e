#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>

namespace ProcessorTest
{
// Instruments named A, B, C ... of one sox-made sine each, at distinct pitches: letter k plays
// 220 Hz x 2^(k/4), so any two are apart by at least a minor third.
struct SineInstruments
{
    explicit SineInstruments (int count)
    {
        for (int k = 0; k < count; ++k)
        {
            const auto name = juce::String::charToString ((juce::juce_wchar) ('A' + k));
            const auto wav = temp / (name + ".wav");
            const auto hz = frequencyOf (k);
            juce::ChildProcess sox;
            if (! sox.start (juce::StringArray { "sox", "-n", "-r", "48000", "-b", "16", "-c", "1", wav.getFullPathName(),
                                                 "synth", "2", "sine", juce::String (hz, 3), "vol", "0.5" })
                || ! sox.waitForProcessToFinish (20000) || ! wav.existsAsFile())
                ADD_FAILURE() << "sox failed for " << name;

            auto json = juce::String ("{\"name\": \"") + name + "\", \"zones\": [{\"file\": \"" + name
                        + ".wav\", \"rootNote\": 69, \"loNote\": 0, \"hiNote\": 127}]}";
            const auto file = temp / (name + ".json");
            file.replaceWithText (json);
            paths.add (file.getFullPathName());
        }
    }

    static double frequencyOf (int k) { return 220.0 * std::pow (2.0, k / 4.0); }

    TestSupport::TempFolder temp;
    juce::StringArray paths;
};
} // namespace ProcessorTest
