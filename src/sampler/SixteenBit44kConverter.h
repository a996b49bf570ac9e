#pragma once

#include "InstrumentContainer.h"

#include <juce_audio_formats/juce_audio_formats.h>

/*  Conversion of a zone's sample to 16-bit audio at 44.1 kHz, for instruments saved with their
    samples converted. A sample that is already integer audio of at most 16 bits at 44.1 kHz is
    kept byte for byte; anything else becomes a 16-bit PCM WAV file made in memory, resampled to
    44100 Hz when its rate differs and dithered when bits are lost. The user's files are never
    changed. Each call works on its own objects, so conversions may run on any thread but the
    audio thread.
*/

/** One sample read for storing: the audio file's bytes, the factor by which its frame count
    changed (1.0 when unchanged, otherwise 44100 / the source rate) and whether it was converted.
*/
struct ConvertedSample
{
    juce::MemoryBlock bytes;
    double ratio = 1.0;
    bool converted = false;
};

/** The sample rates the resampler serves: its filter grows with the ratio of the rates and its
    output with the ratio's inverse, so rates from a file are held to those real audio uses.
    Outside them a file's header is not taken for real audio.
*/
constexpr double lowestSourceRate = 1000.0;
constexpr double highestSourceRate = 768000.0;

/** Reads `file` as 16-bit 44.1 kHz audio. Returns false with `error` set to "Couldn't read
    sample: " and the file's full path when no reader can be made, it has no channels or frames,
    the audio is too long for a WAV file, its rate is outside the range the resampler serves, or an
    unchanged file can't be read whole.
*/
bool readSampleAs16Bit44k (const juce::File& file, juce::AudioFormatManager& formats,
                           ConvertedSample& result, juce::String& error);

/** The converter the instrument writer takes: each call converts the zone's sample file with its
    own format manager holding the sample formats (SampleFormats::registerAll).
*/
InstrumentContainer::Converter makeSixteenBit44kConverter();
