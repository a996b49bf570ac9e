#pragma once

#include "TestSupport.h"

// Helpers shared by the sampler tests: a scratch folder, the independent tools (sox, flac, oggenc,
// soxi, the Python cipher tool) that make and check fixtures, and process-level probes.

#include "common/ContainerCipher.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include <sys/resource.h>

namespace SamplerTestSupport
{
using juce::File;
using juce::MemoryBlock;
using juce::String;
using juce::StringArray;

class ScratchFolder
{
public:
    explicit ScratchFolder (const String& name = "vesk-sampler-test")
        : folder (TestSupport::makeScratchFolder (name))
    {
        folder.createDirectory();
    }

    ~ScratchFolder()    { folder.deleteRecursively(); }

    File file (const String& name) const    { return folder.getChildFile (name); }
    const File& get() const                 { return folder; }

private:
    File folder;
};

using ToolResult = TestSupport::ProcessResult;

inline ToolResult runTool (const StringArray& args)
{
    return TestSupport::runProcess (args);
}

// Runs a tool and fails the current test (with the tool's output) when it doesn't succeed.
inline String mustRun (const StringArray& args)
{
    const auto result = runTool (args);
    EXPECT_EQ (result.exitCode, 0) << args.joinIntoString (" ") << "\n" << result.output;
    return result.output;
}

// sox <format options> -n <format options> out synth <synth arguments>: the options go on the null
// input too, so that sox makes the signal at the output's rate instead of resampling it.
inline File soxSynth (const File& out, const StringArray& formatOptions, const StringArray& synthArguments)
{
    StringArray args { "sox" };
    args.addArray (formatOptions);
    args.add ("-n");
    args.addArray (formatOptions);
    args.add (out.getFullPathName());
    args.add ("synth");
    args.addArray (synthArguments);
    mustRun (args);
    return out;
}

inline File flacEncode (const File& wav, const File& out)
{
    mustRun ({ "flac", "-s", "-f", "-o", out.getFullPathName(), wav.getFullPathName() });
    return out;
}

inline File oggEncode (const File& wav, const File& out)
{
    mustRun ({ "oggenc", "-Q", "-o", out.getFullPathName(), wav.getFullPathName() });
    return out;
}

// The file decoded by sox into raw signed little-endian interleaved PCM of the given width, with
// no dither, after any further effects (such as "remix 1 2").
inline MemoryBlock soxRaw (const File& source, int bits, const File& scratch, const StringArray& effects = {})
{
    StringArray args { "sox", "-D", source.getFullPathName(), "-t", "raw", "-e", "signed-integer",
                       "-b", String (bits), "-L", scratch.getFullPathName() };
    args.addArray (effects);
    mustRun (args);
    MemoryBlock raw;
    scratch.loadFileAsData (raw);
    return raw;
}

// Raw interleaved PCM split into its channels.
inline std::vector<std::vector<std::uint8_t>> deinterleave (const MemoryBlock& raw, int channels, int bytesPerSample)
{
    std::vector<std::vector<std::uint8_t>> out ((size_t) channels);
    const auto* p = static_cast<const std::uint8_t*> (raw.getData());
    const auto frameBytes = (size_t) (channels * bytesPerSample);

    for (size_t f = 0; f < raw.getSize() / frameBytes; ++f)
        for (int c = 0; c < channels; ++c)
            out[(size_t) c].insert (out[(size_t) c].end(), p + f * frameBytes + (size_t) (c * bytesPerSample),
                                    p + f * frameBytes + (size_t) ((c + 1) * bytesPerSample));
    return out;
}

inline File toolScript (const char* name)
{
    return File (VESK_TEST_SOURCE_DIR).getChildFile ("tools").getChildFile (name);
}

inline String keyHex()
{
    const auto key = ContainerCipher::key();
    return String::toHexString (key.getData(), (int) key.getSize(), 0);
}

// The independent container tool (pycryptodome): sample containers and instrument file dumps.
inline ToolResult containerTool (const StringArray& arguments)
{
    StringArray args { VESK_SYSTEM_PYTHON, toolScript ("sampler_containers.py").getFullPathName() };
    args.addArray (arguments);
    return runTool (args);
}

// Bytes this process has read through read() and similar calls so far (Linux /proc).
inline juce::int64 bytesReadByProcess()
{
    std::ifstream io ("/proc/self/io");
    std::string field;
    long long value = 0;

    while (io >> field >> value)
        if (field == "rchar:")
            return value;

    return -1;
}

// Caps the address space for a scope, so that reserving memory for an unchecked length (gigabytes)
// fails instead of quietly succeeding on an overcommitting system.
class AddressSpaceCap
{
public:
    explicit AddressSpaceCap (juce::int64 headroomBytes)
    {
        getrlimit (RLIMIT_AS, &saved);
        std::ifstream statm ("/proc/self/statm");
        long long pages = 0;
        statm >> pages;
        rlimit capped = saved;
        capped.rlim_cur = (rlim_t) (pages * 4096 + headroomBytes);
        active = setrlimit (RLIMIT_AS, &capped) == 0;
    }

    ~AddressSpaceCap()    { setrlimit (RLIMIT_AS, &saved); }

    bool isActive() const noexcept    { return active; }

private:
    rlimit saved {};
    bool active = false;
};

inline MemoryBlock bytesOf (const std::string& s)    { return MemoryBlock (s.data(), s.size()); }

inline MemoryBlock littleEndian32 (juce::uint32 v)
{
    const juce::uint8 b[4] { (juce::uint8) v, (juce::uint8) (v >> 8), (juce::uint8) (v >> 16), (juce::uint8) (v >> 24) };
    return MemoryBlock (b, 4);
}

inline MemoryBlock enciphered (const String& text)
{
    return ContainerCipher::encipherWithPadding (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Bytes as they are (a String made from a char literal would reinterpret bytes above 127).
inline MemoryBlock encipheredBytes (const std::string& bytes)
{
    return ContainerCipher::encipherWithPadding (bytes.data(), bytes.size());
}

inline MemoryBlock concat (std::initializer_list<MemoryBlock> parts)
{
    MemoryBlock out;
    for (const auto& p : parts)
        out.append (p.getData(), p.getSize());
    return out;
}

// The bytes of a WAV, AIFF or FLAC file with the header changed to claim about a billion frames,
// whatever the file holds: the WAV data chunk and the AIFF sound data chunk claim 2^31 - 16 bytes,
// the AIFF common chunk and the FLAC stream information 2^30 frames.
inline MemoryBlock claimingAHugeLength (MemoryBlock bytes)
{
    auto* p = static_cast<juce::uint8*> (bytes.getData());
    const auto* begin = static_cast<const char*> (bytes.getData());
    const auto* end = begin + bytes.getSize();
    const auto chunk = [&] (const char* id)
    {
        const auto at = (size_t) (std::search (begin, end, id, id + 4) - begin);
        EXPECT_LT (at + 16, bytes.getSize()) << id;
        return std::min (at, bytes.getSize() - 16);
    };
    const auto putBigEndian = [&] (size_t at, juce::uint32 v) { for (int i = 0; i < 4; ++i) p[at + (size_t) i] = (juce::uint8) (v >> (24 - 8 * i)); };

    if (std::memcmp (begin, "RIFF", 4) == 0)
    {
        const auto data = chunk ("data");
        for (int i = 0; i < 4; ++i)
            p[data + 4 + (size_t) i] = (juce::uint8) (0x7ffffff0u >> (8 * i));
    }
    else if (std::memcmp (begin, "FORM", 4) == 0)
    {
        putBigEndian (chunk ("COMM") + 10, 1u << 30);
        putBigEndian (chunk ("SSND") + 4, 0x7ffffff0u);
    }
    else
    {
        EXPECT_EQ (std::memcmp (begin, "fLaC", 4), 0);
        p[21] &= 0xf0;
        putBigEndian (22, 1u << 30);
    }

    return bytes;
}

inline File writeBytes (const File& f, const MemoryBlock& bytes)
{
    f.deleteFile();
    if (bytes.isEmpty())
        f.create();
    else
        f.replaceWithData (bytes.getData(), bytes.getSize());
    return f;
}
} // namespace SamplerTestSupport
