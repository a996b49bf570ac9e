#pragma once

#include "MessageQueue.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace ProcessorTest
{
// An instrument of one sox-made sine zone over the keys C2..C7 (36..96), and the MIDI files the
// import and check tests read, written by tests/tools/make_import_midi.py with python3-mido.
struct CheckFixtures
{
    CheckFixtures()
    {
        const auto wav = temp / "sine.wav";
        juce::ChildProcess sox;
        if (! sox.start (juce::StringArray { "sox", "-n", "-r", "44100", "-b", "16", "-c", "1", wav.getFullPathName(), "synth", "1",
                                             "sine", "261.63", "vol", "0.5" })
            || ! sox.waitForProcessToFinish (20000) || ! wav.existsAsFile())
            ADD_FAILURE() << "sox failed";
        instrument = temp / "C2 to C7.json";
        instrument.replaceWithText (R"({"name": "Sine", "zones": [{"file": "sine.wav", "rootNote": 60, "loNote": 36, "hiNote": 96}]})");

        midiFolder = temp / "midi";
        const auto made = TestSupport::runPythonTool ("make_import_midi.py", { midiFolder.getFullPathName() });
        if (made.exitCode != 0)
            ADD_FAILURE() << made.output;
    }

    juce::File midi (const juce::String& name) const { return midiFolder.getChildFile (name + ".mid"); }

    TestSupport::TempFolder temp;
    juce::File instrument, midiFolder;
};

// Runs the message loop until done() holds or the time is up; true when it held.
template <typename Done>
bool pumpUntil (Done&& done, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

inline void pumpFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    pumpUntil ([end] { return juce::Time::getMillisecondCounter() > end; }, milliseconds + 1000);
}
} // namespace ProcessorTest
