#include "processor/VeskSamplerAudioProcessor.h"

#include "control/ExternalControlMappings.h"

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

void VeskSamplerAudioProcessor::requestHardStop()
{
    allNotesOffRequested.store (true);
    noteOffCountdown.store (3.0);
}

void VeskSamplerAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto n = buffer.getNumSamples();
    const auto sr = preparedSampleRate;
    if (! buffer.hasBeenCleared())
        buffer.clear();

    if (allNotesOffRequested.exchange (false))
        sampler.getSynth().allNotesOff (0, true);

    auto countdown = noteOffCountdown.load();
    if (countdown > 0.0)
    {
        countdown -= n / std::max (sr, 1.0);
        if (countdown <= 0.0)
        {
            countdown = -1.0;
            for (int channel = 1; channel <= 15; ++channel)
                sampler.getSynth().allNotesOff (channel, false);
        }
        noteOffCountdown.store (countdown);
    }

    readHostTransport (n);
    if (engineRunsThisBlock)
        runEngineBlock (midi, n);

    // The keyboard state takes its own lock, which the message thread holds only briefly.
    keyboardState.processNextMidiBuffer (midi, 0, n, true);

    testVoice.route (midi);
    applyControllerMappings (midi);
    applyParametersToEngine();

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

void VeskSamplerAudioProcessor::readHostTransport (int numSamples)
{
    bool tempoValid = false, meterValid = false, positionValid = false, hostPlaying = false;
    double tempo = 120.0, position = 0.0;
    std::optional<double> lastBarStart;
    int numerator = hostNumerator.load(), denominator = hostDenominator.load();

    if (auto* head = getPlayHead())
    {
        if (const auto info = head->getPosition())
        {
            if (const auto bpm = info->getBpm(); bpm.hasValue() && *bpm > 0.0)
            {
                tempoValid = true;
                tempo = *bpm < 20.0 ? 20.0 : std::min (*bpm, 300.0);
            }
            if (const auto sig = info->getTimeSignature(); sig.hasValue() && sig->numerator > 0 && sig->denominator > 0)
            {
                meterValid = true;
                numerator = sig->numerator;
                denominator = sig->denominator;
            }
            if (const auto ppq = info->getPpqPosition(); ppq.hasValue())
            {
                positionValid = true;
                position = *ppq;
            }
            if (const auto bar = info->getPpqPositionOfLastBarStart(); bar.hasValue())
                lastBarStart = *bar;
            hostPlaying = info->getIsPlaying();
        }
    }

    if (tempoValid && useTemplateTempo.load() && std::abs (tempo - tempoAtChoice.load()) >= 0.5)
        useTemplateTempo.store (false);

    const auto useHostTempo = tempoValid && ! useTemplateTempo.load();
    hostTempoValid.store (tempoValid);
    hostTempoUsed.store (useHostTempo);
    hostMeterValid.store (meterValid);
    hostPositionValid.store (positionValid);
    if (tempoValid)
        lastHostTempo.store (tempo);
    if (useHostTempo)
    {
        hostTempo.store (tempo);
        if (engine.tmpl.has_value())
            engine.tmpl->tempoBpm = tempo;
    }
    if (meterValid)
    {
        hostNumerator.store (numerator);
        hostDenominator.store (denominator);
        if (engine.tmpl.has_value())
        {
            engine.tmpl->meterNumerator = std::max (numerator, 1);
            engine.tmpl->meterDenominator = std::max (denominator, 1);
        }
    }

    const auto sync = positionValid && syncToHostParam.get() >= 0.5f;
    if (! sync)
    {
        hostSyncStarted = false;
        lastHostPosition = -1.0;
        engineRunsThisBlock = playing.load();
        return;
    }

    const auto running = playing.load() && hostPlaying;
    if (hostSyncStarted && lastHostPosition >= 0.0 && lastHostPosition - 1e-6 > position)
        hostSyncStarted = false; // the host jumped back: start again at its next bar
    lastHostPosition = hostPlaying ? position : -1.0;

    if (running && ! hostSyncStarted)
    {
        const auto beatsPerBar = (double) numerator * 4.0 / (double) std::max (denominator, 1);
        const auto blockQuarters = numSamples / std::max (preparedSampleRate, 1.0) * tempo / 60.0;
        auto inBar = lastBarStart.has_value() ? position - *lastBarStart : std::fmod (position, beatsPerBar);
        if (! lastBarStart.has_value() && inBar < 0.0)
            inBar += beatsPerBar;

        if (inBar < 0.0001 || inBar + blockQuarters >= beatsPerBar - 1e-9)
        {
            engine.reset();
            metronome.setCounter (engine.position);
            restartRequested.store (false);
            restartMeasure.store (1);
            hostSyncStarted = true;
        }
    }
    else if (! running && hostSyncStarted)
    {
        hostSyncStarted = false;
        if (playing.load())
            requestHardStop();
    }

    engineRunsThisBlock = hostSyncStarted;
}

void VeskSamplerAudioProcessor::runEngineBlock (juce::MidiBuffer& midi, int numSamples)
{
    if (! hostSyncStarted && restartRequested.exchange (false))
    {
        const auto measure = restartMeasure.exchange (1);
        engine.reset();
        if (measure > 1)
            engine.seekToMeasure (measure);
        metronome.setCounter (engine.position);
    }

    engine.renderNextBlock (midi, numSamples);

    if (engine.scheduleEnded)
    {
        if (playing.load())
            requestHardStop();
        playing.store (false);
    }
}

void VeskSamplerAudioProcessor::finishBlock (juce::AudioBuffer<float>& buffer, int n, bool preFx)
{
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto numChannels = buffer.getNumChannels();

    if (preFx)
        feedRecorder (preFxBuffer, n);

    masterStrip.process (channels, numChannels, n);
    sampler.applyOutputFade (buffer, n);

    if (! preFx)
        feedRecorder (buffer, n);

    metronome.process (channels, numChannels, n, metronomeEnabledParam.get() >= 0.5f, metronomeGainParam.get(),
                       engine.currentTempo(), engine.currentMeterNumerator(), engine.currentMeterDenominator());

    limiter.process (channels, numChannels, n);
    preview.mixInto (channels, numChannels, n);
    testVoice.render (channels, numChannels, n);
}
