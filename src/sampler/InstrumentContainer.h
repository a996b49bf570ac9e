#pragma once

#include "common/FileConstants.h"

#include "Instrument.h"

#include <functional>
#include <memory>
#include <vector>

/*  The instrument file (".vin"): the tag "VESKGIN1", then the instrument's name and a JSON
    manifest of its zones, each as a 4-byte little-endian length and an enciphered block, then the
    enciphered bytes of every zone's audio file back to back in the manifest's zone order.

    Reading records where each zone's audio block lies and reads no audio; the blocks are read and
    decoded one zone at a time when sounds are built. All functions are stateless and set up their
    own cipher objects and streams, so they may run on any thread, several at once (not on the
    audio thread: they allocate and do file I/O).
*/
namespace InstrumentContainer
{
    /** The 8 ASCII bytes that start every instrument file, without a terminator. */
    inline constexpr const auto& tag = FileConstants::instrumentTag;
    constexpr size_t tagSize = FileConstants::tagSize;

    /** Gives the audio file bytes to store for a zone and the factor by which the audio's frame
        count changed (1.0 when unchanged); returns false with the error text set on failure.
        Arguments: zone, bytes to fill, ratio to fill, error text to fill.
    */
    using Converter = std::function<bool (const Zone&, juce::MemoryBlock&, double&, juce::String&)>;

    /** An instrument file found in a folder and the name stored in it. */
    struct AvailableInstrument
    {
        juce::File file;
        juce::String name;
    };

    /** The instrument described by a file, with each zone pointing at its audio block in the
        file, or null with `error` set. `error` is emptied first.
    */
    std::unique_ptr<Instrument> read (const juce::File& file, juce::String& error);

    /** Writes the instrument with every zone's audio. Without a converter each zone's sample file
        is stored unchanged; with one, its bytes are stored and, when it changed the frame count,
        the loop points are scaled to match. The caller's instrument is never changed.

        Everything is gathered and enciphered in memory first and written to a temporary file
        beside the target, which replaces the target only once every byte has been written; any
        failure leaves an existing target as it was. Returns false with `error` set on failure;
        `error` is emptied first.

        shouldStop, when given, is asked before each zone's audio is gathered; once it answers
        true the write ends there with "The instrument wasn't saved: it was stopped." and leaves
        nothing on disk.
    */
    bool write (const Instrument& instrument, const juce::File& file, juce::String& error,
                const Converter& converter = {}, const std::function<bool()>& shouldStop = {});

    /** The name stored in the file's name block (reads only the head of the file), or an empty
        text on any failure.
    */
    juce::String readName (const juce::File& file);

    /** True when the extension is ".vin" (any letter case) and the file begins with the tag. */
    bool isInstrumentFile (const juce::File& file);

    /** The instrument files directly in the folder whose names read back non-empty, sorted by
        name without regard to letter case. Empty when the folder doesn't exist.
    */
    std::vector<AvailableInstrument> listAvailable (const juce::File& folder);

    /** A stream positioned just after the tag, or null when the file can't be opened, is shorter
        than the tag or doesn't begin with it.
    */
    std::unique_ptr<juce::FileInputStream> openAndCheckMagic (const juce::File& file);

    /** Reads a 4-byte little-endian length n and then n bytes. False when either is short; a
        length beyond the bytes left in the stream is short at once, before any memory is
        reserved for it. A length of 0 gives an empty block.
    */
    bool readLengthPrefixedBlock (juce::InputStream& stream, juce::MemoryBlock& block);

    /** The manifest object for an instrument whose zones' enciphered audio blocks have the given
        lengths (in zone order).
    */
    juce::var buildManifest (const Instrument& instrument, const std::vector<juce::int64>& sampleLengths);
}
