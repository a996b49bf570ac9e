#pragma once

#include "sampler/Instrument.h"

#include <functional>
#include <memory>
#include <vector>

/*  What the sampler needs of the Auto-Mapper, which lives in the library layer above it: the
    per-file results of a mapped folder, which it keeps under review with the instrument built from
    them, and the two rules it applies to them again after each edit. The processor fills the rules
    in with the library's Auto-Mapper, so that the sampler depends on nothing above it.
*/
namespace AutoMapping
{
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

/** The rules the sampler applies to the results it keeps; empty ones leave them as they are. */
struct Rules
{
    /** The instrument of the placed results (null when none is placed). */
    std::function<std::unique_ptr<Instrument> (const juce::String& name, const std::vector<FileResult>&)> buildInstrument;

    /** Settles the results that share a note, layer and take. */
    std::function<void (std::vector<FileResult>&)> resolveCollisions;
};
} // namespace AutoMapping
