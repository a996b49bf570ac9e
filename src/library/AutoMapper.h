#pragma once

#include "sampler/AutoMapping.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

/*  Turns a folder of audio files into an instrument without a mapping file. Melodic: every file
    is one pitched sample, placed by the note in its name or by its measured pitch, with key ranges
    split between neighbouring roots, velocity layers from words such as "pp" and round robins from
    "rr" takes; a FileResult per file says where it went and why. Drum kit: every file sits on one
    key, from a note name, a number or a drum word in its path.

    Every function is static and keeps nothing between calls; the name patterns are built once,
    on first use.
*/
class AutoMapper
{
public:
    using PitchSource = AutoMapping::PitchSource;
    using MappingMode = AutoMapping::MappingMode;
    using FileResult = AutoMapping::FileResult;
    using StopCheck = AutoMapping::StopCheck;

    /** A folder into an instrument named after it, or null with the reason in `error`. Both lists
        and the error are cleared first; `skipped` names the files left out, `notes` explains the
        files placed by another rule than their name. `shouldStop`, when given, is asked between
        files and ends the mapping early.
    */
    static std::unique_ptr<Instrument> mapFolder (const juce::File& folder, juce::AudioFormatManager& formats,
                                                  PitchSource pitchSource, MappingMode mode, juce::StringArray& skipped,
                                                  juce::StringArray& notes, juce::String& error,
                                                  const StopCheck& shouldStop = {});

    /** One result per audio file directly in the folder, in natural file-name order. */
    static std::vector<FileResult> analyseMelodicFolder (const juce::File& folder, juce::AudioFormatManager& formats,
                                                         PitchSource pitchSource, juce::String& error,
                                                         const StopCheck& shouldStop = {});

    /** Appends the report lines of a melodic analysis: files left out, and files placed by their
        measured pitch.
    */
    static void melodicReport (const std::vector<FileResult>& results, juce::StringArray& skipped, juce::StringArray& notes);

    /** One zone per placed file: key ranges split at the midpoints between neighbouring root
        notes, velocity ranges split evenly over the layers of a note, takes as round-robin
        numbers. Null when no file is placed.
    */
    static std::unique_ptr<Instrument> buildInstrument (const juce::String& name, const std::vector<FileResult>& results);

    /** Gives every occupied note, layer and take to one file; the others leave the keyboard with
        status 6, and results that had lost a collision first return to their automatic place.
    */
    static void resolveCollisions (std::vector<FileResult>& results);

    static void useDetectedNotes (std::vector<FileResult>& results);
    static void useNameNotes (std::vector<FileResult>& results);
    static void placeByUser (std::vector<FileResult>& results, int index, int note);

    /** Lower is better: placed by the user 0, agreeing 1, measured pitch used 2, anything else 3. */
    static int collisionPriority (const FileResult& result);

    /** The sentence the import-results window shows for a file. */
    static juce::String describe (const FileResult& result);

    /** "C4" for 60, "C#4" for 61, "C-1" for 0; "no note" for a negative note. */
    static juce::String noteText (int note);

    // Reading names.
    static int noteFromName (const juce::String& text);
    static int numberFromName (const juce::String& text);
    static int drumKeyFromName (const juce::String& text);
    static int drumNoteFromWords (const juce::String& text);
    static int velocityLayerFromWord (const juce::String& token);

    /** The take of an "rr" token ("rr2" is 2), or -1 when the token is not a take. */
    static int takeFromToken (const juce::String& token);

    /** True when the text holds a match of the note-name pattern, in range or not. */
    static bool containsNotePattern (const juce::String& text);

    // Pitch.

    /** The root note of the audio near its start, or -1 when no confident pitch was found. */
    static int detectRootNote (juce::AudioFormatReader& reader);

    /** The fundamental in Hz of a mono buffer, or 0 when none was found. */
    static double estimateFrequency (const float* samples, int numSamples, double sampleRate);

    /** The buffer's correlation with itself shifted by the lag, in -1..1 (0 for silence). */
    static double normalisedCorrelation (const std::vector<double>& samples, int lag);

    /** The mapper for the sampler. */
    static AutoMapping::Rules rules();
};
