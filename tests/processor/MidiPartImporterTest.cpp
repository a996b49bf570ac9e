// MIDI import into parts: the report texts for python3-mido files, the newest-import and stale
// rules, the replace that puts the old file back, unreadable paths, and completions that outlive
// their processor.

#include "CheckTestSupport.h"
#include "ProcessorTestSupport.h"
#include "processor/MidiPartImporter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using ProcessorTest::pumpFor;
using ProcessorTest::pumpUntil;

// Tail of the empty-measure report; its full stop ends the sentence before it. The tests compare
// whole reports, so a change to the importer's wording has to be made here too.
const juce::String advice = ". A MIDI file for VESK should start on its first note and end where its last note ends: use the "
                            "part's Arrange controls (Enter At, Play For, Rest For) to place it in the song. If it holds two "
                            "themes with empty measures between them, export each theme as its own MIDI file.";

// The arguments of one callback, kept for checking after it has returned. The default root of -1
// differs from the roots expected below, so an import that didn't answer can't pass for a result.
struct Outcome
{
    bool ok = false;
    juce::String error, report;
    int root = -1;
    bool minor = false;
};

class MidiPartImporterTest : public ::testing::Test
{
protected:
    // A function-local static is built on the first call and then shared by the tests of this
    // suite. Files a test adds to the temp folder stay there for later tests, so a name meant to
    // be missing must not be one that another test writes.
    static ProcessorTest::CheckFixtures& fixtures()
    {
        static ProcessorTest::CheckFixtures made;
        return made;
    }

    MidiPartImporterTest()
    {
        engine.clearTemplate();
        engine.addPart();
        engine.addPart();
        remake();
    }

    // The hooks capture this, so the importer sees the value `selected` has when it asks, and a
    // test picks a part by assigning the member.
    void remake()
    {
        MidiPartImporter::Hooks hooks;
        hooks.selectedPartIndex = [this] { return selected; };
        hooks.options = [] { return MidiPartImporter::Options {}; };
        hooks.edit = [this] (const std::function<void()>& change)
        {
            ++edits;
            change();
        };
        importer = std::make_unique<MidiPartImporter> (engine, pool, lifetime, std::move (hooks));
    }

    // The callback writes through a reference to `calls`, so the vector must outlive the import.
    // The tag is copied in and tells which of several imports answered.
    MidiPartImporter::Callback recordInto (std::vector<std::pair<int, Outcome>>& calls, int tag)
    {
        return [&calls, tag] (bool ok, const juce::String& error, const juce::String& report, int root, bool minor)
        {
            calls.push_back ({ tag, { ok, error, report, root, minor } });
        };
    }

    // Imports into the selected part and waits for the callback.
    Outcome importNow (const juce::File& file, bool replace = false)
    {
        std::vector<std::pair<int, Outcome>> calls;
        if (replace)
            importer->replaceSelectedPartMidiAsync (file, recordInto (calls, 0));
        else
            importer->loadImportedMidiAsync (file, recordInto (calls, 0));
        EXPECT_TRUE (pumpUntil ([&] { return ! calls.empty(); })) << file.getFullPathName();
        return calls.empty() ? Outcome {} : calls.front().second;
    }

    void waitForPool()
    {
        // Waits up to 2000 * 5 ms = 10 s for the jobs without running messages, then pumps so that
        // posted completions can arrive. Pumping first could end before a slow job had posted, and
        // a check that no callback ran would prove nothing.
        for (int i = 0; i < 2000 && pool.getNumJobs() > 0; ++i)
            juce::Thread::sleep (5);
        pumpFor (100);
    }

    GenerativePart& part (int index) { return engine.tmpl->parts[(size_t) index]; }
    size_t notesOf (int index) const { return engine.midiSequences[(size_t) index].notes.size(); }

    // Members are destroyed in reverse order, so the importer goes before the token, the pool and
    // the engine it was built with. Keep it declared after them.
    GenerativeEngine engine;
    juce::ThreadPool pool;
    std::shared_ptr<bool> lifetime = std::make_shared<bool> (true);
    std::unique_ptr<MidiPartImporter> importer;
    int selected = 0;
    int edits = 0;
};

TEST_F (MidiPartImporterTest, ReportsTheKeyNameAndTheEmptyMeasures)
{
    struct Case
    {
        const char* file;
        juce::String report;
        int root;
        bool minor;
    };
    const juce::String mislabeled = " is named as A Minor, but its own notes look like C Major - the filename's key is what's actually "
                                    "being used. If the melody sounds off, this file may be mislabeled.";
    // Root 9 is A, counted in semitones from C = 0. The key in the file name wins over the one the
    // notes suggest, so both A Minor files expect root 9 and minor. When two findings apply, the
    // key comes first and a blank line follows. A file with nothing to remark on gives an empty
    // report with ok still true.
    const Case cases[] = {
        { "Theme in A Minor", "\"Theme in A Minor\"" + mislabeled, 9, true },
        { "two leading", "\"two leading\" starts with 2 empty measures" + advice, 0, false },
        { "Tune in A Minor", "\"Tune in A Minor\"" + mislabeled + "\n\n\"Tune in A Minor\" starts with 1 empty measure" + advice, 9, true },
        { "long line", "", 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto outcome = importNow (fixtures().midi (c.file));
        EXPECT_TRUE (outcome.ok) << outcome.error;
        EXPECT_EQ (outcome.error, "");
        EXPECT_EQ (outcome.report, c.report);
        EXPECT_EQ (outcome.root, c.root);
        EXPECT_EQ (outcome.minor, c.minor);
        EXPECT_EQ (part (0).kind, PartKind::Midi);
        EXPECT_EQ (part (0).importedMidi, fixtures().midi (c.file));
        EXPECT_EQ (notesOf (0), juce::String (c.file) == "long line" ? 16u : 8u);
    }
}

// A file that reads but holds no notes makes a silent part, which the report says; a valid header
// and empty track followed by 60 MB of nothing is refused with the reader's message, never taken
// silently as an empty part.
TEST_F (MidiPartImporterTest, AFileWithoutNotesIsReportedAsHoldingNone)
{
    const auto dir = fixtures().temp.dir;
    const juce::uint8 header[] { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96,
                                 'M', 'T', 'r', 'k', 0, 0, 0, 11, 0, 0xff, 0x51, 3, 0x07, 0xa1, 0x20, 0, 0xff, 0x2f, 0 };
    const auto tempoOnly = dir.getChildFile ("tempo only.mid");
    tempoOnly.replaceWithData (header, sizeof (header));
    const auto padded = dir.getChildFile ("padded.mid");
    padded.replaceWithData (header, sizeof (header));
    // 60 << 20 is 62,914,560 bytes. Extending a file with truncate makes the added range read as
    // zeros, so the test needn't write that much data.
    ASSERT_EQ (::truncate (padded.getFullPathName().toRawUTF8(), 60 << 20), 0);

    const auto outcome = importNow (tempoOnly);
    EXPECT_TRUE (outcome.ok) << outcome.error;
    EXPECT_EQ (outcome.report, "\"tempo only\" holds no notes, so the part stays silent.");
    EXPECT_EQ (part (0).importedMidi, tempoOnly);
    EXPECT_EQ (notesOf (0), 0u);

    const auto refused = importNow (padded);
    EXPECT_FALSE (refused.ok);
    EXPECT_EQ (refused.error, "Not a valid MIDI file: " + padded.getFullPathName());
}

TEST_F (MidiPartImporterTest, MeasuresFollowTheTemplatesMeter)
{
    // In 2/4 the two leading 4/4 measures are four.
    engine.tmpl->meterNumerator = 2;
    // Two 4/4 measures last eight quarter notes and a 2/4 measure lasts two, so 8 / 2 = 4 measures
    // are reported.
    EXPECT_EQ (importNow (fixtures().midi ("two leading")).report, "\"two leading\" starts with 4 empty measures" + advice);
}

TEST_F (MidiPartImporterTest, OfTwoImportsInARowOnlyTheSecondIsInstalledInEitherFinishingOrder)
{
    // The file of many notes takes the reader far longer than the short one, so the first import
    // finishes last in the first case and first in the second.
    const std::pair<const char*, const char*> orders[] = { { "many notes", "long line" }, { "long line", "many notes" } };
    for (const auto& [first, second] : orders)
    {
        SCOPED_TRACE (first);
        std::vector<std::pair<int, Outcome>> calls;
        // Both calls are made before messages are pumped, so the first import can't have been
        // completed on this thread when the second one supersedes it.
        importer->loadImportedMidiAsync (fixtures().midi (first), recordInto (calls, 1));
        importer->loadImportedMidiAsync (fixtures().midi (second), recordInto (calls, 2));
        ASSERT_TRUE (pumpUntil ([&] { return ! calls.empty(); }));
        // Lets the superseded import finish as well. Without this wait a slow file's completion
        // might arrive after the checks, and the count of one would hold by luck.
        waitForPool();

        ASSERT_EQ (calls.size(), 1u);
        EXPECT_EQ (calls[0].first, 2);
        EXPECT_TRUE (calls[0].second.ok);
        EXPECT_EQ (part (0).importedMidi, fixtures().midi (second));
        EXPECT_EQ (notesOf (0), juce::String (second) == "long line" ? 16u : 60000u);
    }
}

TEST_F (MidiPartImporterTest, AFailedReplaceRestoresThePreviousFileAndAFailedImportKeepsTheNewPath)
{
    ASSERT_TRUE (importNow (fixtures().midi ("long line")).ok);
    const auto missing = fixtures().temp / "not there.mid";

    const auto replaced = importNow (missing, true);
    EXPECT_FALSE (replaced.ok);
    EXPECT_EQ (replaced.error, "MIDI file not found: " + missing.getFullPathName());
    EXPECT_EQ (replaced.report, "");
    EXPECT_EQ (part (0).importedMidi, fixtures().midi ("long line"));
    EXPECT_EQ (notesOf (0), 16u);

    // A failed import leaves the new path beside the old notes. It runs after the replace check
    // because it ends with a part whose file doesn't exist.
    const auto imported = importNow (missing);
    EXPECT_FALSE (imported.ok);
    EXPECT_EQ (part (0).kind, PartKind::Midi);
    EXPECT_EQ (part (0).importedMidi, missing);
    EXPECT_EQ (notesOf (0), 16u); // the old notes play on
}

TEST_F (MidiPartImporterTest, ReplaceOnAGenerativePartIsRefusedAtOnce)
{
    // Three ways to have no MIDI part selected: part 1 is Generative, 5 is past the two parts and
    // -1 is no index.
    for (auto index : { 1, 5, -1 })
    {
        SCOPED_TRACE (index);
        selected = index;
        std::vector<std::pair<int, Outcome>> calls;
        importer->replaceSelectedPartMidiAsync (fixtures().midi ("long line"), recordInto (calls, 0));
        ASSERT_EQ (calls.size(), 1u); // before any message ran
        EXPECT_FALSE (calls[0].second.ok);
        EXPECT_EQ (calls[0].second.error, "Select a MIDI part first. Replace works on a part that already holds a MIDI file.");
        EXPECT_EQ (calls[0].second.report, "");
        // Root 0 differs from Outcome's default of -1, so the value is known to come from the
        // callback.
        EXPECT_EQ (calls[0].second.root, 0);
        EXPECT_FALSE (calls[0].second.minor);
        EXPECT_EQ (pool.getNumJobs(), 0);
        EXPECT_EQ (part (1).kind, PartKind::Generative);
        EXPECT_EQ (edits, 0);
    }
}

TEST_F (MidiPartImporterTest, AnImportWhosePartIsGoneIsDroppedNotGivenToThePartNowThere)
{
    struct Case
    {
        const char* name;
        std::function<void (GenerativeEngine&)> change;
        size_t notesAtIndex0; // what the part now at index 0 holds afterwards
    };
    // After the first three changes index 0 holds a part that got no notes, hence 0. In the last
    // it is the same part, and changing its kind leaves the 16 notes of "long line" in place; the
    // 8 of "two leading" must not replace them.
    const Case cases[] = {
        { "the part removed", [] (GenerativeEngine& e) { e.removePart (0); }, 0 },
        { "the parts reordered", [] (GenerativeEngine& e) { e.reorderParts ({ 1, 0 }); }, 0 },
        { "another template", [] (GenerativeEngine& e)
          {
              e.clearTemplate();
              e.addPart();
          }, 0 },
        { "the part made generative again", [] (GenerativeEngine& e) { e.setPartKind (0, PartKind::Generative, {}); }, 16 },
    };

    // Rebuilds both parts, as each change alters them. A failing ASSERT_TRUE leaves this lambda,
    // not the test.
    auto freshMidiPart = [this]
    {
        engine.clearTemplate();
        engine.addPart();
        engine.addPart();
        ASSERT_TRUE (importNow (fixtures().midi ("long line")).ok);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<std::pair<int, Outcome>> calls;

        freshMidiPart();
        importer->loadImportedMidiAsync (fixtures().midi ("two leading"), recordInto (calls, 1));
        // The change comes before messages are pumped, while the completion is still outstanding.
        // A dropped import doesn't report a failure either: the list stays empty.
        c.change (engine);
        waitForPool();
        EXPECT_TRUE (calls.empty());
        EXPECT_EQ (notesOf (0), c.notesAtIndex0);

        // A failed replace puts the old file back only on its own part.
        freshMidiPart();
        importer->replaceSelectedPartMidiAsync (fixtures().temp / "gone.mid", recordInto (calls, 2));
        c.change (engine);
        waitForPool();
        EXPECT_TRUE (calls.empty());
        // Three changes put another part at index 0, and the fourth made the same part Generative,
        // which the restore must not undo.
        EXPECT_EQ (part (0).kind, PartKind::Generative);
    }
}

TEST_F (MidiPartImporterTest, NoCompletionRunsOnceTheLifetimeTokenIsGone)
{
    std::vector<std::pair<int, Outcome>> calls;
    importer->loadImportedMidiAsync (fixtures().midi ("many notes"), recordInto (calls, 1));
    importer->loadImportedMidiAsync (fixtures().midi ("long line"), recordInto (calls, 2));
    // The importer and the engine still exist, so a completion that ignored the token would show
    // up as a call or as notes in part 0.
    lifetime.reset();
    waitForPool();
    pumpFor (200);
    EXPECT_TRUE (calls.empty());
    EXPECT_TRUE (engine.midiSequences[0].notes.empty());
}

TEST_F (MidiPartImporterTest, UnreadablePathsGiveTheReadersMessageWithoutBlocking)
{
    ASSERT_TRUE (importNow (fixtures().midi ("long line")).ok);
    const auto dir = fixtures().temp.dir;

    const auto fifo = dir.getChildFile ("pipe.mid");
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so a
    // plain open would hang the import.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto truncated = dir.getChildFile ("truncated.mid");
    juce::MemoryBlock head;
    fixtures().midi ("long line").loadFileAsData (head);
    truncated.replaceWithData (head.getData(), head.getSize() / 2);
    const auto garbage = dir.getChildFile ("garbage.mid");
    garbage.replaceWithText ("MThd? not really a MIDI file at all");
    // 8 MiB of noise, one 1 MiB chunk written eight times from a fixed seed. The inner scope
    // closes the stream, so the data is flushed before the import reads it.
    const auto large = dir.getChildFile ("large.mid");
    {
        juce::FileOutputStream out (large);
        juce::MemoryBlock chunk (1 << 20);
        juce::Random random (7);
        random.fillBitsRandomly (chunk.getData(), chunk.getSize());
        for (int i = 0; i < 8; ++i)
            out.write (chunk.getData(), chunk.getSize());
    }

    // A folder counts as not found. The FIFO and /dev/zero exist but are no regular files, and the
    // latter has no end, so both are refused at opening. The last three can be opened and fail on
    // their content.
    const std::pair<juce::File, juce::String> cases[] = {
        { dir.getChildFile ("missing.mid"), "MIDI file not found: " },
        { dir, "MIDI file not found: " },
        { fifo, "Couldn't open MIDI file: " },
        { juce::File ("/dev/zero"), "Couldn't open MIDI file: " },
        { truncated, "Not a valid MIDI file: " },
        { garbage, "Not a valid MIDI file: " },
        { large, "Not a valid MIDI file: " },
    };
    for (const auto& [file, message] : cases)
    {
        SCOPED_TRACE (file.getFullPathName());
        const auto outcome = importNow (file);
        EXPECT_FALSE (outcome.ok);
        EXPECT_EQ (outcome.error, message + file.getFullPathName());
        EXPECT_EQ (outcome.report, "");
        EXPECT_EQ (notesOf (0), 16u);
    }
}

//==================================================================================================
// On the processor.

TEST (ProcessorMidiImport, ImportsIntoTheSelectedPartWithItsParameters)
{
    static ProcessorTest::CheckFixtures fixtures;
    auto p = ProcessorTest::withParts (2);
    // Part 1 rather than 0, to expose an import that ignores the selection; part 0 is checked to
    // be still empty below.
    p->selectPart (1);

    // The selected part's Melody Only parameter decides what the triad becomes.
    for (const auto& [melodyOnly, notes] : { std::pair<float, size_t> { 1.0f, 1u }, { 0.0f, 3u } })
    {
        SCOPED_TRACE (melodyOnly);
        // With the parameter at 1 the three-note chord becomes one note; at 0 the three stay.
        ProcessorTest::setPlain (*p, ParamIds::midiMelodyOnly, melodyOnly);
        bool done = false;
        p->loadImportedMidiAsync (fixtures.midi ("triad"), [&done] (bool ok, const juce::String& error, const juce::String&, int, bool)
        {
            EXPECT_TRUE (ok) << error;
            done = true;
        });
        ASSERT_TRUE (pumpUntil ([&] { return done; }));
        EXPECT_EQ (p->getEngine().midiSequences[1].notes.size(), notes);
    }

    Outcome outcome;
    bool called = false;
    p->loadImportedMidiAsync (fixtures.midi ("Theme in A Minor"), [&] (bool ok, const juce::String& error, const juce::String& report, int root, bool minor)
    {
        outcome = { ok, error, report, root, minor };
        called = true;
    });
    EXPECT_EQ (ProcessorTest::part (*p, 1).kind, PartKind::Midi); // at once
    ASSERT_TRUE (pumpUntil ([&] { return called; }));
    EXPECT_TRUE (outcome.ok);
    EXPECT_EQ (outcome.root, 9);
    EXPECT_EQ (p->getEngine().midiSequences[1].notes.size(), 8u);
    EXPECT_TRUE (p->getEngine().midiSequences[0].notes.empty());

    // Replace refuses a Generative part at once.
    p->selectPart (0);
    // The import before left this true. Nothing is pumped before the check, so the callback must
    // run inside the call.
    called = false;
    p->replaceSelectedPartMidiAsync (fixtures.midi ("long line"), [&] (bool ok, const juce::String& error, const juce::String&, int, bool)
    {
        outcome.ok = ok;
        outcome.error = error;
        called = true;
    });
    EXPECT_TRUE (called);
    EXPECT_FALSE (outcome.ok);
    EXPECT_EQ (outcome.error, "Select a MIDI part first. Replace works on a part that already holds a MIDI file.");
}

TEST (ProcessorMidiImport, DestroyingTheProcessorWithImportsRunningOrQueuedRunsNoneOfThem)
{
    static ProcessorTest::CheckFixtures fixtures;
    // Outside the processor's scope, because the callbacks refer to it and it is read after the
    // processor is gone.
    int calls = 0;
    {
        auto p = ProcessorTest::withParts (1);
        for (int i = 0; i < 4; ++i)
            p->loadImportedMidiAsync (fixtures.midi (i % 2 == 0 ? "many notes" : "long line"),
                                      [&calls] (bool, const juce::String&, const juce::String&, int, bool) { ++calls; });
        // Sleeping runs no messages, so a completion already posted is still waiting when the
        // processor is destroyed. Pumping afterwards gives it the chance to run, and the count
        // shows that it didn't.
        juce::Thread::sleep (20); // some running, some posted, some still queued
    }
    pumpFor (500);
    EXPECT_EQ (calls, 0);
}
} // namespace
