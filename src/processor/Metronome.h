#pragma once

#include <atomic>
#include <cstdint>

// The click track: a short decaying sine on every note value of the meter's denominator, a
// higher and louder one on the first beat of each measure. Beats are counted from a sample
// counter that the owner keeps aligned with the engine position (setCounter on start and on
// restart), so the clicks stay on the beat grid however the host cuts its blocks.
//
// process, setSampleRate, setCounter and stopClick belong to the audio thread. The block-start
// counter, the beat length and the beats per measure are published for the editor's tempo blink
// and may be read from any thread.
class Metronome
{
public:
    // A rate not above 0 counts as 44.1 kHz, so beat and click lengths stay finite.
    void setSampleRate (double newSampleRate) noexcept;
    double getSampleRate() const noexcept { return sampleRate; }

    void setCounter (std::int64_t newCounter) noexcept { counter = newCounter; }
    void stopClick() noexcept                          { samplesLeft = 0; }

    std::int64_t getCounter() const noexcept           { return counter; }
    std::int64_t getBlockStartCounter() const noexcept { return blockStartCounter.load (std::memory_order_relaxed); }
    std::int64_t getBeatLength() const noexcept        { return beatLength.load (std::memory_order_relaxed); }
    int getBeatsPerMeasure() const noexcept            { return beatsPerMeasure.load (std::memory_order_relaxed); }

    // Adds the clicks of the next numSamples samples to every channel and advances the counter,
    // which also runs while the metronome is off. Switching it off cuts a click short.
    void process (float* const* channels, int numChannels, int numSamples,
                  bool enabled, float gainDb, double tempoBpm, int numerator, int denominator) noexcept;

private:
    void startClick (bool accented) noexcept;

    double sampleRate = 44100.0;
    std::int64_t counter = 0;

    // 120 BPM in 4/4 at 44.1 kHz until the first block, so a reader never sees a zero length.
    std::atomic<std::int64_t> blockStartCounter { 0 };
    std::atomic<std::int64_t> beatLength { 22050 };
    std::atomic<int> beatsPerMeasure { 4 };

    double phase = 0.0;
    double phaseStep = 0.0;
    float amplitude = 0.0f;
    int clickIndex = 0;
    int samplesLeft = 0;
    double decayConstant = 1.0; // samples
};
