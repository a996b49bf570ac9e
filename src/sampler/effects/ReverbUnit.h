#pragma once

#include "sampler/effects/RingLine.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

// The reverb stage of a channel strip: a stereo comb-and-allpass reverberator with three
// characters (Room, Hall, Cathedral). Room size scales every delay and nudges the feedback,
// damping darkens the tail, sharp/diffuse sets how strongly the allpasses smear, and freeze moves
// the current tail into a second bank that sustains it while new sound reverberates on top.
//
// The settings may be written from any thread. Emptying the main bank, capturing the frozen bank
// and the new room-size and freeze targets are only requested there and carried out by the audio
// thread at the start of its next block.
class ReverbUnit
{
public:
    enum Type : int
    {
        room = 0,
        hall = 1,
        cathedral = 2
    };

    static constexpr int maxCombs = 6;
    static constexpr int maxAllpasses = 3;

    // The rings are allocated for the longest delay of any type, but each runs over only as many
    // samples as its type's longest delay needs (its length): the stretch written next was then
    // read a moment ago and is still in the cache.
    struct Comb
    {
        RingLine ring;
        float delay = 0.0f;    // samples
        float feedback = 0.0f; // 0 switches the comb off
        float damping = 0.0f;
        float filterState = 0.0f;
        float level = 1.0f;
    };

    struct Allpass
    {
        RingLine ring;
        float delay = 1.0f; // samples
        float gain = 0.0f;  // 0 switches the allpass off
    };

    struct Channel
    {
        std::array<Comb, maxCombs> combs;
        std::array<Allpass, maxAllpasses> allpasses;
    };

    using Bank = std::array<Channel, 2>;

    struct Table
    {
        std::array<float, maxCombs> combMs;
        int combsUsed;
        float baseFeedback;
        std::array<float, maxAllpasses> allpassMs;
        int allpassesUsed;
        float modulationRateHz;
        float modulationDepthMs;
        float dampingBoost;
    };

    // The character of a type; unknown types behave as Room.
    static const Table& tableForType (int type);

    void prepare (const juce::dsp::ProcessSpec& spec);

    // Empties the main bank. Audio thread, or while no block is being processed.
    void reset();

    // Any thread. Room size, damping and mix are limited to 0..1.
    void setParameters (bool enabled, int type, float roomSize, float damping, float mix, bool sharp, bool freeze);

    // Audio thread, once per block: first carries out requested resets, the freeze capture and
    // the smoothers' new targets, then processes the channels in place while enabled and
    // prepared. A mono buffer receives the left side; every channel from the second on receives
    // the right side.
    void process (float* const* channels, int numChannels, int numSamples);

    // True once nothing above 1e-7 can still come out of the reverb: for as long as its longest ring
    // nothing louder was written into a ring, and no frozen tail is held. Disabled counts as
    // silent. Audio thread.
    bool isSilent() const noexcept;

    // Audio thread, instead of process for a block of silence while isSilent(): carries out the
    // requests and moves the glides and the modulation on, as processing the block would.
    void skipSilentBlock (int numSamples) noexcept;

    // One sample through one side of a bank.
    float processSample (Bank& bank, int channel, float input, float freezeAmount, bool advanceModulation);

    void updateFeedback();
    void updateDelayTimes (float roomSize);

    bool isEnabled() const noexcept  { return enabled.load (std::memory_order_relaxed); }
    bool isPrepared() const noexcept { return prepared.load (std::memory_order_relaxed); }
    int getType() const noexcept     { return type.load (std::memory_order_relaxed); }
    float getDamping() const noexcept { return damping.load (std::memory_order_relaxed); }
    float getMix() const noexcept    { return mix.load (std::memory_order_relaxed); }
    bool isSharp() const noexcept    { return sharp.load (std::memory_order_relaxed); }
    bool isFreezeOn() const noexcept { return freeze.load (std::memory_order_relaxed); }

    // Values of the last feedback update and the largest wet sum of the last block, for the
    // diagnostics line; safe to read from any thread.
    float getLastFeedback() const noexcept   { return lastFeedback.load (std::memory_order_relaxed); }
    float getLastInputGain() const noexcept  { return lastInputGain.load (std::memory_order_relaxed); }
    float getLastMakeupGain() const noexcept { return lastMakeupGain.load (std::memory_order_relaxed); }
    float getLastRoomSize() const noexcept   { return lastRoomSize.load (std::memory_order_relaxed); }
    float getPeak() const noexcept           { return peak.load (std::memory_order_relaxed); }

    // The processing state, for inspection while no block is being processed.
    const Bank& getMainBank() const noexcept   { return mainBank; }
    const Bank& getFrozenBank() const noexcept { return frozenBank; }
    bool isFrozenBankActive() const noexcept   { return frozenBankActive; }
    float getCurrentRoomSize() const noexcept  { return roomSize.getCurrentValue(); }
    float getCurrentFreezeAmount() const noexcept { return freezeAmount.getCurrentValue(); }

private:
    // Runs of samples the block form below works through at a time.
    static constexpr int chunkSize = 256;
    using ChunkBuffer = std::array<float, chunkSize>;

    void applyPendingChanges();
    static void copyBank (const Bank& from, Bank& to);

    // While the room size glides every sample has its own delays: sample by sample through
    // processSample. Otherwise the same arithmetic in block form, one stage at a time over a run.
    void processChunkSampleBySample (float* const* channels, int numChannels, int start, int n, float mixNow, float& blockPeak);
    void processChunkInBlockForm (float* const* channels, int numChannels, int start, int n, float mixNow, float& blockPeak);

    // Both sides of a bank over a run, for the block form: each comb's reads for a stretch no
    // longer than its delay come from samples written before the stretch, so reading, filtering,
    // writing and summing are separate loops that the compiler can vectorise, and the filters of
    // all the combs of both sides run side by side. modulation[side] may be null (no comb
    // modulation).
    struct SideRun
    {
        Channel* channel;
        const float* input;
        const float* modulation;
        float* out;
    };

    void runSides (const std::array<SideRun, 2>& sides, const float* freezeAmounts, int n);
    void feedCombBack (Comb& comb, const float* filtered, const float* input, const float* freezeAmounts, float* scratch, int m);

    std::atomic<float> lastFeedback { 0.0f };
    std::atomic<float> lastInputGain { 0.0f };
    std::atomic<float> lastMakeupGain { 0.0f };
    std::atomic<float> lastRoomSize { 0.0f };
    std::atomic<float> peak { 0.0f };

    float timesRoomSize = -1.0f;
    int timesType = -1;
    double timesSampleRate = 0.0;

    std::atomic<int> type { room };
    int blockType = room; // the type read at the start of the current block
    double sampleRate = 44100.0;
    std::atomic<float> damping { 0.5f };
    std::atomic<float> mix { 0.33f };
    std::atomic<bool> enabled { false };
    std::atomic<bool> prepared { false };
    std::atomic<bool> sharp { false };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> roomSize;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> freezeAmount;
    Bank mainBank;
    Bank frozenBank;
    std::atomic<bool> freeze { false };
    bool frozenBankActive = false;
    float inputGain = 1.0f;
    float makeupGain = 1.0f;
    std::array<float, 2> lfoPhase { 0.0f, 0.25f };
    float lfoRate = 0.0f;
    float lfoDepth = 0.0f;

    ChunkBuffer scratchLeft {}, scratchRight {}, scratchFrozen {}, scratchFreeze {}, scratchZero {};
    ChunkBuffer scratchFrozenRight {}, scratchFeedback {};
    std::array<ChunkBuffer, 2 * maxCombs> combRows {};
    std::array<float, chunkSize + 1> scratchModLeft {}, scratchModRight {};

    bool wroteSound = false;
    int quietSamples = 0;
    int silentAfter = 0;

    std::atomic<bool> resetRequested { false };
    std::atomic<bool> captureRequested { false };
    std::atomic<float> roomSizeTarget { 0.5f };
    std::atomic<float> freezeTarget { 0.0f };
};
