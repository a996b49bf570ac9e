#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class GenerativeEngine;
class Metronome;

// The transport: whether the processor plays, the requests the message thread leaves for the
// audio thread (a restart at a measure, the notes off of a stop), and the host's transport as the
// last block saw it, which the block follows when the host reports a tempo, a meter or a position.
//
// Threads: the requests are made on the message thread and consumed by the audio thread at its
// next block; readHostTransport, runEngineBlock and the take/advance calls belong to the audio
// thread and neither allocate nor lock. Every value both threads see is one atomic.
class HostTransport
{
public:
    // The engine and metronome it restarts and moves; the "syncToHostTransport" parameter's value.
    HostTransport (GenerativeEngine& engine, Metronome& metronome, const std::atomic<float>& syncToHostTransport);

    //==============================================================================================
    // Requests.
    void setPlaying (bool shouldPlay);
    bool isPlaying() const noexcept { return playing.load(); }

    // Starts playback at a measure (1-based); 1 or less is the start.
    void startFromMeasure (int measure);

    // All notes off now, and the 15 part channels' notes off once three seconds of release tail ran.
    void requestHardStop();

    // Stopped, with nothing left for the block to do about it: no notes-off request, no tail.
    void stopWithoutTail() noexcept
    {
        playing.store (false);
        allNotesOffRequested.store (false);
        noteOffCountdown.store (-1.0);
    }

    //==============================================================================================
    // The block, in this order.

    // True once per request for all notes off.
    bool takeAllNotesOffRequest() noexcept { return allNotesOffRequested.exchange (false); }

    // Counts down a stop's release tail by a block's seconds; true on the block the tail ends.
    bool advanceNoteOffCountdown (double seconds) noexcept;

    // Reads the play head (null: none), publishes what it reported and follows the host's tempo,
    // meter and, with host sync on, its start, stop and jumps. True when the engine runs this block.
    bool readHostTransport (juce::AudioPlayHead* head, int numSamples, double sampleRate);

    // Consumes a restart request (not while the host's start drives the engine), renders the
    // engine's block and stops at the schedule's end.
    void runEngineBlock (juce::MidiBuffer& midi, int numSamples);

    //==============================================================================================
    // The host transport as the last block saw it.
    bool isHostTempoValid() const noexcept    { return hostTempoValid.load(); }
    bool isHostTempoUsed() const noexcept     { return hostTempoUsed.load(); }
    bool isHostMeterValid() const noexcept    { return hostMeterValid.load(); }
    bool isHostPositionValid() const noexcept { return hostPositionValid.load(); }
    double getLastHostTempo() const noexcept  { return lastHostTempo.load(); }
    double getHostTempo() const noexcept      { return hostTempo.load(); }
    int getHostNumerator() const noexcept     { return hostNumerator.load(); }
    int getHostDenominator() const noexcept   { return hostDenominator.load(); }

    // The user chose the template's tempo over the host's (after a template load), at the host
    // tempo of that moment; a host tempo half a BPM or more away ends the choice.
    bool getUseTemplateTempo() const noexcept          { return useTemplateTempo.load(); }
    void setUseTemplateTempo (bool shouldUse) noexcept { useTemplateTempo.store (shouldUse); }
    double getTempoAtChoice() const noexcept           { return tempoAtChoice.load(); }
    void setTempoAtChoice (double bpm) noexcept        { tempoAtChoice.store (bpm); }

    // After the tempo parameter was set to templateTempo: keeps the template's tempo over the
    // host's when they differ by half a BPM or more. False, changing nothing, when the host
    // reported no tempo.
    bool holdTemplateTempoIfDifferent (double templateTempo);

private:
    GenerativeEngine& engine;
    Metronome& metronome;
    const std::atomic<float>& syncToHost;

    std::atomic<bool> playing { false };
    std::atomic<bool> restartRequested { false };
    std::atomic<int> restartMeasure { 1 };
    std::atomic<bool> allNotesOffRequested { false };
    std::atomic<double> noteOffCountdown { -1.0 }; // seconds of release tail left; -1 none

    std::atomic<bool> hostTempoValid { false }, hostTempoUsed { false }, hostMeterValid { false },
        hostPositionValid { false };
    std::atomic<double> lastHostTempo { 120.0 };
    std::atomic<int> hostNumerator { 4 }, hostDenominator { 4 };
    std::atomic<double> hostTempo { 120.0 };
    std::atomic<bool> useTemplateTempo { false };
    std::atomic<double> tempoAtChoice { 0.0 };

    // Audio thread only.
    bool hostSyncStarted = false;
    double lastHostPosition = -1.0;

    JUCE_DECLARE_NON_COPYABLE (HostTransport)
};
