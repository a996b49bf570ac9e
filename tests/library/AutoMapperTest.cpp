// Building an instrument from per-file results and the collision rule between results.

#include "library/AutoMapper.h"

#include <gtest/gtest.h>

namespace
{
// The automatic and the current decision start out equal, so a test can tell a restored result
// from a changed one. The name and detected notes keep their defaults, because the tests using
// this helper set note and status directly.
AutoMapper::FileResult placed (const char* name, int note, int layer = 0, int take = 0, int status = 0)
{
    AutoMapper::FileResult r;
    // Nothing is created at this path; these tests need file names only, not audio.
    r.file = juce::File ("/samples").getChildFile (name);
    r.placedNote = r.autoNote = note;
    r.status = r.autoStatus = status;
    r.layer = layer;
    r.take = take;
    return r;
}

TEST (AutoMapperTest, BuildSplitsKeysAtMidpointsVelocitiesOverLayersAndTakesIntoRoundRobins)
{
    // Seven results for six zones: key 48 has two layers, key 55 three takes, key 72 a single
    // file, and the file at -1 is unplaced and gives no zone.
    const std::vector<AutoMapper::FileResult> results {
        placed ("c3soft", 48, 0), placed ("c3loud", 48, 1),
        placed ("g3a", 55, 0, 0), placed ("g3b", 55, 0, 1), placed ("g3c", 55, 0, 2),
        placed ("off", -1), placed ("c5", 72),
    };

    const auto inst = AutoMapper::buildInstrument ("Folder", results);
    ASSERT_NE (inst, nullptr);
    EXPECT_EQ (inst->name, "Folder");
    ASSERT_EQ (inst->zones.size(), 6u);

    struct Expected
    {
        int root, lo, hi, loVel, hiVel, roundRobin;
    };

    // Rows are compared by index, so they fix the order of the zones too. The border between 48
    // and 55 is 51.5, so the lower key ends at 51 and the upper starts at 52; 55 and 72 meet at
    // 63.5 in the same way. The outer keys stretch to 0 and 127, and two layers share the
    // velocities as 0-63 and 64-127.
    const Expected expected[] {
        { 48, 0, 51, 0, 63, 0 }, { 48, 0, 51, 64, 127, 0 },
        // Ordered by take; the file without a take comes after the highest one.
        { 55, 52, 63, 0, 127, 3 }, { 55, 52, 63, 0, 127, 1 }, { 55, 52, 63, 0, 127, 2 },
        { 72, 64, 127, 0, 127, 0 },
    };

    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        const auto& z = inst->zones[i];
        EXPECT_EQ (z.rootNote, expected[i].root);
        EXPECT_EQ (z.loNote, expected[i].lo);
        EXPECT_EQ (z.hiNote, expected[i].hi);
        EXPECT_EQ (z.loVelocity, expected[i].loVel);
        EXPECT_EQ (z.hiVelocity, expected[i].hiVel);
        EXPECT_EQ (z.roundRobin, expected[i].roundRobin);
    }

    // With no file placed the result is null, not an instrument without zones, so callers have to
    // check for it.
    EXPECT_EQ (AutoMapper::buildInstrument ("None", { placed ("off", -1) }), nullptr);
}

// Files collide when note, layer and take are all the same. The loser gets note -1 and status 6.
TEST (AutoMapperTest, CollisionsKeepTheBetterResultAndReturnLosersWhenFree)
{
    struct Case
    {
        const char* what;
        AutoMapper::FileResult first, second;
        bool firstWins;
    };

    // The rival in both user cases has status 0, and the user's file comes once second and once
    // first, so neither status nor position can explain its win: the flag decides.
    auto byUser = placed ("user", 60, 0, 0, 2);
    byUser.placedByUser = true;

    const Case cases[] {
        { "tie: earlier file", placed ("a", 60, 0, 0, 2), placed ("b", 60, 0, 0, 2), true },
        { "agreeing name wins", placed ("a", 60, 0, 0, 3), placed ("b", 60, 0, 0, 0), false },
        { "detected beats name only", placed ("a", 60, 0, 0, 3), placed ("b", 60, 0, 0, 4), false },
        { "user placement wins", placed ("a", 60, 0, 0, 0), byUser, false },
        { "a later agreeing file doesn't take the user's key", byUser, placed ("b", 60, 0, 0, 0), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<AutoMapper::FileResult> results { c.first, c.second };
        AutoMapper::resolveCollisions (results);
        const auto& loser = results[c.firstWins ? 1 : 0];
        const auto& winner = results[c.firstWins ? 0 : 1];
        EXPECT_EQ (loser.status, 6);
        EXPECT_EQ (loser.placedNote, -1);
        EXPECT_EQ (winner.placedNote, 60);
    }

    // Different layers or takes do not collide; a loser returns once its place is free.
    std::vector<AutoMapper::FileResult> results { placed ("a", 60, 0), placed ("b", 60, 1), placed ("c", 60, 0, 1) };
    AutoMapper::resolveCollisions (results);
    for (const auto& r : results)
        EXPECT_EQ (r.placedNote, 60);

    // Same note, layer and take as "a", but status 3 against 0, so this one loses its place.
    results.push_back (placed ("d", 60, 0, 0, 3));
    AutoMapper::resolveCollisions (results);
    EXPECT_EQ (results[3].status, 6);
    // Moving "a" to 62 frees key 60. Its autoNote is still 60, so the flag marks 62 as the user's
    // choice.
    results[0].placedNote = 62;
    results[0].placedByUser = true;
    // Writing the fields moves nothing else; it takes this pass to bring "d" back, with the note
    // and status it had before it lost.
    AutoMapper::resolveCollisions (results);
    EXPECT_EQ (results[3].placedNote, 60);
    EXPECT_EQ (results[3].status, 3);
}
TEST (AutoMapperTest, PlacingByHandSetsTheStatusFromNameAndPitch)
{
    struct Case
    {
        int nameNote, detectedNote, note, status;
    };

    // A note of -1 takes the file off the keyboard and gives 5. Otherwise the chosen note is
    // compared with both sources: 60 against name 60 gives 0 when the pitch is also 60, 2 when it
    // is 62 and 3 when there is none. Note 64 matches neither source and gives 1 with a name note,
    // 4 without.
    const Case cases[] {
        { 60, 62, -1, 5 }, { -1, 62, 64, 4 }, { 60, 62, 64, 1 }, { 60, 60, 60, 0 }, { 60, -1, 60, 3 }, { 60, 62, 60, 2 },
    };

    for (const auto& c : cases)
    {
        std::vector<AutoMapper::FileResult> results (1);
        results[0].nameNote = c.nameNote;
        results[0].detectedNote = c.detectedNote;
        // No case uses note 50, so a placement that overwrote the automatic note would show.
        results[0].placedNote = results[0].autoNote = 50;
        results[0].status = results[0].autoStatus = 4;
        AutoMapper::placeByUser (results, 0, c.note);
        EXPECT_EQ (results[0].status, c.status) << c.nameNote << " " << c.detectedNote << " " << c.note;
        EXPECT_EQ (results[0].placedNote, c.note);
        EXPECT_TRUE (results[0].placedByUser);
        EXPECT_EQ (results[0].autoNote, 50) << "the automatic decision stays";
        EXPECT_EQ (results[0].autoStatus, 4);

        // The list has one element, so 1 is just past the end and -1 just before the start.
        AutoMapper::placeByUser (results, 1, 70);
        AutoMapper::placeByUser (results, -1, 70);
        EXPECT_EQ (results[0].placedNote, c.note) << "indexes outside the results are ignored";
    }
}

TEST (AutoMapperTest, WholeFolderChoicesMoveEveryAutomaticFile)
{
    auto make = [] (int nameNote, int detectedNote)
    {
        AutoMapper::FileResult r;
        r.nameNote = nameNote;
        r.detectedNote = detectedNote;
        r.take = nameNote + 1000 * detectedNote; // every file on its own key
        return r;
    };

    std::vector<AutoMapper::FileResult> results { make (60, 62), make (-1, 64), make (65, -1), make (67, 67), make (70, 72) };
    // Note 80 is neither the name's 70 nor the pitch's 72, so either folder-wide choice would
    // visibly move this file if it ignored the flag.
    results[4].placedByUser = true;
    results[4].placedNote = 80;
    results[4].status = 1;

    AutoMapper::useDetectedNotes (results);
    // Pairs of placed note and status. The third file has no detected pitch and ends up unplaced
    // with 5, although its name gives 65.
    const std::pair<int, int> detected[] { { 62, 1 }, { 64, 4 }, { -1, 5 }, { 67, 0 }, { 80, 1 } };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (results[i].placedNote, detected[i].first) << i;
        EXPECT_EQ (results[i].status, detected[i].second) << i;
        // Left out are the file that found no place and the one the user placed.
        if (i < 4 && i != 2)
            EXPECT_EQ (results[i].autoNote, results[i].placedNote) << i;
    }

    // This runs on the outcome of the previous choice, so it also shows that the choice can be
    // reversed: the third file comes back from -1 to 65. The second has no name note and stays on
    // its detected 64.
    AutoMapper::useNameNotes (results);
    const std::pair<int, int> named[] { { 60, 2 }, { 64, 4 }, { 65, 3 }, { 67, 0 }, { 80, 1 } };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (results[i].placedNote, named[i].first) << i;
        EXPECT_EQ (results[i].status, named[i].second) << i;
    }
}
} // namespace
