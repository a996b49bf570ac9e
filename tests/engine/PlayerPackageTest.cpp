#include "engine/PlayerPackage.h"
#include "engine/TemplateContainer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using TestSupport::TempFolder;

namespace
{
juce::File midiFixture()
{
    return juce::File (VESK_TEST_SOURCE_DIR).getChildFile ("fixtures/midi/part/format0.mid");
}

// An instrument file as far as the package cares: the right extension and the instrument tag.
juce::File makeInstrument (const juce::File& file, const juce::String& body = "zones")
{
    // Callers pass nested paths such as lib/Piano.vin inside a fresh temporary folder, so the
    // parent has to exist before the bytes can be written.
    file.getParentDirectory().createDirectory();
    juce::MemoryOutputStream bytes;
    // The count of 8 writes the tag without the literal's closing zero, so the body follows it
    // directly.
    bytes.write ("VESKGIN1", 8);
    bytes << body;
    file.replaceWithData (bytes.getData(), bytes.getDataSize());
    return file;
}

GenerativePart partWith (int kind, const juce::File& instrument, const juce::File& midi = {})
{
    // Fields not set here keep the part's defaults. An empty midi or instrument file stands for a
    // part that has none.
    GenerativePart p;
    p.kind = kind;
    p.instrument = instrument;
    p.importedMidi = midi;
    return p;
}

juce::var inspect (const juce::File& package, const juce::File& outDir)
{
    // The tool unpacks into outDir and prints a JSON description, which is returned parsed. A
    // failed run is recorded here but does not end the caller, which then works with whatever the
    // output parsed to.
    const auto result = TestSupport::runPythonTool ("inspect_package.py", { package.getFullPathName(), outDir.getFullPathName() });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    return juce::JSON::parse (result.output);
}
} // namespace

TEST (PlayerPackage, WritesTheLayoutThePlayerReads)
{
    TempFolder folder;
    // The two Piano.vin files share a name but not their content, and the two theme.mid files
    // share a name in different folders. The package puts instruments in one folder and MIDI files
    // in another, so both pairs would collide without renaming.
    const auto piano = makeInstrument (folder / "lib/Piano.vin");
    const auto otherPiano = makeInstrument (folder / "other/Piano.vin", "a different piano");
    const auto starter = makeInstrument (folder / "starter/Starter Kit.vin");
    const auto themeA = folder / "a/theme.mid";
    const auto themeB = folder / "b/theme.mid";
    themeA.getParentDirectory().createDirectory();
    themeB.getParentDirectory().createDirectory();
    midiFixture().copyFileTo (themeA);
    midiFixture().copyFileTo (themeB);

    GenerativeTemplate t;
    t.name = "My Song: Intro?";
    // Parts 0 and 1 share one piano and parts 1 and 3 share one theme, so a file used twice must
    // be packed once. Parts 2 and 5 have no instrument, which is allowed.
    t.parts = { partWith (PartKind::Generative, piano),
                partWith (PartKind::Midi, piano, themeA),
                partWith (PartKind::Midi, {}, themeB),
                partWith (PartKind::Midi, otherPiano, themeA),
                partWith (PartKind::Drum, starter),
                partWith (PartKind::Generative, {}) };

    const auto target = folder / "out/song.veskpack";
    target.getParentDirectory().createDirectory();
    PackageWriting writing;
    // A value the writer would not report itself, so reading 1 afterwards shows that the export
    // set it.
    writing.progress = -1.0;
    juce::String error;
    // The second argument names instruments to leave out of the archive. Starter Kit.vin is still
    // listed in the manifest, marked as not included.
    ASSERT_TRUE (exportTemplatePackage (t, { "Starter Kit.vin" }, target, &writing, error)) << error;
    EXPECT_EQ (writing.progress.load(), 1.0);
    EXPECT_FALSE (target.getSiblingFile ("song.veskpack.partial").exists());

    const auto unpacked = folder / "unpacked";
    const auto info = inspect (target, unpacked);

    juce::StringArray names, compressions;
    for (const auto& e : *info["entries"].getArray())
    {
        names.add (e["name"].toString());
        compressions.add (e["compression"].toString());
    }
    // StringArray equality compares order as well as content. The six parts give just two MIDI
    // entries and two instrument entries. The first file met keeps its plain name and the next one
    // of that name gets " (2)", so part 3's piano becomes "Piano (2).vin", although it comes first
    // in the archive.
    EXPECT_EQ (names, (juce::StringArray { "manifest.json",
                                           "Templates/My Song Intro/My Song Intro.vtp",
                                           "Templates/My Song Intro/MIDI/theme.mid",
                                           "Templates/My Song Intro/MIDI/theme (2).mid",
                                           "VESK Sample Libraries/Instruments/Piano (2).vin",
                                           "VESK Sample Libraries/Instruments/Piano.vin" }));
    // The manifest, template and MIDI files are compressed, while the instruments are stored as
    // they are.
    EXPECT_EQ (compressions, (juce::StringArray { "deflated", "deflated", "deflated", "deflated", "stored", "stored" }));

    const auto& manifest = info["manifest"];
    EXPECT_EQ ((int) manifest["format"], 1);
    // The manifest keeps the name as typed. The characters a folder name can't hold, here the
    // colon and the question mark, are dropped from templateFolder alone.
    EXPECT_EQ (manifest["templateName"].toString(), "My Song: Intro?");
    EXPECT_EQ (manifest["templateFolder"].toString(), "My Song Intro");
    EXPECT_EQ ((int) manifest["numParts"], 6);
    EXPECT_EQ (manifest["createdBy"].toString(), "VESK Sampler");
    const auto& instruments = *manifest["instruments"].getArray();
    // Three instruments are listed though two are packed, because the left-out one is listed too.
    ASSERT_EQ (instruments.size(), 3);
    EXPECT_EQ (instruments[0]["file"].toString(), "Piano (2).vin");
    EXPECT_EQ ((juce::int64) instruments[0]["bytes"], otherPiano.getSize());
    EXPECT_TRUE ((bool) instruments[0]["included"]);
    EXPECT_EQ (instruments[1]["file"].toString(), "Piano.vin");
    EXPECT_EQ (instruments[2]["file"].toString(), "Starter Kit.vin");
    EXPECT_FALSE ((bool) instruments[2]["included"]);

    // The template inside is locked and finds its files through its rewritten relative paths.
    const auto vtp = unpacked.getChildFile ("Templates/My Song Intro/My Song Intro.vtp");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (vtp.loadFileAsData (bytes));
    EXPECT_TRUE (TemplateContainer::isLocked (bytes));
    // Loading from the unpacked place rather than from the source folders proves that the paths
    // inside resolve against the template's new position.
    const auto loaded = GenerativeTemplate::loadFromFile (vtp, error);
    ASSERT_TRUE (loaded.has_value()) << error;
    const auto instrumentsDir = unpacked.getChildFile ("VESK Sample Libraries/Instruments");
    EXPECT_EQ (loaded->parts[0].instrument, instrumentsDir.getChildFile ("Piano.vin"));
    EXPECT_EQ (loaded->parts[3].instrument, instrumentsDir.getChildFile ("Piano (2).vin"));
    EXPECT_EQ (loaded->parts[1].importedMidi, vtp.getSiblingFile ("MIDI/theme.mid"));
    EXPECT_EQ (loaded->parts[2].importedMidi, vtp.getSiblingFile ("MIDI/theme (2).mid"));
    EXPECT_EQ (loaded->parts[3].importedMidi, loaded->parts[1].importedMidi);
    // The reference points into the shared instruments folder even though this package does not
    // bring the file.
    EXPECT_EQ (loaded->parts[4].instrument, instrumentsDir.getChildFile ("Starter Kit.vin"));
    // A part without an instrument must come back with an empty file, not with a path to the
    // instruments folder.
    EXPECT_EQ (loaded->parts[5].instrument, juce::File());
    for (const auto* entry : { "Piano.vin", "Piano (2).vin" })
        EXPECT_TRUE (instrumentsDir.getChildFile (entry).existsAsFile()) << entry;
    EXPECT_TRUE (loaded->parts[1].importedMidi.existsAsFile());
    // Checks the content, since a package holding the first piano twice would pass the name
    // checks.
    EXPECT_TRUE (instrumentsDir.getChildFile ("Piano (2).vin").loadFileAsString().endsWith ("a different piano"));
}

TEST (PlayerPackage, FolderNames)
{
    struct Case { const char* name; const char* folder; };
    // Slashes, backslashes, colons and question marks are removed and outer spaces trimmed. What
    // is then empty or exactly ".." becomes "Template": "/../" loses its slashes, leaves ".." and
    // so falls back. "a\..\b" turns into the harmless single name "a..b", and ". . ." stays
    // because it is neither.
    const Case cases[] = {
        { "My Song: Intro?", "My Song Intro" }, { "???", "Template" }, { "", "Template" }, { "  ", "Template" },
        { "..", "Template" }, { ". . .", ". . ." }, { "/../", "Template" }, { "a\\..\\b", "a..b" }, { " Calm ", "Calm" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PlayerPackage::folderNameFor (c.name), c.folder) << "'" << c.name << "'";
}

TEST (PlayerPackage, RefusesWhatCannotBeSentAndLeavesTheTargetAlone)
{
    TempFolder folder;
    const auto piano = makeInstrument (folder / "Piano.vin");
    const auto sfz = folder / "Piano.sfz";
    // Piano.sfz fails by its extension. Fake.vin has the right extension but lacks the tag
    // makeInstrument writes, so it shows that the content is looked at too.
    sfz.replaceWithText ("<region> sample=a.wav");
    const auto fakeVin = folder / "Fake.vin";
    fakeVin.replaceWithText ("not an instrument");
    const auto notMidi = folder / "notes.mid";
    notMidi.replaceWithText ("secret text that is not MIDI");
    const auto missingMidi = folder / "missing.mid";

    const auto target = folder / "song.veskpack";
    target.replaceWithText ("old package");

    struct Case { std::vector<GenerativePart> parts; bool gameAudio; juce::String message; };
    // Part numbers in the messages count from 1, so the bad instrument at index 1 is reported as
    // part 2 although part 1 is fine. The Game Audio row has a part that would otherwise export,
    // so the flag alone refuses it. A MIDI part with no file gives the "can't be found" message
    // with an empty path at its end.
    const std::vector<Case> cases {
        { { partWith (PartKind::Generative, piano) }, true,
          "This is a Game Audio template, made for a game, and Game Audio templates never go to VESK Player." },
        { {}, false, "This template has no parts to export." },
        { { partWith (PartKind::Generative, piano), partWith (PartKind::Generative, sfz) }, false,
          "Part 2's instrument isn't a saved VESK instrument, so it can't be sent to VESK Player. Save it to your VESK Library first, then export again." },
        { { partWith (PartKind::Generative, fakeVin) }, false,
          "Part 1's instrument isn't a saved VESK instrument, so it can't be sent to VESK Player. Save it to your VESK Library first, then export again." },
        { { partWith (PartKind::Midi, piano, missingMidi) }, false, "Part 1's MIDI file can't be found: " + missingMidi.getFullPathName() },
        { { partWith (PartKind::Midi, {}, {}) }, false, "Part 1's MIDI file can't be found: " },
        { { partWith (PartKind::Midi, piano, notMidi) }, false, "Part 1's MIDI file isn't a MIDI file: " + notMidi.getFullPathName() },
    };
    for (const auto& c : cases)
    {
        GenerativeTemplate t;
        t.name = "Song";
        t.parts = c.parts;
        t.gameAudio = c.gameAudio;
        juce::String error;
        // Passing nullptr for the PackageWriting is allowed: an export needs no watcher.
        EXPECT_FALSE (exportTemplatePackage (t, {}, target, nullptr, error));
        EXPECT_EQ (error, c.message);
        EXPECT_EQ (target.loadFileAsString(), "old package");
        EXPECT_FALSE (target.getSiblingFile ("song.veskpack.partial").exists());
    }

    GenerativeTemplate t;
    t.parts = { partWith (PartKind::Generative, piano) };
    juce::String error;
    // The parts are valid this time and the folder is what is missing, so the failure comes from
    // opening the output, with its own message.
    const auto unwritable = folder / "no such folder/song.veskpack";
    EXPECT_FALSE (exportTemplatePackage (t, {}, unwritable, nullptr, error));
    EXPECT_EQ (error, "Couldn't write to " + unwritable.getFullPathName());
}

TEST (PlayerPackage, AFullDiskLeavesNoPartialFileAndTheOldPackageWhole)
{
    TempFolder folder;
    // Random bytes do not compress, so the archive cannot fit under the limit.
    juce::Random random (7);
    juce::MemoryBlock noise (256 * 1024);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    // Hex turns the 256 KiB of noise into 512 KiB of text. Even packed back to four bits a
    // character it needs 256 KiB, four times the 64 KiB limit set below.
    const auto big = makeInstrument (folder / "Big.vin", juce::String::toHexString (noise.getData(), (int) noise.getSize(), 0));

    const auto target = folder / "song.veskpack";
    target.replaceWithText ("old package");

    GenerativeTemplate t;
    t.parts = { partWith (PartKind::Generative, big) };
    juce::String error;
    // Starts as true so that the check below passes only if the export returned false. It is
    // declared outside the block because the limit should cover the export and be gone before the
    // checks run.
    bool ok = true;
    {
        TestSupport::ScopedFileSizeLimit limit (64 * 1024);
        ASSERT_TRUE (limit.ok);
        ok = exportTemplatePackage (t, {}, target, nullptr, error);
    }
    EXPECT_FALSE (ok);
    // This message differs from "Couldn't write to", which is given when the output can't be
    // started at all.
    EXPECT_EQ (error, "Couldn't finish writing the file (is the disk full?).");
    EXPECT_EQ (target.loadFileAsString(), "old package");
    EXPECT_FALSE (target.getSiblingFile ("song.veskpack.partial").exists());
}

// The progress a watcher reads moves on while the entries are read and ends at 1; a stop asked
// for before the start or while a large entry is read ends the writer with an empty error, no
// half-written file and the old package untouched.
TEST (PlayerPackage, ReportsProgressAndStopsWhenAsked)
{
    TempFolder folder;
    juce::Random random (11);
    // 24 MiB of noise keeps the writer busy long enough for another thread to catch it part-way.
    juce::MemoryBlock noise (24 * 1024 * 1024);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    juce::MemoryOutputStream bytes;
    // Written by hand because makeInstrument takes its body as a String, which can't carry
    // arbitrary binary bytes.
    bytes.write ("VESKGIN1", 8);
    bytes.write (noise.getData(), noise.getSize());
    const auto big = folder / "Big.vin";
    ASSERT_TRUE (big.replaceWithData (bytes.getData(), bytes.getDataSize()));
    const auto small = makeInstrument (folder / "Small.vin");

    GenerativeTemplate t;
    t.name = "Big";
    t.parts = { partWith (PartKind::Generative, small), partWith (PartKind::Generative, big) };
    const auto target = folder / "Big.veskpack";

    // The whole run, watched from this thread.
    {
        PackageWriting writing;
        std::vector<double> seen;
        juce::String error;
        bool ok = false;
        std::atomic<bool> finished { false };
        // ok and error are plain variables owned by this thread, so they must not be read until
        // join has returned. finished is set last and is atomic, which lets the loop below poll it
        // while the writer runs.
        std::thread writer ([&] { ok = exportTemplatePackage (t, {}, target, &writing, error); finished = true; });
        while (! finished)
        {
            seen.push_back (writing.progress.load());
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        // Joined before the first ASSERT, because an early return with the thread still joinable
        // would end the whole process.
        writer.join();
        ASSERT_TRUE (ok) << error;
        EXPECT_EQ (writing.progress.load(), 1.0);
        // Progress may stand still between two samples but must not go back.
        EXPECT_TRUE (std::is_sorted (seen.begin(), seen.end()));
        EXPECT_TRUE (std::any_of (seen.begin(), seen.end(), [] (double p) { return p > 0.05 && p < 0.95; }))
            << "the progress should move within the large entry";
    }

    // The run above left a real package here. The known text replaces it so that a stopped export
    // which touched the target would be noticed.
    ASSERT_TRUE (target.replaceWithText ("old package"));
    for (const bool stopFirst : { true, false })
    {
        SCOPED_TRACE (stopFirst ? "stopped first" : "stopped while writing");
        PackageWriting writing;
        writing.stop = stopFirst;
        // A marker text, so that finding an empty error afterwards shows the export cleared it.
        juce::String error = "unchanged";
        bool ok = true;
        std::atomic<bool> finished { false };
        std::thread writer ([&] { ok = exportTemplatePackage (t, {}, target, &writing, error); finished = true; });
        if (! stopFirst)
        {
            // Waits until a fifth of the work is done, so the stop arrives in mid-write. Testing
            // finished as well keeps this from spinning for ever if the export ends early.
            while (writing.progress.load() < 0.2 && ! finished)
                std::this_thread::yield();
            writing.stop = true;
        }
        writer.join();
        EXPECT_FALSE (ok);
        // A stop returns false like a failure does. The empty error is what tells a caller that
        // there is nothing to report.
        EXPECT_EQ (error, "");
        EXPECT_EQ (target.loadFileAsString(), "old package");
        EXPECT_FALSE (target.getSiblingFile ("Big.veskpack.partial").exists());
    }
}
