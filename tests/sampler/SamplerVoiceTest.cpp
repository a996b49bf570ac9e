/*
 * Renders short synthetic zones through the engine and checks the voice's pitch, level and
 * lifetime against values worked out by hand. A test sets up the channel, adds a zone, starts a
 * note and renders; it then reads back single output samples, measured windows or the voice's own
 * state. Sample positions run on across successive render calls, so an event has to be placed
 * before the render that covers it. Calls on the engine and the synth count channels from 1.
 */
#include "SamplerEngineHarness.h"

#include <cmath>

namespace
{
using namespace SamplerEngineHarness;

double dB (double ratio)    { return 20.0 * std::log10 (ratio); }

TEST (SamplerVoiceTest, PitchAtRootOctaveAndBend)
{
    struct Case { int note; int wheel; double expectedHz; };
    // 8192 is the wheel's centre and 0 the full bend down, two semitones here: 441 x 2^(-2/12) is
    // about 392.9 Hz.
    const Case cases[] {
        { 60, 8192, 441.0 },
        { 72, 8192, 882.0 },
        { 48, 8192, 220.5 },
        { 60, 0, 441.0 * std::pow (2.0, -2.0 / 12.0) },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.flatEnvelope();
        rig.add (Rig::zoneFor (rig.sine (441.0), 60));
        rig.pitchWheel (0, c.wheel);
        rig.noteOn (0, c.note);
        rig.render (4096);

        auto* voice = rig.firstActiveVoice();
        ASSERT_NE (voice, nullptr);

        if (c.note == 60 && c.wheel == 8192)
        {
            // Exact, not near: an unbent root note must step through the data at precisely one
            // frame per sample.
            EXPECT_EQ (voice->pitchRatio, 1.0);
        }
        if (c.wheel == 0)
        {
            EXPECT_DOUBLE_EQ (voice->pitchRatio, std::pow (2.0, -2.0 / 12.0));
        }

        rig.render (20000 - 4096);
        const auto a = rig.analyse ({ { 2000, 20000 } });
        EXPECT_NEAR (a[0].freq, c.expectedHz, 0.05) << "note " << c.note << " wheel " << c.wheel;
    }
}

TEST (SamplerVoiceTest, SourceRateIsConvertedToTheOutputRate)
{
    Rig rig (48000.0);
    rig.flatEnvelope();
    // The voice has to advance 22050 / 48000, about 0.459 frames per output sample. Played frame
    // for frame the tone would come out at 960 Hz.
    rig.add (Rig::zoneFor (rig.sine (441.0, 1.0, 22050.0), 60));
    rig.noteOn (0, 60);
    rig.render (20000);
    EXPECT_NEAR (rig.analyse ({ { 2000, 20000 } })[0].freq, 441.0, 0.05);
}

TEST (SamplerVoiceTest, FadeInLastsTwoMillisecondsAtEachRate)
{
    struct Case { double rate; int length; };

    for (const auto& c : { Case { 44100.0, 88 }, Case { 48000.0, 96 }, Case { 96000.0, 192 } })
    {
        Rig rig (c.rate);
        rig.flatEnvelope();
        rig.add (Rig::zoneFor (rig.constant()));
        rig.noteOn (0, 60);
        rig.render (1000);

        // A constant 0.5, centred (0.25 per side); the low-pass settles within some 40 samples.
        for (int k = 40; k < c.length + 50; ++k)
        {
            // The first sample already carries one step, 1/88 at 44.1 kHz (88.2 samples with the
            // fraction dropped), and sample 87 is the first at full weight.
            const auto weight = std::min (1.0, (k + 1) / (double) c.length);
            ASSERT_NEAR (rig.at (0, k), 0.25 * weight, 2.0e-4) << "rate " << c.rate << " sample " << k;
            ASSERT_NEAR (rig.at (1, k), 0.25 * weight, 2.0e-4);
        }

        EXPECT_LT (std::abs (rig.at (0, 0)), 0.25 / c.length * 1.5);
    }
}

TEST (SamplerVoiceTest, OneShotEndsWithEightMillisecondFade)
{
    Rig rig;
    rig.flatEnvelope();
    rig.add (Rig::zoneFor (rig.constant()));
    rig.noteOn (0, 60);
    rig.render (44100 + 512);

    // 352.8 output samples before the data ends the level starts falling linearly.
    EXPECT_NEAR (rig.at (0, 44100 - 400), 0.25, 1.0e-4);

    // With 100 samples left the level is 0.25 x 100 / 352.8, about 0.071.
    for (const int left : { 300, 200, 100, 10 })
        EXPECT_NEAR (rig.at (0, 44100 - left), 0.25 * left / 352.8, 2.0e-4) << left;

    EXPECT_EQ (rig.at (0, 44100), 0.0f);
    EXPECT_EQ (rig.activeVoices(), 0);
}

TEST (SamplerVoiceTest, ForcedFadeWeightsDownToOneOverLengthThenEnds)
{
    Rig rig;
    rig.flatEnvelope();
    rig.add (Rig::zoneFor (rig.constant()));
    rig.noteOn (0, 60);
    rig.render (1024);
    rig.engine.fadeOutChannelVoices (1);
    rig.render (1024);

    const auto n = 220; // 5 ms at 44.1 kHz

    // The first faded sample still has full weight, 220/220, and the last has 1/220, so the final
    // step to silence is no larger than the others.
    for (int m = 0; m < n; ++m)
        ASSERT_NEAR (rig.at (0, 1024 + m), 0.25 * (n - m) / n, 1.0e-5) << m;

    EXPECT_EQ (rig.at (0, 1024 + n), 0.0f);
    EXPECT_EQ (rig.activeVoices(), 0);
}

TEST (SamplerVoiceTest, ReleaseZeroEndsAfterOneSample)
{
    Rig rig (44100.0, 1);
    rig.flatEnvelope (1, 0.0f);
    rig.add (Rig::zoneFor (rig.constant()));
    rig.noteOn (0, 60);
    rig.render (1000);
    EXPECT_NEAR (rig.at (0, 999), 0.25, 1.0e-4);

    // Tail-off is allowed, so the call itself does not cut the voice: it counts as active until
    // the next render, whose single sample is already silent.
    rig.engine.getSynth().noteOff (1, 60, 1.0f, true);
    EXPECT_EQ (rig.activeVoices(), 1);
    rig.render (1);
    EXPECT_EQ (rig.activeVoices(), 0);
    EXPECT_EQ (rig.at (0, 1000), 0.0f);
}

TEST (SamplerVoiceTest, ReleaseFallsFromCurrentLevelOverReleaseTime)
{
    Rig rig;
    rig.flatEnvelope (1, 0.1f);
    rig.add (Rig::zoneFor (rig.constant()));
    rig.noteOn (0, 60);
    rig.noteOff (2000, 60);
    rig.render (2000 + 4410 + 512);

    EXPECT_NEAR (rig.at (0, 2000 + 2205), 0.125, 1.0e-3);
    EXPECT_EQ (rig.at (0, 2000 + 4410 + 10), 0.0f);
    EXPECT_EQ (rig.activeVoices(), 0);
}

// The processor hands every channel its settings again on every block; a note released before it
// reached its sustain level must still fall from where it was over the whole release time.
TEST (SamplerVoiceTest, ReleaseKeepsItsCourseWhenTheSameSettingsArriveEveryBlock)
{
    Rig rig;
    // Attack 1 s, decay 0.1 s, full sustain, release 0.1 s. The note off at sample 2205 comes 0.05
    // s into the attack, so the level has only reached 0.25 x 0.05 = 0.0125.
    const juce::ADSR::Parameters settings { 1.0f, 0.1f, 1.0f, 0.1f };
    rig.engine.setChannelEnvelope (1, settings);
    rig.add (Rig::zoneFor (rig.constant()));
    rig.noteOn (0, 60);
    rig.noteOff (2205, 60);

    for (int block = 0; block < 20; ++block)
    {
        rig.engine.setChannelEnvelope (1, settings);
        rig.render (512);
    }

    const auto atRelease = rig.at (0, 2204);
    EXPECT_NEAR (atRelease, 0.25 * 0.05, 2.0e-4);
    // Halfway through the 4410 samples of release. With a slope meant for a fall from full level,
    // the note would be silent after about 220 samples.
    EXPECT_NEAR (rig.at (0, 2205 + 2205), 0.5 * atRelease, 2.0e-4);
    EXPECT_EQ (rig.at (0, 2205 + 4410 + 10), 0.0f);
}

TEST (SamplerVoiceTest, GainAndPanLaws)
{
    struct Case { double zoneDb, zonePan; float channelDb, channelPan, velocity; double left, right; };
    // The constant is 0.5, and a centred zone puts half of it on each side. Zone pan moves the
    // signal across, so hard left gives 0.5 and 0. Channel pan is a balance that only turns the
    // far side down: at 0.5 the left drops to 0.125 while the right stays at 0.25. Velocity scales
    // linearly.
    const Case cases[] {
        { 0.0, 0.0, 0.0f, 0.0f, 1.0f, 0.25, 0.25 },
        { 0.0, -1.0, 0.0f, 0.0f, 1.0f, 0.5, 0.0 },
        { 0.0, 1.0, 0.0f, 0.0f, 1.0f, 0.0, 0.5 },
        { -6.0206, 0.0, 0.0f, 0.0f, 1.0f, 0.125, 0.125 },
        { 0.0, 0.0, -6.0206f, 0.0f, 1.0f, 0.125, 0.125 },
        { 0.0, 0.0, 0.0f, 0.5f, 1.0f, 0.125, 0.25 },
        { 0.0, 0.0, 0.0f, -1.0f, 1.0f, 0.25, 0.0 },
        { 0.0, 0.0, 0.0f, 0.0f, 0.5f, 0.125, 0.125 },
        { -100.0, 0.0, 0.0f, 0.0f, 1.0f, 0.0, 0.0 },
        { 0.0, 0.0, -100.0f, 0.0f, 1.0f, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.flatEnvelope();
        auto zone = Rig::zoneFor (rig.constant());
        zone.gainDb = c.zoneDb;
        zone.pan = c.zonePan;
        rig.add (zone);
        rig.engine.setChannelGainPan (1, c.channelDb, c.channelPan);
        rig.engine.getSynth().noteOn (1, 60, c.velocity);
        rig.render (12000);

        const auto a = rig.analyse ({ { 2000, 12000 } });
        ASSERT_EQ (a[0].rms.size(), 2u);
        EXPECT_NEAR (a[0].rms[0], c.left, 1.0e-4) << c.zoneDb << " " << c.zonePan << " " << c.channelDb << " " << c.channelPan;
        EXPECT_NEAR (a[0].rms[1], c.right, 1.0e-4) << c.zoneDb << " " << c.zonePan << " " << c.channelDb << " " << c.channelPan;
    }
}

TEST (SamplerVoiceTest, LiveGainChangeIsSmoothedOverThreeMilliseconds)
{
    Rig rig;
    rig.flatEnvelope();
    rig.add (Rig::zoneFor (rig.constant()));
    rig.noteOn (0, 60);
    rig.render (2048);
    rig.engine.setChannelGainPan (1, -6.0206f, 0.0f);
    rig.render (2048);

    // Share of the remaining distance covered per sample, about 0.0075 for a time constant of
    // 132.3 samples. The first sample after the change is therefore about 0.2491, and one time
    // constant later about 0.171.
    const auto step = 1.0 - std::exp (-1.0 / (44100.0 * 0.003));
    EXPECT_NEAR (rig.at (0, 2048), 0.25 - 0.125 * step, 1.0e-5);
    EXPECT_NEAR (rig.at (0, 2048 + 132), 0.125 + 0.125 * std::exp (-1.0), 2.0e-3); // one time constant
    EXPECT_NEAR (rig.at (0, 4000), 0.125, 1.0e-4);
}

TEST (SamplerVoiceTest, LowPassIsThreeDecibelsDownAtItsCutoff)
{
    auto levelAt = [] (double hz, float cutoff)
    {
        Rig rig;
        rig.flatEnvelope();
        rig.engine.setChannelFilter (1, cutoff, 0.7071f);
        rig.add (Rig::zoneFor (rig.sine (hz)));
        rig.noteOn (0, 60);
        rig.render (20000);
        return rig.analyse ({ { 4000, 20000 } })[0].rms[0];
    };

    // Both the 1 kHz and the 2 kHz level are compared with an open filter, so only the effect of
    // the cutoff is measured.
    const auto open = levelAt (1000.0, 20000.0f);
    EXPECT_NEAR (dB (open / (0.5 * std::sqrt (0.5))), 0.0, 0.05);
    EXPECT_NEAR (dB (levelAt (1000.0, 1000.0f) / open), -3.01, 0.05);
    // An octave above the cutoff a second-order Butterworth response is down 10 x log10 (1 + 2^4),
    // about 12.3 dB.
    EXPECT_NEAR (dB (levelAt (2000.0, 1000.0f) / levelAt (2000.0, 20000.0f)), -12.3, 0.5);
}

TEST (SamplerVoiceTest, CutoffAboveNyquistStaysFinite)
{
    Rig rig (32000.0);
    rig.flatEnvelope();
    rig.add (Rig::zoneFor (rig.sine (441.0)));
    rig.noteOn (0, 60);
    rig.render (8000);
    EXPECT_FALSE (rig.engine.nonFiniteSeen.load());
    EXPECT_NEAR (rig.analyse ({ { 2000, 8000 } })[0].rms[0], 0.5 * std::sqrt (0.5), 0.01);
}

TEST (SamplerVoiceTest, GlideTakesItsTimeGeometrically)
{
    struct Case { float seconds; int steps; };

    // 0.1 s is 4410 steps and 1 ms is 44. A glide time of zero still takes 44 steps, so the pitch
    // does not jump even then.
    for (const auto& c : { Case { 0.1f, 4410 }, Case { 0.001f, 44 }, Case { 0.0f, 44 } })
    {
        Rig rig;
        // With no release the first note is gone after the next sample, so firstActiveVoice()
        // below finds the new one.
        rig.flatEnvelope (1, 0.0f);
        rig.engine.setChannelGlide (1, true, c.seconds);
        rig.add (Rig::zoneFor (rig.sine (441.0, 2.0)));
        rig.noteOn (0, 60);
        rig.render (4410);

        auto* first = rig.firstActiveVoice();
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first->pitchRatio, 1.0) << "the first note of a channel does not glide";

        rig.noteOff (4410, 60);
        rig.noteOn (4410, 72);
        rig.render (1);
        auto* voice = rig.firstActiveVoice();
        ASSERT_NE (voice, nullptr);
        EXPECT_EQ (voice->getCurrentlyPlayingNote(), 72);
        EXPECT_EQ (voice->glideStepsLeft, c.steps - 1) << c.seconds;

        rig.render (c.steps / 2 - 1);
        // Half the steps are done. A geometric glide over an octave stands at the square root of 2
        // here; a linear one would stand at 1.5.
        EXPECT_NEAR (voice->pitchRatio, std::sqrt (2.0), 0.001) << c.seconds;
        rig.render (c.steps - c.steps / 2);
        EXPECT_EQ (voice->pitchRatio, 2.0) << c.seconds;

        if (c.steps == 4410)
        {
            rig.render (12000);
            // The second window lies 300 to 1300 samples into the glide, where the pitch climbs
            // from about 462 to 541 Hz. Without a glide it would already read 882.
            const auto a = rig.analyse ({ { 4410 + 4410 + 200, 4410 + 4410 + 12000 }, { 4410 + 300, 4410 + 1300 } });
            EXPECT_NEAR (a[0].freq, 882.0, 0.1);
            EXPECT_LT (a[1].freq, 530.0);
        }
    }
}

TEST (SamplerVoiceTest, LoopsAndUncheckedLoopPoints)
{
    struct Case { juce::int64 start, end; bool sustains; };
    const Case cases[] {
        { 100, 40000, true },
        { 100, 1000000, true },   // loop end beyond the data: jumps back when the data ends
        { -5, 40000, false },     // start outside the data: played once
        { 50000, 60000, false },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.flatEnvelope();
        auto zone = Rig::zoneFor (rig.constant());
        zone.loopEnabled = true;
        zone.loopStart = c.start;
        zone.loopEnd = c.end;
        rig.add (zone);
        rig.noteOn (0, 60);
        // Two seconds against one second of data: a zone played once has ended by then, a looping
        // one still sounds.
        rig.render (44100 * 2);

        EXPECT_EQ (rig.activeVoices(), c.sustains ? 1 : 0) << c.start << ".." << c.end;

        if (c.sustains)
        {
            const auto a = rig.analyse ({ { 2000, 88000 } });
            EXPECT_NEAR (a[0].rms[0], 0.25, 1.0e-3);
        }
    }
}

TEST (SamplerVoiceTest, SoundWithoutFramesEndsAtOnce)
{
    Rig rig;
    Zone zone;
    zone.sampleFile = rig.scratch.file ("missing.wav");
    juce::ReferenceCountedObjectPtr<SamplerSound> empty (new SamplerSound (zone, rig.formats, 1, false));
    ASSERT_EQ (empty->numFrames, 0);
    rig.engine.getSynth().addSound (empty.get());
    rig.noteOn (0, 60);
    rig.render (512);
    EXPECT_EQ (rig.activeVoices(), 0);
    EXPECT_EQ (rig.out.getMagnitude (0, 512), 0.0f);
}

TEST (SamplerVoiceTest, MonoOutputGetsTheAverageOfBothSides)
{
    Rig rig (44100.0, 512, 1);
    rig.flatEnvelope();
    auto zone = Rig::zoneFor (rig.constant());
    zone.pan = -1.0;
    rig.add (zone);
    rig.noteOn (0, 60);
    rig.render (4096);
    // Hard left gives 0.5 and 0, so the average is 0.25. Adding the sides, or taking just the
    // left, would give 0.5.
    EXPECT_NEAR (rig.at (0, 3000), 0.25, 1.0e-4);
}
} // namespace
