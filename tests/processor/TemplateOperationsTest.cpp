/*
 * Drives a whole processor through opening, creating, resetting, saving, exporting, preloading and
 * switching templates, and checks what each leaves behind in the engine, the parameters, the
 * voices and on disk. Templates are built by templateWith, written by saved and then opened from
 * the file, while liveText turns the live template into text so that two moments can be compared.
 * Blocks processes audio on the test's own thread, and the faded switch uses a separate one. The
 * preload tests have to pump the message queue themselves, since their completions arrive through
 * it.
 */
#include "ProcessorTestSupport.h"
#include "SineInstruments.h"

#include "common/ContainerCipher.h"
#include "processor/HostTransport.h"
#include "processor/TemplateSession.h"
#include "processor/UndoHistory.h"
#include "sampler/SamplerSound.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace ProcessorTest;

namespace
{
// Stands in for a host that calls the processor block by block. Nothing runs between calls to run,
// so a test can look at the voices at an exact moment.
struct Blocks
{
    // Preparing comes first, with the same block size as the buffer below.
    explicit Blocks (VeskSamplerAudioProcessor& processor) : p (processor) { p.prepareToPlay (48000.0, 512); }

    void run (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The processor receives the buffer by reference and may leave events in it; clearing
            // keeps them from being fed back as input to the next block.
            midi.clear();
            p.processBlock (audio, midi);
        }
    }

    // Counts voices that are still busy, which includes those fading out after their note ended.
    // Zero therefore means that no release is left.
    int activeVoices() const
    {
        int active = 0;
        auto& synth = p.getSampler().getSynth();
        for (int i = 0; i < synth.getNumVoices(); ++i)
            active += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
        return active;
    }

    // Held by reference, so the processor has to outlive this object.
    VeskSamplerAudioProcessor& p;
    juce::AudioBuffer<float> audio { 2, 512 };
    juce::MidiBuffer midi;
};

// A template of `parts` generative parts, part i on channel i + 1 with instrument i when given.
GenerativeTemplate templateWith (int parts, const juce::StringArray& instruments = {})
{
    GenerativeTemplate t;
    t.name = "Song";
    t.parts.resize ((size_t) parts);
    for (int i = 0; i < parts; ++i)
    {
        auto& part = t.parts[(size_t) i];
        part.name = "Part " + juce::String (i + 1);
        part.midiChannel = i + 1;
        part.gainDb = -6.0f;
        // The parts are meant to play as much as they can: no resting, and the stock rules for the
        // notes, harmony and rhythm.
        part.restProbability = 0.0;
        part.scaleRule = defaultScaleRule (t.mode);
        part.nextNoteRule = stockNextNoteWeights();
        part.harmonyRule = stockHarmonyWeights();
        part.rhythmRule = stockRhythmWeights();
        // With fewer instruments than parts, the later parts simply keep none.
        if (i < instruments.size())
            part.instrument = juce::File (instruments[i]);
    }
    return t;
}

// Returns the file so that saving can be written inside the call that opens it. A failure is only
// recorded, because an ASSERT cannot be used in a function that returns a value.
juce::File saved (const GenerativeTemplate& t, const juce::File& file)
{
    juce::String error;
    EXPECT_TRUE (t.saveToFile (file, error)) << error;
    return file;
}

// The template as JSON text, taken from a snapshot of the live state. Comparing two such texts
// covers every setting the format writes, without naming them one by one.
juce::String liveText (VeskSamplerAudioProcessor& p)
{
    return GenerativeTemplate::toJsonString (p.snapshotTemplate());
}
} // namespace

// Opening, creating, resetting, saving and exporting, each from a state where the difference
// shows.
TEST (TemplateOperations, EdgeCases)
{
    // Made once for all the cases, since each instrument costs a run of sox.
    SineInstruments instruments (2);

    struct Case
    {
        const char* what;
        std::function<void (TestSupport::TempFolder&, const SineInstruments&)> run;
    };

    const Case cases[] = {
        { "open applies the first named state at once, with the template's schedule when it has none",
          [] (TestSupport::TempFolder& temp, const SineInstruments&)
          {
              auto t = templateWith (2);
              // The state added below has no changes of its own, so finding root 7 in it later
              // shows that the schedule was handed on from the template.
              t.keyScaleChanges = { KeyScaleChange { 1, 1.0, 2, 1 }, KeyScaleChange { 5, 1.0, 7, 0 } };
              t.keyScaleScheduleEnabled = true;
              TemplateState first;
              first.name = "Start";
              first.parts.resize (2);
              // Both volumes differ from the -6 dB the parts are saved with, so the checks can
              // tell the state's values from the template's own.
              first.parts[0].volumeDb = -9.0f;
              first.parts[1].volumeDb = -12.0f;
              t.states.push_back (first);
              const auto file = saved (t, temp / "States.vtp");

              // Starts with a single part, so the second one looked at below can only come from
              // the opened file.
              auto p = withParts (1);
              juce::String error;
              ASSERT_TRUE (p->openTemplateFile (file, error, true)) << error;
              EXPECT_EQ (p->getCurrentStateName(), "Start");
              EXPECT_FLOAT_EQ (part (*p, 1).gainDb, -12.0f) << "no ramp: the volume is there at once";
              // The parameter has to follow the engine: it shows the first part's volume from the
              // state, not the saved -6 dB.
              EXPECT_FLOAT_EQ (plain (*p, ParamIds::partGain), -9.0f);
              // Read from the live template, not from the local one, which still has a state
              // without changes.
              const auto& arrangement = p->getEngine().tmpl->states.front().arrangement;
              ASSERT_EQ (arrangement.changes.size(), 2u);
              EXPECT_EQ (arrangement.changes[1].root, 7);
              EXPECT_TRUE (arrangement.enabled);
              EXPECT_EQ (p->getRecentTemplates()[0], file.getFullPathName());
              EXPECT_EQ (p->getCurrentTemplateFile(), file);
          } },
        { "open while playing keeps playing, cuts every voice and keeps the metronome on the engine's beat",
          [] (TestSupport::TempFolder& temp, const SineInstruments& sines)
          {
              const auto file = saved (templateWith (2, sines.paths), temp / "Next.vtp");
              auto p = withParts (0);
              juce::String error;
              ASSERT_TRUE (p->openTemplateFile (saved (templateWith (2, sines.paths), temp / "First.vtp"), error, false)) << error;
              Blocks blocks (*p);
              p->setPlaying (true);
              // The parts' notes come from a random seed and may all rest at any one moment, so
              // play until voices sound.
              int sounding = 0;
              // Plays at least 200 blocks, about 2.1 s, and then goes on until a voice is active,
              // giving up after 2000 blocks, about 21 s.
              for (int i = 0; i < 2000 && (i < 200 || sounding == 0); ++i)
              {
                  blocks.run (1);
                  sounding = blocks.activeVoices();
              }
              // Without sounding voices the check for silence after the open would pass while
              // proving nothing.
              ASSERT_GT (sounding, 0) << "the parts play";

              ASSERT_TRUE (p->openTemplateFile (file, error, false)) << error;
              EXPECT_TRUE (p->isPlaying());
              // No block has run since the open, so the voices were cut by the open itself and did
              // not merely run out.
              EXPECT_EQ (blocks.activeVoices(), 0) << "no release tail";
              // The counter and the position must agree exactly, or the click would drift from the
              // parts after the switch.
              EXPECT_EQ (p->getMetronome().getCounter(), (std::int64_t) p->getEngine().position);
          } },
        { "new while playing stops without a pending notes-off and sets the arpeggio chance to 0",
          [] (TestSupport::TempFolder& temp, const SineInstruments& sines)
          {
              auto p = withParts (0);
              juce::String error;
              ASSERT_TRUE (p->openTemplateFile (saved (templateWith (2, sines.paths), temp / "A.vtp"), error, false)) << error;
              // Both parameters are moved away from the values expected after the new template, so
              // that leaving them alone would show.
              setPlain (*p, ParamIds::chordArpProbability, 0.7f);
              setPlain (*p, ParamIds::metronomeEnabled, 1.0f);
              Blocks blocks (*p);
              p->setPlaying (true);
              blocks.run (50);
              p->newTemplate();
              EXPECT_FALSE (p->isPlaying());
              // The voices are already gone when newTemplate returns; a request still waiting here
              // would be acted on later, possibly cutting notes of the next template.
              EXPECT_FALSE (p->getHostTransport().takeAllNotesOffRequest());
              EXPECT_EQ (blocks.activeVoices(), 0);
              EXPECT_FLOAT_EQ (plain (*p, ParamIds::chordArpProbability), 0.0f);
              EXPECT_FLOAT_EQ (plain (*p, ParamIds::metronomeEnabled), 0.0f);
              EXPECT_TRUE (p->getEngine().tmpl->parts.empty());
              // Having no file is what makes the new template separate from the one opened before
              // it; the channel's instrument must be gone from both the session and the sampler.
              EXPECT_EQ (p->getCurrentTemplateFile(), juce::File());
              EXPECT_TRUE (p->getTemplateSession().getChannelInstrumentPaths()[1].isEmpty());
              EXPECT_FALSE (p->getSampler().hasChannelInstrument (1));
              EXPECT_FALSE (p->getTemplateSession().isGameAudioAnswered());
          } },
        { "reset after a save brings back the saved text and keeps the file",
          [] (TestSupport::TempFolder& temp, const SineInstruments&)
          {
              auto p = withParts (0);
              juce::String error;
              const auto file = saved (templateWith (2), temp / "Song.vtp");
              ASSERT_TRUE (p->openTemplateFile (file, error, false)) << error;
              ASSERT_TRUE (p->saveTemplateToFolder (temp / "Song.vtp", error)) << error;
              p->markTemplateSaved();
              const auto savedText = liveText (*p);
              // Read back instead of assumed, because saving may place the file in a folder of the
              // template's name.
              const auto current = p->getCurrentTemplateFile();

              // Changes a parameter, a field of the engine and the undo history, three things the
              // reset has to put back by different routes. The undo step does nothing when run; it
              // exists so that canUndo is true beforehand.
              setPlain (*p, ParamIds::filterCutoff, 700.0f);
              part (*p, 1).gainDb = -30.0f;
              p->getUndoHistory().perform ("Step", [] {}, [] {});
              // Makes sure the edits show up in the text, or the equality after the reset would
              // mean nothing.
              ASSERT_NE (liveText (*p), savedText);

              ASSERT_TRUE (p->resetTemplate (error)) << error;
              EXPECT_EQ (liveText (*p), savedText);
              EXPECT_EQ (p->getCurrentTemplateFile(), current);
              EXPECT_FALSE (p->getUndoHistory().getManager().canUndo());
              EXPECT_FALSE (p->isTemplateModified());
          } },
        { "reset under a host tempo holds the saved tempo when they differ",
          [] (TestSupport::TempFolder& temp, const SineInstruments&)
          {
              auto p = withParts (0);
              juce::String error;
              ASSERT_TRUE (p->openTemplateFile (saved (templateWith (1), temp / "Song.vtp"), error, false)) << error;
              p->markTemplateSaved();
              ScriptedPlayHead head;
              head.set (131.0, 0.0, false);
              p->setPlayHead (&head);
              Blocks blocks (*p);
              // A processor learns the host's tempo while processing, so one block has to run
              // before 131 BPM is known to it.
              blocks.run (1);
              p->getHostTransport().setUseTemplateTempo (false);

              ASSERT_TRUE (p->resetTemplate (error)) << error;
              // The reset switches back to the template's tempo and remembers the host's 131 BPM
              // as the tempo at the time of that choice.
              EXPECT_TRUE (p->getHostTransport().getUseTemplateTempo());
              EXPECT_DOUBLE_EQ (p->getHostTransport().getTempoAtChoice(), 131.0);
              // The play head is declared after the processor and so is destroyed before it; the
              // pointer has to be taken back first.
              p->setPlayHead (nullptr);
          } },
        { "save into a folder of the template's name writes there",
          [] (TestSupport::TempFolder& temp, const SineInstruments&)
          {
              auto p = withParts (1);
              ASSERT_TRUE ((temp / "Song").createDirectory());
              juce::String error;
              // The parent folder already has the template's name, so the path is used as given
              // and no second "Song" folder is put inside it.
              ASSERT_TRUE (p->saveTemplateToFolder (temp / "Song/Song.vtp", error)) << error;
              EXPECT_TRUE ((temp / "Song/Song.vtp").existsAsFile());
              EXPECT_FALSE ((temp / "Song/Song").exists());
              EXPECT_EQ (p->getCurrentTemplateFile(), temp / "Song/Song.vtp");
              EXPECT_EQ (p->getTemplateName(), "Song");
          } },
        { "save into another folder makes the template's folder",
          [] (TestSupport::TempFolder& temp, const SineInstruments&)
          {
              auto p = withParts (1);
              ASSERT_TRUE ((temp / "Templates").createDirectory());
              juce::String error;
              // Here the parent's name differs, so the file lands one level deeper than asked. The
              // recent list must hold the place actually written.
              ASSERT_TRUE (p->saveTemplateToFolder (temp / "Templates/Song.vtp", error)) << error;
              EXPECT_TRUE ((temp / "Templates/Song/Song.vtp").existsAsFile());
              EXPECT_FALSE ((temp / "Templates/Song.vtp").exists());
              EXPECT_EQ (p->getRecentTemplates()[0], (temp / "Templates/Song/Song.vtp").getFullPathName());
          } },
        { "the folder's name compares exactly",
          [] (TestSupport::TempFolder& temp, const SineInstruments&)
          {
              auto p = withParts (1);
              // "song" and "Song" differ in case only, and that is enough for a folder of the
              // exact name to be made inside.
              ASSERT_TRUE ((temp / "song").createDirectory());
              juce::String error;
              ASSERT_TRUE (p->saveTemplateToFolder (temp / "song/Song.vtp", error)) << error;
              EXPECT_TRUE ((temp / "song/Song/Song.vtp").existsAsFile());
          } },
        { "a plain file where the folder's parent should be",
          [] (TestSupport::TempFolder& temp, const SineInstruments&)
          {
              auto p = withParts (1);
              // A folder cannot be created beneath a plain file, so the save fails before anything
              // is written. The error names the folder that was wanted, and the template still has
              // no file.
              ASSERT_TRUE ((temp / "plain").replaceWithText ("x"));
              juce::String error;
              EXPECT_FALSE (p->saveTemplateToFolder (temp / "plain/Song.vtp", error));
              EXPECT_EQ (error, "Couldn't create folder: " + (temp / "plain/Song").getFullPathName());
              EXPECT_EQ (p->getCurrentTemplateFile(), juce::File());
          } },
        { "reset with nothing saved",
          [] (TestSupport::TempFolder&, const SineInstruments&)
          {
              auto p = withParts (2);
              const auto before = liveText (*p);
              juce::String error;
              EXPECT_FALSE (p->resetTemplate (error));
              EXPECT_EQ (error, "Nothing to reset to.");
              EXPECT_EQ (liveText (*p), before);
          } },
        { "an unnamed template exports under the package's name",
          [] (TestSupport::TempFolder& temp, const SineInstruments&)
          {
              auto p = withParts (1);
              // With an empty name the export takes the package's file name without its extension;
              // the second half shows that a name of its own wins over that.
              p->getEngine().setTemplateName ({});
              GenerativeTemplate out;
              juce::String error;
              EXPECT_TRUE (p->exportForPlayer (temp / "Night.veskpack", out, error));
              EXPECT_EQ (out.name, "Night");
              p->getEngine().setTemplateName ("Day");
              EXPECT_TRUE (p->exportForPlayer (temp / "Night.veskpack", out, error));
              EXPECT_EQ (out.name, "Day");
          } },
        { "the display name",
          [] (TestSupport::TempFolder&, const SineInstruments&)
          {
              auto p = withParts (1);
              p->getEngine().setTemplateName ({});
              p->markTemplateSaved();
              EXPECT_EQ (p->getTemplateDisplayName(), "Untitled");
              // Setting the name counts as a change, which the asterisks show until the template
              // is marked saved again.
              p->getEngine().setTemplateName ("Song");
              EXPECT_EQ (p->getTemplateDisplayName(), "**Song**");
              p->markTemplateSaved();
              EXPECT_EQ (p->getTemplateDisplayName(), "Song");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TestSupport::TempFolder temp;
        // An ASSERT that fails inside a case leaves only that case's function, so the remaining
        // cases still run, each with a new folder.
        c.run (temp, instruments);
    }
}

// A MIDI part whose file lies elsewhere is saved with a copy in the MIDI folder beside the
// template, and the live part then plays the copy; files that are no MIDI file stay put.
TEST (TemplateOperations, SavingCopiesThePartsMidiFiles)
{
    TestSupport::TempFolder temp;
    const auto fixtures = juce::File (VESK_TEST_SOURCE_DIR).getChildFile ("fixtures/midi");
    // Two different files with one name, so that only one of them can have "riff.mid" in the MIDI
    // folder.
    const auto riff = temp / "elsewhere/riff.mid";
    const auto otherRiff = temp / "other/riff.mid";
    ASSERT_TRUE (riff.getParentDirectory().createDirectory() && otherRiff.getParentDirectory().createDirectory());
    ASSERT_TRUE (fixtures.getChildFile ("e_major_scale.mid").copyFileTo (riff));
    ASSERT_TRUE (fixtures.getChildFile ("c_minor_signature.mid").copyFileTo (otherRiff));
    const auto notMidi = temp / "elsewhere/notes.mid";
    ASSERT_TRUE (notMidi.replaceWithText ("not a MIDI file"));
    // A named pipe without a writer blocks whoever opens it for reading, so a save that did not
    // look at the file's type first would hang here.
    const auto fifo = temp / "elsewhere/pipe.mid";
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    auto p = withParts (5);
    p->getEngine().setPartKind (0, PartKind::Midi, riff);
    p->getEngine().setPartKind (1, PartKind::Midi, otherRiff); // the same file name
    p->getEngine().setPartKind (2, PartKind::Midi, notMidi);
    p->getEngine().setPartKind (3, PartKind::Midi, fifo);
    p->getEngine().setPartKind (4, PartKind::Midi, riff);      // the same file as part 1

    juce::String error;
    ASSERT_TRUE (p->saveTemplateToFolder (temp / "Templates/Song.vtp", error)) << error;
    const auto copy = temp / "Templates/Song/MIDI/riff.mid";
    ASSERT_TRUE (copy.existsAsFile());
    EXPECT_TRUE (copy.hasIdenticalContentTo (riff));
    // The field in the template and the path the engine reports must both move to the copy.
    EXPECT_EQ (part (*p, 0).importedMidi, copy);
    EXPECT_EQ (p->getEngine().getImportedMidiPath (0), copy.getFullPathName());
    EXPECT_EQ (part (*p, 1).importedMidi, otherRiff) << "the name was taken by another source";
    EXPECT_EQ (part (*p, 2).importedMidi, notMidi);
    EXPECT_EQ (part (*p, 3).importedMidi, fifo);
    // The same source needs one copy only, and both parts refer to it; a taken name matters just
    // when the source differs.
    EXPECT_EQ (part (*p, 4).importedMidi, copy);
    EXPECT_FALSE ((temp / "Templates/Song/MIDI/notes.mid").exists());
    EXPECT_FALSE ((temp / "Templates/Song/MIDI/pipe.mid").exists());
    // Files that could not be copied do not turn their parts into something else: all five stay
    // MIDI parts.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (part (*p, i).kind, (int) PartKind::Midi);

    // The saved file, unlocked by the independent reader, names the copy; mido reads the copy.
    const auto script = juce::File (VESK_TEST_SOURCE_DIR).getChildFile ("tools/vtp_cipher.py");
    const auto text = temp / "unlocked.json";
    const auto keyBlock = ContainerCipher::key();
    // A group size of 0 gives the hex digits without spaces, so the key is one argument to the
    // script.
    const auto key = juce::String::toHexString (keyBlock.getData(), (int) keyBlock.getSize(), 0);
    juce::ChildProcess unlock;
    ASSERT_TRUE (unlock.start (juce::StringArray { VESK_SYSTEM_PYTHON, script.getFullPathName(), "unlock", key,
                                                   (temp / "Templates/Song/Song.vtp").getFullPathName(), text.getFullPathName() }));
    // Reading all output first waits until the script has closed it, and keeps a full pipe from
    // blocking the script before its exit code is asked for.
    const auto unlockOutput = unlock.readAllProcessOutput();
    ASSERT_EQ (unlock.getExitCode(), 0u) << unlockOutput;
    const auto json = juce::JSON::parse (text.loadFileAsString());
    const auto parts = json.getProperty ("parts", {});
    ASSERT_TRUE (parts.isArray());
    // Checks the file as well as the live part: the path has to be changed before the template is
    // written, or the saved text would still name the old place.
    EXPECT_EQ (parts[0].getProperty ("importedMidi", {}).toString(), copy.getFullPathName());
    EXPECT_EQ (parts[1].getProperty ("importedMidi", {}).toString(), otherRiff.getFullPathName());

    juce::ChildProcess mido;
    ASSERT_TRUE (mido.start (juce::StringArray { VESK_SYSTEM_PYTHON, "-c",
                                                 "import mido,sys; m = mido.MidiFile(sys.argv[1]); print(sum(1 for t in m.tracks for e in t if e.type == 'note_on'))",
                                                 copy.getFullPathName() }));
    // The script prints a count of note_on messages and a line end, which trim removes. Any count
    // above zero shows that another MIDI reader finds notes in the copy.
    const auto notes = mido.readAllProcessOutput().trim();
    EXPECT_EQ (mido.getExitCode(), 0u) << notes;
    EXPECT_GT (notes.getIntValue(), 0) << notes;
}

// A template that does not read changes nothing at all.
TEST (TemplateOperations, AFailedOpenChangesNothing)
{
    TestSupport::TempFolder temp;
    const auto good = saved (templateWith (3), temp / "Good.vtp");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.loadFileAsData (bytes));
    const auto truncated = temp / "Truncated.vtp";
    // The first half of a good file: it begins correctly and then stops.
    ASSERT_TRUE (truncated.replaceWithData (bytes.getData(), bytes.getSize() / 2));
    const auto fifo = temp / "Pipe.vtp";
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto plainText = temp / "Plain.vtp";
    ASSERT_TRUE (plainText.replaceWithText ("{ \"name\": \"not locked\" }"));

    juce::MemoryBlock otherKey;
    otherKey.setSize (ContainerCipher::keySize);
    otherKey.fillWith (0x5a);
    // The override covers only the one save below. Left in place, it would also apply when the
    // good template is opened.
    ASSERT_TRUE (ContainerCipher::setKeyOverride (otherKey));
    const auto lockedElsewhere = saved (templateWith (1), temp / "OtherKey.vtp");
    ContainerCipher::clearKeyOverride();

    // Each file fails in its own way: absent, a folder, a pipe that would block, a device that
    // never ends, half a file, plain text, and a file locked with a different key.
    const juce::File files[] = { temp / "Missing.vtp", temp.dir, fifo, juce::File ("/dev/zero"), truncated, plainText, lockedElsewhere };

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFullPathName());
        auto p = withParts (2);
        juce::String error;
        // Opening a good template first gives the processor a file, a recent list and content that
        // a failed open could damage.
        ASSERT_TRUE (p->openTemplateFile (good, error, true)) << error;
        p->getUndoHistory().perform ("Step", [] {}, [] {});
        const auto before = liveText (*p);
        const auto recent = p->getRecentTemplates();

        EXPECT_FALSE (p->openTemplateFile (file, error, true));
        EXPECT_FALSE (error.isEmpty());
        // An open that fails halfway must not leave audio processing suspended.
        EXPECT_FALSE (p->isSuspended());
        EXPECT_EQ (liveText (*p), before);
        EXPECT_EQ (p->getCurrentTemplateFile(), good);
        EXPECT_EQ (p->getRecentTemplates(), recent);
        // The undo step belongs to the template that is still open, so it has to survive as well.
        EXPECT_TRUE (p->getUndoHistory().getManager().canUndo());
    }
}

namespace juce { bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); }

namespace
{
// Runs pending messages on this thread until the condition holds, since a test has no message loop
// of its own. Returns false after 20 s, so a completion that never comes fails the test instead of
// hanging it.
bool pumpUntil (std::function<bool()> condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        // The argument makes the call return at once when nothing is pending; the short sleep then
        // keeps the loop from using a whole core.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

// Bytes this process has read through system calls so far.
juce::int64 bytesRead()
{
    // Linux keeps these counters per process. The rchar line counts what read calls returned, even
    // when the data came from the system's page cache, so the number does not depend on whether
    // the disk was touched.
    const auto io = juce::File ("/proc/self/io").loadFileAsString();
    for (const auto& line : juce::StringArray::fromLines (io))
        if (line.startsWith ("rchar:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    return -1;
}
} // namespace

// After a preload, opening the template installs the cached sounds: no zone is decoded and far
// fewer bytes are read than the instruments hold.
TEST (TemplateOperations, AWarmOpenDecodesNothing)
{
    SineInstruments sines (3);
    TestSupport::TempFolder temp;
    const auto file = saved (templateWith (3, sines.paths), temp / "Warm.vtp");

    auto p = withParts (0);
    bool done = false;
    // An empty string means the preload has started; the work itself is finished only when the
    // completion sets done.
    ASSERT_EQ (p->preloadTemplate (file, {}, [&] { done = true; }), juce::String());
    ASSERT_TRUE (pumpUntil ([&] { return done; }));
    EXPECT_TRUE (p->getDiagnosticLog()[0].startsWith ("VESK preload \"Warm\": 3 instruments to decode"));

    juce::int64 instrumentBytes = 0;
    // Counts both files of an instrument, the JSON and its WAV. Two seconds of 16-bit mono at
    // 48000 Hz are 192,000 bytes, so the three WAVs alone make 576,000.
    for (const auto& path : sines.paths)
        instrumentBytes += juce::File (path).getSize() + juce::File (path).withFileExtension ("wav").getSize();

    // Clears what the preload decoded, so the figures below belong to the open alone.
    SamplerSound::resetLoadStats();
    const auto before = bytesRead();
    juce::String error;
    ASSERT_TRUE (p->openTemplateFile (file, error, false)) << error;
    const auto read = bytesRead() - before;

    EXPECT_EQ (SamplerSound::getLoadStats().zonesDecoded, 0);
    // The open may read the template and some small files, but less than a tenth of the
    // instruments' size, roughly 57 KB.
    EXPECT_LT (read * 10, instrumentBytes) << read << " of " << instrumentBytes;
    for (int channel = 1; channel <= 3; ++channel)
        EXPECT_EQ (p->getSampler().getChannelName (channel), juce::String::charToString ((juce::juce_wchar) ('A' + channel - 1)));

    // A file touched since the preload is read from disk; the others still come from the cache.
    const juce::File touched (sines.paths[1]);
    // Ten seconds are enough to show even where file times are stored coarsely. Only instrument
    // B's JSON is touched, so exactly one zone should be decoded again.
    ASSERT_TRUE (touched.setLastModificationTime (touched.getLastModificationTime() + juce::RelativeTime::seconds (10)));
    SamplerSound::resetLoadStats();
    ASSERT_TRUE (p->openTemplateFile (file, error, false)) << error;
    EXPECT_EQ (SamplerSound::getLoadStats().zonesDecoded, 1);
    EXPECT_EQ (p->getSampler().getChannelName (2), "B");

    // The same open without a preload decodes every zone.
    auto cold = withParts (0);
    // This is the control for the test: it shows that the counter does rise to 3 when nothing was
    // preloaded into that processor.
    SamplerSound::resetLoadStats();
    ASSERT_TRUE (cold->openTemplateFile (file, error, false)) << error;
    EXPECT_EQ (SamplerSound::getLoadStats().zonesDecoded, 3);
}

// A processor destroyed while its preload decodes runs none of its completions.
TEST (TemplateOperations, NoPreloadCompletionRunsAfterTheProcessorIsGone)
{
    SineInstruments sines (3);
    TestSupport::TempFolder temp;
    const auto file = saved (templateWith (3, sines.paths), temp / "Gone.vtp");
    // Declared outside the block so that it outlives the processor, and a late completion would
    // still have a valid counter to raise.
    int calls = 0;
    {
        auto p = withParts (0);
        // The block ends directly after the preload starts, so the processor is destroyed with the
        // work still under way.
        ASSERT_EQ (p->preloadTemplate (file, [&] (float) { ++calls; }, [&] { ++calls; }), juce::String());
    }
    const auto end = juce::Time::getMillisecondCounter() + 500;
    // Keeps handling messages for half a second, because a completion already queued would run
    // only when the queue is pumped.
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    EXPECT_EQ (calls, 0);
}

namespace
{
// Level and pitch of a stretch of a recorded mono signal: RMS, and the frequency its upward zero
// crossings give (a plain sine here, so that is its pitch).
struct Stretch
{
    double rms = 0.0, peak = 0.0, hz = 0.0;
};

// Looks at samples from start up to but not including end, and stops at the end of the recording.
// An empty stretch gives zeros, since the divisor is kept at 1 or more.
Stretch measure (const std::vector<float>& x, size_t start, size_t end, double rate)
{
    Stretch s;
    int crossings = 0;
    size_t first = 0, last = 0;
    double sum = 0.0;
    for (auto i = start; i < end && i < x.size(); ++i)
    {
        sum += (double) x[i] * x[i];
        s.peak = std::max (s.peak, (double) std::abs (x[i]));
        // Needs the sample before, so the first one of the stretch is skipped. Only upward
        // crossings count, which gives one for each period.
        if (i > start && x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            if (crossings++ == 0)
                first = i;
            last = i;
        }
    }
    s.rms = std::sqrt (sum / (double) std::max<size_t> (1, end - start));
    // n crossings enclose n - 1 periods. For 220 Hz at 48000 Hz, 44 crossings lie about 9382
    // samples apart, and 43 x 48000 / 9382 is about 220. With fewer than two there is no period to
    // measure, and hz stays 0.
    if (crossings > 1)
        s.hz = (crossings - 1) * rate / (double) (last - first);
    return s;
}
} // namespace

// A template switch the way the editor's waiter makes it, with blocks running on their own thread:
// fade the output to nothing, open the preloaded template, fade back in. The old instrument fades
// out, nothing is decoded, and the new one sounds at full level afterwards.
TEST (TemplateOperations, AFadedSwitchToAPreloadedTemplate)
{
    SineInstruments sines (3);
    TestSupport::TempFolder temp;
    // Instruments A and C sound at 220 Hz and about 311 Hz, far enough apart for the measured
    // pitch to tell which one is playing.
    const auto oldFile = saved (templateWith (1, { sines.paths[0] }), temp / "Old.vtp");
    const auto newFile = saved (templateWith (1, { sines.paths[2] }), temp / "New.vtp");

    auto p = withParts (0);
    juce::String error;
    ASSERT_TRUE (p->openTemplateFile (oldFile, error, false)) << error;
    bool done = false;
    ASSERT_EQ (p->preloadTemplate (newFile, {}, [&] { done = true; }), juce::String());
    ASSERT_TRUE (pumpUntil ([&] { return done; }));

    constexpr double rate = 48000.0;
    std::vector<float> recorded;
    // Room for 60 s is taken beforehand, and the callback stops at that capacity, so the vector
    // never grows while the audio thread fills it.
    recorded.reserve ((size_t) rate * 60);
    // The test thread follows progress through this number alone while blocks run; it reads the
    // samples themselves only after the thread has been joined.
    std::atomic<size_t> length { 0 };
    auto& sampler = p->getSampler();
    // Paced like a device: the instrument's tone is only 2 s long.
    const auto started = std::chrono::steady_clock::now();
    ProcessorTest::FakeAudioThread audio (*p, 256, {}, [&] (const juce::AudioBuffer<float>& out)
    {
        for (int i = 0; i < out.getNumSamples() && recorded.size() < recorded.capacity(); ++i)
            recorded.push_back (out.getSample (0, i));
        length.store (recorded.size());
        // Waits until as much real time has passed as audio was recorded: after 48000 samples, one
        // second from the start. Running ahead would use up the tone before the fades are done.
        std::this_thread::sleep_until (started + std::chrono::microseconds ((long long) ((double) recorded.size() * 1.0e6 / rate)));
    });
    const auto waitSamples = [&] (size_t n)
    {
        // Waits for n further samples, counted in recorded audio and not in clock time. It gives
        // up after 20000 short sleeps, so a stopped audio thread cannot hang the test.
        const auto target = length.load() + n;
        for (int i = 0; i < 20000 && length.load() < target; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };

    // Note 69 is the instruments' root note, so the sine plays at its own pitch. Of the 0.3 s that
    // follow, only the last 0.2 s are measured, which leaves the start of the note out.
    p->keyboardState.noteOn (1, 69, 0.8f);
    waitSamples ((size_t) (0.3 * rate));
    const auto fadeStart = length.load();

    constexpr float fadeTime = 0.2f;
    // The duration is stored before the target, so the new target is never set while an older
    // duration is still in place.
    sampler.fadeSeconds.exchange (fadeTime);
    sampler.fadeTarget.exchange (0.0f);
    for (int i = 0; i < 5000 && sampler.fadeLevel.load() > 0.003f; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    // The switch below is only inaudible once the output is this low, so the test goes no further
    // if the fade did not finish.
    ASSERT_LE (sampler.fadeLevel.load(), 0.003f);
    const auto faded = length.load();
    waitSamples ((size_t) (0.05 * rate));

    SamplerSound::resetLoadStats();
    ASSERT_TRUE (p->openTemplateFile (newFile, error, false)) << error;
    EXPECT_EQ (SamplerSound::getLoadStats().zonesDecoded, 0);
    EXPECT_EQ (sampler.getChannelName (1), "C");

    // The key was held through the switch. It is released, and a little audio is allowed to pass,
    // so that the next note-on starts a new note on the new instrument.
    p->keyboardState.noteOff (1, 69, 0.0f);
    waitSamples ((size_t) (0.05 * rate));
    // Taken before the level is raised again, so the silent stretch covers the open but nothing of
    // the fade in.
    const auto switched = length.load();
    p->keyboardState.noteOn (1, 69, 0.8f);
    sampler.fadeSeconds.exchange (fadeTime);
    sampler.fadeTarget.exchange (1.0f);
    // The fade in takes 0.2 s of this, which leaves the last 0.2 s, measured below, at the settled
    // level.
    waitSamples ((size_t) (0.6 * rate));
    // From here on no other thread writes to the recording, so it can be read directly.
    audio.join();

    const auto before = measure (recorded, fadeStart - (size_t) (0.2 * rate), fadeStart, rate);
    const auto silent = measure (recorded, faded, switched, rate);
    const auto after = measure (recorded, recorded.size() - (size_t) (0.2 * rate), recorded.size(), rate);
    EXPECT_NEAR (before.hz, SineInstruments::frequencyOf (0), 2.0);
    EXPECT_NEAR (after.hz, SineInstruments::frequencyOf (2), 2.0);
    EXPECT_GT (before.rms, 0.05);
    EXPECT_NEAR (after.rms / before.rms, 1.0, 0.1);
    // The stretch spans the open itself, so a click or a leftover voice during the switch would
    // raise its level above this limit.
    EXPECT_LT (silent.rms, before.rms * 0.003);

    // The fade out is a ramp, not a cut: the peak of each 5 ms (more than a period of the tone) is
    // no higher than the one before, and the middle of the fade is still clearly heard.
    const auto step = (size_t) (0.005 * rate);
    auto previous = before.peak;
    for (auto at = fadeStart; at + step <= faded; at += step)
    {
        const auto level = measure (recorded, at, at + step, rate).peak;
        // One percent is allowed because a window of 240 samples meets the sine's crest at
        // slightly different points.
        EXPECT_LE (level, previous * 1.01) << "at " << (double) (at - fadeStart) / rate << " s";
        previous = level;
    }
    // Halfway is 0.1 s after the start of the fade. A cut, or a fade much faster than asked for,
    // would already be below 30 percent of the original peak there.
    const auto middle = fadeStart + (size_t) (fadeTime * 0.5 * rate);
    EXPECT_GT (measure (recorded, middle - step / 2, middle + step / 2, rate).peak, before.peak * 0.3);
}

// Work started on one template (a loudness measurement) tells that it was replaced: opening,
// resetting, a new template and the host's restore count; edits and saves do not.
TEST (TemplateOperations, TheGenerationCountsWholeReplacements)
{
    TestSupport::TempFolder temp;
    const auto file = saved (templateWith (2), temp / "Song.vtp");
    auto p = withParts (1);
    // Saved while the processor still has its first template, for the restore at the end of the
    // list.
    juce::MemoryBlock state;
    p->getStateInformation (state);
    juce::String error;

    const struct
    {
        const char* what;
        std::function<void()> action;
        // Whether the step puts another template in place of the live one, as opposed to editing,
        // saving or failing.
        bool replaces;
    } steps[] {
        { "open", [&] { ASSERT_TRUE (p->openTemplateFile (file, error, false)) << error; }, true },
        { "gain", [&] { p->setTemplateGainDb (3.0f); }, false },
        { "add part", [&] { ASSERT_TRUE (p->addPart()); }, false },
        { "save", [&]
          {
              ASSERT_TRUE (p->saveTemplateToFolder (temp / "Song/Song.vtp", error)) << error;
              p->markTemplateSaved(); // as the editor does after a save
          },
          false },
        { "reset", [&] { ASSERT_TRUE (p->resetTemplate (error)) << error; }, true },
        { "failed open", [&] { EXPECT_FALSE (p->openTemplateFile (temp / "missing.vtp", error, false)); }, false },
        { "new", [&] { p->newTemplate(); }, true },
        { "restore", [&] { p->setStateInformation (state.getData(), (int) state.getSize()); }, true },
    };
    // The steps share one processor and build on one another: the reset, for instance, needs the
    // open and the save before it. Changing their order changes what they test.
    for (const auto& step : steps)
    {
        const auto before = p->getTemplateGeneration();
        step.action();
        // Only a difference is asked for, not a rise by one, so a replacement may count more than
        // once on the way.
        EXPECT_EQ (p->getTemplateGeneration() != before, step.replaces) << step.what;
    }
}
