/*
 * Checks a file move by its return value, by the bytes found afterwards and by the names left in
 * the folder. Most tests build a fresh set of folders holding a source with known content, and
 * some also put a shorter old file at the target. They then call the move once and compare both
 * ends with the bytes they started from. Sources on the memory file system matter because a rename
 * can't cross file systems, so the content has to be copied, and a copy can fail halfway.
 */
#include "common/SafeFileMove.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

// A finished take moved to the place a user chose: whatever goes wrong, the take (or a whole copy
// of it at the target) survives, and an old file at the target stays until the take replaces it.

namespace
{
using juce::File;

// A file that can't be read gives an empty block, so comparing the result with the take's bytes
// also fails when the file is missing.
juce::MemoryBlock bytesOf (const File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// The generator is seeded, so one size and seed give the same bytes on each run, and a failure can
// be repeated.
juce::MemoryBlock someBytes (size_t size, int seed)
{
    juce::MemoryBlock block (size);
    juce::Random random (seed);
    for (size_t i = 0; i < size; ++i)
        static_cast<char*> (block.getData())[i] = (char) random.nextInt (256);
    return block;
}

bool isFifo (const File& file)
{
    // lstat looks at the entry itself without following a link or opening it; opening a FIFO to
    // read could block the test.
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}

// A folder on the memory file system, so that a move from it onto the disk crosses file systems.
struct MemoryFolder
{
    // The process id keeps test programs running at the same time apart, and the search for a free
    // name steps past a folder left by an earlier run. This only picks the name; the constructor
    // makes the folder.
    File dir = File ("/dev/shm").getNonexistentChildFile ("vesk-move-" + juce::String ((int) getpid()), "", false);
    MemoryFolder() { dir.createDirectory(); }
    ~MemoryFolder() { dir.deleteRecursively(); }
};

// Anything in the folder besides the named entries.
juce::StringArray strays (const File& folder, const juce::StringArray& expected)
{
    juce::StringArray names;
    // Hidden entries are listed too, so a temporary file whose name starts with a dot counts as a
    // stray.
    for (const auto& f : folder.findChildFiles (File::findFilesAndDirectories, false, "*", File::FollowSymlinks::no))
        if (! expected.contains (f.getFileName()))
            names.add (f.getFileName());
    return names;
}

struct Layout
{
    TestSupport::TempFolder disk;
    MemoryFolder memory;
    // The two contents differ in length and seed, so a target holding one can't pass for the
    // other, nor can a mixture of both.
    juce::MemoryBlock take = someBytes (300000, 1), old = someBytes (1000, 2);
};
} // namespace

TEST (SafeFileMove, MovesTheTakeOntoANewOrAnOldFileOnTheSameOrAnotherFileSystem)
{
    struct Case
    {
        const char* name;
        bool takeInMemory;
        bool oldTarget;
    };

    // On the same disk a rename is enough; from memory the bytes must be copied and the source
    // then deleted. Each way is tried with and without a file to replace.
    for (const auto& c : { Case { "same disk, new name", false, false }, Case { "same disk, over an old file", false, true },
                           Case { "from memory, new name", true, false }, Case { "from memory, over an old file", true, true } })
    {
        SCOPED_TRACE (c.name);
        Layout layout;
        const auto source = (c.takeInMemory ? layout.memory.dir : layout.disk.dir).getChildFile ("take.wav");
        // The target gets a subfolder of its own, so the same-disk source beside it is never
        // listed among the strays.
        const auto targetFolder = layout.disk.dir.getChildFile ("Recordings");
        ASSERT_TRUE (targetFolder.createDirectory());
        const auto target = targetFolder.getChildFile ("Saved.wav");
        ASSERT_TRUE (source.replaceWithData (layout.take.getData(), layout.take.getSize()));
        if (c.oldTarget)
            ASSERT_TRUE (target.replaceWithData (layout.old.getData(), layout.old.getSize()));

        EXPECT_TRUE (SafeFileMove::moveOnto (source, target));
        EXPECT_FALSE (source.exists());
        EXPECT_EQ (bytesOf (target), layout.take);
        EXPECT_EQ (strays (targetFolder, { "Saved.wav" }), juce::StringArray());
    }
}

// Copying a file onto itself and then deleting the source would destroy the only copy, so the move
// has to succeed while leaving the file in place.
TEST (SafeFileMove, ATargetThatIsTheTakeItselfKeepsIt)
{
    Layout layout;
    const auto source = layout.memory.dir.getChildFile ("take.flac");
    ASSERT_TRUE (source.replaceWithData (layout.take.getData(), layout.take.getSize()));
    const auto link = layout.disk.dir.getChildFile ("linked");
    // Through this folder link the take has a second path, so comparing path names alone wouldn't
    // show that source and target are one file.
    ASSERT_TRUE (layout.memory.dir.createSymbolicLink (link, true));

    for (const auto& target : { source, link.getChildFile ("take.flac") })
    {
        SCOPED_TRACE (target.getFullPathName().toStdString());
        EXPECT_TRUE (SafeFileMove::moveOnto (source, target));
        EXPECT_EQ (bytesOf (source), layout.take);
        EXPECT_EQ (strays (layout.memory.dir, { "take.flac" }), juce::StringArray());
    }
}

TEST (SafeFileMove, RefusesWhatIsNoRegularFileAndLeavesBothAsTheyWere)
{
    struct Case
    {
        const char* name;
        std::function<File (const Layout&)> target;
        // What "still there" means depends on the case: for the missing folder it is that the
        // target still doesn't exist.
        std::function<bool (const File&)> stillThere;
    };

    const auto fifo = [] (const Layout& l)
    {
        const auto f = l.disk.dir.getChildFile ("pipe.wav");
        ::mkfifo (f.getFullPathName().toRawUTF8(), 0600);
        return f;
    };
    const auto folder = [] (const Layout& l)
    {
        const auto f = l.disk.dir.getChildFile ("Folder.wav");
        f.createDirectory();
        return f;
    };

    for (const auto& c : { Case { "a folder", folder, [] (const File& f) { return f.isDirectory(); } },
                           Case { "a FIFO", fifo, isFifo },
                           Case { "a device", [] (const Layout&) { return File ("/dev/null"); },
                                  [] (const File& f) { struct stat i {}; return ::lstat (f.getFullPathName().toRawUTF8(), &i) == 0 && S_ISCHR (i.st_mode); } },
                           Case { "a missing folder", [] (const Layout& l) { return l.disk.dir.getChildFile ("none/take.wav"); },
                                  [] (const File& f) { return ! f.exists(); } } })
    {
        for (const bool takeInMemory : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (takeInMemory ? ", take in memory" : ", take on disk"));
            Layout layout;
            const auto source = (takeInMemory ? layout.memory.dir : layout.disk.dir).getChildFile ("take.wav");
            ASSERT_TRUE (source.replaceWithData (layout.take.getData(), layout.take.getSize()));
            const auto target = c.target (layout);

            EXPECT_FALSE (SafeFileMove::moveOnto (source, target));
            EXPECT_EQ (bytesOf (source), layout.take);
            EXPECT_TRUE (c.stillThere (target));
        }
    }
}

TEST (SafeFileMove, AMissingTakeIsNoSuccessAndLeavesTheOldTarget)
{
    Layout layout;
    const auto target = layout.disk / "Saved.wav";
    ASSERT_TRUE (target.replaceWithData (layout.old.getData(), layout.old.getSize()));

    // The source's folder exists but the file doesn't, so the false result comes from the take
    // being absent.
    EXPECT_FALSE (SafeFileMove::moveOnto (layout.memory.dir.getChildFile ("gone.wav"), target));
    EXPECT_EQ (bytesOf (target), layout.old);
}

TEST (SafeFileMove, AFullDiskLeavesTheTakeAndTheOldTargetWhole)
{
    for (const bool oldTarget : { false, true })
    {
        SCOPED_TRACE (oldTarget ? "over an old file" : "new name");
        Layout layout;
        // The take lies in memory because a rename within one file system writes no data and would
        // never meet the size limit.
        const auto source = layout.memory.dir.getChildFile ("take.wav");
        ASSERT_TRUE (source.replaceWithData (layout.take.getData(), layout.take.getSize()));
        const auto target = layout.disk / "Saved.wav";
        if (oldTarget)
            ASSERT_TRUE (target.replaceWithData (layout.old.getData(), layout.old.getSize()));

        bool moved = true;
        {
            // Half of 300000 bytes is 150000, so a copy can start but not finish. The limit lasts
            // only for this block and is gone before the checks below.
            const TestSupport::ScopedFileSizeLimit limit (layout.take.getSize() / 2);
            ASSERT_TRUE (limit.ok);
            moved = SafeFileMove::moveOnto (source, target);
        }

        EXPECT_FALSE (moved);
        EXPECT_EQ (bytesOf (source), layout.take);
        if (oldTarget)
            EXPECT_EQ (bytesOf (target), layout.old);
        else
            EXPECT_FALSE (target.exists());
        // Half-written data must not stay behind under another name either; only the old file, if
        // there was one, may remain.
        EXPECT_EQ (strays (layout.disk.dir, oldTarget ? juce::StringArray { "Saved.wav" } : juce::StringArray()), juce::StringArray());
    }
}
