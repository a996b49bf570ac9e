/*
 * Sends whole OSC messages through dispatch and checks how many addresses they applied to, the
 * error text and the state left behind. An address is either a plain one or a pattern that may
 * name several entries of allAddresses. The value is read by argument parsers, which the last
 * tests also call directly, and then goes to a host parameter, an engine setter or a call on the
 * target. Each table case gets a new StandIn, so no case depends on another. The pattern tests
 * also bound the matching work and compare the matcher with JUCE's own.
 */
#include "OscCommandsTestSupport.h"
#include "control/OscPatternMatcher.h"

#include <juce_osc/juce_osc.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace OscCommandsTest;
using namespace OscCommands;

TEST (OscDispatch, AddressListHoldsEveryCommandAndControlInOrder)
{
    // The fixed addresses are 9 commands, 7 globals and 22 master rows, 38 in all. Each part adds
    // mute, solo and 73 table rows, so 15 parts give 38 + 15 * 75 = 1163.
    EXPECT_EQ (allAddresses (15).size(), 1163u);
    EXPECT_EQ (allAddresses (0).size(), 38u);

    const auto list = allAddresses (2);
    EXPECT_EQ (list[0].address, "/vesk/play");
    EXPECT_EQ (list[8].address, "/vesk/template/unload_all");
    EXPECT_EQ (list[9].address, "/vesk/tempo");
    EXPECT_EQ (list[16].address, "/vesk/master/reverb/on");
    EXPECT_EQ (list[16].kind, master);
    // Part 1 starts right after the 38 fixed addresses, with mute and solo ahead of the table
    // rows.
    EXPECT_EQ (list[38].address, "/vesk/part/1/mute");
    EXPECT_EQ (list[39].address, "/vesk/part/1/solo");
    EXPECT_EQ (list[40].address, "/vesk/part/1/volume");
    // The same row of the next part stands 75 entries further on. The address counts parts from 1
    // and the part field from 0, so part 2 has the value 1.
    EXPECT_EQ (list[40 + 75].address, "/vesk/part/2/volume");
    EXPECT_EQ (list[40 + 75].part, 1);
    EXPECT_EQ (list.back().address, "/vesk/part/2/automation/pan");
    // The index is the row within the part table, not counting mute and solo, so the last of 73
    // rows is 72.
    EXPECT_EQ (list.back().index, 72u);
    // Patterns are matched with their case as written, so a capital letter in the list would hide
    // that entry from lower-case patterns.
    for (const auto& c : list)
        EXPECT_EQ (c.address, c.address.toLowerCase());
}

namespace
{
// The exact text for an address that names nothing. It repeats the address as the sender spelt it,
// including capitals and wildcards.
const juce::String noControl (const juce::String& address)
{
    return "No VESK control at " + address + " (see Settings > OSC Mapping...)";
}

// One message with its expected outcome. The applied field counts the addresses that took the
// value, and error stays empty on success.
struct DispatchCase
{
    const char* what;
    // The first test calls this unchecked, so its cases pass a lambda that does nothing where no
    // setup is needed. The test of long patterns does not call it and leaves it null.
    std::function<void (StandIn&)> prepare;
    osc::Message message;
    int applied;
    juce::String error;
    // May be null in the first test where the count and the text say enough; the test of long
    // patterns calls it unchecked.
    std::function<bool (StandIn&)> effect;
};
} // namespace

TEST (OscDispatch, MessagesTakeEffectOrGiveTheirText)
{
    const auto nothing = [] (StandIn&) {};
    // Play stops the transport only for a value that reads as false: 0, "off" or an 'F' tag. A
    // word it cannot read, such as "maybe", starts it just as a missing argument does.
    const auto stopped = [] (StandIn& s) { return ! s.playing; };
    // Comparing with a one-element list also proves that playback was started once. Measures round
    // to the nearest, with 2.5 going up to 3, while 0.4 is refused as below 1. A finite number too
    // large for an int, such as 1e12, is limited to the largest int, but infinity is refused.
    const auto startedAt = [] (int m) { return [m] (StandIn& s) { return s.startedAt == std::vector<int> { m }; }; };
    // -1 is the root a StandIn begins with, so it shows that setKey was not called.
    const auto unchanged = [] (StandIn& s) { return s.startedAt.empty() && s.keyRoot == -1; };
    const auto playing = [] (StandIn& s) { s.playing = true; };
    // While the schedule runs, key and scale messages are refused even when their values are
    // readable. Tempo is not owned by the schedule and still goes through.
    const auto schedule = [] (StandIn& s) { s.engine.tmpl->keyScaleScheduleEnabled = true; };
    // NaN compares false with everything, so limiting it to a range by comparisons is unreliable.
    // It has to be refused while the argument is read, before it can reach a parameter or a filter
    // cutoff.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    const juce::String valueText = " needs a value (see Settings > OSC Mapping...) (got 1 argument(s) of the wrong type)";
    // The count in the text covers all the arguments: "H" with "Dorian" reports 2 of the wrong
    // type, although "Dorian" is readable beside a valid key.
    const juce::String keyText = "/vesk/keyscale needs a key and a scale, e.g. \"D\" \"Dorian\" (names, or numbers - see "
                                 "/vesk/key and /vesk/scale) (got 2 argument(s) of the wrong type)";
    const juce::String ignored = " was ignored: the Key/Scale Arrangement is running and owns the key and scale (switch its "
                                 "Schedule off to set them by hand)";
    const juce::String playFromText = "/vesk/play_from needs a measure number, 1 or more (counted from 1) (got 1 argument(s) of the wrong type)";

    // Numbers outside a range go to its nearest end: key 14 becomes 11 and tempo 1000 becomes 300.
    // Part 1 is the selected part, so its volume goes to the host parameter and leaves the
    // engine's part alone, while part 2 goes through its setter. In master-FX mode the effect
    // parameters stand for the master effects. The routes then swap: part 1's reverb mix goes to
    // the engine, and the master's mix goes to the parameter.
    const DispatchCase cases[] {
        { "play, no argument", nothing, message ("/vesk/play"), 1, {}, [] (StandIn& s) { return s.playing; } },
        { "play 1", nothing, message ("/vesk/play", { intArg (1) }), 1, {}, [] (StandIn& s) { return s.playing; } },
        { "play yes", nothing, message ("/vesk/play", { "yes" }), 1, {}, [] (StandIn& s) { return s.playing; } },
        { "play maybe", nothing, message ("/vesk/play", { "maybe" }), 1, {}, [] (StandIn& s) { return s.playing; } },
        { "play 0", playing, message ("/vesk/play", { intArg (0) }), 1, {}, stopped },
        { "play off", playing, message ("/vesk/play", { "off" }), 1, {}, stopped },
        { "play F", playing, message ("/vesk/play", { tagged ('F') }), 1, {}, stopped },
        { "stop", playing, message ("/vesk/stop"), 1, {}, stopped },
        { "play_from 0.4", nothing, message ("/vesk/play_from", { 0.4f }), 0, playFromText, unchanged },
        { "play_from NaN", nothing, message ("/vesk/play_from", { doubleArg (nan) }), 0, playFromText, unchanged },
        { "play_from inf", nothing, message ("/vesk/play_from", { doubleArg (inf) }), 0, playFromText, unchanged },
        { "play_from a string", nothing, message ("/vesk/play_from", { "2" }), 0, playFromText, unchanged },
        { "play_from 2.5", nothing, message ("/vesk/play_from", { 2.5f }), 1, {}, startedAt (3) },
        { "play_from 1", playing, message ("/vesk/play_from", { intArg (1) }), 1, {}, startedAt (1) },
        { "play_from 1e12 is limited", nothing, message ("/vesk/play_from", { doubleArg (1e12) }), 1, {},
          startedAt (std::numeric_limits<int>::max()) },
        { "keyscale Db dorian", nothing, message ("/vesk/keyscale", { "Db", "dorian" }), 1, {},
          [] (StandIn& s) { return s.keyRoot == 1 && s.keyMode == 2; } },
        { "keyscale Ab", nothing, message ("/vesk/keyscale", { "Ab", "Dorian" }), 1, {}, [] (StandIn& s) { return s.keyRoot == 8; } },
        { "keyscale 14 40", nothing, message ("/vesk/keyscale", { intArg (14), intArg (40) }), 1, {},
          [] (StandIn& s) { return s.keyRoot == 11 && s.keyMode == s.parameters.getParameter ("generativeKeyMode")->getNumSteps() - 1; } },
        { "keyscale H", nothing, message ("/vesk/keyscale", { "H", "Dorian" }), 0, keyText, unchanged },
        { "keyscale while scheduled", schedule, message ("/vesk/keyscale", { "D", "Dorian" }), 0, "/vesk/keyscale" + ignored, unchanged },
        { "key while scheduled", schedule, message ("/vesk/key", { "D" }), 0, "/vesk/key" + ignored,
          [] (StandIn& s) { return s.plain ("generativeKeyRoot") == 0.0f; } },
        { "tempo while scheduled", schedule, message ("/vesk/tempo", { intArg (90) }), 1, {},
          [] (StandIn& s) { return s.plain ("generativeTempo") == 90.0f; } },
        { "tempo 1000", nothing, message ("/vesk/tempo", { intArg (1000) }), 1, {},
          [] (StandIn& s) { return s.plain ("generativeTempo") == 300.0f; } },
        { "tempo 'h' 2^62", nothing, message ("/vesk/tempo", { tagged ('h', std::ldexp (1.0, 62)) }), 1, {},
          [] (StandIn& s) { return s.plain ("generativeTempo") == 300.0f; } },
        { "tempo NaN", nothing, message ("/vesk/tempo", { tagged ('f', nan) }), 0, "/vesk/tempo" + valueText,
          [] (StandIn& s) { return s.plain ("generativeTempo") == 120.0f; } },
        { "tempo as a string", nothing, message ("/vesk/tempo", { "90" }), 0, "/vesk/tempo" + valueText, nullptr },
        { "meter by name", nothing, message ("/vesk/meter", { "6/8" }), 1, {}, [] (StandIn& s) { return s.plain ("generativeMeter") == 4.0f; } },
        { "dotted division is not the plain one", nothing, message ("/vesk/master/delay/division", { "1/8." }), 1, {},
          [] (StandIn& s) { return s.engine.tmpl->masterDelaySyncDivision == 7; } },
        { "1/16. and 1/4.", nothing, message ("/vesk/part/2/delay/division", { "1/16." }), 1, {},
          [] (StandIn& s) { return s.part (1).delaySyncDivision == 4; } },
        { "mute, any case", [] (StandIn& s) { s.engine.partSoloed[0] = true; }, message ("/VESK/Part/1/Mute", { "on" }), 1, {},
          [] (StandIn& s) { return s.engine.partMuted[0] && ! s.engine.partSoloed[0]; } },
        { "solo clears mute", [] (StandIn& s) { s.engine.partMuted[2] = true; }, message ("/vesk/part/3/solo", { intArg (1) }), 1, {},
          [] (StandIn& s) { return s.engine.partSoloed[2] && ! s.engine.partMuted[2]; } },
        { "mute needs a bool", nothing, message ("/vesk/part/1/mute", { "loud" }), 0,
          "/vesk/part/1/mute needs true or false (got 1 argument(s) of the wrong type)", nullptr },
        { "mute with nothing", nothing, message ("/vesk/part/1/mute"), 0, "/vesk/part/1/mute needs true or false (got nothing)",
          [] (StandIn& s) { return ! s.engine.partMuted[0]; } },
        { "part 4 of 3", nothing, message ("/vesk/part/4/mute", { intArg (1) }), 0, noControl ("/vesk/part/4/mute"),
          [] (StandIn& s) { return ! s.engine.partMuted[3]; } },
        { "pattern mutes every part", nothing, message ("/vesk/part/*/mute", { intArg (1) }), 3, {},
          [] (StandIn& s) { return s.engine.partMuted[0] && s.engine.partMuted[1] && s.engine.partMuted[2]; } },
        { "patterns keep case", nothing, message ("/VESK/part/*/mute", { intArg (1) }), 0, noControl ("/VESK/part/*/mute"),
          [] (StandIn& s) { return ! s.engine.partMuted[0]; } },
        { "pattern, first text only", nothing, message ("/vesk/part/*/volume", { "x" }), 0, "/vesk/part/1/volume" + valueText,
          [] (StandIn& s) { return s.edits == 0; } },
        { "pattern with a blank", nothing, message ("/vesk/part/* /mute", { intArg (1) }), 0,
          "/vesk/part/* /mute is not a valid OSC address pattern", [] (StandIn& s) { return ! s.engine.partMuted[0]; } },
        { "more parts than any address", nothing, message ("/vesk/part/*/*/*/*/*", { intArg (1) }), 0,
          noControl ("/vesk/part/*/*/*/*/*"), [] (StandIn& s) { return s.edits == 0; } },
        { "pattern alternatives", nothing, message ("/vesk/part/{1,3}/solo", { intArg (1) }), 2, {},
          [] (StandIn& s) { return s.engine.partSoloed[0] && ! s.engine.partSoloed[1] && s.engine.partSoloed[2]; } },
        { "trailing slash", nothing, message ("/vesk/play/"), 0, noControl ("/vesk/play/"), stopped },
        { "state the template lacks", nothing, message ("/vesk/state", { "calm" }), 0,
          "/vesk/state \"calm\": no state named \"calm\" in this template", stopped },
        { "selected part goes through its parameter", nothing, message ("/vesk/part/1/volume", { -6.0f }), 1, {},
          [] (StandIn& s) { return s.plain ("generativePartGain") == -6.0f && s.part (0).gainDb == 0.0f; } },
        { "another part goes through its setter", nothing, message ("/vesk/part/2/volume", { -6.0f }), 1, {},
          [] (StandIn& s) { return s.plain ("generativePartGain") == 0.0f && s.part (1).gainDb == -6.0f && s.edits == 1; } },
        { "a NaN never reaches a cutoff", nothing, message ("/vesk/part/2/filter/cutoff", { tagged ('d', nan) }), 0,
          "/vesk/part/2/filter/cutoff" + valueText, [] (StandIn& s) { return s.part (1).filterCutoff == 3600.0f; } },
        { "watch by part number", nothing, message ("/vesk/part/2/lookahead/watch", { intArg (1) }), 1, {},
          [] (StandIn& s) { return s.part (1).lookAheadWatchPart == 0; } },
        { "master-FX mode: the selected part's effect row edits that part", [] (StandIn& s) { s.masterFx = true; },
          message ("/vesk/part/1/reverb/mix", { 0.8f }), 1, {},
          [] (StandIn& s) { return std::abs (s.part (0).reverbMix - 0.8f) < 1e-6f && s.engine.tmpl->masterReverbMix == 0.3f
                                   && s.plain ("generativeReverbMix") != 0.8f; } },
        { "master row through its setter", nothing, message ("/vesk/master/reverb/mix", { 0.8f }), 1, {},
          [] (StandIn& s) { return std::abs (s.engine.tmpl->masterReverbMix - 0.8f) < 1e-6f && s.part (0).reverbMix == 0.3f; } },
        { "master row in master-FX mode", [] (StandIn& s) { s.masterFx = true; }, message ("/vesk/master/reverb/mix", { 0.8f }), 1, {},
          [] (StandIn& s) { return std::abs (s.plain ("generativeReverbMix") - 0.8f) < 1e-6f && s.engine.tmpl->masterReverbMix == 0.3f; } },
        { "master freeze", nothing, message ("/vesk/master/reverb/freeze", { intArg (1) }), 1, {},
          [] (StandIn& s) { return s.masterFrozen && s.plain ("generativeReverbFreeze") == 0.0f; } },
        { "master freeze in master-FX mode", [] (StandIn& s) { s.masterFx = true; }, message ("/vesk/master/reverb/freeze", { intArg (1) }), 1, {},
          [] (StandIn& s) { return ! s.masterFrozen && s.plain ("generativeReverbFreeze") == 1.0f; } },
    };

    for (const auto& c : cases)
    {
        StandIn s (3);
        c.prepare (s);
        const auto result = dispatch (s, c.message);
        // A pattern counts once for each address it applied to, so muting three parts gives 3.
        EXPECT_EQ (result.applied, c.applied) << c.what;
        // When a pattern's value cannot be read, only the text for the first matching address is
        // returned, not one for each part.
        EXPECT_EQ (result.error, c.error) << c.what;
        if (c.effect)
            EXPECT_TRUE (c.effect (s)) << c.what;
    }
}

// Runs on fifteen parts, so that part numbers of one and two digits both take part in the
// matching.
TEST (OscDispatch, PatternsOfAnyLengthOrWildcardCountApplyToTheAddressesTheyName)
{
    juce::StringArray fifteen;
    for (int n = 1; n <= 15; ++n)
        fifteen.add (juce::String (n));
    const auto everyPart = "/vesk/part/{" + fifteen.joinIntoString (",") + "}/filter/resonance";
    // 12 characters up to the opening brace, 21 digits, 14 commas and 18 characters from the
    // closing brace on make 65.
    ASSERT_EQ (everyPart.length(), 65);

    const auto allParts = [] (std::function<bool (GenerativePart&)> holds)
    {
        // The inner lambda is called after allParts has returned, so it keeps its own copy of
        // holds.
        return [holds] (StandIn& s)
        {
            for (int k = 1; k < 15; ++k) // part 1 is selected: its value went to the parameter
                if (! holds (s.part (k)))
                    return false;
            return true;
        };
    };
    // A star or an empty alternative may match nothing, so long runs of them can still name short
    // addresses. 30,000 stars before a 5 match parts 5 and 15, which are indices 4 and 14. 5,000
    // groups that may each be empty or one letter can still spell "vesk".
    const auto repeated = [] (const char* text, int times) { return juce::String::repeatedString (text, times); };

    // A matcher that backtracks takes time exponential in the stars or alternatives of these;
    // each fits a datagram.
    const DispatchCase cases[] {
        { "65 characters, every part by name", nullptr, message (everyPart, { 0.7f }), 15, {},
          allParts ([] (GenerativePart& p) { return std::abs (p.filterResonance - 0.7f) < 1e-6f; }) },
        { "five wildcards: chord on, chord arp and chorus on of every part", nullptr, message ("/v*/p*/*/c*/{on,arp}", { intArg (1) }),
          45, {}, allParts ([] (GenerativePart& p) { return p.chordMode && p.chorusEnabled && p.chordArpeggiate; }) },
        { "30,000 stars before a digit", nullptr, message ("/vesk/part/" + repeated ("*", 30000) + "5/mute", { intArg (1) }), 2, {},
          [] (StandIn& s) { return s.engine.partMuted[4] && s.engine.partMuted[14] && ! s.engine.partMuted[5]; } },
        { "5,000 alternatives that may be empty", nullptr,
          message ("/" + repeated ("{,v,e,s,k}", 5000) + "/part/{1,2}/solo", { intArg (1) }), 2, {},
          [] (StandIn& s) { return s.engine.partSoloed[0] && s.engine.partSoloed[1] && ! s.engine.partSoloed[2]; } },
        { "stars between letters that never finish a match", nullptr,
          message ("/vesk/part/1/" + repeated ("*u", 8000) + "x", { intArg (1) }), 0,
          noControl ("/vesk/part/1/" + repeated ("*u", 8000) + "x"), [] (StandIn& s) { return s.edits == 0; } },
        { "sets and ranges", nullptr, message ("/vesk/part/1[!0-2]/[m]*[e-e]", { intArg (1) }), 3, {},
          [] (StandIn& s) { return s.engine.partMuted[12] && s.engine.partMuted[14] && ! s.engine.partMuted[11] && ! s.engine.partMuted[9]; } },
    };

    for (const auto& c : cases)
    {
        StandIn s (15);
        const auto result = dispatch (s, c.message);
        // The 45 is three rows, chord/on, chord/arp and chorus/on, in each of 15 parts. The set
        // [!0-2] after a 1 leaves parts 13, 14 and 15, hence 3.
        EXPECT_EQ (result.applied, c.applied) << c.what;
        EXPECT_EQ (result.error, c.error) << c.what;
        // Counting steps instead of time keeps the check independent of the machine's speed.
        EXPECT_LE (result.matchSteps, maxMatchSteps) << c.what;
        EXPECT_TRUE (c.effect (s)) << c.what;
    }

    // Beyond what a datagram can carry, a pattern whose matching would take too many steps is
    // refused before anything applies, after no more than the bound's worth of work.
    StandIn s (15);
    // Over a million groups of four characters, about 4 MB of text, against the 64 KB at most that
    // a UDP datagram can hold.
    const auto huge = "/vesk/part/*/" + repeated ("{,m}", 1 << 20) + "ute";
    const auto refused = dispatch (s, message (huge, { intArg (1) }));
    EXPECT_EQ (refused.applied, 0);
    EXPECT_EQ (refused.error, huge + " was refused: matching this OSC address pattern takes too much work");
    // The total may pass the limit, but by no more than 8 steps for each of the 1,048,576 groups,
    // so the work stays in proportion to the pattern's length.
    EXPECT_LE (refused.matchSteps, maxMatchSteps + 8 * (1 << 20));
    EXPECT_FALSE (s.engine.partMuted[0]);
}

// On patterns the framework's backtracking matcher handles quickly, the matcher finds the same
// addresses.
TEST (OscDispatch, PatternMatchingFindsWhatTheFrameworksMatcherFinds)
{
    // Besides ordinary patterns, the list has unclosed braces and brackets, empty sets and
    // alternatives, a doubled slash and a trailing one. The test asks only that both matchers
    // agree on these, not that they match a particular address.
    const char* const patterns[] {
        "/vesk/part/*/mute", "/vesk/part/?/solo", "/vesk/part/1?/*", "/vesk/*/*", "/vesk/master/*/on",
        "/vesk/part/[1-3]/volume", "/vesk/part/[!1-3]/volume", "/vesk/part/[13]*/pan", "/vesk/part/{1,12}/filter/*",
        "/vesk/part/*/{filter,chorus}/{on,cutoff}", "/vesk/t*/*load*", "/vesk/*", "/vesk/part/*/*/*", "/*/*/*/*/*",
        "/vesk/play*", "/vesk/p?a?", "/vesk/part/{}1/mute", "/vesk/part/[]2/mute", "/vesk/part/1/mu[s-u]e",
        "/vesk/part/{1,2/mute", "/vesk/part/[1/mute", "/vesk/part/1/mute/", "/vesk//part/2/*", "/vesk/part/*/automation/*",
        "/vesk/PART/*/mute", "/vesk/part/*5/*o*", "/vesk/{tempo,meter,}", "/vesk/part/1/}", "/vesk/part/1/*a*a*",
    };

    // Fifteen parts include two-digit numbers, which are needed to tell "1?" from "1" and "[13]*"
    // from "[13]".
    const auto list = allAddresses (15);
    for (const auto* text : patterns)
    {
        const juce::OSCAddressPattern framework (text);
        // One matcher serves the whole list, so a match must not leave anything behind that
        // changes the next one.
        OscPatternMatcher matcher (text);
        juce::StringArray expected, found;
        for (const auto& concrete : list)
        {
            if (framework.matches (juce::OSCAddress (concrete.address)))
                expected.add (concrete.address);

            const auto split = OscPatternMatcher::splitParts (concrete.address);
            // Equal counts are required first, which also keeps k a valid part index for the
            // matcher.
            bool all = split.size() == matcher.getPartCount();
            for (int k = 0; k < split.size() && all; ++k)
                all = matcher.matchesPart (k, split[k]);
            if (all)
                found.add (concrete.address);
        }
        // Joining the lists compares their order too, and a failure prints the addresses that
        // differ.
        EXPECT_EQ (found.joinIntoString (" "), expected.joinIntoString (" ")) << text;
    }
}

TEST (OscDispatch, EveryReaderRefusesTheTagsItCannotRead)
{
    // Blob, nil, infinitum, time tag, MIDI and colour are neither numbers nor strings.
    for (const char tag : { 'b', 'N', 'I', 't', 'm', 'r' })
    {
        // The argument carries the number 1, so a reader that took the number without checking the
        // tag would succeed and fail the test.
        const auto m = message ("/x", { tagged (tag, 1.0) });
        double number = 0;
        bool flag = false;
        int choice = 0;
        float value = 0;
        // The parameter reader needs a target, because it looks up the real parameter by its ID.
        StandIn s (1);
        EXPECT_FALSE (numberArgument (m, 0, number)) << tag;
        EXPECT_FALSE (parseBoolArgument (m, flag)) << tag;
        EXPECT_FALSE (parseChoiceArgument (m, 0, { "a", "b" }, choice)) << tag;
        for (const char* id : { "generativeTempo", "generativeKeyRoot", "metronomeEnabled" })
            EXPECT_FALSE (parseOscParameterValue (s, id, m, false, value)) << tag << " " << id;
        // The watch parameter is the one whose table row is marked valueIsPartNumber, so it is
        // read with that flag set.
        EXPECT_FALSE (parseOscParameterValue (s, "generativeLookAheadWatchPart", m, true, value)) << tag;
    }
    // With no arguments, index 0 is already past the end, and the readers must report failure
    // instead of reading there. That /vesk/play works without an argument is therefore up to the
    // command, not to parseBoolArgument.
    const auto none = message ("/x");
    double number = 0;
    bool flag = false;
    int choice = 0;
    EXPECT_FALSE (numberArgument (none, 0, number));
    EXPECT_FALSE (parseBoolArgument (none, flag));
    EXPECT_FALSE (parseChoiceArgument (none, 0, { "a" }, choice));

    // 'T' and 'F' are numbers but no choice index.
    EXPECT_FALSE (parseChoiceArgument (message ("/x", { tagged ('T', 1) }), 0, { "a", "b" }, choice));
    // The same argument is accepted here, so a switch sent as 'T' can set a numeric control to 1,
    // while a list of names does not take it as its second entry.
    EXPECT_TRUE (numberArgument (message ("/x", { tagged ('T', 1) }), 0, number));
    EXPECT_EQ (number, 1.0);
}

TEST (OscDispatch, ChoiceNamesReadExactlyFirstThenLoosely)
{
    struct Case { const char* text; juce::StringArray names; int choice; };
    // An exact name wins, so "1/8." finds the dotted entry and not the plain one before it. Blanks
    // around the text do not matter, and "drop2" finds "Drop 2" by the looser comparison. Flats
    // are read as the note they sound like: "Db" finds "C#", "cb" finds "B" and "fb" finds "E".
    const Case cases[] {
        { "1/8.", { "1/16.", "1/8", "1/8." }, 2 },
        { " 1/8 ", { "1/16.", "1/8", "1/8." }, 1 },
        { "drop2", { "Close", "Drop 2", "Drop 3" }, 1 },
        { "F#", { "C", "C#", "D", "D#", "E", "F", "F#" }, 6 },
        { "Db", { "C", "C#", "D" }, 1 },
        { "cb", { "C", "B" }, 1 },
        { "fb", { "E", "F" }, 0 },
    };
    for (const auto& c : cases)
    {
        // Starts at -1, so a reader that returned true without writing a choice could not pass for
        // index 0.
        int choice = -1;
        EXPECT_TRUE (parseChoiceArgument (message ("/x", { c.text }), 0, c.names, choice)) << c.text;
        EXPECT_EQ (choice, c.choice) << c.text;
    }
    EXPECT_EQ (normaliseName ("Drop 2"), "drop2");
    // The slash is dropped along with blanks and capitals, so different names can become equal in
    // this form. That is why the exact comparison has to come first.
    EXPECT_EQ (normaliseName ("2/4"), "24");
}
