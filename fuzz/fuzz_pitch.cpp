// Feeds arbitrary bytes to pitch detection: as an audio file whose reader detectRootNote reads
// (every format the program reads samples in), and as raw floats for estimateFrequency at a few
// sample rates. Notes stay in -1..127 and frequencies are 0 or a finite positive number. The
// readers see the bytes through the same guard as the program's own readers.
#include "library/AutoMapper.h"
#include "sampler/SampleStreamGuard.h"

#include "FuzzSupport.h"
#include "FuzzTarget.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
void check (bool ok)
{
    if (! ok)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& formats = FuzzSupport::formats();

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto stream = SampleStreamGuard::wrap (std::make_unique<juce::MemoryInputStream> (data, size, false));
        if (std::unique_ptr<juce::AudioFormatReader> reader { formats.getKnownFormat (i)->createReaderFor (stream.release(), true) })
        {
            const auto note = AutoMapper::detectRootNote (*reader);
            check (note >= -1 && note <= 127);
        }
    }

    std::vector<float> samples (size / sizeof (float));
    if (! samples.empty())
        std::memcpy (samples.data(), data, samples.size() * sizeof (float));

    for (const auto rate : { 44100.0, 8000.0, 768000.0, 0.0 })
    {
        const auto f = AutoMapper::estimateFrequency (samples.data(), (int) samples.size(), rate);
        check (f == 0.0 || (std::isfinite (f) && f > 0.0));
    }
    return 0;
}
