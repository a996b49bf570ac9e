/*
 * Checks the help that the OSC commands give about themselves: the table of rows, the wording of
 * arguments and values, the number format and the info text. A StandIn with a chosen number of
 * parts takes the place of the program. One test compares the rows with the address list, and the
 * others compare exact strings, so new wording in the help has to be entered here as well.
 */
#include "OscCommandsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace OscCommandsTest;
using namespace OscCommands;

TEST (OscHelp, RowsExpandToExactlyTheAddressList)
{
    // The row count stays 113 for all three sizes, because a part row appears once with {n} in it
    // however many parts exist. With 0 parts the expansion adds no address for those rows.
    for (const int parts : { 0, 1, 15 })
    {
        StandIn s (parts);
        const auto rows = helpRows (s);
        ASSERT_EQ (rows.size(), 113u);

        std::vector<juce::String> expanded;
        std::vector<juce::String> partRows;
        for (const auto& row : rows)
        {
            EXPECT_NE (row.arguments, "?") << row.address;
            if (row.address.contains ("{n}"))
                partRows.push_back (row.address);
            else
                expanded.push_back (row.address);
        }
        for (int n = 1; n <= parts; ++n)
            for (const auto& row : partRows)
                expanded.push_back (row.replace ("{n}", juce::String (n)));

        std::vector<juce::String> listed;
        for (const auto& c : allAddresses (s))
            listed.push_back (c.address);
        // The help lists /vesk/state before /vesk/keyscale; otherwise the orders agree too.
        std::sort (expanded.begin(), expanded.end());
        // Sorting also puts equal addresses side by side, which adjacent_find relies on. The
        // comparison alone would pass if both lists held the same address twice.
        std::sort (listed.begin(), listed.end());
        EXPECT_EQ (expanded, listed) << parts << " parts";
        EXPECT_TRUE (std::adjacent_find (listed.begin(), listed.end()) == listed.end());
    }
}

TEST (OscHelp, ArgumentsAreDescribedFromTheParameters)
{
    StandIn s (0); // no parts: N is 1
    const auto rows = helpRows (s);
    const auto find = [&rows] (const juce::String& address)
    {
        for (const auto& row : rows)
            if (row.address == address)
                return row;
        throw std::runtime_error (("no help row " + address).toStdString());
    };

    struct Case { const char* address; const char* arguments; const char* values; };
    // Choices count from 0, so 0-6 means seven meters, of which the first six are named. The watch
    // address starts at 1, while the pause target also takes 0 for none.
    const Case cases[] {
        { "/vesk/tempo", "float (BPM)", "20 to 300 BPM" },
        { "/vesk/master/gain", "float (dB)", "-100 to 12 dB" },
        { "/vesk/meter", "int or string", "0-6, or a name: 2/4, 3/4, 4/4, 5/8, 6/8, 7/8, ..." },
        { "/vesk/key", "int or string", "0-11, or a name: C, C#, D, D#, E, F, ..." },
        { "/vesk/metronome/on", "bool", "true / false" },
        { "/vesk/part/{n}/mute", "bool", "true / false  (n = 1 to 1)" },
        { "/vesk/part/{n}/lookahead/watch", "int", "a part number, 1 to 1" },
        { "/vesk/part/{n}/pause/target", "int", "0 = none, or a part number 1 to 1" },
        { "/vesk/stop", "none", "" },
    };
    for (const auto& c : cases)
    {
        const auto row = find (c.address);
        EXPECT_EQ (row.arguments, c.arguments) << c.address;
        EXPECT_EQ (row.values, c.values) << c.address;
    }
    EXPECT_TRUE (find ("/vesk/key").description.endsWith (". Ignored while a Key/Scale Arrangement is running"));
    EXPECT_FALSE (find ("/vesk/tempo").description.contains ("Ignored"));
    EXPECT_EQ (describeArguments (s, "noSuchParameter", "", false, 1), std::make_pair (juce::String ("?"), juce::String()));

    StandIn fifteen (15);
    EXPECT_EQ (describeArguments (fifteen, "generativeLookAheadWatchPart", "", true, 15).second, "a part number, 1 to 15");
}

TEST (OscHelp, ChoiceListsShowAtMostSixNames)
{
    // A stand-in for a parameter of its own: six choices list them all, seven list six.
    struct Six final : StandIn
    {
        juce::AudioParameterChoice six { juce::ParameterID { "six", 1 }, "Six", { "a", "b", "c", "d", "e", "f" }, 0 };
        juce::AudioParameterChoice seven { juce::ParameterID { "seven", 1 }, "Seven", { "a", "b", "c", "d", "e", "f", "g" }, 0 };
        juce::RangedAudioParameter* findParameter (const juce::String& id) override
        {
            return id == "six" ? &six : id == "seven" ? &seven : StandIn::findParameter (id);
        }
    } s;
    EXPECT_EQ (describeArguments (s, "six", "", false, 1).second, "0-5, or a name: a, b, c, d, e, f");
    EXPECT_EQ (describeArguments (s, "seven", "", false, 1).second, "0-6, or a name: a, b, c, d, e, f, ...");
}

TEST (OscHelp, NumbersPrintShort)
{
    // These show at most two decimals and no trailing zeros: 0.7071 rounds to 0.71, and 20.0
    // prints as 20.
    const std::pair<float, const char*> cases[] {
        { 20.0f, "20" }, { 0.5f, "0.5" }, { 0.7071f, "0.71" }, { 0.05f, "0.05" },
        { -100.0f, "-100" }, { 12.5f, "12.5" }, { 0.0f, "0" }, { 22000.0f, "22000" },
    };
    for (const auto& [x, text] : cases)
        EXPECT_EQ (formatNumber (x), text) << x;
}

TEST (OscHelp, InfoTextNamesUsefulAddressesAndPrintsNoEmptyBrackets)
{
    EXPECT_EQ (localIpv4Addresses ({ "127.0.0.1", "192.168.1.20", "169.254.3.4", "0.0.0.0", "10.0.0.2", "192.168.1.20" }),
               juce::StringArray ({ "192.168.1.20", "10.0.0.2" }));
    // These addresses come from the machine that runs the test, so the check can just rule out
    // what must not appear. An empty list passes.
    for (const auto& address : localIpv4Addresses())
        EXPECT_FALSE (address.startsWith ("127.") || address.startsWith ("169.254.") || address == "0.0.0.0");

    StandIn s (2);
    // The third argument makes the text name the loopback address; the last check below leaves it
    // out and expects no such address.
    const auto local = infoText (s, 9000, true);
    EXPECT_TRUE (local.startsWith ("VESK OSC control\nSend OSC 1.0 over UDP to this computer, IP address 127.0.0.1, port 9000. "
                                   "Messages and bundles both work.\n"));
    EXPECT_TRUE (local.contains ("knobs show while Master FX Mode is on.\n\n/vesk/play   none, or bool   [no argument starts; "
                                 "true starts, false stops]\n    Start VESK"));
    EXPECT_TRUE (local.contains ("\n/vesk/stop   none\n    Stop VESK; notes already sounding fade out\n"));
    EXPECT_FALSE (local.contains ("[]"));
    EXPECT_FALSE (local.contains ("\r"));
    EXPECT_FALSE (infoText (s, 9000).contains ("127.0.0.1"));
}
