#pragma once

#include "sampler/effects/RingLine.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <vector>

// How long the delay time glides to a new value, by type: Analog 0.12 s, Tape 0.5 s, Digital
// and any other value 0.015 s.
float delayGlideSecondsForType (int type);

// The delay times, in ms, that the editor's control offers for a type: Analog 20..800,
// Tape 50..1200, Digital and any other value 12..2000. The stage itself accepts any time.
juce::Range<float> delayTimeRangeForType (int type);

// The echo stage of a channel strip, with three characters: Digital (clean repeats, bent only
// where they would go round above full scale), Analog
// (repeats that darken and saturate as they recirculate) and Tape (like Analog, with wow, flutter
// and a little more feedback). The time glides to a new value so that moving it bends the pitch of
// the echoes instead of clicking.
//
// The settings may be written from any thread. Emptying the line on an enable change and the new
// glide of a type change are only requested there and carried out by the audio thread at the
// start of its next block.
class DelayStage
{
public:
    enum Type : int
    {
        analog = 0,
        digital = 1,
        tape = 2
    };

    static constexpr float maxPlayableMs = 5960.0f;
    static constexpr float maxDelayMs = 5999.0f;

    // The time a block plays: longer than the line holds, it drops by octaves until it fits
    // (7000 ms plays as 3500 ms). A time that is not a finite number plays as 0 ms.
    static float playableTimeMs (float timeMs);

    DelayStage();

    // Sizes the 6-second line for the rate and channel count, empties it and resets the glide
    // and tape state.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Any thread. Feedback is limited to 0..1, the range of its control: higher values would make
    // the echoes of a Digital delay grow without bound.
    void setParameters (bool enabled, int type, float timeMs, float feedback, float mix);

    // Audio thread, once per block: first carries out requested resets, then processes the
    // channels in place while enabled and prepared. Channels beyond
    // the second share the right channel's glide and tone state; channels beyond those the line
    // was prepared for pass unchanged.
    void process (float* const* channels, int numChannels, int numSamples);

    // Audio thread. True once nothing above 1e-7 in magnitude can come out of the line any more:
    // a whole line length of quiet samples has been written since the last louder one. Also
    // true after prepare and a reset, and while the stage is off or unprepared.
    bool isSilent() const noexcept;

    // Audio thread, instead of process for a block of silent input while isSilent() holds: leaves
    // the stage as process would, but for the quiet residue in the line. It carries out requested
    // resets and moves the glide and the wow and flutter on by numSamples, for the channels of
    // the last block processed.
    void skipSilentBlock (int numSamples) noexcept;

    bool isEnabled() const noexcept    { return enabled.load (std::memory_order_relaxed); }
    bool isPrepared() const noexcept   { return prepared.load (std::memory_order_relaxed); }
    int getType() const noexcept       { return type.load (std::memory_order_relaxed); }
    float getTimeMs() const noexcept   { return timeMs.load (std::memory_order_relaxed); }
    float getFeedback() const noexcept { return feedback.load (std::memory_order_relaxed); }
    float getMix() const noexcept      { return mix.load (std::memory_order_relaxed); }

private:
    // What a block's settings make of every sample.
    struct BlockSettings
    {
        double msToSamples;
        float feedback, recirculationGain, mix;
        float wowIncrement, flutterIncrement;
        bool isTape, isDigital;
    };

    // Samples a block is processed in at most: the length of the scratch runs.
    static constexpr int maxRun = 256;

    void applyPendingChanges();
    int rampSamplesForType (int type) const;
    void restartState (float playableMs);
    BlockSettings blockSettings() const;
    void processChannel (float* samples, int numSamples, RingLine& line, size_t side, const BlockSettings& b);
    void processPair (float* left, float* right, int numSamples, const BlockSettings& b);
    int longestRun (size_t side, int n, const BlockSettings& b) const;
    bool readWet (float* samples, int n, RingLine& line, size_t side, const BlockSettings& b, float* wet);
    int fillVaryingDelays (int numSamples, size_t side, const BlockSettings& b);
    void finishRun (float* samples, int numSamples, RingLine& line, size_t side, const BlockSettings& b, int run, bool filtered);
    float recirculate (float wet, size_t side, const BlockSettings& b);

    std::vector<RingLine> lines;
    int maxDelaySamples = 0;
    int channelsProcessed = 0;
    double sampleRate = 44100.0;
    std::atomic<bool> prepared { false };
    std::atomic<bool> enabled { false };
    std::atomic<int> type { digital };
    std::atomic<float> timeMs { 300.0f };
    std::atomic<float> feedback { 0.35f };
    std::atomic<float> mix { 0.3f };
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 2> timeSmoother;
    std::array<float, 2> tone {};
    std::array<float, 2> wowPhase {};
    std::array<float, 2> flutterPhase {};
    int lineChannels = 0;

    // The times, tape phases and delays of the run being processed, and the reads and what they
    // write back, of each side of a pair.
    std::array<float, maxRun> timeRun {};
    std::array<float, maxRun> wowRun {};
    std::array<float, maxRun> flutterRun {};
    std::array<int, maxRun> wholeRun {};
    std::array<float, maxRun> fracRun {};
    std::array<std::array<float, maxRun>, 2> wetRun {};
    std::array<std::array<float, maxRun>, 2> writeRun {};

    std::atomic<bool> clearRequested { false };
    std::atomic<bool> glideChangeRequested { false };
};
