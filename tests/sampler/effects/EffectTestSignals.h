#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// Multichannel test signals for the effect stages, and a driver that runs a stage over a signal
// in blocks as the audio thread does.
struct TestSignal
{
    std::vector<std::vector<float>> channels;

    TestSignal (int numChannels, int numSamples)
        : channels ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f))
    {
    }

    int numChannels() const { return (int) channels.size(); }
    int numSamples() const  { return channels.empty() ? 0 : (int) channels[0].size(); }
    float& at (int c, int i) { return channels[(size_t) c][(size_t) i]; }
    float at (int c, int i) const { return channels[(size_t) c][(size_t) i]; }

    static TestSignal impulse (int numChannels, int numSamples, int position = 0, float height = 1.0f)
    {
        TestSignal s (numChannels, numSamples);
        for (auto& c : s.channels)
            c[(size_t) position] = height;
        return s;
    }

    static TestSignal constant (int numChannels, int numSamples, float value)
    {
        TestSignal s (numChannels, numSamples);
        for (auto& c : s.channels)
            std::fill (c.begin(), c.end(), value);
        return s;
    }

    // Deterministic white noise in -amplitude..amplitude, different on every channel.
    static TestSignal noise (int numChannels, int numSamples, float amplitude = 0.5f, int seed = 1)
    {
        TestSignal s (numChannels, numSamples);
        juce::Random random (seed);
        for (auto& c : s.channels)
            for (auto& x : c)
                x = amplitude * (2.0f * random.nextFloat() - 1.0f);
        return s;
    }

    float peak (int from = 0, int to = -1) const
    {
        float p = 0.0f;
        for (auto& c : channels)
            for (int i = from; i < (to < 0 ? (int) c.size() : to); ++i)
                p = std::max (p, std::abs (c[(size_t) i]));
        return p;
    }

    double rms (int channel, int from, int to) const
    {
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += (double) at (channel, i) * at (channel, i);
        return std::sqrt (sum / std::max (1, to - from));
    }
};

// Runs process (float* const*, int numChannels, int numSamples) over the signal in place, in
// blocks of at most blockSize samples, from sample `from` to `to`.
template <typename Stage>
void runInBlocks (Stage& stage, TestSignal& signal, int blockSize = 512, int from = 0, int to = -1)
{
    if (to < 0)
        to = signal.numSamples();

    std::vector<float*> pointers ((size_t) signal.numChannels());

    for (int start = from; start < to; start += blockSize)
    {
        const auto n = std::min (blockSize, to - start);
        for (int c = 0; c < signal.numChannels(); ++c)
            pointers[(size_t) c] = signal.channels[(size_t) c].data() + start;
        stage.process (pointers.data(), signal.numChannels(), n);
    }
}

inline juce::dsp::ProcessSpec stereoSpec (double sampleRate = 48000.0, int blockSize = 512, int numChannels = 2)
{
    return { sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels };
}
