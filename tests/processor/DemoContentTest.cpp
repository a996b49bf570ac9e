// The demo the build writes (VESK_DEMO_DIR): its template reads back, the processor opens it with
// every part's instrument on the part's channel, and the whole piece, played through the
// processor's block (part strips, master effects and the output stage included), is audible from
// the first measure without reaching the safety limiter.

#include "TestSupport.h"
#include "engine/TemplateContainer.h"
#include "processor/TemplateSession.h"
#include "processor/VeskSamplerAudioProcessor.h"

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

double decibels (double level)
{
    return 20.0 * std::log10 (std::max (level, 1.0e-12));
}

// The demo opened in a processor prepared at 48 kHz in blocks of 512, as the program opens and
// plays it. Everything rendered goes into one long stereo buffer; the notes each block carried
// (the engine's and any played in) are counted per channel.
class DemoRig
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int block = 512;

    explicit DemoRig (juce::int64 randomSeed = 1) : seed (randomSeed) {}

    // Fails the calling test when the template or an instrument doesn't load.
    void load (const juce::File& folder = demoFolder)
    {
        juce::String error;
        const auto file = demoTemplateIn (folder);
        const auto read = GenerativeTemplate::loadFromFile (file, error);
        ASSERT_TRUE (read.has_value()) << error;
        demo = *read;

        ASSERT_TRUE (processor.openTemplateFile (file, error, false)) << error;
        ASSERT_TRUE (processor.getTemplateSession().getMissingInstrumentReport().isEmpty())
            << processor.getTemplateSession().getMissingInstrumentReport().joinIntoString ("; ");
        processor.getEngine().random.setSeed (seed);
        processor.prepareToPlay (rate, block);
    }

    // Silences every part but the one on `channel` through the engine's mute flags.
    void muteAllBut (int channel)
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (processor);
        for (size_t i = 0; i < demo.parts.size(); ++i)
            processor.getEngine().partMuted[i] = demo.parts[i].midiChannel != channel;
    }

    // Renders `seconds` on; `input` goes into the first block, as from a keyboard.
    void render (double seconds, const juce::MidiBuffer& input = {})
    {
        const auto total = (int) std::lround (seconds * rate);
        const auto start = out.getNumSamples();
        out.setSize (2, start + total, true, true);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);

        for (int done = 0; done < total; done += block)
        {
            const auto n = std::min (block, total - done);
            juce::AudioBuffer<float> buffer (2, n);
            midi.clear();
            if (done == 0)
                midi.addEvents (input, 0, -1, 0);

            processor.processBlock (buffer, midi);

            for (const auto metadata : midi)
            {
                const auto m = metadata.getMessage();
                if (! m.isNoteOn())
                    continue;
                const auto channel = (size_t) m.getChannel();
                noteOns[channel] += 1;
                keysOn[channel].insert (m.getNoteNumber());
                if (firstNoteOn[channel] < 0)
                    firstNoteOn[channel] = start + done + metadata.samplePosition;
            }

            for (int side = 0; side < 2; ++side)
                out.copyFrom (side, start + done, buffer, side, 0, n);
        }
    }

    double rmsDb (int side, int from = 0, int length = -1) const
    {
        const auto n = length < 0 ? out.getNumSamples() - from : length;
        return decibels ((double) out.getRMSLevel (side, from, n));
    }

    // The louder side over a stretch of the render.
    double louderRmsDb (int from, int length) const
    {
        return std::max (rmsDb (0, from, length), rmsDb (1, from, length));
    }

    const juce::int64 seed;
    GenerativeTemplate demo; // the template as read from the file, for what to expect
    VeskSamplerAudioProcessor processor;
    juce::AudioBuffer<float> out;
    std::array<int, 17> noteOns {};
    std::array<std::set<int>, 17> keysOn;
    std::array<juce::int64, 17> firstNoteOn = filledWith (-1);

private:
    static std::array<juce::int64, 17> filledWith (juce::int64 v)
    {
        std::array<juce::int64, 17> a {};
        a.fill (v);
        return a;
    }
};

// Plays one note into a stopped processor that has the demo open, held for `holdSeconds` (or
// released after `releaseSeconds`), and gives the level of the last `windowSeconds`.
double singleNoteDb (DemoRig& rig, int channel, int note, double holdSeconds, double windowSeconds,
                     double releaseSeconds = -1.0)
{
    juce::MidiBuffer input;
    input.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100), 0);

    if (releaseSeconds >= 0.0)
    {
        rig.render (releaseSeconds, input);
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (channel, note), 0);
        rig.render (holdSeconds - releaseSeconds, off);
    }
    else
    {
        rig.render (holdSeconds, input);
    }

    const auto window = (int) std::lround (windowSeconds * DemoRig::rate);
    return rig.louderRmsDb (rig.out.getNumSamples() - window, window);
}

//==================================================================================================
struct ExpectedPart
{
    const char* name;
    int kind;
    const char* instrumentFile;
};

const std::array<ExpectedPart, 4> expectedParts { {
    { "Bell", PartKind::Generative, "Demo Bell.vin" },
    { "Pad", PartKind::Generative, "Demo Pad.vin" },
    { "Drums", PartKind::Drum, "Demo Kit.vin" },
    { "Bass", PartKind::Generative, "Demo Bass.vin" },
} };

TEST (DemoContent, TemplateIsLockedAndReadsBackWithItsParts)
{
    juce::MemoryBlock bytes;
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
        const auto hits = std::count_if (lane.velocities.begin(), lane.velocities.begin() + t->parts[2].drumSteps,
                                         [] (auto v) { return v > 0; });
        EXPECT_GT (hits, 0) << "lane " << lane.key;
        laneKeys.insert (lane.key);
    }

    EXPECT_EQ (laneKeys, (std::set<int> { 36, 38, 42 }));

    // The processor opens it as the program does.
    VeskSamplerAudioProcessor processor;
    ASSERT_TRUE (processor.openTemplateFile (demoTemplateIn (demoFolder), error, false)) << error;
    EXPECT_EQ (processor.getTemplateName(), "VESK Demo");
    ASSERT_TRUE (processor.getEngine().tmpl.has_value());
    EXPECT_EQ (processor.getEngine().tmpl->parts.size(), expectedParts.size());
}

// The template names its instruments relative to itself, so the folder works wherever it is put.
TEST (DemoContent, FolderPlaysFromWhereverItIsCopied)
{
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

    for (const auto& part : rig.demo.parts)
    {
        SCOPED_TRACE (part.name);
        EXPECT_EQ (part.instrument.getParentDirectory(), copy.dir);
        EXPECT_TRUE (rig.processor.getSampler().hasChannelInstrument (part.midiChannel));
        EXPECT_EQ (juce::File (rig.processor.getTemplateSession().getChannelInstrumentPaths()[(size_t) part.midiChannel]).getParentDirectory(),
                   copy.dir);
    }
}

TEST (DemoContent, InstrumentsCoverWhatTheirPartsPlay)
{
    DemoRig rig;
    rig.load();
    ASSERT_FALSE (::testing::Test::HasFatalFailure());
    const auto& sampler = rig.processor.getSampler();

    for (const auto& part : rig.demo.parts)
    {
        const auto channel = part.midiChannel;
        SCOPED_TRACE (part.name);

        if (part.kind == PartKind::Drum)
        {
            for (const auto& lane : part.drumLanes)
                EXPECT_TRUE (sampler.hasSoundFor (channel, lane.key)) << "key " << lane.key;
        }
        else
        {
            // A chord may reach an octave above its root's range.
            const auto top = part.chordMode ? part.pitchRangeHigh + 12 : part.pitchRangeHigh;

            for (int note = part.pitchRangeLow; note <= std::min (top, 127); ++note)
                EXPECT_TRUE (sampler.hasSoundFor (channel, note)) << "note " << note;
        }
    }

    const auto bell = sampler.getChannelStats (1);
    EXPECT_EQ (bell.velocityLayers, 2);
    EXPECT_GE (bell.sampleCount, 8);

    const auto pad = sampler.getChannelStats (2);
    EXPECT_TRUE (pad.hasLoops);
    EXPECT_LT (pad.longestSeconds, 3.0);
}

// Each drum of the kit and the pad's loop, played into the stopped processor: a drum is audible
// just after it is struck, and a pad note held well past the end of its sample still sounds.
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

    const Case cases[] {
        { "kick", 3, 36, 0.1, 0.1 },
        { "snare", 3, 38, 0.1, 0.1 },
        { "closed hat", 3, 42, 0.05, 0.05 },
        { "pad held", 2, 62, 4.0, 0.5 },
    };

    for (const auto& c : cases)
    {
        DemoRig rig;
        rig.load();
        ASSERT_FALSE (::testing::Test::HasFatalFailure());

        const auto level = singleNoteDb (rig, c.channel, c.note, c.holdSeconds, c.windowSeconds);
        EXPECT_GT (level, -40.0) << c.what;
    }

    // What the held pad is heard with is the note itself, not the master reverb's tail: released
    // early, the same window is all but silent.
    DemoRig rig;
    rig.load();
    ASSERT_FALSE (::testing::Test::HasFatalFailure());
    EXPECT_LT (singleNoteDb (rig, 2, 62, 4.0, 0.5, 0.5), -60.0);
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
        rig.processor.setPlaying (true);
        rig.render (8.0);

        const auto measure = rig.processor.getEngine().measureSamples();

        for (const auto& part : rig.demo.parts)
        {
            const auto channel = (size_t) part.midiChannel;
            EXPECT_GT (rig.noteOns[channel], 0) << part.name;
            EXPECT_GE (rig.firstNoteOn[channel], 0) << part.name;
            EXPECT_LT (rig.firstNoteOn[channel], measure) << part.name;
        }

        EXPECT_EQ (rig.keysOn[3], (std::set<int> { 36, 38, 42 }));

        float peak = 0.0f;
        bool finite = true;

        for (int side = 0; side < 2; ++side)
        {
            for (int i = 0; i < rig.out.getNumSamples(); ++i)
            {
                const auto v = rig.out.getSample (side, i);
                finite = finite && std::isfinite (v);
                peak = std::max (peak, std::abs (v));
            }

            EXPECT_GT (rig.rmsDb (side), -40.0) << "side " << side;

            // Already in the first measure.
            EXPECT_GT (rig.rmsDb (side, 0, (int) measure), -40.0) << "side " << side;
        }

        EXPECT_TRUE (finite);
        EXPECT_FALSE (rig.processor.getSampler().nonFiniteSeen.load());
        // The safety limiter would hide clipping at its threshold: the mix stays below it, so the
        // limiter passes the demo unchanged.
        EXPECT_LT (peak, (float) SafetyLimiter::threshold);
    }
}

// The drum part alone, the other parts muted in the engine: its notes reach the kit on channel 3.
TEST (DemoContent, DrumPartIsHeardOnItsChannel)
{
    DemoRig rig;
    rig.load();
    ASSERT_FALSE (::testing::Test::HasFatalFailure());
    rig.muteAllBut (3);
    rig.processor.setPlaying (true);
    rig.render (5.0);

    EXPECT_GT (rig.noteOns[3], 8);
    for (const auto channel : { 1, 2, 4 })
        EXPECT_EQ (rig.noteOns[(size_t) channel], 0) << "channel " << channel;

    for (int side = 0; side < 2; ++side)
        EXPECT_GT (rig.rmsDb (side), -40.0) << "side " << side;
}
} // namespace
