// The record button's flow on a processor rendering the demo, answered through the recording
// seam: the temporary take, the save dialog's name, folder and pattern, each format saved whole
// across file systems, and every way a save can fail leaving the take where the alert says.

#include "editor/instruments/RecordingFlow.h"
#include "editor/instruments/RecordingTestSupport.h"
#include "processor/AudioRecorder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using juce::File;
using juce::String;
using RecordingTest::bytesOf;

namespace
{
// Answers the flow from plain fields a test sets before pressing the button, and notes what was
// true at the moment of each call, so a test can check the order of events and not just their
// outcome.
struct FakeHost : RecordingFlow::Host
{
    // Without a seam, as in the test with a second window, each entry in choosersWhenShown is 0.
    explicit FakeHost (VeskSamplerAudioProcessor& p, TestSupport::RecordingDialogSeam* s = nullptr) : processor (p), seam (s) {}
    int recordingFormatId() override { return formatId; }
    bool recordingPreFxOn() override { return preFx; }
    void showRecordingState() override
    {
        // Read from the recorder during the call, so a call made before the recorder had changed
        // state would leave the wrong value in the list.
        shown.push_back (processor.getRecorder().isRecording());
        choosersWhenShown.push_back (seam != nullptr ? seam->choosers.size() : 0);
    }
    juce::Component* recordingAlertAnchor() override { return &anchor; }

    VeskSamplerAudioProcessor& processor;
    TestSupport::RecordingDialogSeam* seam;
    // Box ids count from 1 while format indices count from 0, so 1 is index 0, WAV.
    int formatId = 1;
    bool preFx = false;
    std::vector<bool> shown; // the recorder's state at each showRecordingState
    std::vector<size_t> choosersWhenShown;
    juce::Component anchor;
};

// The flow is declared last because it is built from the processor, seam, host, chooser and
// pending file above it. The chooser and pending file belong to the fixture, so a test can destroy
// the flow and still look at the take it left.
struct RecordingFlowTest : ::testing::Test
{
    RecordingTest::RenderingDemo demo; // first: its library is on the disk
    RecordingTest::MemoryTemporaryFolder temporary;
    VeskSamplerAudioProcessor& p = demo.processor;
    TestSupport::RecordingDialogSeam seam;
    FakeHost host { p, &seam };
    std::unique_ptr<juce::FileChooser> chooser;
    // The take that still waits to be saved, or an empty File when there is none.
    File pending;
    std::unique_ptr<RecordingFlow> flow = std::make_unique<RecordingFlow> (p, seam, host, chooser, pending);

    // The flow goes while everything it was given is still alive. The stop then ends a take that a
    // failed assertion left running, since destroying the flow does not stop the recorder.
    ~RecordingFlowTest() override
    {
        flow = nullptr;
        p.getRecorder().stop();
    }

    // Gives the path without creating the folder, so a test can also use it to check that the
    // folder was made.
    File recordings() const { return demo.library.root.getChildFile ("Recordings"); }

    // Starts a take, lets the demo render into it, stops it: the save dialog is open.
    File recordAndStop (int blocks = 200)
    {
        // One button does both jobs: the recorder's state decides whether a click starts or stops
        // a take.
        flow->recordButtonClicked();
        EXPECT_TRUE (p.getRecorder().isRecording());
        demo.audio.waitForBlocks (blocks);
        flow->recordButtonClicked();
        EXPECT_FALSE (p.getRecorder().isRecording());
        EXPECT_FALSE (seam.choosers.empty());
        // Returned by value, so the caller keeps the take's path after an answer has emptied
        // pending.
        return pending;
    }

    // Answers the newest dialog, as a test that records in a loop collects several. An empty File
    // becomes an empty list, which is how a cancelled dialog reports; a list holding one empty
    // File would not be the same answer.
    void answer (const File& chosen) { seam.answerChooser (seam.choosers.size() - 1, chosen == File() ? juce::Array<File>() : juce::Array<File> { chosen }); }
};
} // namespace

TEST (RecordingNames, FormatsExtensionsTemporaryAndDefaultNames)
{
    struct Case
    {
        int boxId;
        int formatIndex;
        const char* extension;
    };
    // An id maps to the index one below it, and ids out of range are pulled to the nearest format:
    // 0 gives index 0 (wav) and 9 gives index 3 (ogg).
    for (const auto& c : { Case { 1, 0, "wav" }, Case { 2, 1, "aiff" }, Case { 3, 2, "flac" }, Case { 4, 3, "ogg" },
                           Case { 0, 0, "wav" }, Case { 9, 3, "ogg" } })
    {
        SCOPED_TRACE (c.boxId);
        const auto index = RecordingFlow::formatIndexForId (c.boxId);
        EXPECT_EQ (index, c.formatIndex);
        EXPECT_EQ (RecordingFlow::recordingFileExtensions()[(size_t) index], c.extension);

        const RecordingTest::MemoryTemporaryFolder temporary;
        const auto take = RecordingFlow::newTemporaryTakeFile (index);
        EXPECT_EQ (take.getParentDirectory(), temporary.dir);
        const auto name = take.getFileName();
        EXPECT_TRUE (name.startsWith ("VESK Recording ")) << name;
        // Between the prefix and the last dot stand 32 hex digits, so a WAV take's name has 15 +
        // 32 + 4 = 51 characters.
        EXPECT_EQ (name.fromFirstOccurrenceOf ("VESK Recording ", false, false).upToLastOccurrenceOf (".", false, false).length(), 32) << name;
        EXPECT_TRUE (name.fromFirstOccurrenceOf ("VESK Recording ", false, false).upToLastOccurrenceOf (".", false, false).containsOnly ("0123456789abcdef")) << name;
        EXPECT_EQ (take.getFileExtension(), String (".") + c.extension);
        // A second call with the same format must give another name, or a new take could land on
        // one that still waits to be saved.
        EXPECT_NE (take, RecordingFlow::newTemporaryTakeFile (index));
    }

    // 14:05:09 on 3 March 2026, local time (months count from 0).
    const juce::Time stopped (2026, 2, 3, 14, 5, 9, 0, true);
    EXPECT_EQ (RecordingFlow::defaultRecordingName (stopped, 0), "VESK Recording 2026-03-03 14-05-09.wav");
    EXPECT_EQ (RecordingFlow::defaultRecordingName (stopped, 3), "VESK Recording 2026-03-03 14-05-09.ogg");
}

TEST (RecordingNames, TheDefaultFolderIsTheLibrarysRecordingsElseDocuments)
{
    const auto documents = File::getSpecialLocation (File::userDocumentsDirectory);
    struct Case
    {
        const char* name;
        bool library;
        bool fileInTheWay;
    };
    // With a library the folder is its Recordings; without one, or when a plain file already holds
    // that name, it is the user's documents folder.
    for (const auto& c : { Case { "no library", false, false }, Case { "a library", true, false },
                           Case { "a file named Recordings", true, true } })
    {
        SCOPED_TRACE (c.name);
        InstrumentTest::ScratchLibrary library (c.library);
        const auto recordings = library.root.getChildFile ("Recordings");
        if (c.fileInTheWay)
            ASSERT_TRUE (recordings.replaceWithText ("in the way"));

        const auto folder = RecordingFlow::defaultRecordingFolder();
        EXPECT_EQ (folder, c.library && ! c.fileInTheWay ? recordings : documents);
        // Checked after the call because asking for the default folder also creates it. The file
        // in the way must still be a file afterwards.
        EXPECT_EQ (recordings.isDirectory(), c.library && ! c.fileInTheWay);
    }
}

TEST_F (RecordingFlowTest, TheStopOffersTheDatedNameInRecordingsWithTheTakesPattern)
{
    ASSERT_TRUE (demo.opened);
    // A fixed clock, set before the stop, makes the offered name predictable.
    flow->setClock ([] { return juce::Time (2026, 2, 3, 14, 5, 9, 0, true); });
    host.formatId = 4;
    host.preFx = true;

    flow->recordButtonClicked();
    EXPECT_TRUE (p.getRecordPreFx());
    // One call so far, made once the recorder was already running.
    EXPECT_EQ (host.shown, std::vector<bool> { true });
    EXPECT_EQ (pending.getParentDirectory(), temporary.dir);
    EXPECT_EQ (pending.getFileExtension(), ".ogg");
    EXPECT_EQ (p.getRecorder().getFile(), pending);

    demo.audio.waitForBlocks (50);
    flow->recordButtonClicked();
    // The controls are free again before the dialog opens.
    EXPECT_EQ (host.shown, (std::vector<bool> { true, false }));
    // The second 0 proves the order: had the dialog opened first, the host would have counted one
    // chooser at the stop.
    EXPECT_EQ (host.choosersWhenShown, (std::vector<size_t> { 0, 0 }));
    ASSERT_EQ (seam.choosers.size(), 1u);
    const auto& request = seam.lastChooser().request;
    EXPECT_EQ (request.title, "Save recording as...");
    EXPECT_EQ (request.startFile, recordings().getChildFile ("VESK Recording 2026-03-03 14-05-09.ogg"));
    EXPECT_TRUE (recordings().isDirectory());
    EXPECT_EQ (request.patterns, "*.ogg");
    EXPECT_TRUE (request.useNativeDialog);
    EXPECT_EQ (request.flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting);
    // The take stays in the temporary folder while the dialog is open; it is moved or deleted when
    // the answer comes.
    EXPECT_TRUE (pending.existsAsFile());
}

// Each format, saved from the memory file system onto the library's disk over an older file,
// reads back in the system's tools as the take: its format, 24 bits (Ogg has none), 48 kHz,
// two channels and the take's sample count, byte for byte the take.
TEST_F (RecordingFlowTest, EachFormatIsSavedWholeAcrossFileSystems)
{
    ASSERT_TRUE (demo.opened);
    struct Case
    {
        int boxId;
        // The two tools name things differently: for Ogg, sox reports the codec, vorbis, and
        // ffprobe the container, ogg.
        const char* soxType;
        const char* bits;
        const char* ffFormat;
        // WAV stores its samples little-endian and AIFF big-endian, hence the le and be endings.
        const char* ffCodec;
    };
    for (const auto& c : { Case { 1, "wav", "24", "wav", "pcm_s24le" }, Case { 2, "aiff", "24", "aiff", "pcm_s24be" },
                           Case { 3, "flac", "24", "flac", "flac" }, Case { 4, "vorbis", "0", "ogg", "vorbis" } })
    {
        SCOPED_TRACE (c.boxId);
        host.formatId = c.boxId;
        const auto take = recordAndStop();
        ASSERT_TRUE (take.existsAsFile());
        // Bytes and sample count are read before the answer, because the save removes the take.
        const auto takeBytes = bytesOf (take);
        const auto takeSamples = RecordingTest::samplesIn (take);
        EXPECT_GT (takeSamples, 0);

        // The extension comes with its dot, so ".flac" loses its first character and the name
        // becomes "Saved.flac".
        const auto target = recordings().getChildFile ("Saved." + take.getFileExtension().substring (1));
        ASSERT_TRUE (target.replaceWithText ("an older file"));
        answer (target);

        EXPECT_EQ (pending, File());
        EXPECT_FALSE (take.exists());
        EXPECT_EQ (temporary.entries(), juce::StringArray());
        EXPECT_EQ (bytesOf (target), takeBytes);
        EXPECT_TRUE (seam.alerts.empty());

        auto facts = RecordingTest::probe (target);
        EXPECT_EQ (facts["soxi t"], c.soxType);
        EXPECT_EQ (facts["soxi b"], c.bits);
        EXPECT_EQ (facts["soxi r"], "48000");
        EXPECT_EQ (facts["soxi c"], "2");
        EXPECT_EQ (facts["soxi s"], String (takeSamples));
        EXPECT_EQ (facts["ffprobe format_name"], c.ffFormat);
        EXPECT_EQ (facts["ffprobe codec_name"], c.ffCodec);
        EXPECT_EQ (facts["ffprobe sample_rate"], "48000");
        EXPECT_EQ (facts["ffprobe channels"], "2");
    }
}

TEST_F (RecordingFlowTest, CancelDeletesTheTakeAndLeavesTheTemporaryFolderEmpty)
{
    const auto take = recordAndStop();
    ASSERT_TRUE (take.existsAsFile());
    answer (File());
    EXPECT_FALSE (take.exists());
    EXPECT_EQ (pending, File());
    EXPECT_EQ (temporary.entries(), juce::StringArray());
    EXPECT_TRUE (seam.alerts.empty());
}

TEST_F (RecordingFlowTest, TheTakeChosenAsItsOwnTargetIsKept)
{
    // A link to the temporary folder gives the same take a second path. Comparing path names alone
    // would see two different files, and clearing the target before the move would then destroy
    // the take.
    const auto link = demo.library.scratch / "linked temporary";
    ASSERT_TRUE (temporary.dir.createSymbolicLink (link, true));
    for (const auto viaLink : { false, true })
    {
        SCOPED_TRACE (viaLink ? "through a linked folder" : "directly");
        const auto take = recordAndStop();
        const auto bytes = bytesOf (take);
        answer (viaLink ? link.getChildFile (take.getFileName()) : take);
        EXPECT_EQ (bytesOf (take), bytes);
        EXPECT_GT (bytes.getSize(), 0u);
        EXPECT_EQ (pending, File());
        EXPECT_TRUE (seam.alerts.empty());
        // With pending empty the flow no longer tracks this take, so the test removes it.
        take.deleteFile();
    }
}

// A folder, a FIFO, a device or a take that another program deleted: nothing at the chosen place
// is touched, and the alert names both paths; the take (when it still exists) stays.
TEST_F (RecordingFlowTest, AFailedSaveSaysWhereTheTakeStaysAndTouchesNothing)
{
    struct Case
    {
        const char* name;
        std::function<File (RecordingFlowTest&, const File& take)> target;
        bool deleteTake;
    };
    const auto folder = [] (RecordingFlowTest& t, const File&)
    {
        const auto f = t.demo.library.scratch / "Chosen.wav";
        f.createDirectory();
        return f;
    };
    const auto fifo = [] (RecordingFlowTest& t, const File&)
    {
        // An ordinary open of a FIFO for writing waits for a reader, so a save that tried to write
        // into it would hang here.
        const auto f = t.demo.library.scratch / "pipe.wav";
        ::mkfifo (f.getFullPathName().toRawUTF8(), 0600);
        return f;
    };
    const auto newFile = [] (RecordingFlowTest& t, const File&) { return t.demo.library.scratch / "Fine.wav"; };

    for (const auto& c : { Case { "a folder", folder, false }, Case { "a FIFO", fifo, false },
                           Case { "a device", [] (RecordingFlowTest&, const File&) { return File ("/dev/null"); }, false },
                           Case { "a take deleted meanwhile", newFile, true } })
    {
        SCOPED_TRACE (c.name);
        // Each pass expects exactly one alert, so the last pass's alert must go first.
        seam.alerts.clear();
        const auto take = recordAndStop();
        const auto bytes = bytesOf (take);
        const auto target = c.target (*this, take);
        if (c.deleteTake)
            take.deleteFile();

        // lstat looks at the entry itself and does not follow a link. For the target that does not
        // exist yet the call fails and the zeros remain, so equal values afterwards also show that
        // no file was created there.
        struct stat before {};
        ::lstat (target.getFullPathName().toRawUTF8(), &before);
        answer (target);

        ASSERT_EQ (seam.alerts.size(), 1u);
        const auto& alert = seam.lastAlert().request;
        EXPECT_EQ (alert.title, "Couldn't save recording");
        EXPECT_EQ (alert.message, "Couldn't move the recording to " + target.getFullPathName() + " - it's still available at "
                                      + take.getFullPathName());
        EXPECT_EQ (alert.icon, juce::MessageBoxIconType::WarningIcon);
        ASSERT_EQ (alert.buttons.size(), 1u);
        EXPECT_EQ (alert.buttons[0].text, "OK");
        // After a failed save pending still names the take, unlike after a save or a cancel.
        EXPECT_EQ (pending, take);

        struct stat after {};
        ::lstat (target.getFullPathName().toRawUTF8(), &after);
        // The mode includes the file type, so a folder or FIFO turned into a regular file would
        // show here; a new inode would reveal an entry that was replaced by another of the same
        // type.
        EXPECT_EQ (after.st_mode, before.st_mode);
        EXPECT_EQ (after.st_ino, before.st_ino);
        if (! c.deleteTake)
            EXPECT_EQ (bytesOf (take), bytes);
        take.deleteFile();
    }
}

// A disk that fills while the take is copied onto it: the take in the temporary folder and the
// old file at the chosen place are both as they were, and the alert says so.
TEST_F (RecordingFlowTest, AFullDiskKeepsTheTakeAndTheOldFile)
{
    // Twice the usual number of blocks, so the take is well over the size checked below.
    const auto take = recordAndStop (400);
    const auto bytes = bytesOf (take);
    ASSERT_GT (bytes.getSize(), 20000u);
    const auto target = recordings().getChildFile ("Saved.wav");
    ASSERT_TRUE (target.replaceWithText ("the older recording"));
    {
        // Half the take's size lets the copy begin and then fail partway: a take of 30000 bytes
        // would stop at 15000. The limit ends with this block, before the files are compared.
        const TestSupport::ScopedFileSizeLimit limit (bytes.getSize() / 2);
        ASSERT_TRUE (limit.ok);
        answer (target);
    }
    EXPECT_EQ (bytesOf (take), bytes);
    EXPECT_EQ (target.loadFileAsString(), "the older recording");
    ASSERT_EQ (seam.alerts.size(), 1u);
    EXPECT_EQ (seam.lastAlert().request.title, "Couldn't save recording");
    EXPECT_EQ (pending, take);
    // The old file is the single entry, so the broken-off copy left no partial file beside it.
    EXPECT_EQ (recordings().getNumberOfChildFiles (File::findFilesAndDirectories, "*"), 1);
}

TEST_F (RecordingFlowTest, AFailedStartSaysWhyAndLeavesNothingRunning)
{
    struct Case
    {
        const char* name;
        std::function<void (RecordingFlowTest&, const File& temporaryFolder)> arrange;
        int boxId;
        std::function<String (const File& temporaryFolder)> messageStart;
    };
    // A text file takes the folder's place, so no take can be created beneath that path.
    const auto noFolder = [] (RecordingFlowTest&, const File& folder)
    {
        folder.deleteRecursively();
        folder.replaceWithText ("no folder");
    };
    // The rate is not restored afterwards, so this case has to stay last in the list.
    const auto noRate = [] (RecordingFlowTest& t, const File&) { t.p.setRateAndBufferSizeDetails (0.0, 64); };
    for (const auto& c : { Case { "a TMPDIR that is no folder", noFolder, 1,
                                  [] (const File& folder) { return "Couldn't create " + folder.getFullPathName() + "/VESK Recording "; } },
                           Case { "FLAC at no sample rate", noRate, 3,
                                  [] (const File&) { return String ("This format couldn't write 2 channels at 0Hz."); } } })
    {
        SCOPED_TRACE (c.name);
        // A folder of its own for each case, because the first case destroys it; the fixture's
        // folder is left alone.
        const RecordingTest::MemoryTemporaryFolder own;
        seam.alerts.clear();
        host.shown.clear();
        host.formatId = c.boxId;
        c.arrange (*this, own.dir);

        flow->recordButtonClicked();
        EXPECT_FALSE (p.getRecorder().isRecording());
        EXPECT_EQ (pending, File());
        // The host is told even though nothing started, so its controls can go back to the idle
        // state.
        EXPECT_EQ (host.shown, std::vector<bool> { false });
        ASSERT_EQ (seam.alerts.size(), 1u);
        EXPECT_EQ (seam.lastAlert().request.title, "Couldn't start recording");
        EXPECT_EQ (seam.lastAlert().request.icon, juce::MessageBoxIconType::WarningIcon);
        // Only the start is compared, because the name goes on with random digits after the
        // prefix.
        EXPECT_TRUE (seam.lastAlert().request.message.startsWith (c.messageStart (own.dir))) << seam.lastAlert().request.message;
        EXPECT_TRUE (seam.choosers.empty());
    }
}

// A take started by a window that has since closed: the next window's stop offers it with the
// take's own format although that window's box shows WAV.
TEST_F (RecordingFlowTest, AnotherWindowStopsAndSavesATakeItDidNotStart)
{
    host.formatId = 3;
    flow->recordButtonClicked();
    const auto take = pending;
    // The recorder belongs to the processor, so the take runs on without the flow that started it.
    flow = nullptr;
    ASSERT_TRUE (p.getRecorder().isRecording());

    // Its format id stays at the default 1, WAV, while the take was started with id 3, FLAC.
    FakeHost otherHost { p };
    std::unique_ptr<juce::FileChooser> otherChooser;
    File otherPending;
    RecordingFlow other (p, seam, otherHost, otherChooser, otherPending);
    demo.audio.waitForBlocks (50);
    other.recordButtonClicked();
    EXPECT_FALSE (p.getRecorder().isRecording());
    // This window began with an empty pending file, so the path must have come from the recorder.
    EXPECT_EQ (otherPending, take);
    ASSERT_EQ (seam.choosers.size(), 1u);
    EXPECT_EQ (seam.lastChooser().request.patterns, "*.flac");
    EXPECT_EQ (seam.lastChooser().request.startFile.getFileExtension(), ".flac");

    const auto target = recordings().getChildFile ("Other.flac");
    const auto bytes = bytesOf (take);
    answer (target);
    EXPECT_EQ (bytesOf (target), bytes);
    EXPECT_EQ (otherPending, File());
}

// The flow goes (its window closed) while the save dialog is open: the dialog's answer, even a
// cancel, does nothing, and the take stays on disk.
TEST_F (RecordingFlowTest, ClosingWithTheSaveDialogOpenLeavesTheTake)
{
    for (const auto cancel : { true, false })
    {
        SCOPED_TRACE (cancel ? "cancel" : "a file");
        // Each pass needs a new flow, as the pass before destroyed its own.
        flow = std::make_unique<RecordingFlow> (p, seam, host, chooser, pending);
        const auto take = recordAndStop (20);
        flow = nullptr;
        chooser = nullptr;
        const auto target = recordings().getChildFile ("Late.wav");
        // With a living flow a cancel deletes the take and a file receives it; here both answers
        // must leave it where it is.
        answer (cancel ? File() : target);
        EXPECT_TRUE (take.existsAsFile());
        EXPECT_FALSE (target.exists());
        take.deleteFile();
    }
}
