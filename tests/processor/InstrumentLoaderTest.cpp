// Putting instruments on parts through the processor: loads onto the selected part, the drum
// lanes and pitch range that follow a new instrument, the "Change Drum Kit" undo step, Auto-Map
// imports and their cancel, superseded loads and the reload of a template's instruments.

#include "TestSupport.h"
#include "processor/InstrumentLoader.h"
#include "processor/ParameterIds.h"
#include "processor/TemplateSession.h"
#include "processor/UndoHistory.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "sampler/SamplerSound.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
using juce::File;
using juce::String;
using juce::StringArray;

// Runs the message loop on the test's own thread until done returns true or the timeout passes,
// since a load's callback arrives while messages are dispatched. done is called repeatedly, and
// once more at the end, so it has to give the same answer when asked twice.
bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // The condition is tested before the first dispatch, so one that already holds handles no
    // messages. When the queue is empty the loop sleeps for a millisecond rather than spinning.
    while (! done() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    // Asking again, instead of returning false on a timeout, counts a condition that came true
    // with the last message handled.
    return done();
}

// The condition never holds, so this dispatches messages for the whole time. Tests use it where
// nothing is meant to happen: a load that should stay silent gets its chance to report.
void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

// Records what a load's callback delivered. A load that was dropped leaves calls at 0, while one
// that failed has calls at 1 and ok false, so tests can tell the two apart.
struct Outcome
{
    int calls = 0;
    bool ok = false;
    StringArray skipped, notes;
    String error;

    // The returned function captures this, so the Outcome must stay at its address until the load
    // has reported or has been dropped.
    VeskSamplerAudioProcessor::InstrumentLoadCallback callback()
    {
        return [this] (bool o, const StringArray& s, const StringArray& n, const String& e)
        {
            // Counted rather than flagged, so that a callback arriving twice shows up as 2.
            ++calls;
            ok = o;
            skipped = s;
            notes = n;
            error = e;
        };
    }
};

// Gives each test its own folder, sine file and processor. The order of the members matters: hit
// is built from scratch, and p comes last so that it is destroyed before the folder its
// instruments were read from.
class InstrumentLoading : public ::testing::Test
{
public:
    TestSupport::TempFolder scratch;
    File hit = scratch / "hit.wav";
    VeskSamplerAudioProcessor p;

    // Makes a mono sine of 0.05 seconds, which is 2205 samples at 44100 Hz. Its 440 Hz matters to
    // the folder tests: it is A4, note 69, where a melodic map puts a file whose name holds no
    // note. If sox fails, the fatal assertion keeps the test body from running.
    void SetUp() override
    {
        ASSERT_EQ (TestSupport::runProcess ({ "sox", "-n", "-r", "44100", "-b", "16", "-c", "1", hit.getFullPathName(),
                                              "synth", "0.05", "sine", "440" }).exitCode, 0);
        // The tests start from a template without parts; the first one asserts this.
        p.newTemplate();
    }

    // An instrument description with one zone of the short sine on each key range.
    File instrument (const String& name, const std::vector<std::pair<int, int>>& ranges)
    {
        // Each range becomes one zone whose root is its lowest key: { 36, 96 } gives rootNote 36,
        // loNote 36 and hiNote 96. The separator is left out only while the text is still empty,
        // which keeps the JSON array valid.
        String zones;
        for (const auto& [lo, hi] : ranges)
            zones << (zones.isEmpty() ? "" : ", ") << "{\"file\": \"" << hit.getFullPathName() << "\", \"rootNote\": " << lo
                  << ", \"loNote\": " << lo << ", \"hiNote\": " << hi << "}";
        // The path depends on the name alone, so a second call with the same name overwrites the
        // first description.
        const auto file = scratch / (name + ".json");
        file.replaceWithText ("{\"name\": \"" + name + "\", \"zones\": [" + zones + "]}");
        return file;
    }

    // Gives every key a zone of its own with equal low and high notes, so { 36, 38 } leaves 37
    // silent. Drum lanes are derived from such separate keys.
    File kit (const String& name, const std::vector<int>& keys)
    {
        std::vector<std::pair<int, int>> ranges;
        for (const auto k : keys)
            ranges.push_back ({ k, k });
        return instrument (name, ranges);
    }

    // Loads onto the selected part and waits for the report. After a timeout the test is marked as
    // failed and the Outcome comes back with ok false, so a caller asserting on ok stops there.
    Outcome load (const File& file)
    {
        Outcome outcome;
        p.loadInstrumentAsync (file, outcome.callback());
        EXPECT_TRUE (pumpUntil ([&] { return outcome.calls > 0; })) << file.getFullPathName();
        return outcome;
    }

    // The reference points into the template's vector of parts, so fetch it again after adding a
    // part or replacing the template.
    GenerativePart& part (int index) { return p.getEngine().tmpl->parts[(size_t) index]; }
    // The paths are indexed by the MIDI channel number itself, without subtracting one.
    const juce::String& pathOn (int channel) { return p.getTemplateSession().getChannelInstrumentPaths()[(size_t) channel]; }
    const juce::UndoManager& undoManager() { return p.getUndoHistory().getManager(); }

    // Selects the part it has just added, because loads go to the selected part.
    void addDrumPart()
    {
        ASSERT_TRUE (p.addDrumPart());
        p.selectPart ((int) p.getEngine().tmpl->parts.size() - 1);
    }

    // Keeps the order of the lanes, so comparing the result with a list checks their order as well
    // as their keys.
    static std::vector<int> keysOf (const std::vector<DrumLane>& lanes)
    {
        std::vector<int> keys;
        for (const auto& l : lanes)
            keys.push_back (l.key);
        return keys;
    }
};

// Loading with no part to receive the instrument creates one. The channel can only be read after
// the load, since the part that owns it does not exist before.
TEST_F (InstrumentLoading, AnEmptyTemplateGetsAPartAndTheFileItsChannel)
{
    ASSERT_TRUE (p.getEngine().tmpl->parts.empty());
    const auto file = instrument ("Keys", { { 0, 127 } });

    const auto outcome = load (file);
    EXPECT_TRUE (outcome.ok) << outcome.error;
    EXPECT_EQ (outcome.calls, 1);
    ASSERT_EQ (p.getEngine().tmpl->parts.size(), 1u);
    const auto channel = part (0).midiChannel;
    EXPECT_EQ (pathOn (channel), file.getFullPathName());
    EXPECT_EQ (p.getSampler().getChannelName (channel), "Keys");
    // The most recent instrument is at the front of the list.
    EXPECT_EQ (p.getTemplateSession().getRecentInstruments()[0], file.getFullPathName());

    // A failed load changes nothing and passes the reader's message on.
    const auto broken = scratch / "broken.json";
    // This text does not parse as JSON, so the load has to fail while the working instrument from
    // before stays on the channel.
    broken.replaceWithText ("{ not json");
    const auto failed = load (broken);
    EXPECT_FALSE (failed.ok);
    EXPECT_TRUE (failed.error.isNotEmpty());
    EXPECT_EQ (pathOn (channel), file.getFullPathName());
    EXPECT_EQ (p.getSampler().getChannelName (channel), "Keys");

    // Unloading empties the selected part's channel.
    p.getTemplateSession().setMissingInstrumentPath (channel, "/gone.vin");
    // A missing path was planted on the channel just before, so the checks below show that
    // unloading clears that record too, along with the instrument and its path.
    p.unloadSelectedInstrument();
    EXPECT_FALSE (p.getSampler().hasChannelInstrument (channel));
    EXPECT_TRUE (pathOn (channel).isEmpty());
    EXPECT_TRUE (p.getTemplateSession().getMissingInstrumentPaths()[(size_t) channel].isEmpty());
}

// The pitch range moves only for a generative part that follows its instrument, and only when the
// instrument covers less than the whole keyboard. The other rows keep the 48 to 84 set beforehand,
// so a range that was wrongly taken over would show as 36 to 96 or 0 to 127.
TEST_F (InstrumentLoading, ThePitchRangeFollowsANarrowInstrument)
{
    struct Case
    {
        const char* what;
        int kind;
        bool follows;
        std::pair<int, int> range;
        int low, high;
    };

    const Case cases[] {
        { "36..96 on a part that follows", PartKind::Generative, true, { 36, 96 }, 36, 96 },
        { "the whole keyboard", PartKind::Generative, true, { 0, 127 }, 48, 84 },
        { "a part that doesn't follow", PartKind::Generative, false, { 36, 96 }, 48, 84 },
        { "a MIDI part", PartKind::Midi, true, { 36, 96 }, 48, 84 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh template for each row keeps the kind, the follow flag and the range of one row
        // out of the next.
        p.newTemplate();
        ASSERT_TRUE (p.addPart());
        part (0).kind = c.kind;
        part (0).rangeFollowsInstrument = c.follows;
        // setValueNotifyingHost takes a normalised value from 0 to 1, so the note number has to go
        // through convertTo0to1 first.
        p.parameters.getParameter (ParamIds::pitchRangeLow)->setValueNotifyingHost (
            p.parameters.getParameter (ParamIds::pitchRangeLow)->convertTo0to1 (48.0f));
        p.parameters.getParameter (ParamIds::pitchRangeHigh)->setValueNotifyingHost (
            p.parameters.getParameter (ParamIds::pitchRangeHigh)->convertTo0to1 (84.0f));

        ASSERT_TRUE (load (instrument ("Range", { c.range })).ok);
        EXPECT_EQ (p.parameters.getRawParameterValue (ParamIds::pitchRangeLow)->load(), (float) c.low);
        EXPECT_EQ (p.parameters.getRawParameterValue (ParamIds::pitchRangeHigh)->load(), (float) c.high);
    }

    // The range goes to the part the load was for, even when another part is shown by then.
    p.newTemplate();
    ASSERT_TRUE (p.addPart());
    ASSERT_TRUE (p.addPart());
    p.selectPart (0);
    Outcome outcome;
    // No messages are dispatched between starting the load and selecting the other part, so the
    // load completes while part 1 is the one shown.
    p.loadInstrumentAsync (instrument ("Narrow", { { 40, 90 } }), outcome.callback());
    p.selectPart (1);
    // Read after the selection changed, because the parameters then show part 1. The same value at
    // the end proves that the narrow range went to part 0's own fields and not through the visible
    // controls.
    const auto shownLow = p.parameters.getRawParameterValue (ParamIds::pitchRangeLow)->load();
    ASSERT_TRUE (pumpUntil ([&] { return outcome.calls > 0; }));
    ASSERT_TRUE (outcome.ok);
    EXPECT_EQ (part (0).pitchRangeLow, 40);
    EXPECT_EQ (part (0).pitchRangeHigh, 90);
    EXPECT_EQ (part (1).pitchRangeLow, 48);
    EXPECT_EQ (p.parameters.getRawParameterValue (ParamIds::pitchRangeLow)->load(), shownLow);
    EXPECT_EQ (pathOn (part (0).midiChannel), (scratch / "Narrow.json").getFullPathName());
}

// Follows one drum part through four loads: lanes built from nothing, a kit with too many keys,
// one with just enough, and the same kit again.
TEST_F (InstrumentLoading, ADrumPartsLanesFollowTheKit)
{
    addDrumPart();
    const auto channel = part (0).midiChannel;

    // No lanes yet: one per key, three with a starter pattern, and no undo step.
    ASSERT_TRUE (load (kit ("First", { 35, 38, 42, 49 })).ok);
    // This is a reference, so it shows the lanes as each later load leaves them, whereas before,
    // further down, is a copy for comparison.
    const auto& lanes = part (0).drumLanes;
    ASSERT_EQ (keysOf (lanes), (std::vector<int> { 35, 38, 42, 49 }));
    // Each entry is a lane index with its pairs of step and velocity. Lane 0, key 35, has 110 on
    // steps 0 and 8, for example, and lane 3, key 49, starts with no hits.
    const std::pair<int, std::vector<std::pair<int, int>>> starters[] {
        { 0, { { 0, 110 }, { 8, 110 } } },
        { 1, { { 4, 105 }, { 12, 105 } } },
        { 2, { { 0, 95 }, { 4, 95 }, { 8, 95 }, { 12, 95 }, { 2, 70 }, { 6, 70 }, { 10, 70 }, { 14, 70 } } },
        { 3, {} },
    };
    for (const auto& [index, steps] : starters)
    {
        // The braces set all steps to zero, so the comparison also proves that the steps not
        // listed are silent.
        std::array<std::uint8_t, DrumLane::maxSteps> expected {};
        for (const auto& [step, velocity] : steps)
            expected[(size_t) step] = (std::uint8_t) velocity;
        EXPECT_EQ (lanes[(size_t) index].velocities, expected) << "lane " << index;
        EXPECT_EQ (lanes[(size_t) index].volume, 1.0f);
        EXPECT_EQ (lanes[(size_t) index].velocityLevel, 127);
    }
    // Filling a part that had no lanes replaces no work of the user's, and leaves nothing to undo.
    EXPECT_FALSE (undoManager().canUndo());

    // Keys 0..39 fit; one more and the lanes stay as they are.
    const auto before = lanes;
    // The loop gives 41 keys, 0 to 40, which is one above the limit of 40 lanes. The load itself
    // still succeeds; only the lanes are left alone.
    std::vector<int> many;
    for (int k = 0; k <= 40; ++k)
        many.push_back (k);
    ASSERT_TRUE (load (kit ("TooMany", many)).ok);
    EXPECT_EQ (lanes, before);
    EXPECT_FALSE (undoManager().canUndo());

    // Dropping key 40 leaves 0 to 39, exactly 40 keys, which is still accepted.
    many.pop_back();
    ASSERT_TRUE (load (kit ("Forty", many)).ok);
    EXPECT_EQ (lanes.size(), 40u);
    // Lanes are matched by key and not by position: key 35 was lane 0 in the first kit and is lane
    // 35 here, yet it has kept its hits.
    EXPECT_EQ (lanes[35].velocities, before[0].velocities) << "key 35 keeps its pattern";
    EXPECT_EQ (pathOn (channel), (scratch / "Forty.json").getFullPathName());

    // The same keys again: nothing changes, no step.
    p.getUndoHistory().clear();
    // The history was cleared just before, so any step found now could only come from this
    // repeated load.
    ASSERT_TRUE (load (kit ("Forty", many)).ok);
    EXPECT_FALSE (undoManager().canUndo());
}

// Changing from one kit file to another records the instrument and the lanes together, so a single
// undo brings back both, including edits made to lanes that the new kit does not have.
TEST_F (InstrumentLoading, ChangingTheKitIsOneUndoStepRestoringKitAndLanes)
{
    addDrumPart();
    const auto channel = part (0).midiChannel;
    const auto first = kit ("Rock", { 36, 38, 42, 46 });
    const auto second = kit ("Jazz", { 36, 38, 51 });
    ASSERT_TRUE (load (first).ok);
    // Lane 3 is key 46, which the second kit lacks, so this edit survives only if the undo step
    // stores the removed lanes whole.
    part (0).drumLanes[3].velocities[5] = 33; // an edit of the user's on the lane the new kit lacks
    // Lane 0 is key 36, which both kits have, so the mute has to carry over to the new kit.
    part (0).drumLanes[0].muted = true;
    const auto lanesBefore = part (0).drumLanes;

    ASSERT_TRUE (load (second).ok);
    // Keys 36 and 38 stay, 42 and 46 go, and 51 is added.
    ASSERT_EQ (keysOf (part (0).drumLanes), (std::vector<int> { 36, 38, 51 }));
    EXPECT_TRUE (part (0).drumLanes[0].muted);
    const auto lanesAfter = part (0).drumLanes;
    ASSERT_TRUE (undoManager().canUndo());
    EXPECT_EQ (undoManager().getUndoDescription(), "Change Drum Kit");

    ASSERT_TRUE (p.getUndoHistory().undo());
    // Undo starts a load of the earlier kit, which finishes on the message loop, so the test waits
    // for the path to change before it compares anything.
    ASSERT_TRUE (pumpUntil ([&] { return pathOn (channel) == first.getFullPathName(); }));
    EXPECT_EQ (part (0).drumLanes, lanesBefore);
    EXPECT_EQ (p.getSampler().getChannelName (channel), "Rock");

    // Redo has to give the exact lanes seen after the change, not merely lanes with the same keys.
    ASSERT_TRUE (p.getUndoHistory().redo());
    ASSERT_TRUE (pumpUntil ([&] { return pathOn (channel) == second.getFullPathName(); }));
    EXPECT_EQ (part (0).drumLanes, lanesAfter);
    EXPECT_EQ (p.getSampler().getChannelName (channel), "Jazz");
}

// An undo step for a kit change has to load the old kit again. Where that isn't possible the
// history is emptied, since the older steps would otherwise apply to lanes that have been
// replaced.
TEST_F (InstrumentLoading, AKitThatCantBePutBackClearsTheHistoryInstead)
{
    struct Case
    {
        const char* what;
        std::function<void (InstrumentLoading&, const File& previous)> setUp;
    };

    // In the first row the file is deleted after it was loaded, so the kit is still on the part
    // but cannot be read again. In the second the part holds a mapped folder instead of an
    // instrument file.
    const Case cases[] {
        { "the previous kit was deleted", [] (InstrumentLoading&, const File& previous) { previous.deleteFile(); } },
        { "the previous kit was a sample folder", [] (InstrumentLoading& t, const File&)
          {
              const auto folder = t.scratch / "Kit";
              folder.createDirectory();
              t.hit.copyFileTo (folder.getChildFile ("Kick.wav"));
              t.hit.copyFileTo (folder.getChildFile ("Snare.wav"));
              Outcome outcome;
              // Mapped as a drum kit by file name, Kick lands on 36 and Snare on 38. The folder
              // becomes the channel's path but does not enter the list of recent instruments.
              t.p.loadInstrumentFromFolderAsync (folder, AutoMapping::fileName, AutoMapping::drumKit, outcome.callback());
              ASSERT_TRUE (pumpUntil ([&] { return outcome.calls > 0; }));
              ASSERT_TRUE (outcome.ok) << outcome.error;
              EXPECT_EQ (keysOf (t.part (0).drumLanes), (std::vector<int> { 36, 38 }));
              EXPECT_EQ (t.pathOn (t.part (0).midiChannel), folder.getFullPathName());
              EXPECT_NE (t.p.getTemplateSession().getRecentInstruments()[0], folder.getFullPathName());
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        p.newTemplate();
        addDrumPart();
        const auto previous = kit ("Old", { 36, 42 });
        ASSERT_TRUE (load (previous).ok);
        c.setUp (*this, previous);

        // Some other step in the history, which the kit change then clears.
        p.getUndoHistory().perform ("Edit", [] {}, [] {});
        ASSERT_TRUE (load (kit ("New", { 36, 38, 49 })).ok);
        EXPECT_EQ (keysOf (part (0).drumLanes), (std::vector<int> { 36, 38, 49 }));
        // Had the older step been kept, or a new one been added, this would be true.
        EXPECT_FALSE (undoManager().canUndo());
    }
}

// Loading a kit onto a part that is not a Drum part neither adds an undo step nor clears the
// existing ones, and creates no lanes.
TEST_F (InstrumentLoading, OtherPartsKeepTheHistory)
{
    for (const auto kind : { PartKind::Generative, PartKind::Midi })
    {
        SCOPED_TRACE (kind);
        p.newTemplate();
        ASSERT_TRUE (p.addPart());
        part (0).kind = kind;
        p.getUndoHistory().perform ("Edit", [] {}, [] {});
        ASSERT_TRUE (load (kit ("Kit", { 36, 38 })).ok);
        // The second load replaces one kit with another, which is what adds a step or clears the
        // history on a Drum part.
        ASSERT_TRUE (load (kit ("Other", { 40, 41 })).ok);
        // Finding the earlier step on top rules out both a new step above it and a cleared
        // history.
        EXPECT_EQ (undoManager().getUndoDescription(), "Edit");
        EXPECT_TRUE (part (0).drumLanes.empty());
    }
}

// A newer load replaces one still running, even when the two are for different parts, and the
// replaced one is dropped without calling back.
TEST_F (InstrumentLoading, OnlyTheNewestLoadReportsAndAReplacedPartGetsNothing)
{
    ASSERT_TRUE (p.addPart());
    ASSERT_TRUE (p.addPart());
    const auto a = instrument ("A", { { 0, 127 } });
    const auto b = instrument ("B", { { 0, 127 } });

    Outcome first, second;
    p.loadInstrumentAsync (a, first.callback());
    p.selectPart (1);
    p.loadInstrumentAsync (b, second.callback());
    ASSERT_TRUE (pumpUntil ([&] { return second.calls > 0; }));
    // The second load has reported by now; the extra time would let a late report from the first
    // one show.
    pumpFor (200);
    EXPECT_EQ (first.calls, 0);
    EXPECT_TRUE (pathOn (part (0).midiChannel).isEmpty());
    EXPECT_EQ (pathOn (part (1).midiChannel), b.getFullPathName());

    // A load whose part is removed (or moved) before it completes installs nothing.
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };

    const Case cases[] {
        { "its part removed", [&] { p.removePart (1); } },
        { "its part moved", [&] { p.movePart (1, 2); } },
        { "a new template", [&] { p.newTemplate(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        p.newTemplate();
        ASSERT_TRUE (p.addPart());
        ASSERT_TRUE (p.addPart());
        p.selectPart (0);
        Outcome late;
        // The change comes straight after the start, before any message is dispatched, so the load
        // can't have been installed yet.
        p.loadInstrumentAsync (a, late.callback());
        c.change();
        pumpFor (300);
        EXPECT_EQ (late.calls, 0);
        // Looks at all 16 channels, so an instrument that landed on the wrong one is caught as
        // well.
        for (int channel = 1; channel <= 16; ++channel)
        {
            EXPECT_FALSE (p.getSampler().hasChannelInstrument (channel)) << channel;
            EXPECT_TRUE (pathOn (channel).isEmpty()) << channel;
        }
    }
}

// Unloading a part drops a load or Auto-Map of its channel still running, so the instrument does
// not come back afterwards; a load running for another part's channel still lands.
TEST_F (InstrumentLoading, UnloadingDropsALoadStillRunningForThatChannel)
{
    const auto keys = instrument ("Keys", { { 0, 127 } });
    const auto folder = scratch / "Tones";
    folder.createDirectory();
    hit.copyFileTo (folder.getChildFile ("Tone_A4.wav"));

    struct Case
    {
        const char* what;
        int loadOnPart;      // the part selected when the load starts; part 0 is unloaded
        bool folderLoad;
        bool lands;
    };

    // The first two rows unload the part that is being loaded, once with a file and once with a
    // folder. The third unloads a different part, so its load must go through.
    const Case cases[] {
        { "a file on the unloaded part", 0, false, false },
        { "a folder on the unloaded part", 0, true, false },
        { "a file on another part", 1, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        p.newTemplate();
        ASSERT_TRUE (p.addPart());
        ASSERT_TRUE (p.addPart());
        p.selectPart (c.loadOnPart);
        // The channel the load is for. In the first two rows it is also the channel of part 0,
        // which gets unloaded.
        const auto channel = part (c.loadOnPart).midiChannel;

        Outcome running;
        if (c.folderLoad)
            p.loadInstrumentFromFolderAsync (folder, AutoMapping::fileName, AutoMapping::melodic, running.callback());
        else
            p.loadInstrumentAsync (keys, running.callback());
        // Selecting part 0 and unloading it happens with the load still pending, as no messages
        // are dispatched in between.
        p.selectPart (0);
        p.unloadSelectedInstrument();

        // A load that should land can be waited for by its callback. A dropped one gives no
        // signal, so the test can only let some time pass.
        if (c.lands)
            ASSERT_TRUE (pumpUntil ([&] { return running.calls > 0; }));
        else
            pumpFor (400);

        EXPECT_EQ (running.calls, c.lands ? 1 : 0);
        EXPECT_EQ (p.getSampler().hasChannelInstrument (channel), c.lands);
        EXPECT_EQ (pathOn (channel).isNotEmpty(), c.lands);
        EXPECT_FALSE (p.getSampler().hasChannelInstrument (part (0).midiChannel));
    }

    // With no parts the unload acts on channel 1.
    p.newTemplate();
    String error;
    // Loads straight into the sampler, because a load through the processor would add a part, and
    // the unload has to run without one.
    ASSERT_TRUE (p.getSampler().loadInstrumentForChannel (1, keys, error)) << error;
    ASSERT_TRUE (p.getSampler().hasChannelInstrument (1));
    p.unloadSelectedInstrument();
    EXPECT_FALSE (p.getSampler().hasChannelInstrument (1));
}

// Cancelling an Auto-Map import takes its result off the channel at once, then loads again what
// was there before, which arrives later through the message loop.
TEST_F (InstrumentLoading, AnAutoMapImportCancelledPutsBackWhatWasThere)
{
    ASSERT_TRUE (p.addPart());
    const auto channel = part (0).midiChannel;
    const auto folder = scratch / "Tones";
    folder.createDirectory();
    hit.copyFileTo (folder.getChildFile ("Tone_A4.wav"));

    struct Case
    {
        const char* what;
        // A function rather than a File, so that the instrument or folder is created only when its
        // row runs.
        std::function<File()> previous;
        String name;
    };

    const Case cases[] {
        { "a file", [&] { return instrument ("Before", { { 0, 127 } }); }, "Before" },
        { "a sample folder, mapped again", [&]
          {
              const auto old = scratch / "Older";
              old.createDirectory();
              hit.copyFileTo (old.getChildFile ("Old_C3.wav"));
              return old;
          }, "Older" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto previous = c.previous();
        Outcome before;
        // What was there before may itself be a mapped folder, which needs the folder load instead
        // of the file load.
        if (previous.isDirectory())
            p.loadInstrumentFromFolderAsync (previous, AutoMapping::detected, AutoMapping::melodic, before.callback());
        else
            p.loadInstrumentAsync (previous, before.callback());
        ASSERT_TRUE (pumpUntil ([&] { return before.calls > 0; }));
        ASSERT_TRUE (before.ok) << before.error;

        Outcome import;
        p.loadInstrumentFromFolderAsync (folder, AutoMapping::detected, AutoMapping::melodic, import.callback());
        ASSERT_TRUE (pumpUntil ([&] { return import.calls > 0; }));
        ASSERT_TRUE (import.ok) << import.error;
        EXPECT_EQ (pathOn (channel), folder.getFullPathName());
        EXPECT_EQ (p.getSampler().getAutoMappedChannel(), channel);

        p.cancelAutoMapImport();
        // Checked without dispatching messages first, as the path is empty only until the earlier
        // instrument is back.
        EXPECT_TRUE (pathOn (channel).isEmpty());
        EXPECT_EQ (p.getSampler().getAutoMapped(), nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return pathOn (channel) == previous.getFullPathName(); }));
        // For a mapped folder the channel's name is the folder's name, here Older.
        EXPECT_EQ (p.getSampler().getChannelName (channel), c.name);
    }
}

// Opens a saved template of four parts: the same folder on a Drum part and on a melodic one, and
// two paths that exist but are not regular files.
TEST_F (InstrumentLoading, ReloadingATemplateMapsFoldersByPartKindAndReportsWhatIsMissing)
{
    const auto folder = scratch / "Drums";
    folder.createDirectory();
    hit.copyFileTo (folder.getChildFile ("Kick.wav"));
    hit.copyFileTo (folder.getChildFile ("Snare.wav"));
    hit.copyFileTo (folder.getChildFile ("Tone_C4.wav"));
    // Has the extension of a sample but holds plain text, so the mapping has to skip it and name
    // it in the report.
    folder.getChildFile ("Hum.wav").replaceWithText ("not audio");
    const auto fifo = scratch / "pipe.json";
    // Opening a named pipe for reading blocks until something writes to it, so the reload has to
    // see that this is no regular file before it opens it. The /dev/zero entry below would give
    // data without end.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    GenerativeTemplate t;
    t.name = "Reload";
    const struct
    {
        const char* name;
        int kind;
        File instrument;
    } parts[] {
        { "Beat", PartKind::Drum, folder }, { "Melody", PartKind::Generative, folder },
        { "Pipe", PartKind::Generative, fifo }, { "Zero", PartKind::Generative, File ("/dev/zero") },
    };
    for (size_t i = 0; i < std::size (parts); ++i)
    {
        GenerativePart part;
        part.name = parts[i].name;
        part.kind = parts[i].kind;
        // The parts get channels 1 to 4 in table order, and the checks below use those numbers.
        part.midiChannel = (int) i + 1;
        part.instrument = parts[i].instrument;
        t.parts.push_back (part);
    }
    const auto file = scratch / "Reload.vtp";
    String error;
    ASSERT_TRUE (t.saveToFile (file, error)) << error;
    ASSERT_TRUE (p.openTemplateFile (file, error, false)) << error;

    // The Drum part's folder is a kit (a key per drum word or note name, one key each), the
    // other part's a melodic map over the whole keyboard (the 440 Hz Kick on A4, Tone_C4 by name).
    EXPECT_EQ (p.getSampler().getChannelStats (1).sampleCount, 3);
    // Keys 36 and 38 come from the drum words and 60 from the C4 in the name. Key 69 is silent
    // because a kit does not place files by their measured pitch.
    for (const auto& [key, sounds] : { std::pair { 36, true }, { 37, false }, { 38, true }, { 60, true }, { 69, false } })
        EXPECT_EQ (p.getSampler().hasSoundFor (1, key), sounds) << key;
    // Kick takes note 69 by its measured pitch and Tone_C4 takes 60. Snare measures the same 440
    // Hz as Kick, so it is left out, which makes two samples.
    EXPECT_EQ (p.getSampler().getChannelStats (2).sampleCount, 2);
    EXPECT_TRUE (p.getSampler().hasSoundFor (2, 0) && p.getSampler().hasSoundFor (2, 127));
    EXPECT_EQ (pathOn (1), folder.getFullPathName());
    EXPECT_EQ (pathOn (2), folder.getFullPathName());
    // Hum.wav is listed twice because the folder is mapped once for each of the two parts.
    // Snare.wav is skipped only by the melodic map, so it appears once.
    StringArray skipped;
    skipped.add ("Hum.wav");
    skipped.add ("Hum.wav");
    skipped.add ("Snare.wav (duplicate root note with another file)");
    EXPECT_EQ (p.getTemplateSession().getSkippedAutoMapFiles(), skipped);

    StringArray missing;
    // Files that are there but are no instrument files say so after the path.
    missing.add ("Pipe: " + fifo.getFullPathName() + " is not a regular file");
    missing.add ("Zero: /dev/zero is not a regular file");
    EXPECT_EQ (p.getTemplateSession().getMissingInstrumentReport().joinIntoString ("\n"), missing.joinIntoString ("\n"));
    for (const auto channel : { 3, 4 })
    {
        EXPECT_FALSE (p.getSampler().hasChannelInstrument (channel));
        EXPECT_TRUE (pathOn (channel).isEmpty());
    }
    // The stored path carries no reason; the text about the regular file appears only in the
    // report.
    EXPECT_EQ (p.getTemplateSession().getMissingInstrumentPaths()[3], fifo.getFullPathName());
}
// The two parts share a folder but need different maps, so the preload has to prepare a kit for
// one and a melodic map for the other.
TEST_F (InstrumentLoading, APreloadMapsFoldersAsTheOpenWouldAndTheOpenDecodesNothing)
{
    const auto folder = scratch / "Drums";
    folder.createDirectory();
    hit.copyFileTo (folder.getChildFile ("Kick_C4.wav"));
    hit.copyFileTo (folder.getChildFile ("Snare.wav"));

    GenerativeTemplate t;
    t.name = "Warm";
    for (const auto kind : { PartKind::Drum, PartKind::Generative })
    {
        GenerativePart part;
        part.kind = kind;
        // The number of parts so far plus one gives channel 1 to the Drum part and 2 to the
        // generative one.
        part.midiChannel = (int) t.parts.size() + 1;
        part.instrument = folder;
        t.parts.push_back (part);
    }
    const auto file = scratch / "Warm.vtp";
    String error;
    ASSERT_TRUE (t.saveToFile (file, error)) << error;

    bool done = false;
    // An empty string means that the preload was accepted. The work itself finishes later, when
    // the callback sets done.
    ASSERT_EQ (p.preloadTemplate (file, {}, [&] { done = true; }), String());
    ASSERT_TRUE (pumpUntil ([&] { return done; }));

    // Reset after the preload, so the count below covers the open alone. Zero decoded zones means
    // that both maps were found ready.
    SamplerSound::resetLoadStats();
    ASSERT_TRUE (p.openTemplateFile (file, error, false)) << error;
    EXPECT_EQ (SamplerSound::getLoadStats().zonesDecoded, 0);
    EXPECT_TRUE (p.getTemplateSession().getMissingInstrumentReport().isEmpty());

    // The Drum part's copy is a kit: Kick_C4 on its note, Snare on 38, nothing between.
    for (const auto& [key, sounds] : { std::pair { 60, true }, { 38, true }, { 37, false }, { 0, false } })
        EXPECT_EQ (p.getSampler().hasSoundFor (1, key), sounds) << key;
    // The other part's is melodic: Kick_C4 by its name (Snare measures 440 Hz and sits on A4).
    for (const auto key : { 0, 60, 69, 127 })
        EXPECT_TRUE (p.getSampler().hasSoundFor (2, key)) << key;
    // Both channels report the same folder, although they hold different maps of it.
    EXPECT_EQ (pathOn (1), folder.getFullPathName());
    EXPECT_EQ (pathOn (2), folder.getFullPathName());
}
} // namespace
