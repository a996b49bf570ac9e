#pragma once

#include "sampler/Instrument.h"

#include <memory>
#include <vector>

/*  Maps a folder of samples onto keys. What is here so far is the part the engine needs to keep
    an auto-mapped instrument under review: the per-file result, the collision rule and the
    building of an instrument from the results. Reading folders and detecting pitch come later.
*/
class AutoMapper
{
public:
    enum PitchSource
    {
        fileNameWins = 0,
        detectedPitchWins = 1
    };

    enum MappingMode
    {
        melodic = 0,
        drumKit = 1
    };

    /** One audio file of a mapped folder and where it sits. */
    struct FileResult
    {
        juce::File file;

        /** The note named in the file name, the detected pitch and the note the file sits on;
            -1 for none (placedNote -1: off the keyboard).
        */
        int nameNote = -1;
        int detectedNote = -1;
        int placedNote = -1;

        /** 0 name and audio agree, 1 detected pitch used, 2 name used though the audio differs,
            3 name only, 4 no note in the name so the detected pitch is used, 5 not placed,
            6 lost a collision.
        */
        int status = 5;
        bool placedByUser = false;

        /** The note and status to return to when a collision goes away. */
        int originalNote = -1;
        int originalStatus = 5;

        /** Velocity layer (0 softest) and take (round-robin order) of the file on its note. */
        int layer = 0;
        int take = 0;
    };

    /** One zone per placed file: key ranges split at the midpoints between neighbouring root
        notes, velocity ranges split evenly over the layers of a note, takes as round-robin
        numbers. Null when no file is placed.
    */
    static std::unique_ptr<Instrument> buildInstrument (const juce::String& name, const std::vector<FileResult>& results);

    /** Results that lost a collision and were not placed by the user return to their original
        place; then of two results on one note, layer and take, the better keeps the place and the
        other gets status 6 and leaves the keyboard.
    */
    static void resolveCollisions (std::vector<FileResult>& results);
};
