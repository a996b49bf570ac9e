/*
 * Puts SFZ and JSON instruments through their readers and checks the stored gains, the rendered
 * audio and what a channel reports after loading. An engine must be given both readers before it
 * can load either kind, and it is prepared for 44100 Hz and blocks of 256 before anything is
 * rendered. Notes go in as MIDI at the start of a block and are followed over several blocks. The
 * gain values are checked by calling the readers directly, without an engine.
 */
#include "LibraryTestSupport.h"
#include "library/InstrumentJson.h"
#include "library/SfzReader.h"
#include "sampler/SamplerEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using juce::File;
using juce::String;

// The sampler loads SFZ and JSON through the readers the processor gives it; instruments that
// hold what no sane file would (keys past the keyboard, gains past any double, pans past the
// sides, loops past the audio) still play finite audio on every key.
TEST (InstrumentReaders, HostileInstrumentsFromEitherReaderRenderFiniteAudioOnEveryKey)
{
    TestSupport::TempFolder scratch;
    ASSERT_TRUE (LibraryTest::makeTone (scratch / "a.wav"));

    const auto sfz = scratch / "hostile.sfz";
    // The first region lies wholly past the keyboard, while the other four cover all 128 keys, so
    // their extreme values meet on every note. The last loop ends at frame 2205000, which is 50
    // seconds at 44100 Hz.
    sfz.replaceWithText ("<region> sample=a.wav key=300\n"
                         "<region> sample=a.wav lokey=0 hikey=127 pitch_keycenter=300 volume=1e400\n"
                         "<region> sample=a.wav lokey=0 hikey=127 pitch_keycenter=-300 gain=-1e400 pan=2.5e10\n"
                         "<region> sample=a.wav lokey=0 hikey=127 loop_mode=loop_continuous loop_start=-5 loop_end=99999999999999\n"
                         "<region> sample=a.wav lokey=0 hikey=127 lovel=-9 hivel=99999 loop_mode=loop_continuous loop_start=2000 loop_end=2205000\n");
    const auto json = scratch / "hostile.json";
    // Four zones give no key range and so take the default 0 to 127. The last gain is text instead
    // of a number, which takes it through the string conversion.
    json.replaceWithText (R"({"zones": [{"file": "a.wav", "rootNote": 300, "loNote": 300, "hiNote": 300},
        {"file": "a.wav", "rootNote": 300, "gainDb": 1e400, "pan": 2.5},
        {"file": "a.wav", "rootNote": -1e400, "gainDb": -1e400, "pan": -2.5},
        {"file": "a.wav", "loop": {"enabled": true, "start": -1e30, "end": 1e30}},
        {"file": "a.wav", "loop": {"enabled": true, "start": 2000, "end": 2205000}, "gainDb": "1e400"}]})");

    // Each file gets a new engine, so no voice or instrument carries over from one format to the
    // other.
    for (const auto& file : { sfz, json })
    {
        SCOPED_TRACE (file.getFileName());
        SamplerEngine engine;
        engine.setInstrumentReaders ({ SfzReader::read, InstrumentJson::read });
        engine.prepareToPlay (44100.0, 256, 2);
        String error;
        ASSERT_TRUE (engine.loadInstrumentForChannel (1, file, error)) << error;

        juce::AudioBuffer<float> out (2, 256);
        for (int key = 0; key < 128; ++key)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 127), 0);
            // Six blocks are 1536 output frames. At the root key that stays short of the loop
            // start at 2000, but an octave higher it covers 3072 source frames and goes past it.
            for (int block = 0; block < 6; ++block)
            {
                out.clear();
                // Only the first block carries the note-on; the later ones let the same note ring
                // on.
                engine.renderNextBlock (out, block == 0 ? midi : juce::MidiBuffer(), 256, nullptr);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        ASSERT_TRUE (std::isfinite (out.getSample (c, i))) << "key " << key << " block " << block;
            }
            juce::MidiBuffer off;
            off.addEvent (juce::MidiMessage::noteOff (1, key), 0);
            // Released before the next key, so that held notes don't pile up over 128 keys. This
            // block's output is not examined.
            engine.renderNextBlock (out, off, 256, nullptr);
        }
    }
}

// The zone gain either reader stores: a number that is not finite takes the default 0 dB, any
// other is kept to -100..+12 dB; and the loudest zone a file can give plays its full-scale tone at
// no more than +12 dB on the bare sampler.
TEST (InstrumentReaders, ZoneGainFromEitherReaderIsFiniteAndBounded)
{
    TestSupport::TempFolder scratch;
    ASSERT_TRUE (LibraryTest::makeTone (scratch / "a.wav"));

    // The limit is what a double can hold: 1e308 is finite and is brought down to 12, while 1e400
    // overflows to infinity and falls back to 0.
    const std::pair<const char*, double> cases[] = {
        { "-3.5", -3.5 }, { "12", 12.0 }, { "100", 12.0 }, { "1e308", 12.0 }, { "-1e308", -100.0 }, { "-300", -100.0 },
        { "1e400", 0.0 }, { "-1e400", 0.0 }, { "nan", 0.0 }, { "inf", 0.0 }, { "-inf", 0.0 },
    };
    for (const auto& [text, stored] : cases)
    {
        const auto sfz = scratch / "gain.sfz";
        sfz.replaceWithText ("<region> sample=a.wav volume=" + String (text));
        const auto json = scratch / "gain.json";
        json.replaceWithText (R"({"zones": [{"file": "a.wav", "gainDb": ")" + String (text) + R"("}]})");
        const auto jsonNumber = scratch / "number.json";
        // The same value without quotes, so JSON is tested both as text and as a number.
        jsonNumber.replaceWithText (R"({"zones": [{"file": "a.wav", "gainDb": )" + String (text) + "}]}");

        for (const auto& file : { sfz, json, jsonNumber })
        {
            String error;
            const auto instrument = file.hasFileExtension ("sfz") ? SfzReader::read (file, error) : InstrumentJson::read (file, error);
            // Juce's parser decides which texts are valid JSON, so no list of exceptions is needed
            // here. The quoted form of the same value has no such way out.
            if (file == jsonNumber && ! juce::JSON::parse (file.loadFileAsString()).isObject())
                continue; // "nan" and "inf" are no JSON numbers
            ASSERT_NE (instrument, nullptr) << file.getFileName() << " " << text << ": " << error;
            EXPECT_EQ (instrument->zones[0].gainDb, stored) << file.getFileName() << " " << text;
        }
    }

    for (const auto* text : { "<region> sample=a.wav volume=100", R"({"zones": [{"file": "a.wav", "gainDb": 100}]})" })
    {
        // SFZ text starts with an angle bracket and JSON with a brace, so the first character
        // picks the extension, which in turn picks the reader.
        const auto file = scratch / (text[0] == '<' ? "loud.sfz" : "loud.json");
        file.replaceWithText (text);
        SamplerEngine engine;
        engine.setInstrumentReaders ({ SfzReader::read, InstrumentJson::read });
        engine.prepareToPlay (44100.0, 256, 2);
        String error;
        ASSERT_TRUE (engine.loadInstrumentForChannel (1, file, error)) << error;
        // Channel gain at 0 dB and pan in the middle, so that the measured peak comes from the
        // zone's gain.
        engine.setChannelGainPan (1, 0.0f, 0.0f);

        juce::AudioBuffer<float> out (2, 256);
        float peak = 0.0f;
        for (int block = 0; block < 8; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
            out.clear();
            engine.renderNextBlock (out, midi, 256, nullptr);
            peak = std::max ({ peak, out.getMagnitude (0, 0, 256), out.getMagnitude (1, 0, 256) });
        }
        // The lower bound proves that the note sounded; silence would pass the upper one.
        EXPECT_GT (peak, 0.5f) << file.getFileName();
        // A gain of 12 dB is a factor of about 3.98, and the extra one percent allows peaks up to
        // about 4.02.
        EXPECT_LE (peak, (float) juce::Decibels::decibelsToGain (Zone::maxGainDb) * 1.01f) << file.getFileName();
    }
}

// What the two readers give reaches a channel: names, zones and the failure texts.
TEST (InstrumentReaders, TheSamplerLoadsBothKindsAndReportsTheirErrors)
{
    TestSupport::TempFolder scratch;
    ASSERT_TRUE (LibraryTest::makeTone (scratch / "a.wav"));
    (scratch / "piano.sfz").replaceWithText ("<region> sample=a.wav key=60 <region> sample=a.wav key=62");
    (scratch / "organ.txt").replaceWithText (R"({"name": "Organ", "zones": [{"file": "a.wav"}]})");
    (scratch / "broken.sfz").replaceWithText ("<region> sample=gone.wav");
    (scratch / "broken.json").replaceWithText (R"({"zones": [{"file": "gone.wav"}]})");

    // This engine is never prepared for playback: loading, names and key lookups are asked for
    // here, not audio.
    SamplerEngine engine;
    engine.setInstrumentReaders ({ SfzReader::read, InstrumentJson::read });
    String error;
    ASSERT_TRUE (engine.loadInstrumentForChannel (2, scratch / "piano.sfz", error)) << error;
    EXPECT_EQ (engine.getChannelName (2), "piano");
    // The two regions have one key each, so 61 between them stays silent instead of being covered
    // by a neighbour.
    EXPECT_TRUE (engine.hasSoundFor (2, 62));
    EXPECT_FALSE (engine.hasSoundFor (2, 61));
    // An extension other than .sfz leads to the JSON reader, and the name comes from the text, not
    // from the file.
    ASSERT_TRUE (engine.loadInstrumentForChannel (3, scratch / "organ.txt", error)) << error;
    EXPECT_EQ (engine.getChannelName (3), "Organ");

    EXPECT_FALSE (engine.loadInstrumentForChannel (2, scratch / "broken.sfz", error));
    // The SFZ reader leaves out a region whose sample is missing and fails here because none
    // remains, which is why it reports a count. The JSON reader stops at the missing sample and
    // names it.
    EXPECT_EQ (error, "No usable regions found in SFZ file (1 region(s) referenced missing or unreadable sample files).");
    EXPECT_FALSE (engine.loadInstrumentForChannel (2, scratch / "broken.json", error));
    EXPECT_EQ (error, "Sample file not found: " + (scratch / "gone.wav").getFullPathName());
    // Two failed loads later the channel still has its earlier instrument, so a load must not
    // clear the channel before it has succeeded.
    EXPECT_EQ (engine.getChannelName (2), "piano");
}
