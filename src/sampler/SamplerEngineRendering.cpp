#include "SamplerEngine.h"

#include "common/HotLoops.h"

#include "sampler/effects/EffectMath.h"

#include <algorithm>
#include <cstring>


void SamplerEngine::scanForNonFinite (int numSamples) noexcept
{
    for (size_t c = 1; c <= 16; ++c)
    {
        const auto& buffer = synth.channelBuffers[c];

        if (buffer.hasBeenCleared())
            continue;

        for (int side = 0; side < std::min (buffer.getNumChannels(), 2); ++side)
        {
            if (EffectMath::holdsNonFinite (buffer.getReadPointer (side), numSamples))
            {
                nonFiniteSide.store (side);
                nonFiniteSeen.store (true);
                return;
            }
        }
    }
}

VESK_HOT_LOOP void SamplerEngine::renderNextBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi, int numSamples,
                                     juce::AudioBuffer<float>* drySum)
{
    const auto n = std::max (0, numSamples);

    for (size_t c = 1; c <= 16; ++c)
    {
        auto& buffer = synth.channelBuffers[c];

        // Only a block longer than the prepared size gets here, and only then allocates.
        if (buffer.getNumSamples() < n)
        {
            buffer.setSize (buffer.getNumChannels(), n, false, true, false);
            buffer.clear();
        }

        buffer.clear (0, n);
    }

    synth.renderNextBlock (output, midi, 0, n);

    if (! nonFiniteSeen.load())
        scanForNonFinite (n);

    if (drySum != nullptr)
    {
        // Sized to the prepared block, it is only grown, and only for a longer block: resizing it
        // to each shorter host block would reallocate it at the next full one.
        if (drySum->getNumSamples() < n)
            drySum->setSize (drySum->getNumChannels(), n, false, true, false);

        drySum->clear (0, n);

        for (size_t c = 1; c <= 16; ++c)
        {
            const auto& buffer = synth.channelBuffers[c];
            const auto sides = buffer.getNumChannels();

            if (sides < 1)
                continue;

            for (int j = 0; j < drySum->getNumChannels(); ++j)
                drySum->addFrom (j, 0, buffer, std::min (j, sides - 1), 0, n);
        }
    }

    for (size_t c = 1; c <= 16; ++c)
    {
        auto& buffer = synth.channelBuffers[c];
        const auto sides = buffer.getNumChannels();

        // A channel no voice played into, whose effects have nothing left to give, stays silent
        // and costs nothing more.
        if (buffer.hasBeenCleared() && strips[c].skipIfSilent (n))
            continue;

        // Effect tails of a silent channel must still reach the output.
        buffer.setNotClear();
        strips[c].process (buffer.getArrayOfWritePointers(), sides, n);

        if (sides < 1)
            continue;

        for (int k = 0; k < output.getNumChannels(); ++k)
            output.addFrom (k, 0, buffer, std::min (k, sides - 1), 0, n);
    }

    output.applyGain (0, std::min (n, output.getNumSamples()), masterGain.load() * templateGain.load());
}

void SamplerEngine::applyOutputFade (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const auto target = fadeTarget.load();
    const auto current = fadeCurrent;
    const auto seconds = fadeSeconds.load();

    const auto step = (float) ((double) numSamples / (std::max ((double) seconds, 0.01) * std::max (sampleRate, 8000.0)));
    auto next = current;

    if (target > current)
        next = std::min (current + step, target);
    else if (target < current)
        next = std::max (current - step, target);

    // Steps of a float fraction do not add up to the target exactly; the last one lands on it.
    if (std::abs (next - target) < 1.0e-5f)
        next = target;

    if (! (current == 1.0f && next == 1.0f))
        for (int side = 0; side < buffer.getNumChannels(); ++side)
            buffer.applyGainRamp (side, 0, numSamples, current, next);

    fadeCurrent = next;
    fadeLevel.exchange (next);
}
