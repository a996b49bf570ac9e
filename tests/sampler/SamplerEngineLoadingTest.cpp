// Loading instruments onto channels: synchronous and asynchronous loads, prepared sounds,
// installs, clears, moves of channels and the "already loaded" test. Instrument files are built
// from sox sine fixtures.

#include "SamplerTestSupport.h"
#include "library/AutoMapper.h"
#include "sampler/InstrumentContainer.h"
#include "sampler/SamplerEngine.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <memory>

// The framework's own step of its message loop; its modal loops (runDispatchLoopUntil) are not
// compiled in, so the tests pump messages with this instead.
namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
using namespace SamplerTestSupport;

// Both ends are inclusive, so { 0, 40 } and { 41, 80 } meet without a gap or an overlap.
struct KeyRange
{
    int lo, hi;
};

// GoogleTest builds a new fixture object for each test, so no instrument or sample file is carried
// from one test to the next. Tests write instrument files with makeInstrument, load them into
// engines of their own, and use runUntil wherever a result arrives through the message queue.
class LoadingFixture : public ::testing::Test
{
protected:
    ScratchFolder scratch { "vesk-engine-loading" };

    File sine()
    {
        const auto file = scratch.file ("sine.wav");

        // Made on first use and then shared by the zones of a test. At 0.05 s it has 2205 frames,
        // short enough for instruments of a hundred zones.
        if (! file.existsAsFile())
            soxSynth (file, { "-r", "44100", "-b", "16", "-c", "1" }, { "0.05", "sine", "440" });

        return file;
    }

    // An instrument file with one zone per key range, all playing the same short sine.
    File makeInstrument (const String& fileName, const std::vector<KeyRange>& ranges, const File& sample = {})
    {
        Instrument inst;
        // The tests compare against these derived texts: "three.vin" gives the name "three" and
        // the about text "About three".
        inst.name = fileName.upToLastOccurrenceOf (".", false, false);
        inst.about = "About " + inst.name;

        for (const auto& r : ranges)
        {
            Zone z;
            // A default File means the shared sine. Passing another file is how a test gets zones
            // whose audio can't be decoded.
            z.sampleFile = sample == File() ? sine() : sample;
            z.loNote = r.lo;
            z.hiNote = r.hi;
            // The middle of the range, rounded down: 41..80 gives 60 and 0..127 gives 63.
            z.rootNote = (r.lo + r.hi) / 2;
            inst.zones.push_back (z);
        }

        const auto file = scratch.file (fileName);
        String error;
        // This has to be an EXPECT, because the ASSERT macros can only be used in functions that
        // return void.
        EXPECT_TRUE (InstrumentContainer::write (inst, file, error)) << error;
        return file;
    }

    static int soundsOn (SamplerEngine& engine, int channel)
    {
        auto count = 0;

        // Counts from the synth's own list rather than asking the engine about the channel, so
        // sounds left behind by a replaced or cleared instrument would show up here.
        for (int i = 0; i < engine.getSynth().getNumSoundsInList(); ++i)
            if (auto* s = engine.getSynth().getSamplerSound (i); s != nullptr && s->midiChannel == channel)
                ++count;

        return count;
    }

    // Pumps messages on the calling thread until the predicate holds or the time is up. Callbacks
    // posted to the message queue run inside this call, which is why the tests can let them write
    // to plain local variables. With a predicate that is always false it simply pumps for the
    // given time, which the tests use to show that nothing more arrives.
    template <typename Predicate>
    static bool runUntil (Predicate done, int timeoutMs = 20000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        // The dispatch call returns at once when the queue is empty, and the short sleep then
        // keeps the loop from spinning while pool threads work.
        while (! done() && juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);

        // Asked once more, so a condition that came true with the very last message still counts.
        return done();
    }

    // Threads of this process now, from /proc.
    static int threadCount()
    {
        const auto status = File ("/proc/self/status").loadFileAsString();
        // The number is read from the start of the remaining text, so the lines after it don't
        // matter. Without /proc the text is empty and the count is 0.
        return status.fromFirstOccurrenceOf ("Threads:", false, false).trim().getIntValue();
    }

    static void touch (const File& file, const String& when)
    {
        // Changes the file's times but neither its size nor its contents, so a test can tell
        // whether the time alone is noticed.
        mustRun ({ "touch", "-d", when, file.getFullPathName() });
    }
};

TEST_F (LoadingFixture, SynchronousLoadFillsTheChannelAndDecodesTheRequestedRangeFirst)
{
    const auto file = makeInstrument ("three.vin", { { 0, 40 }, { 41, 80 }, { 81, 127 } });
    SamplerEngine engine;
    String error;

    ASSERT_TRUE (engine.loadInstrumentForChannel (3, file, error)) << error;
    EXPECT_EQ (engine.getChannelName (3), "three");
    EXPECT_EQ (engine.getChannelAbout (3), "About three");
    EXPECT_TRUE (engine.hasChannelInstrument (3));
    // Channel 3 keeps the engine's initial range, and all three zones are decoded with it.
    EXPECT_EQ (soundsOn (engine, 3), 3);
    EXPECT_TRUE (engine.isSameInstrumentLoaded (3, file));

    // A narrowed range decodes only the zones it meets.
    engine.requestedRange[5] = { 45, 60 };
    ASSERT_TRUE (engine.loadInstrumentForChannel (5, file, error)) << error;
    // 45..60 meets only the zone 41..80. Note 50 therefore has a sound, while note 20, which
    // belongs to the zone 0..40, has none.
    EXPECT_EQ (soundsOn (engine, 5), 1);
    EXPECT_TRUE (engine.hasSoundFor (5, 50));
    EXPECT_FALSE (engine.hasSoundFor (5, 20));

    // Loading again replaces the channel's sounds rather than adding to them.
    engine.requestedRange[5] = { 0, 127 };
    ASSERT_TRUE (engine.loadInstrumentForChannel (5, file, error)) << error;
    // Adding to the one sound already there would give four.
    EXPECT_EQ (soundsOn (engine, 5), 3);
}

// Each case loads a good instrument first and then attempts a load that must fail, so there is
// something on channel 1 to lose. Besides the error, the test checks the name, the sounds and the
// remembered file, since a load that fails halfway could have replaced just one of them.
TEST_F (LoadingFixture, FailedLoadsKeepWhatTheChannelHeld)
{
    const auto good = makeInstrument ("good.vin", { { 0, 127 } });

    // Audio that nothing can decode: the instrument reads, but no zone plays.
    const auto text = scratch.file ("noise.wav");
    text.replaceWithText ("this is not audio");
    // The instrument file itself is well formed; only the sample inside it is text. The load
    // therefore gets past reading and fails on having no sounds.
    const auto silent = makeInstrument ("silent.vin", { { 0, 127 } }, text);

    const auto sfz = scratch.file ("piano.sfz");
    sfz.replaceWithText ("<region> sample=a.wav");
    const auto json = scratch.file ("piano.json");
    json.replaceWithText ("{}");
    const auto broken = scratch.file ("broken.vin");
    broken.replaceWithText ("VESKGIN1 and nothing else");

    struct Case
    {
        File file;
        int channel;
        String errorStart;
    };

    // The last two cases use the good file, so the channel is the only reason to fail: 0 and 17
    // are the nearest numbers outside 1..16.
    const Case cases[] {
        { silent, 1, "No playable samples in silent.vin" },
        { sfz, 1, "SFZ files can't be loaded yet: " },
        { json, 1, "Instrument descriptions in JSON can't be loaded yet: " },
        { broken, 1, "" },
        { good, 0, "Invalid channel." },
        { good, 17, "Invalid channel." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName() + " on " + String (c.channel));
        // A new engine for each case, so that what one failed load leaves behind can't influence
        // the next.
        SamplerEngine engine;
        String error;
        ASSERT_TRUE (engine.loadInstrumentForChannel (1, good, error)) << error;

        EXPECT_FALSE (engine.loadInstrumentForChannel (c.channel, c.file, error));
        EXPECT_TRUE (error.isNotEmpty());
        EXPECT_TRUE (error.startsWith (c.errorStart)) << error;
        EXPECT_EQ (engine.getChannelName (1), "good");
        EXPECT_EQ (soundsOn (engine, 1), 1);
        EXPECT_TRUE (engine.isSameInstrumentLoaded (1, good));
    }

    // The asynchronous load reports the same failure and keeps the channel too.
    SamplerEngine engine;
    String error;
    ASSERT_TRUE (engine.loadInstrumentForChannel (1, good, error)) << error;
    auto called = false;
    // Starts as true so that the false expected below can only have come from the callback.
    bool ok = true;
    engine.loadInstrumentForChannelAsync (1, silent, [&] (bool success, const StringArray&, const StringArray&, const String& e)
    {
        called = true;
        ok = success;
        error = e;
    });
    ASSERT_TRUE (runUntil ([&] { return called; }));
    EXPECT_FALSE (ok);
    EXPECT_EQ (error, "No playable samples in silent.vin");
    EXPECT_EQ (engine.getChannelName (1), "good");
    EXPECT_EQ (soundsOn (engine, 1), 1);
}

// Loads with the range 40..60, confirms that the engine recognises the instrument, then changes
// one condition and expects the answer to flip. Because the positive answer is asserted first, a
// false afterwards can only come from that one change.
TEST_F (LoadingFixture, SameInstrumentTurnsFalseWhenFileRangeOrMemoryModeChange)
{
    struct Case
    {
        // Serves as the trace label and also selects the case that asks about the copy.
        const char* what;
        std::function<void (SamplerEngine&, const File&)> change;
    };

    // The grown range 30..70 reaches past the decoded 40..60 on both sides. The last case changes
    // nothing in the engine, because there the question is asked about another file.
    const Case cases[] {
        { "file touched", [] (SamplerEngine&, const File& f) { touch (f, "2020-01-02 03:04:05"); } },
        { "range grew", [] (SamplerEngine& e, const File&) { e.requestedRange[2] = { 30, 70 }; } },
        { "low memory", [] (SamplerEngine& e, const File&) { e.lowMemoryMode = true; } },
        { "other path", [] (SamplerEngine&, const File&) {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = makeInstrument ("same.vin", { { 0, 40 }, { 41, 127 } });
        const auto copy = scratch.file ("copy.vin");
        // The copy has the same contents, so only its path can tell it from the loaded file. Both
        // files are written again in each round, after the first case has changed a time.
        ASSERT_TRUE (file.copyFileTo (copy));
        SamplerEngine engine;
        String error;
        engine.requestedRange[2] = { 40, 60 };
        ASSERT_TRUE (engine.loadInstrumentForChannel (2, file, error)) << error;
        ASSERT_TRUE (engine.isSameInstrumentLoaded (2, file));

        // A narrower request is still covered.
        engine.requestedRange[2] = { 45, 50 };
        ASSERT_TRUE (engine.isSameInstrumentLoaded (2, file));

        c.change (engine, file);
        EXPECT_FALSE (engine.isSameInstrumentLoaded (2, String (c.what) == "other path" ? copy : file));
    }

    SamplerEngine engine;
    // These channels don't exist, so the answer has to be false whatever the file is.
    EXPECT_FALSE (engine.isSameInstrumentLoaded (0, File()));
    EXPECT_FALSE (engine.isSameInstrumentLoaded (17, File()));
}

// Two instruments loaded under different conditions swap channels. Alpha is decoded in full in
// normal memory mode; beta is decoded for 50..60 in low-memory mode, which leaves it one sound,
// from the zone 41..127. The differences make it visible if any part of the bookkeeping stays
// behind in the swap.
TEST_F (LoadingFixture, ClearAndRemapMoveTheWholeBookkeeping)
{
    const auto a = makeInstrument ("alpha.vin", { { 0, 60 } });
    const auto b = makeInstrument ("beta.vin", { { 0, 40 }, { 41, 127 } });
    SamplerEngine engine;
    String error;
    ASSERT_TRUE (engine.loadInstrumentForChannel (1, a, error)) << error;
    engine.requestedRange[2] = { 50, 60 };
    engine.lowMemoryMode = true;
    ASSERT_TRUE (engine.loadInstrumentForChannel (2, b, error)) << error;
    // Switched back so that the engine's mode matches alpha's load and not beta's when the
    // identities are compared below.
    engine.lowMemoryMode = false;

    // Seventeen entries let a channel number from 1 to 16 be used as the index directly. All
    // entries start as identity, so channels not named below stay where they are.
    int mapping[17];
    for (int c = 0; c < 17; ++c)
        mapping[c] = c;
    // A swap reads the same whether entries mean old to new or new to old.
    mapping[1] = 2;
    mapping[2] = 1;
    engine.remapChannels (mapping);

    EXPECT_EQ (engine.getChannelName (1), "beta");
    EXPECT_EQ (engine.getChannelAbout (2), "About alpha");
    EXPECT_EQ (soundsOn (engine, 1), 1);
    EXPECT_EQ (soundsOn (engine, 2), 1);
    // Note 100 lies in beta's upper zone and above alpha's top note of 60, so it tells which
    // instrument a channel holds.
    EXPECT_TRUE (engine.hasSoundFor (1, 100));
    EXPECT_FALSE (engine.hasSoundFor (2, 100));

    // Alpha's identity, full decoded range and memory mode went with it; beta's narrow decode and
    // low-memory sounds went to channel 1.
    EXPECT_TRUE (engine.isSameInstrumentLoaded (2, a));
    // From here one condition changes at a time. The range 50..60 is covered by beta's decode, so
    // the first false is due to the memory mode alone; once the mode matches the answer is true,
    // and widening the range to 0..127 makes it false again.
    engine.requestedRange[1] = { 50, 60 };
    EXPECT_FALSE (engine.isSameInstrumentLoaded (1, b));
    engine.lowMemoryMode = true;
    EXPECT_TRUE (engine.isSameInstrumentLoaded (1, b));
    engine.requestedRange[1] = { 0, 127 };
    EXPECT_FALSE (engine.isSameInstrumentLoaded (1, b));
    engine.lowMemoryMode = false;

    // Channel numbers outside 1..16 are accepted and must leave both instruments in place.
    engine.clearChannel (0);
    engine.clearChannel (17);
    EXPECT_TRUE (engine.hasChannelInstrument (1));
    EXPECT_TRUE (engine.hasChannelInstrument (2));

    engine.clearChannel (2);
    EXPECT_FALSE (engine.hasChannelInstrument (2));
    EXPECT_EQ (engine.getChannelName (2), "");
    EXPECT_EQ (soundsOn (engine, 2), 0);
    EXPECT_FALSE (engine.isSameInstrumentLoaded (2, a));
    int low = 0, high = 0;
    EXPECT_FALSE (engine.getChannelKeyRange (2, low, high));
    // Clearing one channel must not take the other channel's sound with it.
    EXPECT_EQ (soundsOn (engine, 1), 1);
}
// The two loads go to different channels, and still the second replaces the first: asynchronous
// loads compete across the whole engine, not per channel. The superseded load neither installs its
// sounds nor calls back.
TEST_F (LoadingFixture, OnlyTheLatestAsynchronousLoadInstallsAndCallsBack)
{
    const auto a = makeInstrument ("first.vin", { { 0, 127 } });
    const auto b = makeInstrument ("second.vin", { { 0, 60 }, { 61, 127 } });
    SamplerEngine engine;
    StringArray calls;

    engine.loadInstrumentForChannelAsync (1, a, [&] (bool ok, const StringArray&, const StringArray&, const String&)
                                          { calls.add ("first " + String ((int) ok)); });
    engine.loadInstrumentForChannelAsync (2, b, [&] (bool ok, const StringArray&, const StringArray&, const String&)
                                          { calls.add ("second " + String ((int) ok)); });

    ASSERT_TRUE (runUntil ([&] { return calls.size() > 0; }));
    // Keeps pumping after the first callback, because a late answer from the superseded load would
    // otherwise go unnoticed.
    runUntil ([] { return false; }, 300);

    EXPECT_EQ (calls, StringArray ("second 1"));
    EXPECT_FALSE (engine.hasChannelInstrument (1));
    EXPECT_EQ (engine.getChannelName (2), "second");
    EXPECT_EQ (soundsOn (engine, 2), 2);
    EXPECT_TRUE (engine.isSameInstrumentLoaded (2, b));

    // Channels outside 1..16 are answered at once, before any message is dispatched.
    for (const auto channel : { 0, 17, -3 })
    {
        // The text "unset" and the non-null pointer below are there to be overwritten, so the
        // checks prove that the callback ran and delivered a null pointer. No messages are pumped
        // in between, so it has to run inside the call itself.
        String loadError, prepareError = "unset";
        auto prepared = std::make_shared<SamplerEngine::PreparedSounds>();
        engine.loadInstrumentForChannelAsync (channel, a, [&] (bool, const StringArray&, const StringArray&, const String& e)
                                              { loadError = e; });
        engine.prepareSoundsAsync (channel, a, [&] (std::shared_ptr<SamplerEngine::PreparedSounds> p, const String& e)
                                   { prepared = p; prepareError = e; }, 0, 127, {});
        EXPECT_EQ (loadError, "Invalid channel.");
        EXPECT_EQ (prepareError, "Invalid channel.");
        EXPECT_EQ (prepared, nullptr);
    }

    // An invalid request takes no ticket: a pending load still completes after it.
    auto done = false;
    engine.loadInstrumentForChannelAsync (3, a, [&] (bool ok, const StringArray&, const StringArray&, const String&) { done = ok; });
    engine.loadInstrumentForChannelAsync (0, a, {});
    // If the request for channel 0 had superseded the one for channel 3, done would stay false and
    // this would give up after 20 seconds.
    EXPECT_TRUE (runUntil ([&] { return done; }));
}

// Walks one engine through folder loads in turn: synchronous, asynchronous with detected pitch,
// nothing placeable, drum kit, failure and overlap. The order matters, because the engine keeps
// the last mapping and its file results, and several checks rely on the earlier load having left
// something to replace.
TEST_F (LoadingFixture, FolderLoadsAutoMapOntoTheChannel)
{
    SamplerEngine engine;
    engine.setAutoMappingRules (AutoMapper::rules());
    const auto folder = scratch.file ("Keys");
    folder.createDirectory();
    soxSynth (folder.getChildFile ("Keys_A4.wav"), { "-r", "44100", "-b", "16", "-c", "1" }, { "0.3", "sine", "440" });
    // Deliberately misnamed: 293.66 Hz is D4, note 62, while the name says C4, note 60. The root
    // note therefore shows whether the name or the detected pitch decided.
    soxSynth (folder.getChildFile ("Keys_C4.wav"), { "-r", "44100", "-b", "16", "-c", "1" }, { "0.3", "sine", "293.66" });

    // At once: melodic, names deciding, no per-file results kept.
    StringArray leftOut { "stale" }, corrected { "stale" };
    String error;
    ASSERT_TRUE (engine.loadFolderForChannel (1, folder, leftOut, corrected, error)) << error;
    EXPECT_EQ (soundsOn (engine, 1), 2);
    EXPECT_EQ (engine.getChannelName (1), "Keys");
    ASSERT_NE (engine.getAutoMapped(), nullptr);
    EXPECT_EQ (engine.getAutoMappedChannel(), 1);
    // 60 and not 62, so the name was followed even though the recording sounds two semitones
    // higher.
    EXPECT_EQ (engine.getAutoMapped()->zones[0].rootNote, 60);
    EXPECT_TRUE (engine.getFileResults().empty());
    // Both lists came in holding "stale", so empty lists mean the call cleared them.
    EXPECT_TRUE (leftOut.isEmpty() && corrected.isEmpty());

    EXPECT_FALSE (engine.loadFolderForChannel (17, folder, leftOut, corrected, error));
    EXPECT_FALSE (engine.loadFolderForChannel (2, scratch.file ("nothing"), leftOut, corrected, error));
    EXPECT_EQ (error, "Not a folder: " + scratch.file ("nothing").getFullPathName());
    EXPECT_FALSE (engine.hasChannelInstrument (2));

    // On the pool, pitch deciding: the results stay for review, with their report lines.
    struct Outcome
    {
        // Kept apart from ok, which is false both before any callback and after a failed load.
        bool done = false, ok = false;
        StringArray leftOut, notes;
        String error;
    };

    // The callback writes into the given Outcome by reference, so each Outcome must still exist
    // when messages are pumped. Assigning the whole struct sets done together with the results.
    const auto start = [&] (int channel, const File& f, AutoMapping::PitchSource source, AutoMapping::MappingMode mode,
                            Outcome& outcome)
    {
        engine.loadInstrumentFromFolderForChannelAsync (channel, f, source, mode,
            [&outcome] (bool ok, const StringArray& l, const StringArray& n, const String& e) { outcome = { true, ok, l, n, e }; });
    };

    Outcome invalid;
    start (17, folder, AutoMapping::fileName, AutoMapping::melodic, invalid);
    // Already true without pumping: an invalid channel is answered inside the call.
    EXPECT_TRUE (invalid.done);
    EXPECT_EQ (invalid.error, "Invalid channel.");

    Outcome detected;
    start (3, folder, AutoMapping::detected, AutoMapping::melodic, detected);
    ASSERT_TRUE (runUntil ([&] { return detected.done; }));
    EXPECT_TRUE (detected.ok) << detected.error;
    // Only the misnamed file gets a line. For Keys_A4.wav the name and the 440 Hz tone agree on
    // note 69, so there is nothing to report.
    EXPECT_EQ (detected.notes, StringArray ("Keys_C4.wav: filename suggested C4, detected D4 - used the detected pitch"));
    EXPECT_EQ (engine.getAutoMappedChannel(), 3);
    ASSERT_EQ (engine.getFileResults().size(), 2u);
    EXPECT_EQ (engine.getFileResults()[1].placedNote, 62);
    EXPECT_EQ (soundsOn (engine, 3), 2);

    // Nothing placeable: an empty instrument named after the folder, its files still listed.
    const auto unnamed = scratch.file ("Hums");
    unnamed.createDirectory();
    // Neither source can give a note here: the name contains none and the contents aren't audio.
    unnamed.getChildFile ("Hum.wav").replaceWithText ("not audio");
    Outcome empty;
    start (4, unnamed, AutoMapping::fileName, AutoMapping::melodic, empty);
    ASSERT_TRUE (runUntil ([&] { return empty.done; }));
    EXPECT_TRUE (empty.ok);
    EXPECT_EQ (empty.leftOut, StringArray ("Hum.wav"));
    ASSERT_NE (engine.getAutoMapped(), nullptr);
    EXPECT_EQ (engine.getAutoMapped()->name, "Hums");
    EXPECT_TRUE (engine.getAutoMapped()->zones.empty());
    EXPECT_EQ (engine.getFileResults().size(), 1u);

    // A drum kit keeps no results; a failed map reports the mapper's message and lists.
    Outcome kit;
    start (5, folder, AutoMapping::fileName, AutoMapping::drumKit, kit);
    ASSERT_TRUE (runUntil ([&] { return kit.done; }));
    EXPECT_TRUE (kit.ok) << kit.error;
    EXPECT_EQ (engine.getAutoMappedChannel(), 5);
    // The load before this one left one result, so an empty list shows that the kit load dropped
    // it.
    EXPECT_TRUE (engine.getFileResults().empty());
    EXPECT_EQ (soundsOn (engine, 5), 2);

    Outcome noKey;
    // The same folder that succeeded as a melodic instrument without zones fails as a drum kit;
    // only the mapping mode differs.
    start (6, unnamed, AutoMapping::fileName, AutoMapping::drumKit, noKey);
    ASSERT_TRUE (runUntil ([&] { return noKey.done; }));
    EXPECT_FALSE (noKey.ok);
    EXPECT_TRUE (noKey.error.startsWith ("Couldn't work out a key for any audio file."));
    EXPECT_EQ (noKey.leftOut, StringArray ("Hum.wav"));
    EXPECT_FALSE (engine.hasChannelInstrument (6));

    // Two overlapping loads: only the later one reports and installs.
    Outcome first, second;
    start (7, folder, AutoMapping::fileName, AutoMapping::melodic, first);
    start (8, folder, AutoMapping::fileName, AutoMapping::drumKit, second);
    ASSERT_TRUE (runUntil ([&] { return second.done; }));
    runUntil ([] { return false; }, 300);
    // Checked after extra pumping, so the first load has had time to answer and is known to have
    // stayed silent.
    EXPECT_FALSE (first.done);
    EXPECT_FALSE (engine.hasChannelInstrument (7));
    EXPECT_EQ (engine.getAutoMappedChannel(), 8);
}

// No mapping rules are given to this engine, while the folder does exist. Both the synchronous and
// the asynchronous load must fail with a message and leave their channels empty.
TEST_F (LoadingFixture, FolderLoadsWithoutAMapperFailAndChangeNothing)
{
    SamplerEngine engine;
    const auto folder = scratch.file ("samples");
    folder.createDirectory();
    StringArray leftOut, corrected;
    String error;
    EXPECT_FALSE (engine.loadFolderForChannel (1, folder, leftOut, corrected, error));
    EXPECT_TRUE (error.isNotEmpty());
    EXPECT_FALSE (engine.hasChannelInstrument (1));

    String asyncError;
    engine.loadInstrumentFromFolderForChannelAsync (2, folder, AutoMapping::PitchSource {}, AutoMapping::MappingMode {},
                                                    [&] (bool ok, const StringArray&, const StringArray&, const String& e) { EXPECT_FALSE (ok); asyncError = e; });
    // Waits for the error text itself, so a callback without a message would end in a timeout and
    // fail.
    ASSERT_TRUE (runUntil ([&] { return asyncError.isNotEmpty(); }));
    EXPECT_FALSE (engine.hasChannelInstrument (2));
}

TEST_F (LoadingFixture, PrepareDecodesTheRequestedRangeAndInstallingItDecodesNothing)
{
    // A piano-like spread: eight zones of eleven keys each over 21..108.
    std::vector<KeyRange> ranges;
    // The zones start at 21, 32, 43 and so on up to 98. The last one covers 98..108, and the next
    // start, 109, ends the loop.
    for (int lo = 21; lo <= 108; lo += 11)
        ranges.push_back ({ lo, lo + 10 });
    const auto file = makeInstrument ("piano.vin", ranges);

    struct Case
    {
        int low, high;
        // The expected range is the one asked for, not the extent of the zones that met it: 60..72
        // is reported as such although its two zones span 54..75. When nothing meets the request
        // it becomes 0..127.
        int expectedSounds, expectedLow, expectedHigh;
    };

    // 60..72 meets 54..64, 65..75; 0..10 meets nothing, so the whole instrument is decoded.
    const Case cases[] { { 60, 72, 2, 60, 72 }, { 0, 10, 8, 0, 127 }, { 0, 127, 8, 0, 127 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (String (c.low) + ".." + String (c.high));
        SamplerEngine engine;
        std::shared_ptr<SamplerEngine::PreparedSounds> prepared;
        String error = "unset";
        auto called = false;

        // The counters are static and so shared by all engines; without the reset the decodes of
        // earlier rounds would be added to this one's.
        SamplerSound::resetLoadStats();
        engine.prepareSoundsAsync (4, file, [&] (std::shared_ptr<SamplerEngine::PreparedSounds> p, const String& e)
                                   { prepared = p; error = e; called = true; }, c.low, c.high, {});
        ASSERT_TRUE (runUntil ([&] { return called; }));
        ASSERT_NE (prepared, nullptr) << error;
        EXPECT_EQ (error, "");
        EXPECT_EQ (SamplerSound::getLoadStats().zonesDecoded, c.expectedSounds);
        EXPECT_EQ ((int) prepared->sounds.size(), c.expectedSounds);
        EXPECT_EQ (prepared->lowNote, c.expectedLow);
        EXPECT_EQ (prepared->highNote, c.expectedHigh);
        EXPECT_EQ (prepared->channel, 4);
        EXPECT_EQ (prepared->name, "piano");
        EXPECT_EQ (prepared->file.path, file.getFullPathName());
        // Preparing alone must not touch the channel; only the install below does.
        EXPECT_FALSE (engine.hasChannelInstrument (4));

        juce::int64 bytes = 0;
        // Two bytes for each sample of each channel: a mono sound of 2205 frames counts 4410
        // bytes.
        for (const auto& s : prepared->sounds)
            bytes += 2 * s->numChannels * s->numFrames;
        EXPECT_EQ (prepared->totalBytes, bytes);
        EXPECT_GT (bytes, 0);

        // Installing shares the decoded sounds: no decode, not even a cache look-up.
        const auto before = SamplerSound::getLoadStats();
        engine.installPreparedSounds (*prepared);
        const auto after = SamplerSound::getLoadStats();
        EXPECT_EQ (after.zonesDecoded, before.zonesDecoded);
        EXPECT_EQ (after.cacheHits, before.cacheHits);
        EXPECT_EQ (soundsOn (engine, 4), c.expectedSounds);
        // Compares addresses, so a copy with equal contents would not pass.
        EXPECT_EQ (engine.getSynth().getSamplerSound (0), prepared->sounds[0].get());
        EXPECT_EQ (engine.getChannelName (4), "piano");

        // The decoded range decides whether the channel can stay as it is.
        engine.requestedRange[4] = { c.low, c.high };
        EXPECT_TRUE (engine.isSameInstrumentLoaded (4, file));
        engine.requestedRange[4] = { 0, 127 };
        // Asking for everything invalidates the 60..72 decode. The 0..10 case stays valid, because
        // finding no zone there had already made the engine decode the whole instrument.
        EXPECT_EQ (engine.isSameInstrumentLoaded (4, file), c.expectedLow == 0 && c.expectedHigh == 127);
    }
}

TEST_F (LoadingFixture, PrepareReportsProgressInTwoPercentStepsBelowOne)
{
    // With a hundred zones each one is a single percent of the work, finer than the two percent
    // steps being tested.
    std::vector<KeyRange> ranges ((size_t) 100, KeyRange { 0, 127 });
    const auto file = makeInstrument ("hundred.vin", ranges);
    const auto silent = scratch.file ("noise.wav");
    silent.replaceWithText ("not audio");
    const auto nothing = makeInstrument ("nothing.vin", { { 0, 127 } }, silent);

    SamplerEngine engine;
    std::vector<float> reports;
    std::shared_ptr<SamplerEngine::PreparedSounds> prepared;
    // Starts at -1, a value no count of reports can have. The callback stores how many reports
    // came before the result.
    auto reportsBeforeResult = -1;

    // The pool's threads all exist from construction; the job adds at most three decoders.
    const auto threadsBefore = threadCount();
    auto mostThreads = threadsBefore;

    engine.prepareSoundsAsync (1, file, [&] (std::shared_ptr<SamplerEngine::PreparedSounds> p, const String&)
                               { prepared = p; reportsBeforeResult = (int) reports.size(); },
                               0, 127, [&] (float p) { reports.push_back (p); });
    // The predicate also samples the thread count at every poll, because the additional decoders
    // exist only while the job is running.
    ASSERT_TRUE (runUntil ([&] { mostThreads = std::max (mostThreads, threadCount()); return prepared != nullptr; }));
    EXPECT_LE (mostThreads - threadsBefore, SamplerEngine::maxDecoderThreads - 1);
    runUntil ([] { return false; }, 200);

    EXPECT_EQ ((int) prepared->sounds.size(), 100);
    EXPECT_GE (reports.size(), 1u);
    // Steps of two percent from 0.02 to 0.98 make at most 49 reports.
    EXPECT_LE (reports.size(), 49u);
    // Compared after another 200 ms of pumping, so no report may arrive once the result has been
    // delivered.
    EXPECT_EQ (reportsBeforeResult, (int) reports.size());

    for (const auto p : reports)
    {
        EXPECT_GE (p, 0.02f);
        EXPECT_LE (p, 0.98f);
    }

    String error;
    auto called = false;
    // At this point prepared still holds the first result, so the null expected below has to come
    // from this callback.
    engine.prepareSoundsAsync (1, nothing, [&] (std::shared_ptr<SamplerEngine::PreparedSounds> p, const String& e)
                               { prepared = p; error = e; called = true; }, 10, 20, {});
    ASSERT_TRUE (runUntil ([&] { return called; }));
    EXPECT_EQ (prepared, nullptr);
    EXPECT_EQ (error, "No playable samples in nothing.vin");
}

// Starts eight requests on an engine and destroys it at different stages of their work. The
// counter lives outside the loop, so a callback from any of the three engines would still be
// counted at the end.
TEST_F (LoadingFixture, DestroyingTheEngineWhileJobsRunCallsNothingBack)
{
    std::vector<KeyRange> ranges ((size_t) 60, KeyRange { 0, 127 });
    const auto file = makeInstrument ("busy.vin", ranges);
    auto callbacks = 0;

    for (int round = 0; round < 3; ++round)
    {
        auto engine = std::make_unique<SamplerEngine>();

        for (int channel = 1; channel <= 4; ++channel)
        {
            engine->prepareSoundsAsync (channel, file, [&] (std::shared_ptr<SamplerEngine::PreparedSounds>, const String&)
                                        { ++callbacks; }, 0, 127, [&] (float) { ++callbacks; });
            engine->loadInstrumentForChannelAsync (channel, file, [&] (bool, const StringArray&, const StringArray&, const String&)
                                                   { ++callbacks; });
        }

        // The waits are 0, 20 and 40 ms. Sleeping instead of pumping leaves whatever the jobs have
        // posted in the message queue, so the engine is destroyed with possible deliveries still
        // outstanding.
        juce::Thread::sleep (round * 20);
        engine.reset();
    }

    // Only now are queued messages dispatched, when all three engines are gone. Any that remain
    // must find that out and do nothing.
    runUntil ([] { return false; }, 300);
    EXPECT_EQ (callbacks, 0);
}
} // namespace
