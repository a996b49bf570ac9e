/*
 * Drives a sampler engine through a test rig and checks which take or velocity layer a note picks,
 * how voices release and fade, what reaches the output and the dry sum, and that rendering
 * allocates nothing. Zones are given to a channel, notes are either queued on the rig or sent
 * straight to the synth, and the result is read from the voices, counters or rendered samples.
 * Note times queued on the rig count samples from its start, not from the next render, so they
 * must keep step with what has already been rendered. Each test builds its own rig or engine.
 */
#include "AllocationCounter.h"
#include "SamplerEngineHarness.h"

#include <cmath>
#include <limits>

namespace
{
using namespace SamplerEngineHarness;

// The take each sounding voice plays, for the note just started.
int takeOfNote (Rig& rig, int note, int channel = 1)
{
    // Returns the first match in voice order. The key-down check matters because a released voice
    // stays active through its tail and could answer with the take of an earlier note. A result of
    // -1 means that no held voice plays the note.
    for (int i = 0; i < rig.engine.getSynth().getNumVoices(); ++i)
        if (auto* v = dynamic_cast<SamplerVoice*> (rig.engine.getSynth().getVoice (i)))
            if (v->isVoiceActive() && v->getCurrentlyPlayingNote() == note && v->isPlayingChannel (channel) && v->isKeyDown())
                return v->currentSound->zone.roundRobin;

    return -1;
}

// Offers the same three-take group on whichever channel a test asks for. Only channels 1 and 2 get
// the flat envelope, so a test that uses another channel has to set its own.
struct RoundRobinRig : Rig
{
    RoundRobinRig()
    {
        flatEnvelope (1, 0.0f);
        flatEnvelope (2, 0.0f);
    }

    // Takes listed in file order 2, 3, 1 with different pitches.
    void addGroup (int channel)
    {
        // List order and take order give different pitches: playing by position would give 500,
        // 700, 300 Hz, while playing by take number gives 300, 500, 700 Hz. The measured frequency
        // therefore tells the two apart.
        const std::pair<int, double> takes[] { { 2, 500.0 }, { 3, 700.0 }, { 1, 300.0 } };

        for (const auto& [take, hz] : takes)
        {
            auto zone = zoneFor (sine (hz), 60);
            // The takes need identical ranges to share one turn, because a turn is looked up by
            // channel, key range and velocity range.
            zone.loNote = 48;
            zone.hiNote = 72;
            zone.roundRobin = take;
            add (zone, channel);
        }
    }
};

TEST (SamplerEngineTest, RoundRobinTakesPlayInTurnSharedAcrossNotes)
{
    RoundRobinRig rig;
    rig.addGroup (1);

    const int notes[] { 60, 62, 64, 60 };
    const double base[] { 300.0, 500.0, 700.0, 300.0 };
    const int span = 8192;

    for (int i = 0; i < 4; ++i)
    {
        // The old note is released on the very sample where the next one starts, and its note-off
        // is queued first, so one key is held at a time.
        if (i > 0)
            rig.noteOff (i * span, notes[i - 1]);
        rig.noteOn (i * span, notes[i]);
    }

    rig.render (4 * span);

    std::vector<std::pair<int, int>> windows;
    // Each window skips 500 samples after its note-on and stops 100 before the next, which keeps
    // the change of notes out of the pitch estimate. For i = 1 it runs from 8692 to 16284.
    for (int i = 0; i < 4; ++i)
        windows.push_back ({ i * span + 500, (i + 1) * span - 100 });

    const auto a = rig.analyse (windows);

    // The takes have root note 60, so other keys are transposed: note 64 plays take 3 at 700 *
    // 2^(4/12), about 881.9 Hz.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (a[(size_t) i].freq, base[i] * std::pow (2.0, (notes[i] - 60) / 12.0), 0.3) << "note-on " << i;
}

// Sends notes straight to the synth, so the chosen take can be read from the voice without
// rendering. Channel 2 starts at take 1 although channel 1 has already used two takes.
TEST (SamplerEngineTest, RoundRobinTurnsAreSeparatePerChannelAndSurviveAnInstrumentChange)
{
    RoundRobinRig rig;
    rig.addGroup (1);
    rig.addGroup (2);
    auto& synth = rig.engine.getSynth();

    synth.noteOn (1, 60, 1.0f);
    EXPECT_EQ (takeOfNote (rig, 60, 1), 1);
    synth.noteOn (1, 61, 1.0f);
    EXPECT_EQ (takeOfNote (rig, 61, 1), 2);
    synth.noteOn (2, 60, 1.0f);
    EXPECT_EQ (takeOfNote (rig, 60, 2), 1);

    // A new instrument with the same ranges on channel 1 continues the turn.
    synth.allNotesOff (0, false);
    // The voices were stopped without a tail before this point, so the old voice on note 60 cannot
    // be mistaken for the new one below.
    synth.clearSounds();
    rig.addGroup (1);
    synth.noteOn (1, 60, 1.0f);
    EXPECT_EQ (takeOfNote (rig, 60, 1), 3);
    // The counter holds the number of the last take played: 3 on channel 1 and 1 on channel 2.
    // Removing the sounds resets neither.
    EXPECT_EQ (synth.getRoundRobinCounter (1, 48, 72, 0, 127), 3);
    EXPECT_EQ (synth.getRoundRobinCounter (2, 48, 72, 0, 127), 1);
}

TEST (SamplerEngineTest, VelocityIsRoundedToMidiSteps)
{
    struct Case { float velocity; const char* zone; };
    // 0.5 * 127 is 63.5, which rounds to 64 and picks "loud"; cutting off the fraction would give
    // 63 and "soft". 0.49 comes to 62.23 and the last case to 63.4, both of which stay in "soft".
    const Case cases[] { { 0.5f, "loud" }, { 1.0f, "top" }, { 0.49f, "soft" }, { 63.4f / 127.0f, "soft" } };

    for (const auto& c : cases)
    {
        Rig rig;
        const std::tuple<int, int, const char*> layers[] { { 0, 63, "soft" }, { 64, 126, "loud" }, { 127, 127, "top" } };

        for (const auto& [lo, hi, name] : layers)
        {
            auto zone = Rig::zoneFor (rig.sine (441.0));
            zone.loVelocity = lo;
            zone.hiVelocity = hi;
            zone.name = name;
            rig.add (zone);
        }

        rig.engine.getSynth().noteOn (1, 60, c.velocity);
        auto* voice = rig.firstActiveVoice();
        ASSERT_NE (voice, nullptr);
        EXPECT_EQ (voice->currentSound->zone.name, juce::String (c.zone)) << c.velocity;
        // A single voice shows that the rounded velocity falls into exactly one layer, with no
        // overlap at the borders 63/64 and 126/127.
        EXPECT_EQ (rig.activeVoices(), 1);
    }
}

// Zones that share keys and velocities are layers, so each note-on starts two voices. Repeating
// the note does not cut the first pair: they go into release and still count as active, hence
// four.
TEST (SamplerEngineTest, LayeredZonesBothSoundAndARepeatedNoteReleasesThem)
{
    Rig rig;
    rig.add (Rig::zoneFor (rig.sine (441.0)));
    rig.add (Rig::zoneFor (rig.sine (300.0)));
    auto& synth = rig.engine.getSynth();

    synth.noteOn (1, 60, 1.0f);
    EXPECT_EQ (rig.activeVoices(), 2);
    synth.noteOn (1, 60, 1.0f);
    EXPECT_EQ (rig.activeVoices(), 4);

    // The first two are in their release (0.3 s); the new two sustain.
    rig.render (44100 / 2);
    // Half a second has been rendered, longer than the release, so the first pair has ended.
    EXPECT_EQ (rig.activeVoices(), 2);

    // Channels outside 1..16 find nothing.
    synth.allNotesOff (0, false);
    synth.noteOn (0, 60, 1.0f);
    synth.noteOn (17, 60, 1.0f);
    EXPECT_EQ (rig.activeVoices(), 0);
}

TEST (SamplerEngineTest, FadeOutTouchesOnlyItsChannelAndReleasingVoices)
{
    Rig rig;
    rig.flatEnvelope (1, 2.0f);
    rig.add (Rig::zoneFor (rig.constant (3.0)), 1);
    rig.add (Rig::zoneFor (rig.constant (3.0)), 2);
    rig.noteOn (0, 60, 1.0f, 1);
    rig.noteOn (0, 60, 1.0f, 2);
    rig.noteOff (100, 60, 1);
    rig.render (512);
    EXPECT_EQ (rig.activeVoices(), 2); // channel 1 is in its release

    // The fade has to reach a voice whose key is already up. It is over within the next 512
    // samples, whereas the release alone was still running after the first block.
    rig.engine.fadeOutChannelVoices (1);
    rig.render (512);
    EXPECT_EQ (rig.activeVoices(), 1);
    auto* left = rig.firstActiveVoice();
    ASSERT_NE (left, nullptr);
    EXPECT_TRUE (left->isPlayingChannel (2));
    // Zero means that no fade is pending on the channel 2 voice, so it was not merely slower to
    // disappear.
    EXPECT_EQ (left->fadeOutRemaining, 0);
}

// Checks each sample against (previous buffer content + dry sum) * master gain * template gain.
// The engine adds to what is in the buffer and scales the total, so the earlier content is scaled
// too.
TEST (SamplerEngineTest, DrySumAndGains)
{
    struct Case { float masterDb; float templateDb; };

    for (const auto& c : { Case { 0.0f, 0.0f }, Case { -6.0f, 0.0f }, Case { 0.0f, -99.0f }, Case { -100.0f, 0.0f } })
    {
        Rig rig;
        rig.flatEnvelope (1);
        rig.flatEnvelope (2);
        rig.add (Rig::zoneFor (rig.sine (441.0)), 1);
        rig.add (Rig::zoneFor (rig.sine (300.0)), 2);
        // From -100 dB down the gain is exactly 0, while -99 dB still gives about 0.0000112. A
        // level of -6 dB gives about 0.501.
        auto toLinear = [] (float db) { return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f; };
        const auto gain = toLinear (c.masterDb) * toLinear (c.templateDb);
        rig.engine.masterGain.store (toLinear (c.masterDb));
        rig.engine.templateGain.store (toLinear (c.templateDb));

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        midi.addEvent (juce::MidiMessage::noteOn (2, 67, 1.0f), 10);

        // The dry buffer starts too short. The engine has to resize it to the block length, which
        // is asserted before any sample is compared.
        juce::AudioBuffer<float> output (2, 512), dry (2, 100);
        output.clear();
        const auto prior = 0.1f;

        for (int block = 0; block < 4; ++block)
        {
            // Refilled for every block, because rendering replaces the content with the scaled
            // mix.
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (output.getWritePointer (ch), prior, 512);

            rig.engine.renderNextBlock (output, block == 0 ? midi : juce::MidiBuffer(), 512, &dry);
            ASSERT_EQ (dry.getNumSamples(), 512);

            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < 512; ++k)
                    ASSERT_NEAR (output.getSample (ch, k), (prior + dry.getSample (ch, k)) * gain, 1.0e-6)
                        << c.masterDb << " " << c.templateDb << " block " << block << " sample " << k;
        }

        // Holds even where the total gain is 0, since the dry sum is taken ahead of both gains. A
        // silent dry buffer would satisfy the formula above without proving anything.
        EXPECT_GT (dry.getMagnitude (0, 512), 0.5f);
    }
}

TEST (SamplerEngineTest, DrySumIsTakenBeforeTheEffects)
{
    auto renderDry = [] (bool reverbOn)
    {
        Rig rig;
        rig.flatEnvelope();
        rig.add (Rig::zoneFor (rig.sine (441.0)));
        ChannelStripSettings s;
        s.reverbEnabled = reverbOn;
        s.reverbMix = 1.0f;
        rig.engine.setChannelStripParameters (1, s);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        // The combined buffer keeps the dry pair in channels 0 and 1 and the output pair in 2 and
        // 3, with four blocks of 512 laid end to end.
        juce::AudioBuffer<float> output (2, 512), dry (2, 512), all (4, 2048);

        for (int block = 0; block < 4; ++block)
        {
            output.clear();
            rig.engine.renderNextBlock (output, block == 0 ? midi : juce::MidiBuffer(), 512, &dry);
            for (int ch = 0; ch < 2; ++ch)
            {
                all.copyFrom (ch, block * 512, dry, ch, 0, 512);
                all.copyFrom (ch + 2, block * 512, output, ch, 0, 512);
            }
        }

        return all;
    };

    const auto plain = renderDry (false);
    const auto wet = renderDry (true);

    // Exact equality, with no tolerance: switching the reverb on may not change even the last bit
    // of the dry sum.
    for (int k = 0; k < 2048; ++k)
        ASSERT_EQ (plain.getSample (0, k), wet.getSample (0, k)) << k;

    // Guards the check above, which would also pass if the reverb had never run.
    auto outputDiffers = false;
    for (int k = 0; k < 2048; ++k)
        outputDiffers = outputDiffers || std::abs (plain.getSample (2, k) - wet.getSample (2, k)) > 1.0e-3f;
    EXPECT_TRUE (outputDiffers);
}

TEST (SamplerEngineTest, OutputFadeLimits)
{
    struct Case { double rate; int block; float seconds; int blocksToSilence; };
    // The last number is the fade length in samples divided by the block size, rounded up: 441 /
    // 64 gives 7, 1.28 s at 44100 Hz is 56448 samples or exactly 128 blocks, and 80 / 10 gives 8.
    const Case cases[] {
        { 44100.0, 64, 0.0f, 7 },      // 0.01 s at least: 441 samples
        { 44100.0, 441, 1.28f, 128 },
        { 4000.0, 10, 0.01f, 8 },      // rates below 8000 count as 8000: 80 samples
    };

    for (const auto& c : cases)
    {
        SamplerEngine engine;
        engine.prepareToPlay (c.rate, c.block, 2);
        engine.fadeSeconds.store (c.seconds);
        engine.fadeTarget.store (0.0f);
        juce::AudioBuffer<float> buffer (2, c.block);

        for (int b = 0; b < c.blocksToSilence; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, c.block);

            // The ramp has to start from the level the previous call left, or there would be a
            // step between blocks. With an input of 1 the first sample is the gain itself.
            const auto before = engine.fadeLevel.load();
            engine.applyOutputFade (buffer, c.block);
            EXPECT_NEAR (buffer.getSample (0, 0), before, 1.0e-6);

            if (b < c.blocksToSilence - 1)
            {
                // Staying above zero until the last block, together with the exact zero after the
                // loop, rules out a fade that is too short as well as one that is too long.
                ASSERT_GT (engine.fadeLevel.load(), 0.0f) << c.rate << " block " << b;
            }
        }

        EXPECT_EQ (engine.fadeLevel.load(), 0.0f) << c.rate;

        // Back up to 1, after which the output passes untouched.
        engine.fadeTarget.store (1.0f);
        for (int b = 0; b < c.blocksToSilence + 1; ++b)
            engine.applyOutputFade (buffer, c.block);
        EXPECT_EQ (engine.fadeLevel.load(), 1.0f);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.3f, c.block);
        engine.applyOutputFade (buffer, c.block);
        EXPECT_EQ (buffer.getSample (1, c.block - 1), 0.3f);
    }
}

TEST (SamplerEngineTest, NonFiniteOutputIsFlaggedOnceWithItsSide)
{
    Rig rig;
    rig.flatEnvelope (1);
    rig.flatEnvelope (2);
    rig.add (Rig::zoneFor (rig.sine (441.0)), 1);
    rig.add (Rig::zoneFor (rig.sine (441.0)), 2);

    // A pan of minus infinity keeps the left side finite and makes the right side infinite.
    rig.engine.setChannelGainPan (1, 0.0f, -std::numeric_limits<float>::infinity());
    rig.engine.setChannelGainPan (2, 0.0f, std::numeric_limits<float>::infinity());

    // Infinite pans alone must not raise the flag while nothing sounds; a side of -1 means that
    // none has been recorded.
    rig.render (1024);
    EXPECT_FALSE (rig.engine.nonFiniteSeen.load());
    EXPECT_EQ (rig.engine.nonFiniteSide.load(), -1);

    rig.noteOn (1024, 60, 1.0f, 1);
    rig.render (1024);
    EXPECT_TRUE (rig.engine.nonFiniteSeen.load());
    EXPECT_EQ (rig.engine.nonFiniteSide.load(), 1);

    rig.noteOn (2048, 60, 1.0f, 2); // left side this time: changes nothing
    rig.render (1024);
    // The side recorded first stays, with 1 standing for the right.
    EXPECT_EQ (rig.engine.nonFiniteSide.load(), 1);
}

TEST (SamplerEngineTest, ChannelQueries)
{
    Rig rig;
    auto low = Rig::zoneFor (rig.sine (441.0), 40);
    low.loNote = 30;
    low.hiNote = 50;
    low.name = "low";
    auto high = Rig::zoneFor (rig.sine (441.0, 2.0), 70);
    high.loNote = 51;
    high.hiNote = 90;
    high.loVelocity = 64;
    high.loopEnabled = true;
    high.roundRobin = 1;
    rig.add (low, 3);
    rig.add (high, 3);

    // No key range can produce -7, so the value shows whether the call wrote to its outputs. A
    // failed query must leave them alone.
    int lo = -7, hi = -7;
    EXPECT_TRUE (rig.engine.getChannelKeyRange (3, lo, hi));
    EXPECT_EQ (lo, 30);
    EXPECT_EQ (hi, 90);
    lo = hi = -7;
    EXPECT_FALSE (rig.engine.getChannelKeyRange (4, lo, hi));
    EXPECT_FALSE (rig.engine.getChannelKeyRange (17, lo, hi));
    EXPECT_EQ (lo, -7);

    EXPECT_TRUE (rig.engine.hasSoundFor (3, 30));
    EXPECT_FALSE (rig.engine.hasSoundFor (3, 91));
    EXPECT_FALSE (rig.engine.hasSoundFor (2, 40));
    EXPECT_EQ (rig.engine.getZoneNameFor (3, 45), "low");
    // Note 60 lies in the second zone, which was given no name, so an empty answer does not mean
    // that the key is silent.
    EXPECT_EQ (rig.engine.getZoneNameFor (3, 60), "");

    const auto stats = rig.engine.getChannelStats (3);
    EXPECT_EQ (stats.sampleCount, 2);
    EXPECT_EQ (stats.lowestRoot, 40);
    EXPECT_EQ (stats.highestRoot, 70);
    // Layers are counted as distinct velocity ranges, even though these two zones share no key.
    EXPECT_EQ (stats.velocityLayers, 2);
    EXPECT_EQ (stats.maxChannels, 1);
    EXPECT_EQ (stats.maxSampleRate, 44100.0);
    EXPECT_TRUE (stats.hasLoops);
    EXPECT_TRUE (stats.hasRoundRobins);
    EXPECT_NEAR (stats.longestSeconds, 2.0, 1.0e-6);
    EXPECT_EQ (rig.engine.getChannelStats (5).sampleCount, 0);
    EXPECT_EQ (rig.engine.getChannelName (18), "");
    // Adding zones directly gives the channel sounds but does not make it count as holding an
    // instrument.
    EXPECT_FALSE (rig.engine.hasChannelInstrument (3));
}

TEST (SamplerEngineTest, RenderingAllocatesNothing)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    Rig rig (48000.0, 512);

    for (int channel = 1; channel <= 16; ++channel)
    {
        for (int take = 1; take <= 3; ++take)
        {
            auto zone = Rig::zoneFor (rig.sine (200.0 + 50.0 * take), 60);
            zone.roundRobin = take;
            zone.loopEnabled = true;
            zone.loopStart = 1000;
            zone.loopEnd = 40000;
            // Takes 1 and 3 start at key 21 and take 2 at key 20, so each channel has two
            // different key ranges and therefore more than one turn to keep.
            zone.loNote = 20 + take % 2;
            rig.add (zone, channel);
        }

        rig.engine.setChannelGlide (channel, channel % 2 == 0, 0.05f);
        rig.engine.setChannelFilter (channel, 3000.0f, 1.0f);
        ChannelStripSettings s;
        // Some channels combine effects: 12 has reverb and delay, 15 has reverb and chorus.
        s.reverbEnabled = channel % 3 == 0;
        s.delayEnabled = channel % 4 == 0;
        s.chorusEnabled = channel % 5 == 0;
        rig.engine.setChannelStripParameters (channel, s);
    }

    // More notes than voices, so that stealing runs, and first hits of new round-robin groups.
    std::vector<juce::MidiBuffer> blocks (40);
    // Built ahead of the count, because adding MIDI events can itself allocate. The latest event
    // sits at 5 * 80 + 40 = 440, inside the 512-sample block.
    for (int b = 0; b < 40; ++b)
        for (int e = 0; e < 6; ++e)
        {
            const auto channel = 1 + (b * 6 + e) % 16;
            const auto note = 30 + (b * 7 + e * 5) % 60;
            blocks[(size_t) b].addEvent (juce::MidiMessage::noteOn (channel, note, 0.8f), e * 80);
            blocks[(size_t) b].addEvent (juce::MidiMessage::pitchWheel (channel, 4000 + e * 1000), e * 80 + 3);
            if (b > 2)
                blocks[(size_t) b].addEvent (juce::MidiMessage::noteOff (channel, 30 + ((b - 3) * 7 + e * 5) % 60), e * 80 + 40);
        }

    juce::AudioBuffer<float> output (2, 512), dry (2, 512);
    output.clear();
    // One block runs before counting starts. It carries no notes, so the first note-ons and first
    // round-robin hits still fall inside the counted part.
    rig.engine.renderNextBlock (output, {}, 512, &dry);

    AllocationCounter allocations;

    for (int b = 0; b < 40; ++b)
    {

        // The setters are called between blocks inside the counted part, so they are held to the
        // same rule as rendering.
        for (int channel = 1; channel <= 16; ++channel)
        {
            rig.engine.setChannelGainPan (channel, -3.0f + (float) (b % 3), 0.1f * (float) (channel % 3));
            rig.engine.setChannelEnvelope (channel, { 0.005f, 0.1f, 0.7f, 0.05f });
            rig.engine.setChannelFilter (channel, 2000.0f + 100.0f * (float) b, 0.9f);
        }

        if (b == 20)
            rig.engine.fadeOutChannelVoices (3);

        output.clear();
        rig.engine.renderNextBlock (output, blocks[(size_t) b], 512, &dry);
        rig.engine.applyOutputFade (output, 512);
    }

    EXPECT_EQ (allocations.count(), 0);
    // Shows that the blocks really produced voices; an idle engine would also allocate nothing.
    EXPECT_GT (rig.activeVoices(), 0);
    EXPECT_FALSE (rig.engine.nonFiniteSeen.load());
}
} // namespace
