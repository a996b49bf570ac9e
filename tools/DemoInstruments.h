#pragma once

#include <juce_core/juce_core.h>

/*  The demo's instrument files, written into one folder with the program's own instrument writer.
    Every zone's audio is synthesised by DemoSounds and stored as a 16-bit mono WAV file.
*/
namespace DemoInstruments
{
    constexpr const char bellFile[] = "Demo Bell.vin";
    constexpr const char padFile[] = "Demo Pad.vin";
    constexpr const char kitFile[] = "Demo Kit.vin";
    constexpr const char bassFile[] = "Demo Bass.vin";

    /** The General MIDI keys the kit answers. */
    constexpr int kickKey = 36;
    constexpr int snareKey = 38;
    constexpr int closedHatKey = 42;

    /** Writes the four instruments into the folder, which must exist. Each file is written
        atomically by the instrument writer; returns false with `error` set at the first failure.
    */
    bool writeAll (const juce::File& folder, juce::String& error);
}
