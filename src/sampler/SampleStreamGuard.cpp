#include "SampleStreamGuard.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
struct Patch
{
    juce::int64 at;
    juce::uint8 value;
};

// The source's bytes with a few of them replaced.
class PatchedStream final : public juce::InputStream
{
public:
    PatchedStream (std::unique_ptr<juce::InputStream> s, std::vector<Patch> p)
        : source (std::move (s)), patches (std::move (p)) {}

    juce::int64 getTotalLength() override      { return source->getTotalLength(); }
    bool isExhausted() override                { return source->isExhausted(); }
    juce::int64 getPosition() override         { return source->getPosition(); }
    bool setPosition (juce::int64 pos) override { return source->setPosition (pos); }

    int read (void* dest, int bytes) override
    {
        const auto start = source->getPosition();
        const auto got = source->read (dest, bytes);

        for (const auto& patch : patches)
            if (patch.at >= start && patch.at < start + got)
                static_cast<juce::uint8*> (dest)[patch.at - start] = patch.value;

        return got;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    std::vector<Patch> patches;
};

bool readAt (juce::InputStream& in, juce::int64 at, juce::uint8* dest, int bytes)
{
    return in.setPosition (at) && in.read (dest, bytes) == bytes;
}

juce::uint32 bigEndian32 (const juce::uint8* p)
{
    return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | (juce::uint32) p[3];
}

// Comment (COMT) and marker (MARK) chunks whose count exceeds the 8-byte entries their length
// has room for get the count that fits.
void holdAiffCounts (juce::InputStream& in, std::vector<Patch>& patches)
{
    juce::uint8 head[12];

    if (! readAt (in, 0, head, 12) || std::memcmp (head, "FORM", 4) != 0
        || (std::memcmp (head + 8, "AIFF", 4) != 0 && std::memcmp (head + 8, "AIFC", 4) != 0))
        return;

    const auto end = std::min<juce::int64> (in.getTotalLength(), 8 + (juce::int64) bigEndian32 (head + 4));

    // A buffer over the walk: a hostile file may be nothing but chunk headers.
    juce::BufferedInputStream walk (in, 1 << 16);

    for (juce::int64 pos = 12; pos + 10 <= end;)
    {
        juce::uint8 chunk[10];

        if (! readAt (walk, pos, chunk, 10))
            return;

        const auto length = (juce::int64) bigEndian32 (chunk + 4);

        if (std::memcmp (chunk, "COMT", 4) == 0 || std::memcmp (chunk, "MARK", 4) == 0)
        {
            // The chunk holds no more than the file has after its header, whatever its length says.
            const auto present = std::min (length, in.getTotalLength() - (pos + 8));
            const auto count = (juce::int64) ((chunk[8] << 8) | chunk[9]);
            const auto room = present >= 2 ? (present - 2) / 8 : 0;

            if (count > room)
            {
                patches.push_back ({ pos + 8, (juce::uint8) (room >> 8) });
                patches.push_back ({ pos + 9, (juce::uint8) room });
            }
        }

        pos += 8 + length + (length & 1);
    }
}

// Where the FLAC decoder finds the stream's "fLaC" marker, or -1 when it finds a frame first or
// nothing. Like the decoder, this passes over any bytes before the marker (an ID3v2 tag skipped
// whole), so a file of something else can hold a FLAC stream after a few hundred bytes of it.
juce::int64 findFlacMarker (juce::InputStream& in)
{
    static constexpr juce::uint8 marker[] { 'f', 'L', 'a', 'C' };
    static constexpr juce::uint8 tag[] { 'I', 'D', '3' };

    // Read in blocks: most files are something else, and all of one may have to be passed over.
    std::vector<juce::uint8> block (1 << 16);
    juce::int64 blockStart = 0;
    int blockSize = 0, at = 0;

    const auto next = [&] (juce::uint8& byte)
    {
        if (at == blockSize)
        {
            blockStart += blockSize;
            at = 0;
            blockSize = in.setPosition (blockStart) ? std::max (0, in.read (block.data(), (int) block.size())) : 0;

            if (blockSize == 0)
                return false;
        }

        byte = block[(size_t) at++];
        return true;
    };

    size_t matched = 0, tagMatched = 0;
    juce::uint8 x = 0;
    bool cached = false;

    while (matched < 4)
    {
        // Nothing under way: the bytes that can begin nothing go by at once.
        if (! cached && matched == 0 && tagMatched == 0)
            while (at < blockSize && block[(size_t) at] != 'f' && block[(size_t) at] != 'I' && block[(size_t) at] != 0xff)
                ++at;

        if (! cached && ! next (x))
            return -1;

        cached = false;

        if (x == marker[matched])
        {
            ++matched;
            tagMatched = 0;
            continue;
        }

        if (x == tag[tagMatched])
        {
            matched = 0;

            if (++tagMatched == 3)
            {
                // Version and flags, then the tag's size in four bytes of seven bits.
                juce::uint8 header[7];

                for (auto& byte : header)
                    if (! next (byte))
                        return -1;

                juce::int64 skip = 0;

                for (int i = 3; i < 7; ++i)
                    skip = (skip << 7) | (header[i] & 0x7f);

                blockStart += at + skip;
                blockSize = at = 0;
                tagMatched = 0;
            }

            continue;
        }

        tagMatched = 0;

        if (x == 0xff)
        {
            if (! next (x))
                return -1;

            if (x == 0xff)
                cached = true;
            else if ((x >> 1) == 0x7c)
                return -1;
        }

        matched = 0;
    }

    return blockStart + at - 4;
}

// Each STREAMINFO length claiming more than the stream's bytes plausibly hold becomes 0, "unknown".
void holdFlacLength (juce::InputStream& in, std::vector<Patch>& patches)
{
    const auto marker = findFlacMarker (in);

    if (marker < 0)
        return;

    const auto total = in.getTotalLength();
    juce::BufferedInputStream walk (in, 1 << 16);

    // The metadata blocks follow the marker, each a 4-byte header (last-block flag, type, length).
    for (auto pos = marker + 4; pos + 4 <= total;)
    {
        juce::uint8 block[22];
        const auto got = walk.setPosition (pos) ? walk.read (block, 22) : 0;

        if (got < 4)
            return;

        if ((block[0] & 0x7f) == 0 && got == 22)
        {
            const auto claimed = ((juce::int64) (block[17] & 0x0f) << 32) | (juce::int64) bigEndian32 (block + 18);

            if (claimed > total * SampleStreamGuard::countedFramesPerByte)
            {
                patches.push_back ({ pos + 17, (juce::uint8) (block[17] & 0xf0) });

                for (juce::int64 at = pos + 18; at < pos + 22; ++at)
                    patches.push_back ({ at, 0 });
            }
        }

        if ((block[0] & 0x80) != 0)
            return;

        pos += 4 + (((juce::int64) block[1] << 16) | ((juce::int64) block[2] << 8) | block[3]);
    }
}
} // namespace

namespace SampleStreamGuard
{
std::unique_ptr<juce::InputStream> wrap (std::unique_ptr<juce::InputStream> source)
{
    if (source == nullptr)
        return source;

    const auto position = source->getPosition();
    std::vector<Patch> patches;
    holdAiffCounts (*source, patches);
    holdFlacLength (*source, patches);
    source->setPosition (position);

    if (patches.empty())
        return source;

    return std::make_unique<PatchedStream> (std::move (source), std::move (patches));
}
}
