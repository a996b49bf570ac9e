#include <benchmark/benchmark.h>

#include "sampler/effects/ChannelStrip.h"
#include "sampler/effects/DelayStage.h"
#include "sampler/effects/ModulationUnit.h"

#include <array>
#include <ctime>
#include <type_traits>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numStrips = 17; // 16 parts and the master

// Every stage on or off with the given types, and the settings the benchmarks share.
ChannelStripSettings stripSettings (bool on, int modulationType, int delayType, float delayTimeMs, int reverbType, bool freeze)
{
    ChannelStripSettings s;
    s.chorusEnabled = on;
    s.chorusType = modulationType;
    s.chorusRate = 0.7f;
    s.chorusDepth = 0.5f;
    s.chorusMix = 0.4f;
    s.delayEnabled = on;
    s.delayType = delayType;
    s.delayTimeMs = delayTimeMs;
    s.delayFeedback = 0.45f;
    s.delayMix = 0.3f;
    s.reverbEnabled = on;
    s.reverbType = reverbType;
    s.reverbRoomSize = 0.6f;
    s.reverbDamping = 0.5f;
    s.reverbMix = 0.3f;
    s.reverbDiffuseSharp = false;
    s.reverbFreeze = freeze;
    return s;
}

// A stereo block of noise for each of the 17 strips, and the channel pointers into them.
struct NoiseBlocks
{
    std::vector<std::vector<float>> left, right;
    std::vector<std::array<float*, 2>> pointers;

    explicit NoiseBlocks (int block)
    {
        juce::Random random (7);
        left.assign (numStrips, std::vector<float> ((size_t) block));
        right.assign (numStrips, std::vector<float> ((size_t) block));
        pointers.resize (numStrips);

        for (size_t i = 0; i < (size_t) numStrips; ++i)
        {
            for (size_t k = 0; k < (size_t) block; ++k)
            {
                left[i][k] = 0.2f * (2.0f * random.nextFloat() - 1.0f);
                right[i][k] = 0.2f * (2.0f * random.nextFloat() - 1.0f);
            }
            pointers[i] = { left[i].data(), right[i].data() };
        }
    }
};

struct StripBank
{
    std::array<std::unique_ptr<ChannelStrip>, numStrips> strips;
    NoiseBlocks noise;
    std::vector<std::array<float*, 2>>& pointers = noise.pointers;
    int blockSize;

    StripBank (int block, bool worstCase) : noise (block), blockSize (block)
    {
        for (int i = 0; i < numStrips; ++i)
        {
            auto& strip = strips[(size_t) i];
            strip = std::make_unique<ChannelStrip>();
            strip->prepare ({ sampleRate, (juce::uint32) block, 2 });

            // Mixed: every type appears. Worst case: the costliest of each stage, with freeze
            // holding a tail (which runs a second reverb bank).
            strip->apply (stripSettings (true, worstCase ? 1 : i % 4, worstCase ? 2 : i % 3, 180.0f + 20.0f * (float) i,
                                         worstCase ? 2 : i % 3, worstCase));
        }

        // Past the first blocks, so the glides and the freeze capture are done.
        for (int b = 0; b < 200; ++b)
            processAll();
    }

    void processAll()
    {
        for (int i = 0; i < numStrips; ++i)
            strips[(size_t) i]->process (pointers[(size_t) i].data(), 2, blockSize);
    }
};

// Processor time of the calling thread, so that other load on the machine does not count.
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// The block's duration, and the share of it that the 17 strips take of one core.
void reportBlockCounters (benchmark::State& state, int blockSize, double timedSeconds)
{
    const auto blockSeconds = blockSize / sampleRate;
    const auto secondsPerBlock = timedSeconds / (double) state.iterations();
    state.counters["blockMs"] = 1000.0 * blockSeconds;
    state.counters["percentOfBlock"] = 100.0 * secondsPerBlock / blockSeconds;
}

// Cost of one block through all 17 strips, every stage on.
void seventeenStrips (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    StripBank bank (blockSize, state.range (1) != 0);
    const auto began = threadSeconds();

    for (auto _ : state)
    {
        bank.processAll();
        benchmark::ClobberMemory();
    }

    reportBlockCounters (state, blockSize, threadSeconds() - began);
}

// The block in which every strip carries out resets asked for since the last block (all three
// stages switched off and on again, which empties the 6 s delay lines and both reverb banks).
void seventeenStripsAfterSwitchingEverything (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    StripBank bank (blockSize, false);
    double timed = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < numStrips; ++i)
        {
            auto& s = *bank.strips[(size_t) i];
            s.apply (stripSettings (false, 0, 0, 200.0f, 0, false));
            s.apply (stripSettings (true, i % 4, i % 3, 200.0f, i % 3, false));
        }
        state.ResumeTiming();

        const auto began = threadSeconds();
        bank.processAll();
        benchmark::ClobberMemory();
        timed += threadSeconds() - began;
    }

    reportBlockCounters (state, blockSize, timed);
}

// One stage type alone in 17 strips' worth of stages, set up as in the mixed strip bank, so that
// its share of the strip is measured without the others.
template <typename Stage>
struct StageBank
{
    std::array<Stage, numStrips> stages;
    NoiseBlocks noise;
    std::vector<std::array<float*, 2>>& pointers = noise.pointers;
    int blockSize;

    StageBank (int block, int typeOverride) : noise (block), blockSize (block)
    {
        for (int i = 0; i < numStrips; ++i)
        {
            auto& stage = stages[(size_t) i];
            stage.prepare ({ sampleRate, (juce::uint32) block, 2 });

            if constexpr (std::is_same_v<Stage, DelayStage>)
                stage.setParameters (true, typeOverride >= 0 ? typeOverride : i % 3, 180.0f + 20.0f * (float) i, 0.45f, 0.3f);
            else
                stage.setParameters (true, typeOverride >= 0 ? typeOverride : i % 4, 0.7f, 0.5f, 0.4f);
        }

        for (int b = 0; b < 200; ++b)
            processAll();
    }

    void processAll()
    {
        const juce::ScopedNoDenormals noDenormals;
        for (int i = 0; i < numStrips; ++i)
            stages[(size_t) i].process (pointers[(size_t) i].data(), 2, blockSize);
    }
};

// Arguments: block size, and the type every stage takes (-1: the types mixed as in the strips).
template <typename Stage>
void seventeenStages (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    StageBank<Stage> bank (blockSize, (int) state.range (1));
    const auto began = threadSeconds();

    for (auto _ : state)
    {
        bank.processAll();
        benchmark::ClobberMemory();
    }

    reportBlockCounters (state, blockSize, threadSeconds() - began);
}
} // namespace

BENCHMARK (seventeenStrips)->ArgNames ({ "block", "worst" })->ArgsProduct ({ { 64, 256, 512 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (seventeenStripsAfterSwitchingEverything)->ArgNames ({ "block" })->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK (seventeenStages<DelayStage>)->Name ("seventeenStrips/delayOnly")->ArgNames ({ "block", "type" })
    ->ArgsProduct ({ { 512 }, { -1, DelayStage::analog, DelayStage::digital, DelayStage::tape } })->Unit (benchmark::kMicrosecond);
BENCHMARK (seventeenStages<ModulationUnit>)->Name ("seventeenStrips/modulationOnly")->ArgNames ({ "block", "type" })
    ->ArgsProduct ({ { 512 }, { -1, ModulationUnit::chorus, ModulationUnit::flanger, ModulationUnit::vibrato, ModulationUnit::tremoloBowing } })
    ->Unit (benchmark::kMicrosecond);
