#pragma once

#include "sampler/AutoMapping.h"

#include <memory>
#include <vector>

/*  Maps a folder of samples onto keys. What is here so far is the part the engine needs to keep
    an auto-mapped instrument under review: the per-file result, the collision rule and the
    building of an instrument from the results. Reading folders and detecting pitch come later.
*/
class AutoMapper
{
public:
    using PitchSource = AutoMapping::PitchSource;
    using MappingMode = AutoMapping::MappingMode;
    using FileResult = AutoMapping::FileResult;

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

    /** The two rules above, for the sampler's auto-mapped instrument. */
    static AutoMapping::Rules rules();
};
