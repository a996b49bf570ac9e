/*
 * Reads and writes instrument files: a tag, a length-prefixed name, a length-prefixed JSON
 * manifest, then the zones' audio blocks end to end, with name, manifest and audio enciphered
 * separately. The audio blocks carry no lengths of their own, so each zone's "sampleLength" and
 * the zone order in the manifest are what locate them. read() turns those lengths into offsets and
 * leaves the audio on disk. write() prepares all audio in memory first, since the manifest needs
 * its final sizes, then replaces the target through a temporary file.
 */
#include "InstrumentContainer.h"

#include "common/OutsideText.h"
#include "common/RegularFile.h"
#include "common/SaveTemporary.h"
#include "common/JsonValues.h"
#include "SampleContainer.h"
#include "common/ContainerCipher.h"
#include "common/FileConstants.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace InstrumentContainer
{
namespace
{
    // Checked on the text before it is parsed, because the JSON parser recurses once per level and
    // a deeply nested manifest could exhaust the stack.
    constexpr int maxManifestNesting = 256;
    constexpr int writeBufferSize = 16 * 1024;

    // The bytes before the first zero byte, or all of them.
    std::pair<const char*, int> textBytes (const juce::MemoryBlock& block)
    {
        const auto* data = static_cast<const char*> (block.getData());
        // Capped because the count is returned as an int, which the UTF-8 check takes.
        const auto size = std::min (block.getSize(), (size_t) INT_MAX);

        if (data == nullptr || size == 0)
            return { "", 0 };

        return { data, (int) (std::find (data, data + size, '\0') - data) };
    }

    // The framework's strings walk UTF-8 by trusting lead bytes, so a damaged sequence could lead
    // them past the end of the text; a damaged name keeps its readable characters and shows
    // U+FFFD for every byte that doesn't start a valid sequence.
    juce::String nameFromBytes (const juce::MemoryBlock& block)
    {
        return OutsideText::decodeReplacing (block.getData(), block.getSize());
    }

    // The manifest as text, or nothing when it isn't valid UTF-8 (which no writer produces).
    std::optional<juce::String> manifestFromBytes (const juce::MemoryBlock& block)
    {
        const auto [data, size] = textBytes (block);

        if (! juce::CharPointer_UTF8::isValidString (data, size))
            return std::nullopt;

        return juce::String (juce::CharPointer_UTF8 (data), juce::CharPointer_UTF8 (data + size));
    }

    // The block's length prefix is taken from the result, so it covers whatever the padding adds
    // to the text.
    juce::MemoryBlock encipheredUtf8 (const juce::String& text)
    {
        return ContainerCipher::encipherWithPadding (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    void fail (juce::String& error, const char* message, const juce::File& file)
    {
        error = juce::String (message) + file.getFullPathName();
    }

    // Rounds to the nearest whole frame, halves to even, within the range of a frame count.
    juce::int64 scaledFrame (juce::int64 frame, double ratio)
    {
        // For example, frame 1000 going from 48000 to 44100 Hz has a ratio of 0.91875, giving
        // 918.75 and so frame 919.
        return JsonValues::truncate<juce::int64> (std::nearbyint ((double) frame * ratio));
    }

    // Frames in the audio file a converter gave, or -1 when no known format reads it.
    juce::int64 framesIn (const juce::MemoryBlock& audioFile)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // The stream reads the caller's block without copying it, so the block has to outlive the
        // reader; both stream and reader end with this function.
        std::unique_ptr<juce::AudioFormatReader> reader (
            formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (audioFile, false)));
        return reader != nullptr ? reader->lengthInSamples : -1;
    }

    // Puts the zone's audio file bytes, ready to be enciphered, into `bytes`.
    bool audioForZone (Zone& zone, const Converter& converter, juce::MemoryBlock& bytes, juce::String& error)
    {
        // Without a converter the audio file goes in unchanged, and the loop points stay as they
        // are.
        if (! converter)
        {
            const auto& file = zone.sampleFile;
            bool ok = RegularFile::isReadable (file, RegularFile::mediaCap);

            // An audio block holds an ordinary audio file, so a sample container gives the audio
            // file it holds; stored as it is, the block would decode to nothing.
            if (ok && SampleContainer::isContainerFile (file))
            {
                auto stream = SampleContainer::openDeciphered (file);
                ok = stream != nullptr;

                if (ok)
                    bytes.replaceAll (stream->getData(), stream->getDataSize());
            }
            else if (ok)
            {
                ok = RegularFile::readAll (file, RegularFile::mediaCap, bytes);
            }

            if (! ok)
                fail (error, "Couldn't read sample: ", file);

            return ok;
        }

        // Converted frames per source frame. Starting at 1 means a converter that keeps the sample
        // rate can leave it alone.
        double ratio = 1.0;

        if (! converter (zone, bytes, ratio, error))
            return false;

        if (ratio != 1.0)
        {
            // Changes the zone itself, which is why write() passes zones of its own copy and
            // builds the manifest after this has run.
            zone.loopStart = scaledFrame (zone.loopStart, ratio);
            zone.loopEnd = scaledFrame (zone.loopEnd, ratio);

            // Rounding can carry a loop that ended with the source audio one frame past the end
            // of the converted audio (48000 frames become 44099, an end of 48000 becomes 44100).
            const auto frames = framesIn (bytes);

            // A count of -1 means the length is unknown, and clamping to it would wreck the loop
            // end.
            if (frames >= 0)
                zone.loopEnd = std::min (zone.loopEnd, frames);
        }

        return true;
    }

    juce::var zoneObject (const Zone& z, juce::int64 sampleLength)
    {
        auto* o = new juce::DynamicObject();
        // The var takes shared ownership of the object at once, so it is released however the
        // function ends.
        juce::var result (o);

        o->setProperty ("sampleLength", sampleLength);
        o->setProperty ("rootNote", z.rootNote);
        o->setProperty ("loNote", z.loNote);
        o->setProperty ("hiNote", z.hiNote);
        o->setProperty ("loVelocity", z.loVelocity);
        o->setProperty ("hiVelocity", z.hiVelocity);

        if (z.roundRobin > 0)
            o->setProperty ("roundRobin", z.roundRobin);

        if (z.name.isNotEmpty())
            o->setProperty ("name", z.name);

        o->setProperty ("gainDb", z.gainDb);
        o->setProperty ("pan", z.pan);

        auto* loop = new juce::DynamicObject();
        loop->setProperty ("enabled", z.loopEnabled);
        // Stored as a double, which holds whole frames exactly up to 2^53; readZoneFields() reads
        // it as a double and truncates it back.
        loop->setProperty ("start", (double) z.loopStart);
        loop->setProperty ("end", (double) z.loopEnd);
        o->setProperty ("loop", juce::var (loop));

        return result;
    }

    // Fills the zone's mapping from its manifest object; keys that are missing keep the defaults.
    void readZoneFields (const juce::var& object, Zone& zone)
    {
        using namespace JsonValues;

        // Tests for the key first, so a missing one leaves the zone's default instead of the
        // conversion of an empty value.
        const auto readInt = [&object] (const char* key, int& target)
        {
            if (isPresent (object, key))
                target = toInt (object[key]);
        };

        readInt ("rootNote", zone.rootNote);
        readInt ("loNote", zone.loNote);
        readInt ("hiNote", zone.hiNote);
        readInt ("loVelocity", zone.loVelocity);
        readInt ("hiVelocity", zone.hiVelocity);

        if (isPresent (object, "roundRobin"))
            zone.roundRobin = std::max (0, toInt (object["roundRobin"]));

        if (isPresent (object, "name"))
            zone.name = toText (object["name"]);

        if (isPresent (object, "gainDb"))
            zone.gainDb = Zone::storedGainDb (toDouble (object["gainDb"]));

        if (isPresent (object, "pan"))
            zone.pan = Zone::storedPan (toDouble (object["pan"]));

        const auto& loop = object["loop"];

        // Unlike the keys above, the three loop values are taken together: once a loop object
        // exists, all are overwritten, even those it lacks. Without one the loop defaults stay.
        if (loop.getDynamicObject() != nullptr)
        {
            zone.loopEnabled = toBool (loop["enabled"]);
            zone.loopStart = truncate<juce::int64> (toDouble (loop["start"]));
            zone.loopEnd = truncate<juce::int64> (toDouble (loop["end"]));
        }
    }

    // The prefix is four little-endian bytes, as readLengthPrefixedBlock() expects: a block of 300
    // bytes starts 2C 01 00 00. write() turns away blocks whose size wouldn't fit 32 bits before
    // coming here.
    bool writeBlock (juce::OutputStream& out, const juce::MemoryBlock& block)
    {
        return out.writeInt ((int) (juce::uint32) block.getSize()) && out.write (block.getData(), block.getSize());
    }

    // Writes the file's pieces to a temporary file beside it and renames that over it; false,
    // with the temporary file removed and the file as it was, when any byte didn't arrive.
    bool writeSavingTemporary (const juce::File& file, const char* tagBytes, const juce::MemoryBlock& name,
                               const juce::MemoryBlock& manifest, const std::vector<juce::MemoryBlock>& audioBlocks,
                               juce::int64 expectedSize)
    {
        juce::TemporaryFile temp (file, SaveTemporary::besideTarget (file));

        {
            // The inner scope closes the stream before the size is measured and the file renamed;
            // Windows, for one, can refuse to rename a file that is still open.
            juce::FileOutputStream out (temp.getFile(), writeBufferSize);

            if (! out.openedOk())
                return false;

            bool ok = out.write (tagBytes, tagSize) && writeBlock (out, name) && writeBlock (out, manifest);

            // After a failed write the remaining blocks are skipped, because ok is tested before
            // each one.
            for (const auto& block : audioBlocks)
                ok = ok && out.write (block.getData(), block.getSize());

            // Pushes out the buffered bytes, so that an error in writing them shows in the status
            // checked next.
            out.flush();

            if (! ok || out.getStatus().failed())
                return false;
        }

        // The stream doesn't report every short write (a full disk) from its buffer, so the size on
        // disk is the real test that every byte arrived before the old file is given up.
        return temp.getFile().getSize() == expectedSize && temp.overwriteTargetFileWithTemporary();
    }
}

//==============================================================================
std::unique_ptr<juce::FileInputStream> openAndCheckMagic (const juce::File& file)
{
    // On success the stream is returned positioned just past the tag, where the name block begins;
    // callers read on from there.
    auto stream = RegularFile::open (file, RegularFile::mediaCap);
    char head[tagSize];

    if (stream == nullptr || stream->read (head, (int) tagSize) != (int) tagSize
        || std::memcmp (head, tag, tagSize) != 0)
        return nullptr;

    return stream;
}

// Leaves the stream just past the block, so blocks are read by calling this in file order. A
// length of zero succeeds with an empty block.
bool readLengthPrefixedBlock (juce::InputStream& stream, juce::MemoryBlock& block)
{
    juce::uint8 lengthBytes[4];

    if (stream.read (lengthBytes, 4) != 4)
        return false;

    // Widened from an unsigned 32-bit value, so a length of 2 GiB or more doesn't turn negative.
    const auto length = (juce::int64) juce::ByteOrder::littleEndianInt (lengthBytes);
    const auto remaining = stream.getNumBytesRemaining();

    // Tested before the memory is reserved; otherwise a damaged prefix could ask for nearly 4 GiB
    // from a tiny file.
    if (remaining < 0 || length > remaining)
        return false;

    block.setSize ((size_t) length, false);

    for (juce::int64 done = 0; done < length;)
    {
        // One read takes an int count, so large blocks arrive in pieces of at most 1 GiB: a 3 GiB
        // block takes three reads.
        const auto chunk = (int) std::min<juce::int64> (length - done, 1 << 30);

        if (stream.read (static_cast<char*> (block.getData()) + done, chunk) != chunk)
            return false;

        done += chunk;
    }

    return true;
}

// The lengths are matched to the zones by index and must be the enciphered sizes. A zone without
// one gets 0, which read() rejects.
juce::var buildManifest (const Instrument& instrument, const std::vector<juce::int64>& sampleLengths)
{
    auto* o = new juce::DynamicObject();
    juce::var result (o);

    // The name is also in the file's first block, which read() prefers; this copy serves when that
    // block is empty.
    o->setProperty ("name", instrument.name);

    if (instrument.about.isNotEmpty())
        o->setProperty ("about", instrument.about);

    if (instrument.version > 0)
        o->setProperty ("version", instrument.version);

    if (instrument.rangeLow >= 0 && instrument.rangeHigh >= instrument.rangeLow)
    {
        o->setProperty ("rangeLow", instrument.rangeLow);
        o->setProperty ("rangeHigh", instrument.rangeHigh);
    }

    juce::Array<juce::var> zones;

    for (size_t i = 0; i < instrument.zones.size(); ++i)
        zones.add (zoneObject (instrument.zones[i], i < sampleLengths.size() ? sampleLengths[i] : 0));

    o->setProperty ("zones", zones);
    return result;
}

//==============================================================================
std::unique_ptr<Instrument> read (const juce::File& file, juce::String& error)
{
    using namespace JsonValues;
    error.clear();

    const auto failure = [&] (const char* message)
    {
        fail (error, message, file);
        return std::unique_ptr<Instrument>();
    };

    // Sorted out before opening, because openAndCheckMagic() returns null for a missing file and a
    // wrong tag alike and couldn't give separate messages.
    const auto kind = RegularFile::classify (file, RegularFile::mediaCap);

    if (kind == RegularFile::Kind::missing || kind == RegularFile::Kind::folder)
        return failure ("Instrument file not found: ");

    if (kind != RegularFile::Kind::regular)
    {
        error = "Instrument file " + RegularFile::problem (file, RegularFile::mediaCap) + ": " + file.getFullPathName();
        return {};
    }

    auto stream = openAndCheckMagic (file);

    if (stream == nullptr)
        return failure ("Not a valid VESK instrument file: ");

    juce::MemoryBlock nameBlock, manifestBlock;

    if (! readLengthPrefixedBlock (*stream, nameBlock))
        return failure ("Instrument file is truncated (name block): ");

    ContainerCipher::decipherInPlace (nameBlock);
    const auto storedName = nameFromBytes (nameBlock);

    if (! readLengthPrefixedBlock (*stream, manifestBlock))
        return failure ("Instrument file is truncated (manifest block): ");

    ContainerCipher::decipherInPlace (manifestBlock);
    const auto manifestText = manifestFromBytes (manifestBlock);
    juce::var manifest;

    // The order matters: the text must exist before its nesting is measured, and the nesting must
    // pass before the parser sees it. A manifest that parses but isn't an object is refused too.
    if (! manifestText || ! nestingWithinLimit (*manifestText, maxManifestNesting)
        || juce::JSON::parse (*manifestText, manifest).failed() || manifest.getDynamicObject() == nullptr)
        return failure ("Instrument file's manifest is corrupt: ");

    const auto* zones = manifest["zones"].getArray();

    if (zones == nullptr)
        return failure ("Instrument manifest is missing its \"zones\" array: ");

    auto instrument = std::make_unique<Instrument>();
    instrument->name = storedName.isNotEmpty() ? storedName : toText (manifest["name"]);
    instrument->about = isPresent (manifest, "about") ? toText (manifest["about"]) : juce::String();
    instrument->version = isPresent (manifest, "version") ? std::max (0, toInt (manifest["version"])) : 0;

    if (isPresent (manifest, "rangeLow") && isPresent (manifest, "rangeHigh"))
    {
        const auto lo = toInt (manifest["rangeLow"]);
        const auto hi = toInt (manifest["rangeHigh"]);

        // A range that is reversed or leaves 0..127 is ignored as a whole, and the instrument
        // keeps -1/-1 rather than failing to load.
        if (lo >= 0 && hi <= 127 && hi >= lo)
        {
            instrument->rangeLow = lo;
            instrument->rangeHigh = hi;
        }
    }

    const auto fileLength = file.getSize();
    // Both blocks have been read, so this is the first byte of the first zone's audio.
    auto position = stream->getPosition();

    for (const auto& element : *zones)
    {
        // An element that isn't an object has no length, so it is skipped without moving the
        // position.
        if (element.getDynamicObject() == nullptr)
            continue;

        Zone zone;
        const auto sampleLength = toInt64 (element["sampleLength"]);

        // This fails the whole file, not just the zone, because without the length the start of
        // every later zone's audio is unknown.
        if (sampleLength < 1)
            return failure ("A zone is missing a valid \"sampleLength\": ");

        // Subtracting avoids the overflow that adding a huge length to the position could cause.
        // With 1000 bytes in the file and the position at 400, a length of 700 exceeds the 600
        // left and fails.
        if (sampleLength > fileLength - position)
            return failure ("Instrument file is truncated (zone audio): ");

        // Only the place of the audio is recorded, still enciphered in the file, so the zone
        // depends on that file staying as it is.
        zone.containerFile = file;
        zone.containerOffset = position;
        zone.containerLength = sampleLength;
        position += sampleLength;

        readZoneFields (element, zone);
        instrument->zones.push_back (std::move (zone));
    }

    if (instrument->zones.empty())
        return failure ("Instrument file contained no valid zones: ");

    return instrument;
}

// Stops after the first block, so naming a large instrument costs little. An empty result stands
// for an unreadable file as well as an empty name; the manifest's name isn't tried.
juce::String readName (const juce::File& file)
{
    auto stream = openAndCheckMagic (file);
    juce::MemoryBlock nameBlock;

    if (stream == nullptr || ! readLengthPrefixedBlock (*stream, nameBlock))
        return {};

    ContainerCipher::decipherInPlace (nameBlock);
    return nameFromBytes (nameBlock);
}

bool isInstrumentFile (const juce::File& file)
{
    return FileConstants::isTaggedFile (file, FileConstants::instrumentExtension, tag);
}

std::vector<AvailableInstrument> listAvailable (const juce::File& folder)
{
    std::vector<AvailableInstrument> found;

    if (! folder.isDirectory())
        return found;

    // Looks in the folder itself, not its subfolders. Files with no readable name are left out,
    // and the rest of the file isn't checked here, so a listed instrument can still fail in
    // read().
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + FileConstants::instrumentExtension))
        if (auto name = readName (file); name.isNotEmpty())
            found.push_back ({ file, name });

    std::sort (found.begin(), found.end(), [] (const auto& a, const auto& b) { return a.name.compareIgnoreCase (b.name) < 0; });
    return found;
}

//==============================================================================
bool write (const Instrument& source, const juce::File& file, juce::String& error, const Converter& converter,
           const std::function<bool()>& shouldStop)
{
    error.clear();
    // Worked on as a copy, because converting audio to another rate moves the zones' loop points
    // and the caller's instrument must keep its own.
    auto instrument = source;

    if (instrument.zones.empty())
    {
        error = "Instrument has no zones to write.";
        return false;
    }

    std::vector<juce::MemoryBlock> audioBlocks;
    std::vector<juce::int64> sampleLengths;
    audioBlocks.reserve (instrument.zones.size());

    for (auto& zone : instrument.zones)
    {
        // Asked before each zone, so a stop takes effect once the current zone is finished.
        // Nothing has been written yet, so the target is untouched.
        if (shouldStop && shouldStop())
        {
            error = "The instrument wasn't saved: it was stopped.";
            return false;
        }

        juce::MemoryBlock bytes;

        if (! audioForZone (zone, converter, bytes, error))
            return false;

        audioBlocks.push_back (ContainerCipher::encipherWithPadding (bytes.getData(), bytes.getSize()));
        // The size after enciphering, padding included, because read() steps through the file by
        // these lengths.
        sampleLengths.push_back ((juce::int64) audioBlocks.back().getSize());
    }

    // Built after the loop, when the lengths and the rescaled loop points are final.
    const auto manifest = encipheredUtf8 (juce::JSON::toString (buildManifest (instrument, sampleLengths), true));
    const auto name = encipheredUtf8 (instrument.name);

    // The tag, two 4-byte length prefixes and their blocks, then the audio; writeSavingTemporary()
    // compares this sum with the size on disk.
    juce::int64 expectedSize = (juce::int64) (tagSize + 4 + name.getSize() + 4 + manifest.getSize());

    for (const auto& block : audioBlocks)
        expectedSize += (juce::int64) block.getSize();

    const auto couldNotCreate = [&] { fail (error, "Couldn't create: ", file); return false; };

    // Turned away before a temporary file is made: no target, a folder in its place, no parent
    // folder, or a block too long for its 32-bit prefix.
    if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().isDirectory()
        || name.getSize() > 0xffffffffu || manifest.getSize() > 0xffffffffu)
        return couldNotCreate();

    if (! writeSavingTemporary (file, tag, name, manifest, audioBlocks, expectedSize))
    {
        // Called for the message it sets, to which the reason is appended when one can be found.
        couldNotCreate();

        if (const auto why = SaveTemporary::whyNotSaved (file, expectedSize); why.isNotEmpty())
            error << " (" << why << ")";

        return false;
    }

    return true;
}
}

