#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// The notes of a MIDI part in beats, as the engine loops them. Built from the part's MIDI file
// off the audio thread and handed to the engine whole.
struct PartMidiSequence
{
    struct Note
    {
        double start = 0.0;  // beats from the loop start (a beat is a quarter note)
        double length = 0.0; // beats, at least 0.001
        int note = 60;
        std::uint8_t velocity = 100; // 1..127

        bool operator== (const Note& other) const
        {
            return start == other.start && length == other.length && note == other.note && velocity == other.velocity;
        }
    };

    std::vector<Note> notes;          // sorted by start
    double loopLengthBeats = 0.0;     // whole beats; 0 without notes
    bool lengthFromEndOfTrack = false;
    int keyRoot = 0;
    bool keyMinor = false;
    bool failed = false;
    juce::String error;
    bool keyNameDiffers = false;      // the file name names another key than the notes are in
    int detectedRoot = 0;
    bool detectedMinor = false;
};
