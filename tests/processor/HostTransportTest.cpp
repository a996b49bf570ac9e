#include "ProcessorTestSupport.h"

#include "processor/HostTransport.h"

#include <gtest/gtest.h>

using namespace ProcessorTest;

namespace
{
// A transport over an engine with one stock part at 48 kHz; blocks are 4800 samples, which is 0.2
// quarter notes at 120 BPM.
struct Rig
{
    static constexpr int blockSize = 4800;
    static constexpr double rate = 48000.0;

    Rig()
    {
        engine.clearTemplate();
        engine.addPart();
        engine.sampleRate = rate;
        engine.reset();
        metronome.setSampleRate (rate);
    }

    // One block as the processor runs it: the host transport first, then the engine when it runs.
    bool block (juce::AudioPlayHead* head = nullptr)
    {
        midi.clear();
        const auto runs = transport.readHostTransport (head, blockSize, rate);
        if (runs)
            transport.runEngineBlock (midi, blockSize);
        return runs;
    }

    GenerativeEngine engine;
    Metronome metronome;
    std::atomic<float> syncToHost { 0.0f };
    HostTransport transport { engine, metronome, syncToHost };
    juce::MidiBuffer midi;
};
} // namespace

// The template's tempo, chosen over the host's, holds while the host stays within half a BPM of
// the tempo it had at the choice; beyond that the host's tempo rules again.
TEST (HostTransport, TheTemplatesTempoHoldsUntilTheHostMovesHalfABpm)
{
    {
        Rig rig;
        EXPECT_FALSE (rig.transport.holdTemplateTempoIfDifferent (90.0)) << "no host tempo seen yet";
        EXPECT_FALSE (rig.transport.getUseTemplateTempo());
        EXPECT_EQ (rig.transport.getTempoAtChoice(), 0.0);
    }

    struct Case { double templateTempo; double laterHostTempo; bool held; };
    const Case cases[] = {
        { 120.4, 120.0, false }, // the template's tempo is the host's: nothing to hold
        { 90.0, 120.0, true },
        { 90.0, 120.4, true },
        { 90.0, 119.6, true },
        { 90.0, 120.5, false },
        { 90.0, 118.0, false },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        ScriptedPlayHead head;
        head.set (120.0, 0.0, false);
        rig.block (&head);
        EXPECT_TRUE (rig.transport.isHostTempoUsed());
        EXPECT_EQ (rig.engine.tmpl->tempoBpm, 120.0);

        const auto holds = c.templateTempo != 120.4;
        EXPECT_EQ (rig.transport.holdTemplateTempoIfDifferent (c.templateTempo), holds) << c.templateTempo;
        EXPECT_EQ (rig.transport.getTempoAtChoice(), 120.0);
        rig.engine.tmpl->tempoBpm = c.templateTempo;

        head.set (c.laterHostTempo, 0.2, false);
        rig.block (&head);
        const auto held = c.held && holds;
        EXPECT_EQ (rig.transport.getUseTemplateTempo(), held) << c.templateTempo << " " << c.laterHostTempo;
        EXPECT_EQ (rig.transport.isHostTempoUsed(), ! held) << c.laterHostTempo;
        EXPECT_TRUE (rig.transport.isHostTempoValid());
        EXPECT_EQ (rig.transport.getLastHostTempo(), c.laterHostTempo);
        EXPECT_EQ (rig.engine.tmpl->tempoBpm, held ? c.templateTempo : c.laterHostTempo) << c.laterHostTempo;
    }
}

// Following the host, the engine starts at the host's bar lines. A jump back in the host's position
// (a loop, a relocation) waits for the next bar line; a jump forward or jitter below a millionth
// of a quarter note carries on.
TEST (HostTransport, HostPositionJumpsRestartTheEngineOnlyAtABarLine)
{
    struct Case { double jumpTo; bool runs; juce::int64 positionAfter; };
    const Case cases[] = {
        { 4.4, true, 3 * Rig::blockSize },          // plays on
        { 4.2 - 1.0e-7, true, 3 * Rig::blockSize }, // jitter is no jump
        { 13.0, true, 3 * Rig::blockSize },         // forward: no restart
        { 4.1, false, 2 * Rig::blockSize },         // back into the bar: waits, the engine holds
        { 3.9, true, Rig::blockSize },              // back, and this block reaches the bar line: starts anew
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.syncToHost = 1.0f;
        rig.transport.setPlaying (true);
        ScriptedPlayHead head;
        head.set (120.0, 4.0, true);
        ASSERT_TRUE (rig.block (&head));
        head.set (120.0, 4.2, true);
        ASSERT_TRUE (rig.block (&head));
        ASSERT_EQ (rig.engine.position, 2 * Rig::blockSize);

        head.set (120.0, c.jumpTo, true);
        EXPECT_EQ (rig.block (&head), c.runs) << c.jumpTo;
        EXPECT_EQ (rig.engine.position, c.positionAfter) << c.jumpTo;
        EXPECT_FALSE (rig.transport.takeAllNotesOffRequest()) << "a jump is no stop";
        EXPECT_TRUE (rig.transport.isPlaying());
    }
}

// Each request is consumed by one block: a restart at a measure seeks once, a stop's all-notes-off
// fires once and its release tail ends once; a start cancels the stop's pending requests.
TEST (HostTransport, RequestsAreConsumedOnce)
{
    Rig rig;
    rig.transport.startFromMeasure (3); // from stopped: starts playing at measure 3
    ASSERT_TRUE (rig.transport.isPlaying());
    ASSERT_TRUE (rig.block());
    const auto measure = rig.engine.measureSamples();
    EXPECT_EQ (rig.engine.position, 2 * measure + Rig::blockSize);
    EXPECT_EQ (rig.metronome.getCounter(), 2 * measure);
    rig.block();
    EXPECT_EQ (rig.engine.position, 2 * measure + 2 * Rig::blockSize) << "the restart ran twice";

    rig.transport.setPlaying (false);
    EXPECT_FALSE (rig.block());
    EXPECT_TRUE (rig.transport.takeAllNotesOffRequest());
    EXPECT_FALSE (rig.transport.takeAllNotesOffRequest());

    struct Step { double seconds; bool ends; };
    for (const auto& step : { Step { 1.0, false }, Step { 1.5, false }, Step { 0.5, true }, Step { 1.0, false } })
        EXPECT_EQ (rig.transport.advanceNoteOffCountdown (step.seconds), step.ends) << step.seconds;

    // Started, stopped and started again before a block ran: the stop's requests are gone.
    rig.transport.setPlaying (true);
    rig.transport.setPlaying (false);
    rig.transport.setPlaying (true);
    EXPECT_FALSE (rig.transport.takeAllNotesOffRequest());
    EXPECT_FALSE (rig.transport.advanceNoteOffCountdown (10.0));
    rig.block();
    EXPECT_EQ (rig.engine.position, Rig::blockSize) << "a start plays from the first measure";
}

// Starting at a measure while playing cuts what sounds before the jump; from stopped it starts
// clean, with no stop's release still pending.
TEST (HostTransport, StartingAtAMeasureCutsWhatSoundsWhilePlaying)
{
    Rig rig;
    rig.transport.setPlaying (true);
    rig.block();
    rig.transport.startFromMeasure (2);
    EXPECT_TRUE (rig.transport.takeAllNotesOffRequest()) << "a jump while playing cuts the sounding notes";
    ASSERT_TRUE (rig.block());
    EXPECT_EQ (rig.engine.position, rig.engine.measureSamples() + Rig::blockSize);
    EXPECT_FALSE (rig.transport.advanceNoteOffCountdown (10.0)) << "no release countdown while playing";

    rig.transport.setPlaying (false); // a stop: all notes off with a 3 second release
    rig.transport.startFromMeasure (3);
    EXPECT_TRUE (rig.transport.isPlaying());
    EXPECT_FALSE (rig.transport.takeAllNotesOffRequest());
    EXPECT_FALSE (rig.transport.advanceNoteOffCountdown (10.0));
    rig.block();
    EXPECT_EQ (rig.engine.position, 2 * rig.engine.measureSamples() + Rig::blockSize);
}

// The engine forgets its pending note-offs when it restarts, so a jump while a note sounds sends
// that note's end at the start of the jump's block, before anything the new position plays.
TEST (HostTransport, AJumpWhilePlayingEndsTheNotesThatSound)
{
    Rig rig;
    rig.transport.setPlaying (true);
    rig.block();

    PendingNoteOn held;
    held.start = rig.engine.position;
    held.end = held.start + 100 * Rig::blockSize; // far beyond the jump
    held.note = 61;
    held.velocity = 90;
    held.channel = 3;
    rig.engine.pendingNoteOns.push_back (held);
    rig.block();
    bool started = false;
    for (const auto m : rig.midi)
        started = started || (m.getMessage().isNoteOn() && m.getMessage().getNoteNumber() == 61);
    ASSERT_TRUE (started);

    rig.transport.startFromMeasure (3);
    ASSERT_TRUE (rig.block());
    // The held note ends at the block's first sample, ahead of every note the new position plays.
    bool ended = false, noteOnBefore = false;
    for (const auto m : rig.midi)
    {
        const auto message = m.getMessage();
        if (message.isNoteOff() && message.getNoteNumber() == 61 && message.getChannel() == 3)
        {
            ended = true;
            EXPECT_EQ (m.samplePosition, 0);
            break;
        }
        noteOnBefore = noteOnBefore || message.isNoteOn();
    }
    EXPECT_TRUE (ended);
    EXPECT_FALSE (noteOnBefore);
    EXPECT_EQ (rig.engine.position, 2 * rig.engine.measureSamples() + Rig::blockSize);

    // Nothing is ended twice: the next blocks carry no second note-off of it.
    for (int i = 0; i < 120; ++i)
    {
        rig.block();
        for (const auto m : rig.midi)
            EXPECT_FALSE (m.getMessage().isNoteOff() && m.getMessage().getNoteNumber() == 61 && m.getMessage().getChannel() == 3);
    }
}
