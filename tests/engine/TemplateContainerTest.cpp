/*
 * Checks how TemplateContainer turns template text into an enciphered .vtp file and back, and how
 * ContainerCipher chooses the key. Helpers build raw and hand-enciphered containers so that unlock
 * meets payloads that lock would not produce. Most tests work in memory first and then through a
 * scratch folder, which the fixture makes and removes. The key override is shared by the whole
 * process, so the fixture clears it before and after a test. A derived fixture compares the format
 * with a separate Python implementation.
 */
#include "common/ContainerCipher.h"
#include "engine/TemplateContainer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <sys/resource.h>

namespace
{
using juce::File;
using juce::MemoryBlock;
using juce::String;

// Uses the string's size rather than a terminator, so zero bytes inside it are kept.
MemoryBlock bytesOf (const std::string& s)
{
    return MemoryBlock (s.data(), s.size());
}

MemoryBlock utf8Of (const String& s)
{
    // The count leaves out the terminating zero, so the block holds the text's bytes and nothing
    // more.
    return MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8());
}

std::string hexOf (const MemoryBlock& block)
{
    // A group size of 0 leaves out the spaces between bytes, which lets tests search the result
    // for a run of bytes or compare it with a literal.
    return String::toHexString (block.getData(), (int) block.getSize(), 0).toStdString();
}

MemoryBlock keyOfByte (juce::uint8 seed)
{
    MemoryBlock k (ContainerCipher::keySize);

    // Makes a repeatable key whose bytes step by 13 and wrap at 256: seed 7 gives 7, 20, 33 and so
    // on. Different seeds give different keys.
    for (size_t i = 0; i < k.getSize(); ++i)
        k[i] = (char) (seed + i * 13);

    return k;
}

// The tag followed by bytes exactly as given, not enciphered.
MemoryBlock taggedAsStored (const std::string& payload)
{
    MemoryBlock out (TemplateContainer::tag, TemplateContainer::tagSize);
    out.append (payload.data(), payload.size());
    return out;
}

// The tag followed by whole blocks enciphered under the current key with no padding added, to
// build payloads that lock() would never make.
MemoryBlock taggedEnciphered (const std::string& plain)
{
    // The loop below takes eight bytes at a time, so a shorter last block would be read and
    // written past the end.
    EXPECT_EQ (plain.size() % 8, 0u);
    const auto key = ContainerCipher::key();
    juce::BlowFish cipher (key.getData(), (int) key.getSize());
    MemoryBlock payload (plain.data(), plain.size());
    auto* p = static_cast<juce::uint8*> (payload.getData());

    for (size_t i = 0; i < plain.size(); i += 8)
    {
        // Both halves of a block are read as little-endian words. Blocks are enciphered one by one
        // with nothing carried from one to the next.
        auto l = juce::ByteOrder::littleEndianInt (p + i);
        auto r = juce::ByteOrder::littleEndianInt (p + i + 4);
        cipher.encrypt (l, r);

        for (int b = 0; b < 4; ++b)
        {
            // Stores the words low byte first, matching the way they were read, so the result does
            // not depend on the machine's byte order.
            p[i + (size_t) b] = (juce::uint8) (l >> (8 * b));
            p[i + 4 + (size_t) b] = (juce::uint8) (r >> (8 * b));
        }
    }

    MemoryBlock out (TemplateContainer::tag, TemplateContainer::tagSize);
    out.append (payload.getData(), payload.getSize());
    return out;
}

// Compares as hex so that a failure shows the exact bytes. The ASSERT returns from this helper
// alone, which guards the dereference below but lets the calling test go on.
void expectSameBytes (const std::optional<String>& actual, const String& expected)
{
    ASSERT_TRUE (actual.has_value());
    EXPECT_EQ (hexOf (utf8Of (*actual)), hexOf (utf8Of (expected)));
}

// Holds characters that take two, three and four bytes in UTF-8 (ü, ♪ and 🎹), so a mistake about
// any sequence length would show.
const String nonAsciiTemplate = String::fromUTF8 (u8"{\"name\":\"Grüße – ♪ 音楽 🎹\",\"moods\":[\"calm\"]}");

class TemplateContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ContainerCipher::clearKeyOverride();
        folder = TestSupport::makeScratchFolder ("vesk-container-test");
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override
    {
        // Also runs after a failed ASSERT, so a test that stops half-way does not hand its key to
        // the next one.
        ContainerCipher::clearKeyOverride();
        folder.deleteRecursively();
    }

    File fileWith (const String& name, const MemoryBlock& bytes) const
    {
        auto f = folder.getChildFile (name);

        // JUCE's replaceWithData with no bytes deletes the file instead of leaving an empty one,
        // so an empty file is made by deleting any old one and creating it anew.
        if (bytes.isEmpty())
            EXPECT_TRUE (f.deleteFile() && f.create().wasOk());
        else
            EXPECT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize()));

        return f;
    }

    File folder;
};

//==============================================================================
TEST_F (TemplateContainerTest, LockedSizeIsTagPlusPaddedBlocks)
{
    // The padding is one to eight bytes, never none. Eight bytes of text therefore get a whole
    // extra block: 8 for the tag + 8 + 8 = 24. Nine bytes are padded to 16 and also give 24, and
    // an empty text still takes one block.
    const struct { int textBytes; size_t containerBytes; } sizes[] { { 0, 16 }, { 8, 24 }, { 9, 24 }, { 16, 32 } };

    for (const auto [textBytes, containerBytes] : sizes)
    {
        SCOPED_TRACE (textBytes);
        const auto text = String::repeatedString ("x", textBytes);
        const auto container = TemplateContainer::lock (text);

        EXPECT_EQ (container.getSize(), containerBytes);
        EXPECT_EQ (std::memcmp (container.getData(), "VESKTPL1", 8), 0);
        EXPECT_TRUE (TemplateContainer::isLocked (container));
    }

    // Locking enciphers: the text must not show through.
    const auto container = TemplateContainer::lock ("{\"secretName\":1}");
    // Searching the hex form finds the word at any byte position in the container.
    EXPECT_EQ (hexOf (container).find (hexOf (bytesOf ("secretName"))), std::string::npos);
}

TEST_F (TemplateContainerTest, LockThenUnlockGivesTheSameBytes)
{
    // The lengths sit around the block size: 2, 7, 8, 16 and 15 bytes, which need 6, 1, 8, 8 and 1
    // bytes of padding. The last text runs over many blocks.
    for (const auto& text : { String ("{}"), String ("{\"a\":1}"), String ("{\"ab\":1}"), String ("{\"abc\":12345678}"),
                              String ("{\"k\":\"1234567\"}"), nonAsciiTemplate,
                              "{\"big\":\"" + String::repeatedString ("0123456789", 5000) + "\"}" })
    {
        SCOPED_TRACE (text.substring (0, 40).toStdString());
        const auto container = TemplateContainer::lock (text);
        expectSameBytes (TemplateContainer::unlock (container), text);

        const auto file = fileWith ("t.vtp", container);
        expectSameBytes (TemplateContainer::readFile (file), text);
    }
}

TEST_F (TemplateContainerTest, LockedTextMustStartWithBraceAfterWhiteSpace)
{
    // White space is skipped when looking for the brace but is part of the text, so it must come
    // back too.
    const String leading = " \r\n\t  {\"a\":1}";
    expectSameBytes (TemplateContainer::unlock (TemplateContainer::lock (leading)), leading);

    for (const auto& rejected : { String(), String ("   "), String ("[1,2,3]"), String (" [{}]"), String ("x{}") })
    {
        SCOPED_TRACE (rejected.toStdString());
        // lock accepts these texts without complaint; it is unlock that refuses them. A caller who
        // locks something other than an object finds out only on reading.
        EXPECT_FALSE (TemplateContainer::unlock (TemplateContainer::lock (rejected)).has_value());
    }
}

TEST_F (TemplateContainerTest, IsLockedNeedsTheWholeExactTag)
{
    // The tag alone counts as locked even though there is no payload to open. isLocked looks at
    // the first eight bytes and nothing after them.
    EXPECT_TRUE (TemplateContainer::isLocked (bytesOf ("VESKTPL1")));
    EXPECT_TRUE (TemplateContainer::isLocked (bytesOf ("VESKTPL1{}")));

    // The rejected inputs are too short, differ in case, differ in the last digit, or hold the tag
    // one byte late.
    for (const auto* notLocked : { "", "VESKTPL", "vesktpl1{}", "VESKTPl1{}", "VESKTPL2{}", "XVESKTPL1" })
        EXPECT_FALSE (TemplateContainer::isLocked (bytesOf (notLocked))) << notLocked;
}

TEST_F (TemplateContainerTest, PlainBytesAreReturnedUnchanged)
{
    // Not containers: no UTF-8 or '{' test is made, the text comes back as stored.
    for (const std::string plain : { "", "VESKTPL", "VESKTPl1{\"a\":1}", "vesktpl1 anything", "[1,2]", "{\"a\":\"b\"}\n" })
    {
        SCOPED_TRACE (plain);
        const auto bytes = bytesOf (plain);
        // Plain empty input gives an empty string with a value, unlike an empty text that was
        // locked, which gives no value.
        expectSameBytes (TemplateContainer::unlock (bytes), String::fromUTF8 (plain.data(), (int) plain.size()));
        expectSameBytes (TemplateContainer::readFile (fileWith ("plain.vtp", bytes)), String::fromUTF8 (plain.data(), (int) plain.size()));
    }

    const auto utf8 = utf8Of (nonAsciiTemplate);
    expectSameBytes (TemplateContainer::readFile (fileWith ("plain.vtp", utf8)), nonAsciiTemplate);

    // Malformed UTF-8 in a plain file is made safe (each bad byte becomes U+FFFD) rather than
    // handed on: a lead byte at the very end once let string walkers run past the terminator.
    const String replacement = String::charToString ((juce::juce_wchar) 0xfffd);
    struct Case { std::string bytes; String expected; };
    // The truncated three-byte sequence E2 82 gives two replacements, one for each byte and not
    // one for the sequence. ED A0 80 has the right shape but encodes a surrogate, which UTF-8
    // forbids, so its three bytes are replaced as well.
    for (const auto& c : { Case { "{\"a\":1}\xc3", "{\"a\":1}" + replacement },
                           Case { "\xff\xfe{}", replacement + replacement + "{}" },
                           Case { "{\"\xe2\x82\"}", "{\"" + replacement + replacement + "\"}" },
                           Case { "\xed\xa0\x80", replacement + replacement + replacement } })
    {
        SCOPED_TRACE (hexOf (bytesOf (c.bytes)));
        const auto result = TemplateContainer::unlock (bytesOf (c.bytes));
        ASSERT_TRUE (result.has_value());
        EXPECT_EQ (*result, c.expected);
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (result->toRawUTF8(), (int) result->getNumBytesAsUTF8()));
    }
}

TEST_F (TemplateContainerTest, TagAloneHasNoValue)
{
    // With the tag present but no payload there is nothing to judge, and the result is no value
    // rather than an empty text.
    EXPECT_FALSE (TemplateContainer::unlock (bytesOf ("VESKTPL1")).has_value());
    EXPECT_FALSE (TemplateContainer::readFile (fileWith ("tag.vtp", bytesOf ("VESKTPL1"))).has_value());
}

TEST_F (TemplateContainerTest, PayloadOfPartialBlocksIsJudgedAsStored)
{
    struct Case { std::string payload; std::optional<std::string> expected; };

    // None of these payloads is a multiple of eight bytes long, so they can't be enciphered blocks
    // and are read as they stand. They must still be valid UTF-8 and begin with a brace after
    // white space, as deciphered text must.
    for (const auto& c : { Case { "{\"a\":1}", std::string ("{\"a\":1}") },      // 7 bytes
                           Case { "\n {\"ab\":12}", std::string ("\n {\"ab\":12}") },
                           Case { "[1,2]", std::nullopt },
                           Case { "{\"a\xc3\":12}", std::nullopt },            // broken multi-byte sequence
                           Case { "garbage", std::nullopt } })
    {
        SCOPED_TRACE (c.payload);
        const auto result = TemplateContainer::unlock (taggedAsStored (c.payload));

        if (c.expected)
            expectSameBytes (result, String::fromUTF8 (c.expected->data(), (int) c.expected->size()));
        else
            EXPECT_FALSE (result.has_value());
    }
}

TEST_F (TemplateContainerTest, DecipheredBytesFollowThePaddingAndTextRules)
{
    using namespace std::string_literals;
    // The s suffix makes real std::string values, so the zero byte in the second case counts
    // towards its eight bytes. Nothing parses the text as JSON: the ZZZZ behind the closing brace
    // is accepted because only the start and the encoding are checked.
    struct Case { std::string plain; std::optional<std::string> expected; };

    for (const auto& c : {
             // Last byte outside 1..8: nothing is dropped.
             Case { "{\"ab\":1}"s, "{\"ab\":1}"s },
             Case { "{\"a\":1}\0"s, "{\"a\":1}"s },                          // zero ends the text
             // Padding bytes before the last one are not compared.
             Case { "{\"k\":\"v\"}ZZZZ\x09\x01\x03"s, "{\"k\":\"v\"}ZZZZ"s },
             Case { "{\"a\":1}\x02\x08\x08\x08\x08\x08\x08\x08\x08"s, "{\"a\":1}\x02"s }, // only the last byte counts
             // A whole block of padding leaves nothing: an empty text is not a template.
             Case { "\x08\x08\x08\x08\x08\x08\x08\x08"s, std::nullopt },
             Case { "[1]\x05\x05\x05\x05\x05"s, std::nullopt },
             Case { "\xff{\"a\":1}\x08\x08\x08\x08\x08\x08\x08\x08"s, std::nullopt }, // invalid UTF-8
             Case { "{\"a\":\"\xc3\x28\"}\x06\x06\x06\x06\x06\x06"s, std::nullopt },
         })
    {
        SCOPED_TRACE (hexOf (bytesOf (c.plain)));
        const auto container = taggedEnciphered (c.plain);
        const auto result = TemplateContainer::unlock (container);

        if (c.expected)
            expectSameBytes (result, String::fromUTF8 (c.expected->data(), (int) c.expected->size()));
        else
            EXPECT_FALSE (result.has_value());

        // Reading through a file must accept and refuse the same containers as unlock does in
        // memory.
        EXPECT_EQ (TemplateContainer::readFile (fileWith ("raw.vtp", container)).has_value(), c.expected.has_value());
    }
}

TEST_F (TemplateContainerTest, ReadFileGivesNothingForNonFiles)
{
    // An empty File, a folder and a missing path are told apart from an empty file by having no
    // value.
    EXPECT_FALSE (TemplateContainer::readFile (File()).has_value());
    EXPECT_FALSE (TemplateContainer::readFile (folder).has_value());
    EXPECT_FALSE (TemplateContainer::readFile (folder.getChildFile ("missing.vtp")).has_value());
}

//==============================================================================
TEST_F (TemplateContainerTest, WriteFileReplacesContentAndLeavesErrorAlone)
{
    const auto target = folder.getChildFile ("song.vtp");
    // The old content is longer than the new text, so a write over it that did not shorten the
    // file would leave a visible tail.
    ASSERT_TRUE (target.replaceWithText ("old content that is rather longer than the new one will be"));

    // Success must not clear or change the message, so callers can't use an empty error as the
    // sign of success; they have to test the return value.
    String error ("earlier message");
    ASSERT_TRUE (TemplateContainer::writeFile (target, nonAsciiTemplate, error));
    EXPECT_EQ (error, "earlier message");

    MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    // The same text and key give the same bytes each time, with nothing random in the container,
    // so the file can be compared with a fresh lock.
    EXPECT_EQ (written, TemplateContainer::lock (nonAsciiTemplate));
    expectSameBytes (TemplateContainer::readFile (target), nonAsciiTemplate);

    // No temporary file is left beside the target.
    EXPECT_EQ (folder.findChildFiles (File::findFiles, false, "*").size(), 1);
}

TEST_F (TemplateContainerTest, WriteFileThatCannotBeMadeReportsThePath)
{
    const auto blocker = fileWith ("not-a-folder", bytesOf ("x"));

    // Three ways to fail: the parent folders are missing, the parent is an ordinary file, and the
    // target itself is a folder.
    for (const auto& target : { folder.getChildFile ("missing/sub/song.vtp"), blocker.getChildFile ("song.vtp"), folder })
    {
        SCOPED_TRACE (target.getFullPathName().toStdString());
        String error;
        EXPECT_FALSE (TemplateContainer::writeFile (target, "{}", error));
        EXPECT_EQ (error, "Couldn't write template to: " + target.getFullPathName());
    }

    // The writer must not create missing parents, nor replace a folder that stands where the file
    // should go.
    EXPECT_FALSE (folder.getChildFile ("missing").exists());
    EXPECT_TRUE (folder.isDirectory());
}

TEST_F (TemplateContainerTest, ShortWriteLeavesOldFileWhole)
{
    // A file-size limit makes the write stop part-way, as a full disk would.
    const auto target = folder.getChildFile ("song.vtp");
    const String oldContent ("{\"old\":true}");
    ASSERT_TRUE (target.replaceWithText (oldContent));

    // Eight characters repeated 65536 times make 512 KiB, far over the 4096-byte limit set below,
    // so the write can't end within it.
    const auto big = "{\"big\":\"" + String::repeatedString ("abcdefgh", 64 * 1024) + "\"}";
    String error;

    // Set to true first so that the failure has to come from writeFile. The block ends the limit
    // before the folder is inspected.
    bool ok = true;
    {
        TestSupport::ScopedFileSizeLimit limit (4096);
        ASSERT_TRUE (limit.ok);
        ok = TemplateContainer::writeFile (target, big, error);
    }

    EXPECT_FALSE (ok);
    EXPECT_EQ (error, "Couldn't write template to: " + target.getFullPathName());
    EXPECT_EQ (target.loadFileAsString(), oldContent);
    // The single file is the old one, so the unfinished copy was removed.
    EXPECT_EQ (folder.findChildFiles (File::findFiles, false, "*").size(), 1);
}

//==============================================================================
TEST_F (TemplateContainerTest, KeyOverrideIsHonoured)
{
    // This is the key in force without an override. Its 32 bytes are the size an override needs as
    // well.
    const auto builtIn = ContainerCipher::key();
    ASSERT_EQ (builtIn.getSize(), 32u);
    const String text ("{\"a\":1}");
    const auto lockedByDefault = TemplateContainer::lock (text);

    ASSERT_TRUE (ContainerCipher::setKeyOverride (keyOfByte (7)));
    EXPECT_EQ (ContainerCipher::key(), keyOfByte (7));
    const auto lockedByOverride = TemplateContainer::lock (text);
    EXPECT_NE (lockedByOverride, lockedByDefault);
    expectSameBytes (TemplateContainer::unlock (lockedByOverride), text);
    // Under the wrong key the blocks decipher to noise, which fails the text rules, so the result
    // is no value and not damaged text.
    EXPECT_FALSE (TemplateContainer::unlock (lockedByDefault).has_value());

    // A block that isn't a key is refused and the built-in key is back in force.
    EXPECT_FALSE (ContainerCipher::setKeyOverride (MemoryBlock (31, true)));
    EXPECT_EQ (ContainerCipher::key(), builtIn);

    // Another override is set because the refused block above already removed the first one;
    // without it, clearKeyOverride would have nothing to clear.
    ASSERT_TRUE (ContainerCipher::setKeyOverride (keyOfByte (9)));
    ContainerCipher::clearKeyOverride();
    EXPECT_EQ (ContainerCipher::key(), builtIn);
    EXPECT_EQ (TemplateContainer::lock (text), lockedByDefault);
}

// Files on users' disks depend on the built-in key, so it must never change.
constexpr const char* lockedEmptyObjectWithBuiltInKey = "5645534b54504c31041089768fce54dd";

// Works out which key the environment should give, apart from ContainerCipher, so tests have
// something to compare with. The value must be exactly 64 hex digits, two for each of 32 bytes,
// once outer white space is trimmed. An unset variable reads as empty and fails the length test.
std::optional<MemoryBlock> keyFromEnvironment()
{
    const auto hex = juce::SystemStats::getEnvironmentVariable (ContainerCipher::keyEnvironmentVariable, {}).trim();

    if (hex.length() != 64 || ! hex.containsOnly ("0123456789abcdefABCDEF"))
        return std::nullopt;

    MemoryBlock k;
    // JUCE's loadFromHexString skips characters that aren't hex digits, so the check above is what
    // keeps a malformed value from becoming a shorter key.
    k.loadFromHexString (hex);
    return k;
}

TEST_F (TemplateContainerTest, BuiltInKeyNeverChanges)
{
    // With a valid key in the environment the built-in one is not in use, and the expected bytes
    // would not match. An invalid value does not skip the test, since the built-in key must then
    // apply.
    if (keyFromEnvironment())
        GTEST_SKIP() << "a key is set in the environment";

    EXPECT_EQ (hexOf (TemplateContainer::lock ("{}")), lockedEmptyObjectWithBuiltInKey);
}

TEST_F (TemplateContainerTest, EnvironmentKeyIsUsedWhenValid)
{
    // This test plays two parts. Without the variable it starts itself again with different
    // values; with the variable set it is the child and does the checking.
    if (std::getenv (ContainerCipher::keyEnvironmentVariable) != nullptr)
    {
        // Running as the child below (or with a key set by hand).
        if (const auto expected = keyFromEnvironment())
            EXPECT_EQ (ContainerCipher::key(), *expected);
        else
            EXPECT_EQ (hexOf (TemplateContainer::lock ("{}")), lockedEmptyObjectWithBuiltInKey);

        // Without this return each child would start children of its own, without end.
        return;
    }

    // The variable is read once per process, so each value is tried in a fresh run of this test.
    const auto self = File::getSpecialLocation (File::currentExecutableFile).getFullPathName();
    // The filter limits the child to this one test, and its output is thrown away so that the
    // results of the two runs do not mix.
    const auto filter = " --gtest_filter=TemplateContainerTest.EnvironmentKeyIsUsedWhenValid >/dev/null 2>&1";

    // The first value is valid and mixes upper and lower case. The second is too short, and the
    // third has the right length but starts with two letters that aren't hex digits; both must
    // fall back to the built-in key.
    for (const auto* value : { "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF",
                               "0011223344556677",
                               "zz112233445566778899aabbccddeeff00112233445566778899aabbccddeeff" })
    {
        SCOPED_TRACE (value);
        // The shell sets the variable for this one command and leaves the parent's environment
        // alone. The quotes keep a path with spaces in one piece.
        const auto command = std::string (ContainerCipher::keyEnvironmentVariable) + "=" + value + " '"
                             + self.toStdString() + "'" + filter;
        // A googletest program exits with 0 when its tests pass, so the exit status carries the
        // child's verdict back.
        EXPECT_EQ (std::system (command.c_str()), 0);
    }
}

//==============================================================================
// An independent implementation checks that the bytes on disk are standard Blowfish with the
// documented word order and padding, which two copies of the same C++ code could not show.
class TemplateContainerCrossCheck : public TemplateContainerTest
{
protected:
    // Returns the tool's exit code, or -1 when it could not be started. The key is handed over as
    // hex on the command line, so the tool does not depend on how the C++ side chose it.
    int runTool (const String& command, const MemoryBlock& key, const File& in, const File& out) const
    {
        const auto script = File (VESK_TEST_SOURCE_DIR).getChildFile ("tools/vtp_cipher.py");
        juce::ChildProcess process;
        const juce::StringArray args { VESK_SYSTEM_PYTHON, script.getFullPathName(), command,
                                       String (hexOf (key)), in.getFullPathName(), out.getFullPathName() };

        if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return -1;

        // The output is read to its end before waiting. A process blocked on a full pipe would
        // otherwise never exit.
        const auto messages = process.readAllProcessOutput();
        process.waitForProcessToFinish (30000);
        const auto code = (int) process.getExitCode();

        if (code != 0)
            std::cerr << messages << std::endl;

        return code;
    }

    // These cover an empty text, exactly one block (8 bytes), one byte more than a block (9) and
    // multi-byte characters.
    const std::vector<String> texts { String(), String ("{\"ab\":1}"), String ("{\"abc\":1}"), nonAsciiTemplate };
};

TEST_F (TemplateContainerCrossCheck, ToolUnlocksWhatWriteFileWrote)
{
    for (const auto overrideKey : { false, true })
    {
        if (overrideKey)
        {
            // Runs in the second pass, so the first uses the built-in key. Nothing clears it when
            // the loop ends, and the final check below relies on that.
            ASSERT_TRUE (ContainerCipher::setKeyOverride (keyOfByte (42)));
        }

        for (const auto& text : texts)
        {
            SCOPED_TRACE ((overrideKey ? "override key: " : "built-in key: ") + text.toStdString());
            const auto locked = folder.getChildFile ("cpp.vtp");
            const auto unlocked = folder.getChildFile ("py.txt");
            String error;
            ASSERT_TRUE (TemplateContainer::writeFile (locked, text, error)) << error;

            ASSERT_EQ (runTool ("unlock", ContainerCipher::key(), locked, unlocked), 0);
            MemoryBlock bytes;
            ASSERT_TRUE (unlocked.loadFileAsData (bytes));
            // The empty text is compared here too: the tool returns its zero bytes, although
            // unlock would give no value for it.
            EXPECT_EQ (hexOf (bytes), hexOf (utf8Of (text)));
        }
    }

    // The tool does check the key: the built-in key can't open a container locked with another.
    const auto locked = folder.getChildFile ("cpp.vtp");
    String error;
    // The override from the loop's last pass is still in force here, so this file is locked with
    // it. It is cleared only afterwards, which makes the key passed below the wrong one.
    ASSERT_TRUE (TemplateContainer::writeFile (locked, "{\"abc\":1}", error));
    ContainerCipher::clearKeyOverride();
    EXPECT_NE (runTool ("unlock", ContainerCipher::key(), locked, folder.getChildFile ("py.txt")), 0);
}

TEST_F (TemplateContainerCrossCheck, ReadFileOpensWhatToolLocked)
{
    for (const auto overrideKey : { false, true })
    {
        if (overrideKey)
        {
            ASSERT_TRUE (ContainerCipher::setKeyOverride (keyOfByte (99)));
        }

        for (const auto& text : texts)
        {
            if (text.isEmpty())
                continue; // an empty text is not a template, so it has no value to compare

            SCOPED_TRACE ((overrideKey ? "override key: " : "built-in key: ") + text.toStdString());
            const auto plain = fileWith ("in.txt", utf8Of (text));
            const auto locked = folder.getChildFile ("py.vtp");
            ASSERT_EQ (runTool ("lock", ContainerCipher::key(), plain, locked), 0);

            MemoryBlock bytes;
            ASSERT_TRUE (locked.loadFileAsData (bytes));
            // Equal bytes are a stronger check than being able to open the file: both sides must
            // agree on the tag, the word order and the padding.
            EXPECT_EQ (bytes, TemplateContainer::lock (text));
            expectSameBytes (TemplateContainer::readFile (locked), text);
        }
    }
}
}
