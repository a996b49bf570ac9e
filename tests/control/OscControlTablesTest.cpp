/*
 * Pins the tables that tie OSC addresses to parameters and engine setters, then checks what those
 * setters store. The first test fixes the tables' sizes, order, units and flags and looks up their
 * parameter IDs in the real layout. The other two call a row's apply straight on an engine,
 * without dispatch, so they show how a raw float turns into a switch, an index or a part
 * reference. They find rows by address and so do not depend on the order that the first test pins.
 */
#include "OscCommandsTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace OscCommandsTest;
using namespace OscCommands;

namespace
{
// Gives the first row with exactly this address. A miss throws, which fails the test, instead of
// returning an index that would read outside the table.
size_t rowOf (const std::vector<Control>& table, const char* address)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (juce::String (table[i].address) == address)
            return i;
    throw std::runtime_error (std::string ("no row ") + address);
}
} // namespace

TEST (OscControlTables, RowsStandInTheirOrderWithRealParametersAndOneMissingSetter)
{
    StandIn standIn;
    const auto& globals = globalControls();
    const auto& masters = masterControls();
    const auto& parts = partControls();
    ASSERT_EQ (globals.size(), 7u);
    ASSERT_EQ (masters.size(), 22u);
    ASSERT_EQ (parts.size(), 73u);
    // Repeated calls must return the same object, so that row pointers like those in the spots
    // below stay usable.
    EXPECT_EQ (&globals, &globalControls());
    EXPECT_EQ (&parts, &partControls());

    // Spot rows across each table pin the order.
    struct Spot { const Control* row; const char* address; const char* paramID; const char* unit; };
    const Spot spots[] {
        { &masters[0], "reverb/on", "generativeReverbEnabled", "" },
        { &masters[7], "reverb/freeze", "generativeReverbFreeze", "" },
        { &masters[10], "delay/time", "generativeDelayTime", "ms" },
        { &masters[21], "chorus/division", "generativeChorusSyncDivision", "" },
        { &parts[0], "volume", "generativePartGain", "dB" },
        { &parts[8], "glide", "glideTimeMs", "" },
        { &parts[16], "clock", "generativeClockDiv", "" },
        { &parts[41], "lookahead/watch", "generativeLookAheadWatchPart", "" },
        { &parts[46], "pause/target", "generativePauseTargetPart", "" },
        { &parts[54], "reverb/freeze", "generativeReverbFreeze", "" },
        { &parts[64], "chorus/rate", "generativeChorusRate", "Hz" },
        { &parts[72], "automation/pan", "generativePanAutomationChance", "" },
    };
    for (const auto& spot : spots)
    {
        // STREQ compares the characters; comparing the const char* values with EXPECT_EQ would
        // compare pointers.
        EXPECT_STREQ (spot.row->address, spot.address);
        EXPECT_STREQ (spot.row->paramID, spot.paramID) << spot.address;
        EXPECT_STREQ (spot.row->unit, spot.unit) << spot.address;
    }
    const char* globalUnits[] { "BPM", "", "", "", "dB", "", "dB" };
    for (size_t i = 0; i < globals.size(); ++i)
    {
        EXPECT_STREQ (globals[i].unit, globalUnits[i]) << globals[i].address;
        // Just rows 1 and 2 carry the flag. Row 0 is the tempo, which can still be set while the
        // arrangement runs.
        EXPECT_EQ (globals[i].ownedByKeyScaleArrangement, i == 1 || i == 2) << globals[i].address;
        EXPECT_NE (standIn.findParameter (globals[i].paramID), nullptr) << globals[i].paramID;
    }

    int withoutApply = 0, partNumbers = 0;
    std::set<juce::String> addresses;
    for (const auto* table : { &masters, &parts })
        for (const auto& row : *table)
        {
            EXPECT_NE (standIn.findParameter (row.paramID), nullptr) << row.paramID;
            EXPECT_TRUE (juce::String (row.help).isNotEmpty());
            withoutApply += row.apply ? 0 : 1;
            partNumbers += row.valueIsPartNumber ? 1 : 0;
        }
    EXPECT_EQ (withoutApply, 1);
    // Master reverb/freeze has no engine setter in its row. Outside master-FX mode dispatch
    // reaches it through setMasterReverbFreeze, so code that calls apply must allow for an empty
    // one.
    EXPECT_FALSE (masters[7].apply);
    EXPECT_EQ (partNumbers, 1);
    // A watch message counts parts from 1 while the setter takes an index from 0, so a message of
    // 1 stores 0. The pause/target row lacks the flag because its setter does the subtraction
    // itself.
    EXPECT_TRUE (parts[41].valueIsPartNumber);

    // The master rows name the same parameters as the part table's effect rows 48 to 69.
    for (size_t i = 0; i < masters.size(); ++i)
    {
        // Row 48 has index 47, so masters[7] pairs with parts[54], both reverb/freeze.
        EXPECT_STREQ (masters[i].address, parts[47 + i].address);
        EXPECT_STREQ (masters[i].paramID, parts[47 + i].paramID);
    }
}

// Part rows are applied to index 1 of three parts, which leaves another part on either side to
// refer to.
TEST (OscControlTables, SettersStoreByTheFieldsType)
{
    const auto& parts = partControls();
    const auto& masters = masterControls();

    struct Case
    {
        const char* address;
        bool master;
        float value;
        // Returns a double so that switches, enums, integers and floats can share one comparison.
        std::function<double (StandIn&)> stored;
        double expected;
    };
    // Switches turn on from 0.5, except chord/arp and lookahead/chance, where 0.01 and 0.3 already
    // do. Integers drop the fraction: 2.99 gives 2 and -1.5 gives -1. Clock, chord/rate and
    // lookahead/measures take a choice index and store what it stands for; clock index 9 is
    // limited to the last choice and stores 4. For watch, 1 is the part itself and stores -1; for
    // pause/target that is 2, and 0 selects no part.
    const Case cases[] {
        { "reverb/on", false, 0.49f, [] (StandIn& s) { return (double) s.part (1).reverbEnabled; }, 0 },
        { "reverb/on", false, 0.5f, [] (StandIn& s) { return (double) s.part (1).reverbEnabled; }, 1 },
        { "reverb/type", true, 2.99f, [] (StandIn& s) { return (double) s.engine.tmpl->masterReverbType; }, 2 },
        { "delay/division", true, -0.5f, [] (StandIn& s) { return (double) s.engine.tmpl->masterDelaySyncDivision; }, 0 },
        { "delay/time", true, 412.5f, [] (StandIn& s) { return (double) s.engine.tmpl->masterDelayTimeMs; }, 412.5 },
        { "midi/octave", false, -1.5f, [] (StandIn& s) { return (double) s.part (1).midiOctaveShift; }, -1 },
        { "rest", false, 0.25f, [] (StandIn& s) { return s.part (1).restProbability; }, 0.25 },
        { "clock", false, 0, [] (StandIn& s) { return (double) s.part (1).tempoMultiplier; }, 0.25 },
        { "clock", false, 4, [] (StandIn& s) { return (double) s.part (1).tempoMultiplier; }, 4 },
        { "clock", false, 9, [] (StandIn& s) { return (double) s.part (1).tempoMultiplier; }, 4 },
        { "chord/rate", false, 2, [] (StandIn& s) { return (double) s.part (1).chordRate; }, 1 },
        { "lookahead/measures", false, 3, [] (StandIn& s) { return (double) s.part (1).lookAheadMeasures; }, 8 },
        { "chord/arp", false, 0, [] (StandIn& s) { return s.part (1).chordArpeggiate ? 1.0 : 0.0; }, 0 },
        { "chord/arp", false, 0.01f, [] (StandIn& s) { return s.part (1).chordArpeggiate ? 1.0 : 0.0; }, 1 },
        { "lookahead/chance", false, 0, [] (StandIn& s) { return s.part (1).lookAheadEnabled ? 1.0 : 0.0; }, 0 },
        { "lookahead/chance", false, 0.3f, [] (StandIn& s) { return s.part (1).lookAheadEnabled ? s.part (1).lookAheadProbability : -1.0f; }, 0.3 },
        { "lookahead/watch", false, 1, [] (StandIn& s) { return (double) s.part (1).lookAheadWatchPart; }, -1 }, // itself
        { "lookahead/watch", false, 7, [] (StandIn& s) { return (double) s.part (1).lookAheadWatchPart; }, -1 }, // beyond
        { "lookahead/watch", false, 2, [] (StandIn& s) { return (double) s.part (1).lookAheadWatchPart; }, 2 },
        { "pause/target", false, 0, [] (StandIn& s) { return (double) s.part (1).pauseTargetPart; }, -1 },
        { "pause/target", false, 2, [] (StandIn& s) { return (double) s.part (1).pauseTargetPart; }, -1 }, // its own number
        { "pause/target", false, 4, [] (StandIn& s) { return (double) s.part (1).pauseTargetPart; }, -1 }, // above the count
        { "pause/target", false, 3, [] (StandIn& s) { return (double) s.part (1).pauseTargetPart; }, 2 },
        { "automation/volume", false, 0.4f, [] (StandIn& s) { return (double) s.part (1).automation[2].chance; }, 0.4 },
        { "reverb/freeze", false, 1, [] (StandIn& s) { return s.engine.partReverbFreeze[1] ? 1.0 : 0.0; }, 1 },
    };

    for (const auto& c : cases)
    {
        StandIn s (3);
        const auto& table = c.master ? masters : parts;
        // A copy, to show that master rows and the part's freeze leave the parts alone; that
        // freeze is kept in the engine's partReverbFreeze.
        const auto before = s.engine.tmpl->parts;
        // Master rows belong to no part and are given -1.
        table[rowOf (table, c.address)].apply (s.engine, c.master ? -1 : 1, c.value);
        // The tolerance absorbs float rounding: 0.3f widened to double is about 1e-8 away from
        // 0.3.
        EXPECT_NEAR (c.stored (s), c.expected, 1e-6) << c.address << " with " << c.value;
        if (c.master || juce::String (c.address) == "reverb/freeze")
            EXPECT_TRUE (s.engine.tmpl->parts == before) << c.address << " changed a part";
    }
}

TEST (OscControlTables, ASyncedLookAheadThatWouldCloseACircleIsStoredWithoutSync)
{
    StandIn s (2);
    // Part 0 follows part 1 in sync, and part 1 watches part 0 without sync. Switching sync on for
    // part 1 would leave each waiting for the other.
    s.engine.setPartLookAhead (0, true, 1, true, 0, 1.0f, 0.5f);
    s.engine.setPartLookAhead (1, true, 0, false, 0, 1.0f, 0.5f);
    partControls()[rowOf (partControls(), "lookahead/sync")].apply (s.engine, 1, 1.0f);
    EXPECT_FALSE (s.part (1).lookAheadSyncEnabled);
    // Only the sync is dropped; the watched part stays as it was set.
    EXPECT_EQ (s.part (1).lookAheadWatchPart, 0);
}
