/*
 * Runs the loading code against real files: single pictures through loadSkinPng, whole folders
 * through Skin::loadFromFolder, and the change check through skinFolderFingerprint. Helpers first
 * write pictures, damaged files and special files into a temporary folder, then the tests compare
 * the result and the exact messages. A problem with skin.json itself gives a null skin and an
 * error, while a problem with a picture costs just that picture and adds a warning. The tests need
 * POSIX calls and ImageMagick's convert command, and some depend on files being made before their
 * size, mode or time is changed.
 */
#include "TestSupport.h"
#include "ui/skins/Skin.h"

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A picture drawn by ImageMagick, so the decoder reads files it did not write itself.
void convertPicture (const juce::File& file, int width, int height, const juce::String& colour = "red")
{
    // The PNG32: prefix makes ImageMagick write 8-bit RGBA even for a plain opaque colour, where
    // it might otherwise pick a smaller format.
    const auto result = TestSupport::runProcess ({ "convert", "-size", juce::String (width) + "x" + juce::String (height),
                                                   "xc:" + colour, "PNG32:" + file.getFullPathName() });
    // ASSERT_ macros return from the function they stand in, which is why these helpers return
    // void. A failure here is recorded, but the calling test carries on.
    ASSERT_EQ (result.exitCode, 0) << result.output;
}

// The CRC-32 that PNG uses, worked out bit by bit without a table. The term in brackets, 0u - (crc
// & 1u), is all ones when the low bit is set and zero otherwise, so the polynomial is mixed in
// just for set bits.
juce::uint32 crc32Of (const juce::uint8* data, size_t size)
{
    juce::uint32 crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its numbers with the high byte first: 60000 is 0xEA60 and is written as 00 00 EA 60.
// The block must already hold four bytes from at onwards, as nothing here makes it grow.
void putBigEndian (juce::MemoryBlock& block, size_t at, juce::uint32 v)
{
    auto* p = static_cast<juce::uint8*> (block.getData()) + at;
    p[0] = (juce::uint8) (v >> 24); p[1] = (juce::uint8) (v >> 16); p[2] = (juce::uint8) (v >> 8); p[3] = (juce::uint8) v;
}

// A small real PNG whose header (with a correct checksum) claims another size.
void writeClaimingSize (const juce::File& file, juce::uint32 width, juce::uint32 height)
{
    convertPicture (file, 1, 1);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // A PNG starts with 8 signature bytes, then the header chunk: its length at 8, its type at 12,
    // the width at 16, the height at 20, five more bytes and the checksum at 29.
    putBigEndian (bytes, 16, width);
    putBigEndian (bytes, 20, height);
    // This has to come after both sizes are in place. The checksum covers the type and the data, 4
    // + 13 = 17 bytes from offset 12. With a wrong one, a decoder could refuse the file for that
    // and the size limit would go untested.
    putBigEndian (bytes, 29, crc32Of (static_cast<const juce::uint8*> (bytes.getData()) + 12, 17));
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// A valid picture padded with bytes after its end to exactly size bytes.
void writePaddedPng (const juce::File& file, juce::int64 size)
{
    convertPicture (file, 2, 2);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // The true fills the new bytes with zeros. The size asked for must be larger than the real
    // picture, or this would cut it short instead.
    bytes.setSize ((size_t) size, true);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// Sets a file's modification time to the millisecond, which the framework cannot do here.
bool setModifiedMs (const juce::File& file, juce::int64 ms)
{
    struct timespec times[2];
    // Sets both the access and the modification time. 1500 ms becomes 1 second and 500000000
    // nanoseconds.
    times[0].tv_sec = times[1].tv_sec = (time_t) (ms / 1000);
    times[0].tv_nsec = times[1].tv_nsec = (long) (ms % 1000) * 1000000L;
    return utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0) == 0;
}

void writeText (const juce::File& file, const juce::String& text)
{
    // Written as UTF-8 with no byte order mark and with plain newlines, so for ASCII text the file
    // has as many bytes as the text has characters. The size and fingerprint tests count on that.
    ASSERT_TRUE (file.replaceWithText (text, false, false, "\n"));
}
} // namespace

struct PngCase
{
    const char* label;
    // Makes the file at the given path, or leaves it absent for the missing case.
    std::function<void (const juce::File&)> make;
    int width;               // 0: null
    // A text that starts with "Couldn't" goes before the file name instead, as the loop below puts
    // it together.
    juce::String warning;    // after the file name; empty: none
};

TEST (SkinLoader, ReadsOnePictureUnderTheLimits)
{
    const TestSupport::TempFolder dir;
    // The limits are tried at their edge and one step past it: 4096 against 4097 pixels, 8388608
    // against 8388609 bytes. A missing file or a folder gives a null image without a warning here.
    // The FIFO and the link to /dev/zero guard against reads that don't end: opening a FIFO can
    // wait for a writer, and /dev/zero never runs out.
    const PngCase cases[] = {
        { "small", [] (const juce::File& f) { convertPicture (f, 30, 20); }, 30, {} },
        { "largest side", [] (const juce::File& f) { convertPicture (f, 4096, 4096); }, 4096, {} },
        { "too wide", [] (const juce::File& f) { convertPicture (f, 4097, 10); }, 0, " is larger than 4096 x 4096 pixels - ignored" },
        { "header claims 60000", [] (const juce::File& f) { writeClaimingSize (f, 60000, 60000); }, 0, " is larger than 4096 x 4096 pixels - ignored" },
        { "exactly 8 MB", [] (const juce::File& f) { writePaddedPng (f, 8388608); }, 2, {} },
        { "one byte more", [] (const juce::File& f) { writePaddedPng (f, 8388609); }, 0, " is larger than 8 MB - ignored" },
        { "text", [] (const juce::File& f) { writeText (f, "not a picture at all"); }, 0, " isn't a valid PNG - ignored" },
        { "three bytes", [] (const juce::File& f) { writeText (f, "xPN"); }, 0, " isn't a valid PNG - ignored" },
        { "broken body", [] (const juce::File& f) {
              // The signature is correct, so this gets past the check that the plain text fails
              // and is refused by the decoder, with another message.
              const char bytes[] = "\x89PNG\r\n\x1a\n garbage garbage garbage";
              // The - 1 leaves out the zero that ends the string literal.
              ASSERT_TRUE (f.replaceWithData (bytes, sizeof (bytes) - 1));
          }, 0, " couldn't be decoded as a PNG - ignored" },
        { "cut short", [] (const juce::File& f) {
              convertPicture (f, 64, 64);
              juce::MemoryBlock bytes;
              ASSERT_TRUE (f.loadFileAsData (bytes));
              // 60 bytes keep the signature and the whole header, 33 bytes in all, so the size can
              // be read but the picture data is incomplete.
              ASSERT_TRUE (f.replaceWithData (bytes.getData(), 60));
          }, 0, " couldn't be decoded as a PNG - ignored" },
        { "missing", [] (const juce::File&) {}, 0, {} },
        { "a folder", [] (const juce::File& f) { f.createDirectory(); }, 0, {} },
        { "a FIFO", [] (const juce::File& f) { ASSERT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0); }, 0, "Couldn't read " },
        { "a link to /dev/zero", [] (const juce::File& f) { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (f, false)); }, 0, "Couldn't read " },
    };

    int index = 0;
    for (const auto& c : cases)
    {
        // A new name for each case, so that no file, folder or FIFO is in the way of the next one.
        const auto file = dir / ("p" + juce::String (index++) + ".png");
        c.make (file);
        juce::StringArray warnings;
        const auto image = loadSkinPng (file, warnings);

        EXPECT_EQ (image.isValid() ? image.getWidth() : 0, c.width) << c.label;
        const auto expected = c.warning.isEmpty() ? juce::String()
                            : c.warning.startsWith ("Couldn't") ? c.warning + file.getFileName() + " - ignored"
                                                                : file.getFileName() + c.warning;
        EXPECT_EQ (warnings.joinIntoString ("\n"), expected) << c.label;
    }
}

TEST (SkinLoader, KeepsColoursAndAlpha)
{
    const TestSupport::TempFolder dir;
    const auto file = dir / "half.png";
    convertPicture (file, 3, 2, "rgba(255,128,0,0.5)");
    juce::StringArray warnings;
    const auto image = loadSkinPng (file, warnings);
    ASSERT_TRUE (image.isValid());
    EXPECT_TRUE (image.hasAlphaChannel());
    // The far corner of the 3 x 2 picture, which also shows that the last row and column were
    // read.
    const auto pixel = image.getPixelAt (2, 1);
    EXPECT_NEAR (pixel.getAlpha(), 128, 1);
    // An ARGB image holds its colours multiplied by alpha, and getPixelAt divides them out again.
    // Green 128 at alpha 128 is held as about 64 and comes back as 127 or 128, hence the
    // tolerance; a blue of 0 stays exact.
    EXPECT_NEAR (pixel.getRed(), 255, 2);
    EXPECT_NEAR (pixel.getGreen(), 128, 2);
    EXPECT_EQ (pixel.getBlue(), 0);
    EXPECT_TRUE (warnings.isEmpty());
}

TEST (SkinLoader, RefusesFoldersWithoutAUsableSkinJson)
{
    const TestSupport::TempFolder dir;
    juce::String error;

    EXPECT_EQ (Skin::loadFromFolder (dir / "absent", error), nullptr);
    EXPECT_EQ (error, "The skin folder doesn't exist");

    const auto plainFile = dir / "plain";
    writeText (plainFile, "x");
    // The next message is the same as the last, so without this the old text could pass for a new
    // one.
    error.clear();
    EXPECT_EQ (Skin::loadFromFolder (plainFile, error), nullptr);
    EXPECT_EQ (error, "The skin folder doesn't exist");

    const auto empty = dir / "Empty Skin";
    empty.createDirectory();
    EXPECT_EQ (Skin::loadFromFolder (empty, error), nullptr);
    EXPECT_EQ (error, "There's no skin.json in the \"Empty Skin\" folder");

    const auto withFolder = dir / "Odd";
    // createDirectory makes missing parents too, so this also creates "Odd". A folder named
    // skin.json counts as none at all.
    withFolder.getChildFile ("skin.json").createDirectory();
    EXPECT_EQ (Skin::loadFromFolder (withFolder, error), nullptr);
    EXPECT_EQ (error, "There's no skin.json in the \"Odd\" folder");

    const auto withFifo = dir / "Pipe";
    withFifo.createDirectory();
    // A loader that simply opened this for reading would wait for a writer, and the test would
    // hang rather than fail.
    ASSERT_EQ (mkfifo (withFifo.getChildFile ("skin.json").getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ (Skin::loadFromFolder (withFifo, error), nullptr);
    EXPECT_EQ (error, "skin.json in the \"Pipe\" folder is not a regular file");

    // A skin.json that is there but can't be read says so, not that there is none.
    const auto withDevice = dir / "Zero";
    withDevice.createDirectory();
    ASSERT_EQ (symlink ("/dev/zero", withDevice.getChildFile ("skin.json").getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (Skin::loadFromFolder (withDevice, error), nullptr);
    EXPECT_EQ (error, "skin.json in the \"Zero\" folder is not a regular file");

    const auto locked = dir / "Hostile";
    locked.createDirectory();
    writeText (locked.getChildFile ("skin.json"), "{}");
    ASSERT_EQ (chmod (locked.getChildFile ("skin.json").getFullPathName().toRawUTF8(), 0), 0);
    {
        // Root can read a file whatever its mode, so mode 0 refuses nothing while the tests run as
        // root. The assert on the next line makes sure the refusal is real before the loader is
        // judged by it.
        const TestSupport::AsUnprivilegedUser nobody;
        ASSERT_TRUE (nobody.refusesUnreadableFiles());
        EXPECT_EQ (Skin::loadFromFolder (locked, error), nullptr);
    }
    // error is declared outside the block, so its text can still be checked once nobody is gone.
    EXPECT_EQ (error, "skin.json in the \"Hostile\" folder can't be read: permission denied");

    // A long folder name stands in for the skin name cut like any other.
    const auto longName = dir / juce::String::repeatedString ("n", 100);
    longName.createDirectory();
    writeText (longName.getChildFile ("skin.json"), "{}");
    const auto unnamed = Skin::loadFromFolder (longName, error);
    ASSERT_NE (unnamed, nullptr) << error;
    EXPECT_EQ (unnamed->name, juce::String::repeatedString ("n", 80));

    const auto refused = dir / "Newer";
    refused.createDirectory();
    writeText (refused.getChildFile ("skin.json"), "{\"formatVersion\": 3}");
    EXPECT_EQ (Skin::loadFromFolder (refused, error), nullptr);
    // The reader's own refusal reaches the caller of loadFromFolder without a prefix or the
    // folder's name.
    EXPECT_EQ (error, "This skin was made for a newer version of VESK (skin format 3, this VESK reads format 1)");
}

// A skin.json whose bytes aren't UTF-8 is refused before the JSON reader sees them, wherever the
// bad byte sits: the framework's reader would walk past a stray lead byte.
TEST (SkinLoader, RefusesSkinJsonThatIsNotUtf8)
{
    const TestSupport::TempFolder dir;
    const auto folder = dir / "Bytes";
    folder.createDirectory();
    const auto json = folder.getChildFile ("skin.json");

    // The three texts put the fault in the middle, at the end and at the start: a lead byte
    // followed by "(" instead of a continuation byte, a lead byte with nothing after it once the
    // object is closed, and two bytes that never occur in UTF-8.
    for (const std::string bytes : { std::string ("{ \"name\": \"Dark\xc3\x28\" }"), std::string ("{ \"name\": \"Dark\" }\xe2"),
                                     std::string ("\xff\xfe{ \"name\": \"Dark\" }") })
    {
        SCOPED_TRACE (bytes);
        // Written as raw bytes, because going through juce::String could change the very bytes
        // under test.
        ASSERT_TRUE (json.replaceWithData (bytes.data(), bytes.size()));
        juce::String error;
        EXPECT_EQ (Skin::loadFromFolder (folder, error), nullptr);
        EXPECT_EQ (error, "skin.json isn't valid JSON: it isn't UTF-8 text");
    }

    // The counterpart: well-formed two-byte letters must pass the same check and arrive unchanged
    // in the name.
    const std::string named = "{ \"name\": \"D\xc3\xa9j\xc3\xa0\" }";
    ASSERT_TRUE (json.replaceWithData (named.data(), named.size()));
    juce::String error;
    const auto skin = Skin::loadFromFolder (folder, error);
    ASSERT_NE (skin, nullptr) << error;
    EXPECT_EQ (skin->name, juce::String::fromUTF8 ("D\xc3\xa9j\xc3\xa0"));
}

TEST (SkinLoader, SkinJsonMayBeExactly256KB)
{
    const TestSupport::TempFolder dir;
    const auto folder = dir / "Big";
    folder.createDirectory();
    const juce::String head ("{\"name\": \"Big\"}");

    for (const auto extra : { 0, 1 })
    {
        // Spaces after the object are valid JSON, so just the size differs between the two rounds.
        // The head is 15 characters, so the first text is 15 + (limit - 15) = limit bytes long and
        // the second is one byte longer.
        const auto text = head + juce::String::repeatedString (" ", (int) Skin::maxJsonBytes - head.length() + extra);
        writeText (folder.getChildFile ("skin.json"), text);
        // Checks the file on disk, since a changed line ending or a byte order mark would move it
        // off the limit.
        ASSERT_EQ (folder.getChildFile ("skin.json").getSize(), Skin::maxJsonBytes + extra);

        juce::String error;
        const auto skin = Skin::loadFromFolder (folder, error);
        if (extra == 0)
        {
            ASSERT_NE (skin, nullptr) << error;
            EXPECT_EQ (skin->name, "Big");
        }
        else
        {
            EXPECT_EQ (skin, nullptr);
            EXPECT_EQ (error, "skin.json is too large");
        }
    }
}

TEST (SkinLoader, LoadsPicturesAndWarnsInLoadingOrder)
{
    const TestSupport::TempFolder dir;
    const auto folder = dir / "Mine";
    folder.createDirectory();

    convertPicture (folder.getChildFile ("back.png"), 40, 30);
    convertPicture (folder.getChildFile ("back@2x.png"), 80, 60);
    // A picture may come with its @2x file alone. skin.json still names it "only.png", and the
    // entry counts as having a picture.
    convertPicture (folder.getChildFile ("only@2x.png"), 8, 8);                // its 1x file is missing
    convertPicture (folder.getChildFile ("my.knob@2x.png"), 6, 6);             // stem keeps the first dot
    convertPicture (folder.getChildFile ("tab.png"), 10, 10);
    writeText (folder.getChildFile ("bad.png"), "text");
    convertPicture (folder.getChildFile ("wide.png"), 4097, 10);

    writeText (folder.getChildFile ("skin.json"), R"({
        "name": "",
        "background": "back.png",
        "knobs": {
            "gain": { "body": "gone.png", "pointer": "also gone.png" },
            "default": { "body": "only.png", "pointer": "bad.png" },
            "cutoff": { "body": "my.knob.png" }
        },
        "controls": {
            "tab": { "normal": "tab.png", "over": "wide.png", "slice": 12 },
            "button": { "normal": "bad.png" }
        },
        "extra": 1
    })");

    juce::String error = "kept";
    // The empty name in this skin.json is replaced by the folder's name, "Mine".
    const auto skin = Skin::loadFromFolder (folder, error);
    ASSERT_NE (skin, nullptr) << error;
    EXPECT_EQ (error, "kept");
    EXPECT_EQ (skin->name, "Mine");

    EXPECT_EQ (skin->background.normalScale.getWidth(), 40);
    EXPECT_EQ (skin->background.doubleScale.getWidth(), 80);

    // The reader's warning first, then the background, the knobs in key order and the controls.
    const juce::StringArray expected {
        "Unknown setting \"extra\" - ignored",
        "bad.png isn't a valid PNG - ignored",
        "gone.png was listed in skin.json but isn't in the skin folder - ignored",
        "also gone.png was listed in skin.json but isn't in the skin folder - ignored",
        "bad.png isn't a valid PNG - ignored",
        "wide.png is larger than 4096 x 4096 pixels - ignored",
    };
    // The keys sort as cutoff, default, gain, so the warnings of "gain" come after those of
    // "default" although it is listed first. bad.png appears twice because a knob and a control
    // both name it, and each use reports it.
    EXPECT_EQ (skin->warnings.joinIntoString ("\n"), expected.joinIntoString ("\n"));

    ASSERT_EQ (skin->knobs.size(), 2u);   // "gain" had no picture and falls back
    // "default" stays although its 1x picture is missing and its pointer is bad: the @2x body is
    // enough to keep it.
    EXPECT_FALSE (skin->knobs.at ("default").body.normalScale.isValid());
    EXPECT_EQ (skin->knobs.at ("default").body.doubleScale.getWidth(), 8);
    EXPECT_EQ (skin->knobs.at ("cutoff").body.doubleScale.getWidth(), 6);
    EXPECT_EQ (skin->findKnob ("gain", "default"), &skin->knobs.at ("default"));

    // "button" had no picture but the bad one and is dropped, while "tab" loses just its over
    // picture.
    ASSERT_EQ (skin->controls.size(), 1u);
    EXPECT_EQ (skin->controls.at ("tab").slice, 12);
    EXPECT_TRUE (skin->controls.at ("tab").normal.normalScale.isValid());
    EXPECT_FALSE (skin->controls.at ("tab").over.isPresent());
}

TEST (SkinLoader, DecodesEachFileOncePerLoadUnderAPixelBudget)
{
    const TestSupport::TempFolder dir;
    const auto folder = dir / "Heavy";
    folder.createDirectory();

    // Five distinct full-size pictures: four fit in the budget, the fifth does not.
    juce::String knobs;
    // Each picture has 4096 x 4096 = 16777216 pixels. The budget must therefore hold four,
    // 67108864, but not five, 83886080.
    for (int i = 0; i < 5; ++i)
    {
        convertPicture (folder.getChildFile ("p" + juce::String (i) + ".png"), 4096, 4096);
        knobs << (i > 0 ? ", " : "") << "\"k" << i << "\": {\"body\": \"p" << i << ".png\"}";
    }
    // Many more entries naming the first file cost nothing more.
    for (int i = 0; i < 100; ++i)
        knobs << ", \"again" << i << "\": {\"body\": \"p0.png\"}";

    // 105 entries stay below the limit of 128 knobs, so the budget alone decides what is left out.
    writeText (folder.getChildFile ("skin.json"), "{\"knobs\": {" + knobs + "}}");

    juce::String error;
    const auto skin = Skin::loadFromFolder (folder, error);
    ASSERT_NE (skin, nullptr) << error;
    // 5 + 100 entries less k4, whose single picture was refused. If each use of p0.png were
    // charged again, the budget would be gone after four of them.
    EXPECT_EQ (skin->knobs.size(), 104u);
    EXPECT_EQ (skin->warnings.joinIntoString ("\n"), "p4.png goes past the skin's total picture size - ignored");
    EXPECT_TRUE (skin->knobs.at ("again7").body.normalScale.isValid());
}

TEST (SkinLoader, FingerprintFollowsPngAndJsonFilesOnly)
{
    const TestSupport::TempFolder dir;
    // 0 stands for no folder and 1 for an empty one, so a folder that appears or goes away changes
    // the value.
    EXPECT_EQ (skinFolderFingerprint (dir / "absent"), 0);

    const auto folder = dir / "F";
    folder.createDirectory();
    EXPECT_EQ (skinFolderFingerprint (folder), 1);

    const auto json = folder.getChildFile ("skin.json");
    writeText (json, "{}");
    // The milliseconds, 123, are not zero on purpose: a fingerprint built from whole seconds would
    // miss the expected value.
    const juce::int64 t = 1704110400123;
    ASSERT_TRUE (setModifiedMs (json, t));

    const auto name = juce::String ("skin.json");
    // One for the folder, then for the file its time, 17 times its size (2 bytes for "{}") and 31
    // times the hash of its name. The sum is done unsigned because it may go past 64 bits, where
    // unsigned numbers wrap but signed overflow is undefined.
    const auto expected = (juce::int64) ((juce::uint64) 1 + (juce::uint64) t + 17u * 2u
                                         + 31u * (juce::uint64) name.hashCode64());
    EXPECT_EQ (skinFolderFingerprint (folder), expected);

    writeText (folder.getChildFile ("notes.txt"), "x");
    folder.getChildFile ("sub.png").createDirectory();
    // Neither a file of another type nor a folder whose name ends in .png may change the value.
    EXPECT_EQ (skinFolderFingerprint (folder), expected);

    // A second save of the same size one millisecond later is seen.
    ASSERT_TRUE (setModifiedMs (json, t + 1));
    EXPECT_EQ (skinFolderFingerprint (folder), expected + 1);

    writeText (folder.getChildFile ("A.PNG"), "x");
    const auto withPicture = skinFolderFingerprint (folder);
    // A rename keeps the size and the modification time, so the name's hash is what has to make
    // the difference. It also shows that the upper-case extension counts: if such files were
    // skipped, the two values would be equal.
    ASSERT_TRUE (folder.getChildFile ("A.PNG").moveFileTo (folder.getChildFile ("B.PNG")));
    EXPECT_NE (skinFolderFingerprint (folder), withPicture);
}
