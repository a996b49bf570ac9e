#pragma once

#include "sampler/effects/RingLine.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

// The first stage of a channel strip: chorus, flanger and vibrato read the signal from a short
// delay line swept by a sine LFO; the bowing tremolo swells and fades the level instead.
//
// The settings may be written from any thread. Anything that would touch the lines or the LFOs
// (switching on or off, a type change) is only requested there and carried out by the audio
// thread at the start of its next block, so a setter never races the processing.
class ModulationUnit
{
public:
    enum Type : int
    {
        chorus = 0,
        flanger = 1,
        vibrato = 2,
        tremoloBowing = 3
    };

    struct SweepParameters
    {
        float baseMs;
        float sweepMs;
        float feedback;
    };

    // Base delay, sweep width and feedback of a type; unknown types behave as chorus.
    static SweepParameters parametersForType (int type, float depth);

    // The bow-like tremolo shape: a slow rise from 0 to 1 over 65 % of the cycle, then a quicker
    // fall back to 0 over the remaining 35 %.
    static float bowingShape (float phase);

    void prepare (const juce::dsp::ProcessSpec& spec);

    // Empties both lines and restarts the LFOs, the right one a quarter cycle ahead.
    // Audio thread, or while no block is being processed.
    void reset();

    // Any thread. Rate is limited to 0.01..20 Hz, depth and mix to 0..1.
    void setParameters (bool enabled, int type, float rateHz, float depth, float mix);

    // Audio thread, once per block: first carries out a requested reset, then processes the
    // channels in place (only while enabled and prepared). Channels beyond the second share the
    // right channel's state.
    void process (float* const* channels, int numChannels, int numSamples);

    // Audio thread. True once nothing above 1e-7 in magnitude can come out of the lines any
    // more: a whole line length of quiet samples has been written since the last louder one.
    // Also true after prepare and a reset, and while the unit is off or unprepared.
    bool isSilent() const noexcept;

    // Audio thread, instead of process for a block of silent input while isSilent() holds: leaves
    // the unit as process would, but for the quiet residue in the lines. It carries out a
    // requested reset and moves the LFOs on by numSamples, for the channels of the last block
    // processed.
    void skipSilentBlock (int numSamples) noexcept;

    bool isEnabled() const noexcept     { return enabled.load (std::memory_order_relaxed); }
    bool isPrepared() const noexcept    { return prepared.load (std::memory_order_relaxed); }
    int getType() const noexcept        { return type.load (std::memory_order_relaxed); }
    float getRate() const noexcept      { return rate.load (std::memory_order_relaxed); }
    float getDepth() const noexcept     { return depth.load (std::memory_order_relaxed); }
    float getMix() const noexcept       { return mix.load (std::memory_order_relaxed); }
    float getLfoPhase (int channel) const noexcept { return channels[(size_t) juce::jlimit (0, 1, channel)].lfoPhase; }

private:
    void applyPendingChanges();

    struct Channel
    {
        RingLine line;
        float lfoPhase = 0.0f;
    };

    // Samples a swept block is processed in at most: the length of the scratch runs.
    static constexpr int maxRun = 256;

    // count sides (1 or 2) of samples, each with its state.
    void processTremolo (float* const* samples, Channel* const* states, int count, int numSamples, float increment,
                         float mixNow, float depthNow);
    void processSwept (float* const* samples, Channel* const* states, int count, int numSamples, float increment,
                       float mixNow, SweepParameters sweep);
    void fillPhases (Channel* const* states, int count, float increment, int n);

    std::atomic<int> type { chorus };
    std::atomic<bool> enabled { false };
    std::atomic<bool> prepared { false };
    double sampleRate = 44100.0;
    std::atomic<float> rate { 1.0f };
    std::atomic<float> depth { 0.25f };
    std::atomic<float> mix { 0.5f };
    std::array<Channel, 2> channels;
    int maxDelaySamples = 0;
    int channelsProcessed = 2;

    // The LFO phases, delays and reads of the run being processed, and what it writes back.
    std::array<std::array<float, maxRun>, 2> phaseRun {};
    std::array<int, maxRun> wholeRun {};
    std::array<float, maxRun> fracRun {};
    std::array<float, maxRun> wetRun {};
    std::array<float, maxRun> writeRun {};

    std::atomic<bool> resetRequested { false };
};
