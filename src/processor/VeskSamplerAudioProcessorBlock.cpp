#include "processor/VeskSamplerAudioProcessor.h"

#include "control/ExternalControlMappings.h"
#include "processor/AudioRecorder.h"
#include "processor/AutomationRecordingListener.h"
#include "processor/HostTransport.h"

#include <cmath>

// The audio block: the only code of the program that runs on the audio thread. It consumes the
// requests other threads leave in atomic flags, follows the host's transport, lets the engine
// write the block's notes, renders the sampler and finishes the output. Nothing here allocates
// or waits; the part-sync, preview and recorder locks are only tried.

void VeskSamplerAudioProcessor::prepareOutputStage (double sampleRate, int samplesPerBlock, int numChannels)
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    preview.setOutputSampleRate (rate);
    testVoice.prepare (rate);
    if (preFxBuffer.getNumChannels() != numChannels || preFxBuffer.getNumSamples() != samplesPerBlock)
        preFxBuffer.setSize (std::max (numChannels, 1), std::max (samplesPerBlock, 1));
}

void VeskSamplerAudioProcessor::resetMetronome (double sampleRate, juce::int64 counter)
{
    metronome.setSampleRate (sampleRate);
    metronome.stopClick();
    metronome.setCounter (counter);
}

float VeskSamplerAudioProcessor::limiterGain (int channel) const
{
    return (float) limiter.getGain (channel);
}

bool VeskSamplerAudioProcessor::isRecording() const noexcept
{
    return recorder->isRecording();
}

// The pre-FX buffer is sized to the prepared block; only the block's own n samples are recorded.
void VeskSamplerAudioProcessor::feedRecorder (const juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    recorder->writeBlock (block, numSamples);
}

void VeskSamplerAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto n = buffer.getNumSamples();
    const auto sr = preparedSampleRate;
    if (! buffer.hasBeenCleared())
        buffer.clear();

    if (transport->takeAllNotesOffRequest())
        sampler.getSynth().allNotesOff (0, true);

    // A stop's release tail has run out: the part channels' notes end.
    if (transport->advanceNoteOffCountdown (n / std::max (sr, 1.0)))
        for (int channel = 1; channel <= 15; ++channel)
            sampler.getSynth().allNotesOff (channel, false);

    const auto engineRuns = transport->readHostTransport (getPlayHead(), n, sr);
    // Lanes that moves off the message thread took over are marked here, where no edit runs.
    automationListener->blockStarted();
    if (engineRuns)
        transport->runEngineBlock (midi, n);

    // The keyboard state takes its own lock, which the message thread holds only briefly.
    keyboardState.processNextMidiBuffer (midi, 0, n, true);

    testVoice.route (midi);
    applyControllerMappings (midi);
    // Stopped with the output silent, the sampler and the strips are given again only what moved.
    applyParametersInBlock (! engineRuns && lastBlockSilent);

    const auto preFx = preFxRecording.load() && isRecording();
    sampler.renderNextBlock (buffer, midi, n, preFx ? &preFxBuffer : nullptr);

    finishBlock (buffer, n, preFx);
}

void VeskSamplerAudioProcessor::applyControllerMappings (juce::MidiBuffer& midi)
{
    // Learning or applying each controller message only tries the mapping list's lock.
    for (const auto event : midi)
    {
        const auto* bytes = event.data;
        if (event.numBytes >= 3 && (bytes[0] & 0xF0) == 0xB0)
            externalControlMappings->handleController ((bytes[0] & 0x0F) + 1, bytes[1] & 0x7F, bytes[2] & 0x7F);
    }
}

void VeskSamplerAudioProcessor::finishBlock (juce::AudioBuffer<float>& buffer, int n, bool preFx)
{
    // No part sounded and the master effects' tails have died out: the block stays silent and
    // the effects only move on. Asked before the write pointers are taken, which mark it sounding.
    const auto masterSilent = buffer.hasBeenCleared() && masterStrip.skipIfSilent (n);
    lastBlockSilent = masterSilent;
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto numChannels = buffer.getNumChannels();

    if (preFx)
        feedRecorder (preFxBuffer, n);

    if (! masterSilent)
        masterStrip.process (channels, numChannels, n);
    sampler.applyOutputFade (buffer, n);

    if (! preFx)
        feedRecorder (buffer, n);

    metronome.process (channels, numChannels, n, metronomeEnabledValue->load() >= 0.5f, metronomeGainValue->load(),
                       engine.currentTempo(), engine.currentMeterNumerator(), engine.currentMeterDenominator());

    limiter.process (channels, numChannels, n);
    preview.mixInto (channels, numChannels, n);
    testVoice.render (channels, numChannels, n);
}
