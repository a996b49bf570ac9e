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
            const auto count = (juce::int64) ((chunk[8] << 8) | chunk[9]);
            const auto room = length >= 2 ? (length - 2) / 8 : 0;

            if (count > room)
            {
                patches.push_back ({ pos + 8, (juce::uint8) (room >> 8) });
                patches.push_back ({ pos + 9, (juce::uint8) room });
            }
        }

        pos += 8 + length + (length & 1);
    }
}

// A STREAMINFO length claiming more than the stream's bytes plausibly hold becomes 0, "unknown".
void holdFlacLength (juce::InputStream& in, std::vector<Patch>& patches)
{
    juce::uint8 head[26];

    if (! readAt (in, 0, head, 26) || std::memcmp (head, "fLaC", 4) != 0 || (head[4] & 0x7f) != 0)
        return;

    const auto claimed = ((juce::int64) (head[21] & 0x0f) << 32) | (juce::int64) bigEndian32 (head + 22);

    if (claimed <= in.getTotalLength() * SampleStreamGuard::countedFramesPerByte)
        return;

    patches.push_back ({ 21, (juce::uint8) (head[21] & 0xf0) });

    for (juce::int64 at = 22; at < 26; ++at)
        patches.push_back ({ at, 0 });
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
