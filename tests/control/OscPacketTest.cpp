/*
 * Checks the OSC parser and encoder against hand-built bytes, against packets written by oscsend
 * and python3-liblo, and against each other. The Packet helper builds the expected bytes, and
 * summaries turns parsed messages into short texts, so one string compares address, tags and
 * values. A failed parse may still give messages, which is why the return value, the error text
 * and the messages are checked separately. The comparisons with oscsend and python3-liblo need
 * those tools on the machine.
 */
#include "control/OscPacket.h"
#include "OscTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace OscTest;

namespace
{
// One packet and what the parser must make of it. A false ok does not mean an empty messages list:
// a bundle with one bad element fails as a whole but still hands out its good ones.
struct ParseCase
{
    const char* what;
    Packet packet;
    bool ok;
    const char* error; // the error text when the parse fails
    std::vector<const char*> messages;
};

// Wraps inner from the inside out; 0 levels returns it unchanged. The cases put the result into
// one more bundle, so 7 levels make eight bundles in all, which are accepted, and 8 levels make
// nine, which are refused.
Packet deepBundle (int levels, const Packet& inner)
{
    auto packet = inner;
    for (int i = 0; i < levels; ++i)
        packet = Packet().bundleHeader().element (packet);
    return packet;
}

const char* const addressError = "OSC message: the address is missing or does not start with '/'";
const char* const sizeError = "OSC bundle: an element's size runs past the end of the packet";
} // namespace

// The parser's framing rules and their texts, each with the messages that still come out.
TEST (OscPacket, ParsesFramingEdgeCasesWithTheirTexts)
{
    // OSC strings end with at least one zero byte and are padded to a multiple of 4, so "abcd"
    // takes 8 bytes, and with 7 left the argument is incomplete. The word 0x40200000 is 2.5 as a
    // 32-bit float. Each invalid UTF-8 byte becomes one U+FFFD, written here as EF BF BD. After a
    // bad element of known size the parser goes on with the next one, but a size that runs past
    // the end leaves no place to continue in that bundle.
    const ParseCase cases[] = {
        { "3 bytes", Packet().raw ({ '/', 'a', 0 }), false, "OSC packet: too short", {} },
        { "4 bytes: a 3-character address", Packet().raw ({ '/', 'a', 'b', 0 }), true, "", { "/ab" } },
        { "an address padded to 12 bytes and no type tags", message ("/vesk/stop"), true, "", { "/vesk/stop" } },
        { "an address without its slash", message ("vesk"), false, addressError, {} },
        { "zero bytes where the type tags belong", message ("/a").raw ({ 0, 0, 0, 0 }), false,
          "OSC message /a: the type tag string is missing", {} },
        { "an array's brackets leave no trace", message ("/a").str (",[ifs]").int32 (7).int32 (0x40200000).str ("hi"),
          true, "", { "/a i:7 f:2.5 s:hi" } },
        { "T, F, N and I", message ("/a").str (",TFNI"), true, "", { "/a T:1 F:0 N:0 I:0" } },
        { "m and i of FF FF FF FF", message ("/a").str (",mi").int32 (0xFFFFFFFF).int32 (0xFFFFFFFF), true, "",
          { "/a m:4294967295 i:-1" } },
        { "i with 2 bytes left", message ("/a").str (",i").raw ({ 0, 1 }), false,
          "OSC message /a: the packet ends before all its arguments", {} },
        { "an unknown tag", message ("/a").str (",x"), false, "OSC message /a: unsupported type tag 'x'", {} },
        { "a 4-character string and its 4 zero bytes", message ("/a").str (",s").str ("abcd"), true, "", { "/a s:abcd" } },
        { "a 4-character string with only 3 zero bytes", message ("/a").str (",s").raw ({ 'a', 'b', 'c', 'd', 0, 0, 0 }),
          false, "OSC message /a: the packet ends before all its arguments", {} },
        { "a 5-byte blob that ends the packet unpadded", message ("/a").str (",b").int32 (5).raw ({ 1, 2, 3, 4, 5 }), true,
          "", { "/a b:5" } },
        { "a blob whose size runs past the end", message ("/a").str (",b").int32 (9).raw ({ 1, 2, 3, 4, 5, 6, 7, 8 }),
          false, "OSC message /a: the packet ends before all its arguments", {} },
        { "a blob whose size has the top bit set", message ("/a").str (",b").int32 (0x80000004).raw ({ 1, 2, 3, 4 }),
          false, "OSC message /a: the packet ends before all its arguments", {} },
        { "bytes after the last argument", message ("/a").str (",i").int32 (1).raw ({ 9, 9, 9 }), true, "", { "/a i:1" } },
        { "invalid UTF-8: C0, FF and a lone continuation byte",
          message ("/a").str (",s").raw ({ 'x', 0xC0, 0xFF, 0x80, 'y', 0, 0, 0 }), true, "",
          { "/a s:x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDy" } },
        { "a string without its zero byte at the end", message ("/a").str (",s").raw ({ 'a', 'b', 'c', 'd' }), false,
          "OSC message /a: the packet ends before all its arguments", {} },
        { "a bundle whose first message is bad", Packet().bundleHeader().element (message ("bad")).element (message ("/good")),
          false, addressError, { "/good" } },
        { "a bundle element of size 0", Packet().bundleHeader().element (Packet()).element (message ("/next")), false,
          addressError, { "/next" } },
        { "a nested bundle with a truncated time tag",
          Packet().bundleHeader().element (Packet().str ("#bundle").int32 (0)).element (message ("/after")), false,
          "OSC bundle: truncated time tag", { "/after" } },
        { "bundles nested seven levels deep", Packet().bundleHeader().element (deepBundle (7, message ("/deep"))), true, "",
          { "/deep" } },
        { "an eighth nested level", Packet().bundleHeader().element (deepBundle (8, message ("/deep"))).element (message ("/after")),
          false, "OSC bundle: nested too deeply", { "/after" } },
        { "1 to 3 bytes left at a bundle's end", Packet().bundleHeader().element (message ("/a")).raw ({ 0, 0, 0 }), true, "",
          { "/a" } },
        { "an element size of 0x7FFFFFFF", Packet().bundleHeader().element (message ("/first")).int32 (0x7FFFFFFF).int32 (0),
          false, sizeError, { "/first" } },
        { "an element size of 0x80000000", Packet().bundleHeader().element (message ("/first")).int32 (0x80000000).int32 (0),
          false, sizeError, { "/first" } },
        { "a size error ends only its own bundle",
          Packet().bundleHeader()
              .element (Packet().bundleHeader().element (message ("/in")).int32 (0x7FFFFFFF))
              .element (message ("/out")),
          false, sizeError, { "/in", "/out" } },
        { "a bundle with no elements", Packet().bundleHeader(), true, "", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<osc::Message> out;
        juce::String error;
        EXPECT_EQ (osc::parsePacket (c.packet.bytes.data(), c.packet.bytes.size(), out, error), c.ok);
        EXPECT_EQ (error, c.ok ? juce::String() : juce::String (c.error));

        juce::StringArray expected;
        for (const auto* m : c.messages)
            expected.add (juce::String::fromUTF8 (m));
        EXPECT_EQ (summaries (out), expected);
        // The parser sees bytes and no socket, so it leaves the sender empty; messages that arrive
        // through the server carry it.
        for (const auto& m : out)
            EXPECT_TRUE (m.senderAddress.isEmpty());
    }
}

// The encoder's wire form, byte for byte.
TEST (OscPacket, EncodesTheReadyReplyAndTruncatesIntegers)
{
    struct EncodeCase
    {
        const char* what;
        juce::MemoryBlock encoded;
        Packet expected;
    };
    // An Argument keeps its number as a double, so the encoder has to narrow it to 32 bits.
    // Converting NaN or an out-of-range value directly to an int is undefined in C++, so these
    // cases pin the results: 0 for NaN and the largest int for 1.0e12.
    const auto withInt = [] (double v)
    {
        osc::Argument a;
        a.type = 'i';
        a.number = v;
        return osc::encodeMessage ("/n", { a });
    };
    // The fraction is cut off towards zero, so -2.9 gives -2 and not -3. The ready reply's 36
    // bytes are 24 for the 20-character address, 4 for the type tags and 8 for the 5-character
    // text, each with its zero padding.
    const EncodeCase cases[] = {
        { "the 36-byte ready reply", osc::encodeMessage ("/vesk/template/ready", { osc::Argument ("abcde") }),
          Packet().str ("/vesk/template/ready").str (",s").str ("abcde") },
        { "i of 2.9", withInt (2.9), message ("/n").str (",i").int32 (2) },
        { "i of -2.9", withInt (-2.9), message ("/n").str (",i").int32 ((std::uint32_t) -2) },
        { "i beyond 32 bits", withInt (1.0e12), message ("/n").str (",i").int32 (0x7FFFFFFF) },
        { "i of NaN", withInt (std::numeric_limits<double>::quiet_NaN()), message ("/n").str (",i").int32 (0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (toBytes (c.encoded), c.expected.bytes);
    }
    EXPECT_EQ (cases[0].encoded.getSize(), 36u);
}

// oscsend's packets, one per tag it offers, read back with their values.
TEST (OscPacket, ReadsWhatOscsendWritesForEveryTag)
{
    struct TagCase
    {
        const char* types;
        juce::StringArray values;
        const char* expected;
    };
    // The tag c comes back as the character code, 120 for x. The tag m is four MIDI bytes read as
    // one unsigned big-endian number, so 90403c7f gives 2420128895. A double is shown with enough
    // digits to reveal that 0.1 has no exact binary form. T, F and N take no values, because the
    // tag itself is the value.
    const TagCase cases[] = {
        { "i", { "-42" }, "/t i:-42" },
        { "h", { "-9000000000" }, "/t h:-9000000000" },
        { "f", { "0.5" }, "/t f:0.5" },
        { "d", { "0.1" }, "/t d:0.10000000000000001" },
        { "s", { "hello" }, "/t s:hello" },
        { "S", { "symbol" }, "/t S:symbol" },
        { "c", { "x" }, "/t c:120" },
        { "m", { "90403c7f" }, "/t m:2420128895" },
        { "TFN", {}, "/t T:1 F:0 N:0" },
        { "isf", { "3", "three", "3.25" }, "/t i:3 s:three f:3.25" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.types);
        juce::StringArray args { "/t", c.types };
        args.addArray (c.values);
        const auto bytes = oscsend (args);
        // Stops if the tool gave no bytes, since the parser would otherwise report a short packet
        // and hide the real cause.
        ASSERT_FALSE (bytes.empty()) << "oscsend (liblo-tools) wrote nothing";

        std::vector<osc::Message> out;
        juce::String error;
        EXPECT_TRUE (osc::parsePacket (bytes.data(), bytes.size(), out, error)) << error;
        EXPECT_EQ (summaries (out), juce::StringArray (c.expected));
    }
}

TEST (OscPacket, EncodesStringsAndFloatsAsOscsendDoes)
{
    EXPECT_EQ (toBytes (osc::encodeMessage ("/vesk/x", { osc::Argument ("hello") })), oscsend ({ "/vesk/x", "s", "hello" }));
    // 0.75 has an exact binary form, so the text given to oscsend and the float constant lead to
    // the same four bytes.
    EXPECT_EQ (toBytes (osc::encodeMessage ("/vesk/x", { osc::Argument (0.75f), osc::Argument ("abcd") })),
               oscsend ({ "/vesk/x", "fs", "0.75", "abcd" }));
}

// Bundles that python3-liblo wrote, nested in one another: the messages come out depth first.
TEST (OscPacket, ReadsNestedLibloBundlesInOrder)
{
    const auto result = TestSupport::runPythonTool ("osc_tool.py", { "nested" });
    // The output is hex text only when the tool succeeds, so a failure has to stop the test before
    // decoding.
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto bytes = fromHex (result.output);

    std::vector<osc::Message> out;
    juce::String error;
    EXPECT_TRUE (osc::parsePacket (bytes.data(), bytes.size(), out, error)) << error;
    EXPECT_EQ (summaries (out), juce::StringArray ({ "/one i:1", "/two f:2.5", "/three s:x i:3", "/four s:four", "/five" }));
}

// Every message the encoder can write reads back as itself.
TEST (OscPacket, EncodedMessagesReadBackUnchanged)
{
    std::vector<osc::Argument> arguments;
    // All tags share one message, so a wrong length or padding in one argument also disturbs those
    // after it.
    for (const char tag : { 'i', 'h', 'f', 'd', 's', 'S', 'b', 'T', 'F', 'N', 'I' })
    {
        osc::Argument a;
        a.type = tag;
        a.number = tag == 'T' ? 1.0 : (tag == 'h' ? -1.0e15 : (tag == 'i' ? -7.0 : (tag == 'f' || tag == 'd' ? 0.25 : 0.0)));
        // Two- and three-byte characters make this text 9 bytes long but 6 characters, so a length
        // counted in characters would be wrong.
        if (tag == 's' || tag == 'S')
            a.text = juce::String::fromUTF8 ("caf\xC3\xA9 \xE2\x82\xAC");
        // Six bytes need two of padding, which must not come back as part of the blob.
        if (tag == 'b')
            a.blob = juce::MemoryBlock ("\x01\x02\x03\x04\x05\x06", 6);
        arguments.push_back (a);
    }

    const auto encoded = osc::encodeMessage ("/vesk/round/trip", arguments);
    std::vector<osc::Message> out;
    juce::String error;
    ASSERT_TRUE (osc::parsePacket (encoded.getData(), encoded.getSize(), out, error)) << error;
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0].address, "/vesk/round/trip");
    // The loop below uses one index for both lists, so their sizes have to agree first.
    ASSERT_EQ (out[0].arguments.size(), arguments.size());
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        SCOPED_TRACE (arguments[i].type);
        EXPECT_EQ (out[0].arguments[i].type, arguments[i].type);
        EXPECT_EQ (out[0].arguments[i].number, arguments[i].number);
        EXPECT_EQ (out[0].arguments[i].text, arguments[i].text);
        EXPECT_EQ (out[0].arguments[i].blob, arguments[i].blob);
    }
}
