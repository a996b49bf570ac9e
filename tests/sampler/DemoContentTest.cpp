// The demo the build writes (VESK_DEMO_DIR): its template reads back, every part's instrument loads
// on the part's channel, and the whole piece, played offline through the generative engine and the
// sampler as the processor joins them, is audible from the first measure without clipping.

#include "TestSupport.h"
#include "engine/GenerativeEngine.h"
#include "engine/TemplateContainer.h"
#include "sampler/SamplerEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

namespace
{
const juce::File demoFolder { VESK_DEMO_DIR };

juce::File demoTemplateIn (const juce::File& folder)
{
    return folder.getChildFile ("VESK Demo.vtp");
}

// Levels are floored at 1.0e-12, so silence gives -240 dB rather than minus infinity, and a failed
// comparison prints a usable number. The -40 dB limit used by the tests below is a linear level of
// 0.01.
double decibels (double level)
{
    return 20.0 * std::log10 (std::max (level, 1.0e-12));
}

// A part's sound settings as the processor hands them to its channel. The master effects are the
// processor's own and are left out here.
void applyPartSettings (SamplerEngine& sampler, const GenerativeTemplate& t, size_t index)
{
    const auto& p = t.parts[index];
    // The channel comes from the part's place in the list, not from its midiChannel field. The two
    // agree for the demo, which the template test checks.
    const auto channel = (int) index + 1;
    // At the demo's 96 BPM a beat lasts 60000 / 96 = 625 ms.
    const auto beatMs = 60000.0 / t.tempoBpm;

    sampler.setChannelEnvelope (channel, { p.attack, p.decay, p.sustain, p.release });
    sampler.setChannelGainPan (channel, p.gainDb, p.pan);
    sampler.setChannelFilter (channel, p.filterCutoff, p.filterResonance);

    // Fields not set below keep the struct's own defaults.
    ChannelStripSettings s;
    s.reverbEnabled = p.reverbEnabled;
    s.reverbType = p.reverbType;
    s.reverbRoomSize = p.reverbRoomSize;
    s.reverbDamping = p.reverbDamping;
    s.reverbMix = p.reverbMix;
    s.reverbDiffuseSharp = p.reverbDiffuseSharp;
    s.reverbBeforeDelay = p.reverbBeforeDelay;
    s.delayEnabled = p.delayEnabled;
    s.delayType = p.delayType;
    // A synced delay ignores delayTimeMs and follows the tempo: a division of one beat gives 625
    // ms at 96 BPM, half a beat 312.5 ms.
    s.delayTimeMs = p.delaySyncEnabled ? (float) (syncDivisionBeats (p.delaySyncDivision) * beatMs) : p.delayTimeMs;
    s.delayFeedback = p.delayFeedback;
    s.delayMix = p.delayMix;
    s.chorusEnabled = p.chorusEnabled;
    s.chorusType = p.chorusType;
    // The chorus takes a rate where the delay takes a time, so the synced length is inverted: one
    // beat of 625 ms becomes 1000 / 625 = 1.6 cycles per second.
    s.chorusRate = p.chorusSyncEnabled ? (float) (1000.0 / (syncDivisionBeats (p.chorusSyncDivision) * beatMs)) : p.chorusRate;
    s.chorusDepth = p.chorusDepth;
    s.chorusMix = p.chorusMix;
    sampler.setChannelStripParameters (channel, s);
}

// The demo template loaded into a generative engine and its instruments into a sampler, both at
// 48 kHz in blocks of 512, rendered into one long stereo buffer.
class DemoRig
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int block = 512;

    // The rig has no audio device or host. Both engines are set up here, before load() gives them
    // any content, and the seed is passed to the generator so that tests can choose different
    // random sequences.
    explicit DemoRig (juce::int64 seed = 1)
    {
        generator.clearTemplate();
        generator.setSampleRate (rate);
        generator.random.setSeed (seed);
        sampler.prepareToPlay (rate, block, 2);
        sampler.prepareChannelStrips ({ rate, (juce::uint32) block, 2 });
        midi.ensureSize (8192);
    }

    // Fails the calling test when the template or an instrument doesn't load.
    void load (const juce::File& folder = demoFolder)
    {
        // An ASSERT_ macro only returns from this function and can leave the rig partly loaded, so
        // callers check HasFatalFailure() before they use it.
        juce::String error;
        const auto file = demoTemplateIn (folder);
        // The file is read twice: this copy supplies the instrument paths, the part settings and
        // the values the tests compare, while the generator loads its own below.
        const auto read = GenerativeTemplate::loadFromFile (file, error);
        ASSERT_TRUE (read.has_value()) << error;
        demo = *read;
        ASSERT_TRUE (generator.loadTemplate (file, error)) << error;

        for (size_t i = 0; i < demo.parts.size(); ++i)
        {
            ASSERT_TRUE (sampler.loadInstrumentForChannel ((int) i + 1, demo.parts[i].instrument, error))
                << demo.parts[i].name << ": " << error;
            applyPartSettings (sampler, demo, i);
        }
    }

    // Renders the piece on; with onlyChannel set, the sampler hears that channel's notes alone.
    void render (double seconds, int onlyChannel = 0)
    {
        const auto total = (int) std::lround (seconds * rate);
        // Rendering appends: a second call carries on from the engines' current state, and setSize
        // keeps the audio already in the buffer while clearing the new space.
        const auto start = out.getNumSamples();
        out.setSize (2, start + total, true, true);
        juce::AudioBuffer<float> buffer (2, block);

        for (int done = 0; done < total; done += block)
        {
            // The last block may be short. Five seconds are 240000 samples, which is 468 full
            // blocks and one of 384.
            const auto n = std::min (block, total - done);
            midi.clear();
            generator.renderNextBlock (midi, n);

            juce::MidiBuffer heard;

            for (const auto metadata : midi)
            {
                const auto m = metadata.getMessage();

                if (m.isNoteOn())
                {
                    // Notes are counted before the channel filter, so the statistics cover all
                    // parts even when the sampler hears just one of them.
                    noteOns[(size_t) m.getChannel()] += 1;
                    keysOn[(size_t) m.getChannel()].insert (m.getNoteNumber());

                    // Positions count from the start of the whole rendering: a note at sample 88
                    // of the third block of a first call is stored as 1024 + 88 = 1112.
                    if (firstNoteOn[(size_t) m.getChannel()] < 0)
                        firstNoteOn[(size_t) m.getChannel()] = start + done + metadata.samplePosition;
                }

                // The filter takes whole messages, so a channel's note-offs and controllers pass
                // or drop together with its note-ons.
                if (onlyChannel == 0 || m.getChannel() == onlyChannel)
                    heard.addEvent (m, metadata.samplePosition);
            }

            buffer.clear();
            sampler.renderNextBlock (buffer, heard, n, nullptr);

            for (int side = 0; side < 2; ++side)
                out.copyFrom (side, start + done, buffer, side, 0, n);
        }
    }

    double rmsDb (int side, int from = 0, int length = -1) const
    {
        // A negative length means everything from the start position to the end of the rendering.
        const auto n = length < 0 ? out.getNumSamples() - from : length;
        return decibels ((double) out.getRMSLevel (side, from, n));
    }

    GenerativeTemplate demo;
    GenerativeEngine generator;
    SamplerEngine sampler;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> out;
    // MIDI channels run from 1 to 16, so 17 slots let a channel number index these arrays
    // directly.
    std::array<int, 17> noteOns {};
    std::array<std::set<int>, 17> keysOn;
    // Zero is a valid position, so -1 marks a channel that has not played yet.
    std::array<juce::int64, 17> firstNoteOn = filledWith (-1);

private:
    // An initialiser of { -1 } would set the first slot alone and leave the others at zero, hence
    // the explicit fill.
    static std::array<juce::int64, 17> filledWith (juce::int64 v)
    {
        std::array<juce::int64, 17> a {};
        a.fill (v);
        return a;
    }
};

// Renders a single note on one channel of a rig that has loaded the demo.
double singleNoteDb (DemoRig& rig, int channel, int note, double holdSeconds, double windowSeconds)
{
    // The window must not be longer than the hold, as it is measured back from the hold's end. A 4
    // s hold with a 0.5 s window measures samples 168000 to 192000.
    const auto hold = (int) std::lround (holdSeconds * DemoRig::rate);
    const auto window = (int) std::lround (windowSeconds * DemoRig::rate);
    juce::AudioBuffer<float> buffer (2, DemoRig::block);
    juce::AudioBuffer<float> out (2, hold);

    for (int done = 0; done < hold; done += DemoRig::block)
    {
        const auto n = std::min (DemoRig::block, hold - done);
        juce::MidiBuffer midi;

        // The note starts at the first sample and no note-off follows, so it is held for the whole
        // rendering. The generator is not run, which keeps the parts' own notes out of the
        // measurement.
        if (done == 0)
            midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100), 0);

        buffer.clear();
        rig.sampler.renderNextBlock (buffer, midi, n, nullptr);

        for (int side = 0; side < 2; ++side)
            out.copyFrom (side, done, buffer, side, 0, n);
    }

    // The louder side of the window at the end of the hold.
    const auto from = hold - window;
    // Taking the louder side keeps a part that is panned to one side from being judged by its
    // quiet side.
    return decibels ((double) std::max (out.getRMSLevel (0, from, window), out.getRMSLevel (1, from, window)));
}

//==================================================================================================
struct ExpectedPart
{
    const char* name;
    int kind;
    const char* instrumentFile;
};

// The order matters: entry i belongs to channel i + 1. Other tests rely on it with fixed numbers,
// such as channel 2 for the pad and channel 3 for the drums.
const std::array<ExpectedPart, 4> expectedParts { {
    { "Bell", PartKind::Generative, "Demo Bell.vin" },
    { "Pad", PartKind::Generative, "Demo Pad.vin" },
    { "Drums", PartKind::Drum, "Demo Kit.vin" },
    { "Bass", PartKind::Generative, "Demo Bass.vin" },
} };

TEST (DemoContent, TemplateIsLockedAndReadsBackWithItsParts)
{
    juce::MemoryBlock bytes;
    // The raw bytes are examined first because the loader below returns only the decoded template,
    // which no longer shows how the file was stored.
    ASSERT_TRUE (demoTemplateIn (demoFolder).loadFileAsData (bytes)) << demoTemplateIn (demoFolder).getFullPathName();
    EXPECT_TRUE (TemplateContainer::isLocked (bytes));

    juce::String error;
    const auto t = GenerativeTemplate::loadFromFile (demoTemplateIn (demoFolder), error);
    ASSERT_TRUE (t.has_value()) << error;

    EXPECT_EQ (t->name, "VESK Demo");
    EXPECT_EQ (t->key, 2);  // D
    EXPECT_EQ (t->mode, 1); // Minor
    EXPECT_DOUBLE_EQ (t->tempoBpm, 96.0);
    EXPECT_TRUE (t->masterReverbEnabled);
    EXPECT_LE (t->masterReverbMix, 0.3f);
    // The loop below indexes both lists together, so a different count has to end the test here.
    ASSERT_EQ (t->parts.size(), expectedParts.size());

    for (size_t i = 0; i < expectedParts.size(); ++i)
    {
        const auto& part = t->parts[i];
        SCOPED_TRACE (expectedParts[i].name);
        EXPECT_EQ (part.name, expectedParts[i].name);
        EXPECT_EQ (part.kind, expectedParts[i].kind);
        EXPECT_EQ (part.midiChannel, (int) i + 1);
        EXPECT_EQ (part.instrument, demoFolder.getChildFile (expectedParts[i].instrumentFile));
        EXPECT_TRUE (part.instrument.existsAsFile());
        EXPECT_FALSE (part.muted);
        EXPECT_EQ (part.arrangeEnterMeasure, 1);
        EXPECT_EQ (part.arrangeLengthMeasures, 0); // no rests: the part plays throughout
        EXPECT_LE (part.pitchRangeLow, part.pitchRangeHigh);
    }

    EXPECT_FALSE (t->parts[0].chordMode);
    EXPECT_TRUE (t->parts[1].chordMode);

    std::set<int> laneKeys;

    for (const auto& lane : t->parts[2].drumLanes)
    {
        // Only the first drumSteps velocities are counted, so a lane whose hits all lie beyond
        // that length fails the check.
        const auto hits = std::count_if (lane.velocities.begin(), lane.velocities.begin() + t->parts[2].drumSteps,
                                         [] (auto v) { return v > 0; });
        EXPECT_GT (hits, 0) << "lane " << lane.key;
        laneKeys.insert (lane.key);
    }

    // These are the kick, snare and closed hat keys that the sound test below strikes one by one.
    EXPECT_EQ (laneKeys, (std::set<int> { 36, 38, 42 }));

    GenerativeEngine engine;
    EXPECT_TRUE (engine.loadTemplate (demoTemplateIn (demoFolder), error)) << error;
}

// The template names its instruments relative to itself, so the folder works wherever it is put.
TEST (DemoContent, FolderPlaysFromWhereverItIsCopied)
{
    // The stored text is checked here because a loaded template holds full file paths, which would
    // hide how the names were written.
    const auto text = TemplateContainer::readFile (demoTemplateIn (demoFolder));
    ASSERT_TRUE (text.has_value());
    const auto json = juce::JSON::parse (*text);
    const auto* parts = json["parts"].getArray();
    ASSERT_NE (parts, nullptr);

    for (const auto& part : *parts)
        EXPECT_FALSE (part["instrument"].toString().containsChar ('/')) << part["instrument"].toString();

    TestSupport::TempFolder copy;
    ASSERT_TRUE (demoFolder.copyDirectoryTo (copy.dir));

    DemoRig rig;
    rig.load (copy.dir);
    ASSERT_FALSE (::testing::Test::HasFatalFailure());

    for (size_t i = 0; i < rig.demo.parts.size(); ++i)
    {
        // Loading alone would not prove the point, since the original folder still exists and
        // could supply the instruments. The parent folder shows that they came from the copy.
        EXPECT_EQ (rig.demo.parts[i].instrument.getParentDirectory(), copy.dir) << rig.demo.parts[i].name;
        EXPECT_TRUE (rig.sampler.hasChannelInstrument ((int) i + 1));
    }
}

TEST (DemoContent, InstrumentsCoverWhatTheirPartsPlay)
{
    DemoRig rig;
    rig.load();
    ASSERT_FALSE (::testing::Test::HasFatalFailure());

    for (size_t i = 0; i < rig.demo.parts.size(); ++i)
    {
        const auto& part = rig.demo.parts[i];
        const auto channel = (int) i + 1;
        SCOPED_TRACE (part.name);

        if (part.kind == PartKind::Drum)
        {
            for (const auto& lane : part.drumLanes)
                EXPECT_TRUE (rig.sampler.hasSoundFor (channel, lane.key)) << "key " << lane.key;
        }
        else
        {
            // A chord may reach an octave above its root's range.
            const auto top = part.chordMode ? part.pitchRangeHigh + 12 : part.pitchRangeHigh;

            // The top is capped at the highest MIDI note: a chord part reaching up to 120 would
            // otherwise be checked to 132.
            for (int note = part.pitchRangeLow; note <= std::min (top, 127); ++note)
                EXPECT_TRUE (rig.sampler.hasSoundFor (channel, note)) << "note " << note;
        }
    }

    const auto bell = rig.sampler.getChannelStats (1);
    EXPECT_EQ (bell.velocityLayers, 2);
    EXPECT_GE (bell.sampleCount, 8);

    const auto pad = rig.sampler.getChannelStats (2);
    EXPECT_TRUE (pad.hasLoops);
    // The held pad test depends on this limit: it listens from 3.5 s to 4 s, when a sample shorter
    // than 3 s can sound only through its loop.
    EXPECT_LT (pad.longestSeconds, 3.0);
}

// Each drum of the kit and the pad's loop, heard on their own: a drum is audible just after it is
// struck, and a pad note held well past the end of its sample still sounds.
TEST (DemoContent, DrumsAndHeldPadSound)
{
    struct Case
    {
        const char* what;
        int channel;
        int note;
        double holdSeconds;
        double windowSeconds;
    };

    // The drum windows span the whole hold and so include the strike, while the pad is measured
    // over its last half second alone.
    const Case cases[] {
        { "kick", 3, 36, 0.1, 0.1 },
        { "snare", 3, 38, 0.1, 0.1 },
        { "closed hat", 3, 42, 0.05, 0.05 },
        { "pad held", 2, 62, 4.0, 0.5 },
    };

    for (const auto& c : cases)
    {
        // A fresh rig for each case keeps the tail of one sound out of the next measurement.
        DemoRig rig;
        rig.load();
        ASSERT_FALSE (::testing::Test::HasFatalFailure());

        const auto level = singleNoteDb (rig, c.channel, c.note, c.holdSeconds, c.windowSeconds);
        EXPECT_GT (level, -40.0) << c.what;
    }
}

// Eight seconds (more than three measures at 96 BPM) of the whole demo for a few seeds.
TEST (DemoContent, PlaysAudiblyFromTheFirstMeasureWithoutClipping)
{
    for (const juce::int64 seed : { 1, 2, 3 })
    {
        SCOPED_TRACE ("seed " + juce::String (seed));
        DemoRig rig (seed);
        rig.load();
        ASSERT_FALSE (::testing::Test::HasFatalFailure());
        rig.render (8.0);

        // With four beats to the measure, 96 BPM gives 4 x 625 ms = 2.5 s, or 120000 samples.
        const auto measure = rig.generator.measureSamples();

        for (int channel = 1; channel <= (int) rig.demo.parts.size(); ++channel)
        {
            EXPECT_GT (rig.noteOns[(size_t) channel], 0) << "channel " << channel;
            // A channel that never played holds -1, which would pass the upper limit below, so the
            // lower limit is checked as well.
            EXPECT_GE (rig.firstNoteOn[(size_t) channel], 0) << "channel " << channel;
            EXPECT_LT (rig.firstNoteOn[(size_t) channel], measure) << "channel " << channel;
        }

        // The sets must be equal: each lane has to be heard within the eight seconds, and no other
        // key may appear on the drum channel.
        EXPECT_EQ (rig.keysOn[3], (std::set<int> { 36, 38, 42 }));

        float peak = 0.0f;
        bool finite = true;

        for (int side = 0; side < 2; ++side)
        {
            for (int i = 0; i < rig.out.getNumSamples(); ++i)
            {
                const auto v = rig.out.getSample (side, i);
                // This is tracked apart from the peak because std::max keeps the old peak when the
                // new value is NaN, so a NaN would not show there.
                finite = finite && std::isfinite (v);
                peak = std::max (peak, std::abs (v));
            }

            EXPECT_GT (rig.rmsDb (side), -40.0) << "side " << side;

            // Already in the first measure.
            EXPECT_GT (rig.rmsDb (side, 0, (int) measure), -40.0) << "side " << side;
        }

        EXPECT_TRUE (finite);
        EXPECT_FALSE (rig.sampler.nonFiniteSeen.load());
        // Full scale is 1.0. The master effects are not part of this rendering, so the limit
        // applies to the sampler's own mix.
        EXPECT_LT (peak, 1.0f);
    }
}

// The drum part's notes alone, through the kit on channel 3.
TEST (DemoContent, DrumPartIsHeardOnItsChannel)
{
    DemoRig rig;
    rig.load();
    ASSERT_FALSE (::testing::Test::HasFatalFailure());
    // The generator still plays all the parts, but the sampler receives channel 3 alone, so the
    // level measured below can come only from the kit.
    rig.render (5.0, 3);

    EXPECT_GT (rig.noteOns[3], 8);

    for (int side = 0; side < 2; ++side)
        EXPECT_GT (rig.rmsDb (side), -40.0) << "side " << side;
}
} // namespace
