/*
 * Checks the texts of the part row, the part box, the part list and the window title, and the
 * opacity of the loading pulse, as plain functions from values to results. No window or processor
 * is needed: three small builders make the part lists, and tables pair the input with the exact
 * text, spacing included.
 */
#include "editor/parts/PartRow.h"

#include <gtest/gtest.h>

// The part row's texts from plain part lists.

namespace
{
using PartRow::PartInfo;

// The builders differ only in the leading kind number: 0 Generative, 1 MIDI, 2 Drum.
PartInfo gen (const char* name = "", bool muted = false, bool soloed = false) { return { 0, name, muted, soloed }; }
PartInfo midi (const char* name = "", bool muted = false, bool soloed = false) { return { 1, name, muted, soloed }; }
PartInfo drum (const char* name = "", bool muted = false, bool soloed = false) { return { 2, name, muted, soloed }; }

// A full list that cycles Generative, MIDI, Drum, giving five of each. Index 12 is the only muted
// and soloed part, so it appears as part 13 in the readout.
std::vector<PartInfo> fifteen()
{
    std::vector<PartInfo> parts;
    for (int i = 0; i < 15; ++i)
        parts.push_back (i % 3 == 1 ? midi() : i % 3 == 2 ? drum ("Kit") : gen ("Part 7", i == 12, i == 12));
    return parts;
}
} // namespace

TEST (PartRow, ReadoutNamesTheSelectedPartItsPlaceAndTheMutedAndSoloedParts)
{
    // The muted and soloed numbers are places in the whole list, not among a kind, and include the
    // selected part. A part that is both appears in both lists. Only "Part" followed by a plain
    // number counts as automatic, so "Part 12b" is shown as a real name.
    const struct
    {
        std::vector<PartInfo> parts;
        int selected;
        const char* expected;
    } cases[] = {
        { {}, 0, "No parts" },
        { { gen() }, 0, "Generative Part 1 / 1" },
        { { gen ("", true), midi ("Bass"), gen ("", true), drum(), gen() }, 1, "MIDI Part 2 / 5 - Bass  (muted: 1,3)" },
        { { gen(), midi(), drum ("Kit", false, true) }, 2, "Drum Part 3 / 3 - Kit  (solo: 3)" },
        { { gen ("Lead", true, true), midi ("", true) }, 0, "Generative Part 1 / 2 - Lead  (muted: 1,2)  (solo: 1)" },
        // automatic names are not shown
        { { gen ("Part 12") }, 0, "Generative Part 1 / 1" },
        { { gen ("Part 12b") }, 0, "Generative Part 1 / 1 - Part 12b" },
        { fifteen(), 14, "Drum Part 15 / 15 - Kit  (muted: 13)  (solo: 13)" },
        // a selection past the end reads as the last part
        { { gen(), midi ("Bass") }, 7, "MIDI Part 2 / 2 - Bass" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PartRow::readoutText (c.parts, c.selected), c.expected);
}

TEST (PartRow, BoxItemsCountThePartsOfEachKindAndPadNumbers)
{
    // The number in brackets counts parts of the same kind up to that index: index 3 is the second
    // MIDI part, hence "MIDI 02". An index past the end still gives its padded number, without a
    // kind.
    const std::vector<PartInfo> parts = { gen ("Pad"), drum(), midi ("Bass"), midi ("Part 7"), gen() };
    const std::pair<int, const char*> cases[] = {
        { 0, "Part 01 (Gen 01): Pad" },   { 1, "Part 02 (Drum 01)" },       { 2, "Part 03 (MIDI 01): Bass" },
        { 3, "Part 04 (MIDI 02)" },       { 4, "Part 05 (Gen 02)" },        { 5, "Part 06" },
        { 14, "Part 15" },
    };
    for (const auto& [index, expected] : cases)
        EXPECT_EQ (PartRow::boxItemText (parts, index), expected) << index;
    // Drums sit at indexes 2, 5, 8, 11 and 14, so the last one is the fifth.
    EXPECT_EQ (PartRow::boxItemText (fifteen(), 14), "Part 15 (Drum 05): Kit");
    EXPECT_EQ (PartRow::boxItemText (fifteen(), 12), "Part 13 (Gen 05)");
    EXPECT_EQ (PartRow::boxItemText ({}, 0), "Part 01");
}

TEST (PartRow, PartListItemsMarkMutedBeforeSoloed)
{
    // Unlike the readout, which lists both states, an item has room for one mark, and muted wins.
    // The place is the index plus one, without padding.
    const struct
    {
        PartInfo part;
        int index;
        const char* expected;
    } cases[] = {
        { gen(), 0, "1   Generative" },
        { midi ("Bass"), 2, "3   MIDI - Bass" },
        { drum ("", true), 4, "5   Drums  (muted)" },
        { gen ("", false, true), 1, "2   Generative  (solo)" },
        { midi ("Keys", true, true), 9, "10   MIDI - Keys  (muted)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PartRow::partListItemText (c.part, c.index), c.expected);
}

TEST (PartRow, TitleShowsNameModifiedMarkStateAndLoadingOverAll)
{
    using T = PartRow::TitleState;
    // A name in the third field means a template is loading and replaces the whole title, even
    // when none is loaded yet. The asterisks go around the template name only and leave the state
    // text outside. A missing state name shows as a dash.
    const struct
    {
        T state;
        const char* expected;
    } cases[] = {
        { T { false, "Dawn", "", "", false, false }, "No template loaded" },
        { T { true, "Dawn", "", "", false, false }, "Dawn" },
        { T { true, "Dawn", "", "", true, false }, "**Dawn**" },
        { T { true, "", "", "", false, false }, "Untitled" },
        { T { true, "", "", "", true, false }, "**Untitled**" },
        { T { true, "Dawn", "", "", false, true }, "Dawn - State: -" },
        { T { true, "Dawn", "", "Verse", true, true }, "**Dawn** - State: Verse" },
        { T { true, "Dawn", "Dusk", "Verse", true, true }, "Dusk   -   Loading..." },
        { T { false, "", "Dusk", "", false, false }, "Dusk   -   Loading..." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PartRow::windowTitle (c.state), c.expected);
}

TEST (PartRow, LoadingPulseRunsBetweenThirtyAndAHundredPercentOverTwoSeconds)
{
    // The values fit 255 * (0.65 + 0.35 * sin) with a period of 2000 ms. At 250 ms the sine is
    // about 0.707, giving 228.9, rounded to 229; at 500 ms it peaks at 255. The times 2000 and
    // 2500 check that the pulse repeats.
    const std::pair<double, int> cases[] = { { 0.0, 166 }, { 250.0, 229 }, { 500.0, 255 }, { 1250.0, 103 },
                                             { 2000.0, 166 }, { 2500.0, 255 } };
    for (const auto& [ms, alpha] : cases)
        EXPECT_EQ ((int) PartRow::loadingPulseAlpha (ms), alpha) << ms;
}
