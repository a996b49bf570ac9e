/*
 * Passes play, restart and stop requests to the audio thread through atomics and moves the engine
 * and metronome together when playback starts or jumps. In a block, readHostTransport comes first
 * and decides whether the engine runs; runEngineBlock then consumes a restart and renders.
 * hostSyncStarted links the two: once a bar of the host has started the engine, restart requests
 * wait. A stop has two stages, an immediate notes-off request and a countdown for the release
 * tail.
 */
#include "processor/HostTransport.h"

#include "engine/GenerativeEngine.h"
#include "processor/Metronome.h"

#include <cmath>
#include <optional>

HostTransport::HostTransport (GenerativeEngine& e, Metronome& m, const std::atomic<float>& syncToHostTransport)
    : engine (e), metronome (m), syncToHost (syncToHostTransport)
{
}

//==================================================================================================
void HostTransport::setPlaying (bool shouldPlay)
{
    // Only a change of state makes requests, so a repeated stop doesn't lengthen the tail and a
    // repeated play doesn't restart the song.
    const auto wasPlaying = playing.load();
    if (wasPlaying && ! shouldPlay)
    {
        allNotesOffRequested.store (true);
        noteOffCountdown.store (3.0);
    }
    else if (! wasPlaying && shouldPlay)
    {
        restartRequested.exchange (true);
        allNotesOffRequested.store (false);
        noteOffCountdown.store (-1.0);
    }
    // Stored last, so a block that sees playback on can already find the restart request that goes
    // with it.
    playing.store (shouldPlay);
}

void HostTransport::startFromMeasure (int measure)
{
    // Stored before the request flag, because the audio thread takes the flag first and reads the
    // measure after it.
    restartMeasure.store (std::max (1, measure));
    if (playing.load())
    {
        // What sounds is cut before the jump: a held note would otherwise ring on past it.
        allNotesOffRequested.store (true);
        restartRequested.exchange (true);
        return;
    }
    restartRequested.exchange (true);
    allNotesOffRequested.store (false);
    noteOffCountdown.store (-1.0);
    playing.store (true);
}

void HostTransport::requestHardStop()
{
    allNotesOffRequested.store (true);
    noteOffCountdown.store (3.0);
}

//==================================================================================================
bool HostTransport::advanceNoteOffCountdown (double seconds) noexcept
{
    // With blocks of half a second, a countdown of 3.0 returns true on the sixth call and then
    // rests at -1, so the end is reported once.
    auto countdown = noteOffCountdown.load();
    if (countdown <= 0.0)
        return false;

    countdown -= seconds;
    const auto ended = countdown <= 0.0;
    if (ended)
        countdown = -1.0;
    noteOffCountdown.store (countdown);
    return ended;
}

bool HostTransport::readHostTransport (juce::AudioPlayHead* head, int numSamples, double sampleRate)
{
    bool tempoValid = false, meterValid = false, positionValid = false, hostPlaying = false;
    double tempo = 120.0, position = 0.0;
    std::optional<double> lastBarStart;
    // A block without a reported meter goes on with the last one known, at first 4/4, for the bar
    // arithmetic below.
    int numerator = hostNumerator.load(), denominator = hostDenominator.load();

    if (head != nullptr)
    {
        if (const auto info = head->getPosition())
        {
            if (const auto bpm = info->getBpm(); bpm.hasValue() && *bpm > 0.0)
            {
                tempoValid = true;
                // The host's tempo is held within 20 to 300 BPM before anything uses it.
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

    // Chosen at a host tempo of 120, the template's tempo survives a host at 120.4 but not one at
    // 120.5.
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

    const auto sync = positionValid && syncToHost.load() >= 0.5f;
    if (! sync)
    {
        // Forgetting the position means that turning sync on again waits for a bar line and sees
        // no backward jump.
        hostSyncStarted = false;
        lastHostPosition = -1.0;
        return playing.load();
    }

    const auto running = playing.load() && hostPlaying;
    if (hostSyncStarted && lastHostPosition >= 0.0 && lastHostPosition - 1e-6 > position)
        hostSyncStarted = false; // the host jumped back: start again at its next bar
    // No position is kept while the host is stopped, so rewinding it then doesn't count as a jump.
    lastHostPosition = hostPlaying ? position : -1.0;

    if (running && ! hostSyncStarted)
    {
        const auto beatsPerBar = (double) numerator * 4.0 / (double) std::max (denominator, 1);
        const auto blockQuarters = numSamples / std::max (sampleRate, 1.0) * tempo / 60.0;
        // Without a reported bar start, bars are counted from position 0 in the current meter.
        // std::fmod keeps the sign, so a pre-roll position of -1 in 4/4 is lifted to 3.
        auto inBar = lastBarStart.has_value() ? position - *lastBarStart : std::fmod (position, beatsPerBar);
        if (! lastBarStart.has_value() && inBar < 0.0)
            inBar += beatsPerBar;

        // True when the block begins on a bar line or reaches the next one. In 4/4 at 120 BPM, 480
        // samples at 48 kHz last 0.02 quarters, so a block from 3.98 on qualifies.
        if (inBar < 0.0001 || inBar + blockQuarters >= beatsPerBar - 1e-9)
        {
            engine.reset();
            metronome.setCounter (engine.position);
            // The bar start has just done what a waiting restart asked for; left pending, the
            // request would make the engine jump again once sync ends.
            restartRequested.store (false);
            restartMeasure.store (1);
            hostSyncStarted = true;
        }
    }
    else if (! running && hostSyncStarted)
    {
        hostSyncStarted = false;
        // Playback still on means the host stopped. When the user stopped it, setPlaying has made
        // the notes-off requests already.
        if (playing.load())
            requestHardStop();
    }

    // With sync on this stays false until the bar line is reached, even though isPlaying is true.
    return hostSyncStarted;
}

void HostTransport::runEngineBlock (juce::MidiBuffer& midi, int numSamples)
{
    // The order of the test matters: while the host drives the engine, the exchange isn't reached
    // and the request stays pending.
    if (! hostSyncStarted && restartRequested.exchange (false))
    {
        const auto measure = restartMeasure.exchange (1);
        // The reset forgets the notes still sounding, so they end here, before the jump's first notes.
        engine.endSoundingNotes (midi);
        engine.reset();
        if (measure > 1)
            engine.seekToMeasure (measure);
        metronome.setCounter (engine.position);
    }

    engine.renderNextBlock (midi, numSamples);

    if (engine.scheduleEnded)
    {
        // A stop made in the meantime has its own tail running, so the countdown is set only if
        // playback is still on.
        if (playing.load())
            requestHardStop();
        playing.store (false);
    }
}

//==================================================================================================
bool HostTransport::holdTemplateTempoIfDifferent (double templateTempo)
{
    if (! hostTempoValid.load())
        return false;
    const auto host = lastHostTempo.load();
    // Stored before the choice is switched on, because readHostTransport measures the host's tempo
    // against it as soon as it sees the choice.
    tempoAtChoice.store (host);
    useTemplateTempo.store (std::abs (templateTempo - host) >= 0.5);
    return useTemplateTempo.load();
}
