#pragma once

#include "sampler/Instrument.h"

#include <functional>
#include <memory>
#include <vector>

namespace juce
{
class AudioFormatManager;
}

/*  What the sampler needs of the Auto-Mapper, which lives in the library layer above it: the
    per-file results of a mapped folder, which it keeps under review with the instrument built from
    them, the mapping of a folder itself and the rules it applies to the results after each edit.
    The processor fills the rules in with the library's Auto-Mapper, so that the sampler depends on
    nothing above it.
*/
namespace AutoMapping
{
/** Which root wins when a melodic file's name and its measured pitch disagree. */
enum PitchSource
{
    fileName = 0,
    detected = 1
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

    /** The note named in the file name; -1 for none. */
    int nameNote = -1;

    /** A number in a name without a note name (-1 for none); it never places a melodic file. */
    int numberInName = -1;

    /** The measured root note, and the key the file sits on; -1 for none (off the keyboard). */
    int detectedNote = -1;
    int placedNote = -1;

    /** Velocity layer from a word in the name (-1 for none) and the word as written. */
    int layer = -1;
    juce::String layerWord;

    /** Round-robin take from an "rr" token; 0 for none. */
    int take = 0;

    /** 0 name and audio agree, 1 detected pitch used, 2 name used though the audio differs,
        3 name only, 4 no note in the name so the detected pitch is used, 5 not placed,
        6 lost a collision.
    */
    int status = 5;
    bool placedByUser = false;

    /** The note and status of the last automatic decision, returned to when a collision goes. */
    int autoNote = -1;
    int autoStatus = 5;
};

using Results = std::vector<FileResult>;

/** Asked between files; true stops a mapping early (the sampler is shutting down). */
using StopCheck = std::function<bool()>;

/** The mapper's operations the sampler uses; empty ones leave everything as it is. */
struct Rules
{
    /** The instrument of the placed results (null when none is placed). */
    std::function<std::unique_ptr<Instrument> (const juce::String& name, const Results&)> buildInstrument;

    /** Settles the results that share a note, layer and take. */
    std::function<void (Results&)> resolveCollisions;

    /** The user's choices: one file on a note (-1 off the keyboard), every file on its measured
        note, every file on its name note; each settles collisions afterwards.
    */
    std::function<void (Results&, int index, int note)> placeByUser;
    std::function<void (Results&)> useDetectedNotes;
    std::function<void (Results&)> useNameNotes;

    /** A whole folder into an instrument (null with the reason in the error), with the files
        left out and the notes on files placed by another rule than their name.
    */
    std::function<std::unique_ptr<Instrument> (const juce::File& folder, juce::AudioFormatManager&, PitchSource,
                                               MappingMode, juce::StringArray& skipped, juce::StringArray& notes,
                                               juce::String& error, const StopCheck&)> mapFolder;

    /** The per-file results of a melodic folder, and their report lines. */
    std::function<Results (const juce::File& folder, juce::AudioFormatManager&, PitchSource, juce::String& error,
                           const StopCheck&)> analyseMelodicFolder;
    std::function<void (const Results&, juce::StringArray& skipped, juce::StringArray& notes)> melodicReport;
};
} // namespace AutoMapping
