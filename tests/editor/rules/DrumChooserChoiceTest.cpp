// What choosing a drum does to a Drum part: where an added lane goes, what a replaced lane keeps,
// the one undo step, and the part and its lanes changing while the chooser is open.

#include "editor/rules/DrumCallOutTestHost.h"

#include <gtest/gtest.h>

using namespace DrumCallOutTest;

namespace
{
// A part with no kit (every drum key offered) and lanes on 36, 38 and 42, each with steps and
// settings of its own so that a moved lane can be told.
struct MarkedDrums : BareDrums
{
    // The lanes go in through setLanes and the history is emptied after it, so whatever a test
    // later finds to undo comes from the choice alone.
    MarkedDrums()
    {
        const int keys[] = { 36, 38, 42 };
        std::vector<DrumLane> l (3);
        // Each lane gets its mark in a place of its own: lane 1 (key 38) has velocity 90 on step
        // 1, ratchet 3 on step 5 and volume 0.6, so a lane that lands in the wrong row compares
        // unequal.
        for (size_t i = 0; i < l.size(); ++i)
        {
            l[i].key = keys[i];
            l[i].velocities[i] = 90;
            l[i].ratchets[5] = (std::uint8_t) (2 + i);
            l[i].volume = 0.5f + 0.1f * (float) i;
        }
        setLanes (l);
        processor->getUndoHistory().clear();
    }

    // Opens a chooser for the lane (-1 adds), clicks the key's row, runs meanwhile (the world
    // changing while the user looks) and clicks the action button.
    void choose (int lane, int key, const std::function<void()>& meanwhile = {})
    {
        host.openChooser (lane);
        auto* content = contentOf (host.chooser.getComponent());
        auto* list = childOf<juce::ListBox> (content);
        ASSERT_NE (list, nullptr);
        // Row and key differ by a constant only because the part has no kit and lists every drum
        // key; a kit with named drums would list fewer rows.
        const auto row = key - vesk::rules::firstNamedDrumKey;
        // The row is picked before meanwhile runs, so the change hits a chooser that already holds
        // a choice.
        clickRow (*list, row);
        // An empty std::function has to be skipped, as calling one throws.
        if (meanwhile)
            meanwhile();
        // triggerClick only posts the click, so nothing has happened to the lanes until settle()
        // returns.
        childOf<juce::Button> (content, 0)->triggerClick();
        settle();
        EXPECT_EQ (host.chooser.getComponent(), nullptr) << "the box goes after a choice";
    }
};

bool sameExceptKey (DrumLane a, const DrumLane& b)
{
    // The first lane is taken by value, so overwriting its key touches a copy and the comparison
    // covers all the other fields.
    a.key = b.key;
    return a == b;
}
} // namespace

TEST (DrumChooserChoice, AddsAndReplacesInKeyOrderAsOneUndoStep)
{
    struct Case
    {
        const char* what;
        int lane, key;
        std::vector<int> keys;
        int movedFrom, movedTo; // the replaced lane's rows before and after; -1 when adding
    };
    const Case cases[] = {
        { "added between two lanes", -1, 37, { 36, 37, 38, 42 }, -1, -1 },
        { "added after the last", -1, 81, { 36, 38, 42, 81 }, -1, -1 },
        { "added before the first", -1, 35, { 35, 36, 38, 42 }, -1, -1 },
        { "the kick replaced by a crash moves last", 0, 49, { 38, 42, 49 }, 0, 2 },
        { "the hat replaced by a side stick moves between", 2, 37, { 36, 37, 38 }, 2, 1 },
        { "the snare replaced in place", 1, 40, { 36, 40, 42 }, 1, 1 },
    };
    // Every case gets a fresh processor, so neither lanes nor undo steps carry over to the next
    // one.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MarkedDrums drums;
        const auto before = drums.lanes();
        drums.choose (c.lane, c.key);
        const auto after = drums.lanes();
        EXPECT_EQ (drums.keys(), c.keys);

        if (c.movedFrom >= 0)
        {
            // Replacing lane 0 (36) by 49 leaves 38, 42, 49, so the old row 0 must equal the new
            // row 2 in everything but the key.
            EXPECT_TRUE (sameExceptKey (after[(size_t) c.movedTo], before[(size_t) c.movedFrom]));
        }
        else
        {
            // The expected row comes from the expected keys: 37 in 36, 37, 38, 42 gives row 1.
            const auto added = std::find (c.keys.begin(), c.keys.end(), c.key) - c.keys.begin();
            DrumLane fresh;
            fresh.key = c.key;
            EXPECT_EQ (after[(size_t) added], fresh) << "a new lane has the defaults";
        }

        EXPECT_EQ (drums.undoName(), "Drum Pattern");
        ASSERT_TRUE (drums.processor->getUndoHistory().undo());
        EXPECT_EQ (drums.lanes(), before);
        // One undo restored the lanes; an empty history after it shows that the choice was not
        // split into several steps.
        EXPECT_FALSE (drums.processor->getUndoHistory().getManager().canUndo()) << "one step";
    }
}

TEST (DrumChooserChoice, AChoiceActsOnlyOnThePartAndLaneItWasOpenedFor)
{
    struct Case
    {
        const char* what;
        int lane, key;
        std::function<void (MarkedDrums&)> meanwhile;
        std::vector<int> keys;
    };
    // These lanes have default settings, since the cases compare keys only.
    const auto lanesWithKeys = [] (MarkedDrums& d, std::vector<int> keys)
    {
        std::vector<DrumLane> l;
        for (auto k : keys)
        {
            DrumLane lane;
            lane.key = k;
            l.push_back (lane);
        }
        d.setLanes (l);
    };
    // In the first case the chooser was opened for lane 2 (42), which is gone by the click, so 37
    // is added between 36 and 38 instead of overwriting a lane. In the second, row 2 still holds
    // 42 but row 1 now holds 39, so 40 is added and 39 stays.
    const Case cases[] = {
        { "a replace whose lane is gone adds", 2, 37, [&] (MarkedDrums& d) { lanesWithKeys (d, { 36, 38 }); }, { 36, 37, 38 } },
        { "a replace whose lane holds another drum adds", 1, 40,
          [&] (MarkedDrums& d) { lanesWithKeys (d, { 36, 39, 42 }); }, { 36, 39, 40, 42 } },
        { "a key another lane took meanwhile is not added twice", -1, 37,
          [&] (MarkedDrums& d) { lanesWithKeys (d, { 36, 37 }); }, { 36, 37 } },
        { "a replace to a key another lane took meanwhile", 0, 37,
          [&] (MarkedDrums& d) { lanesWithKeys (d, { 36, 37 }); }, { 36, 37 } },
        { "another part selected", -1, 37,
          [] (MarkedDrums& d)
          {
              ASSERT_TRUE (d.processor->addDrumPart());
              d.processor->selectPart (1);
          },
          { 36, 38, 42 } },
        { "a new template", -1, 37,
          [] (MarkedDrums& d)
          {
              d.processor->newTemplate();
              ASSERT_TRUE (d.processor->addDrumPart());
              d.processor->selectPart (0);
          },
          { -1 } }, // the new part as it came
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MarkedDrums drums;
        // The state is recorded after the change and before the action button is clicked, which is
        // what a refused choice must leave behind.
        std::vector<int> asItCame;
        std::vector<DrumLane> selectedAsItCame;
        drums.choose (c.lane, c.key, [&]
        {
            c.meanwhile (drums);
            asItCame = drums.keys();
            selectedAsItCame = drums.processor->getPartClamped (drums.processor->getSelectedPartIndex()).drumLanes;
        });
        // When the selection moved to another part, that part must not have received the drum
        // either.
        if (drums.processor->getSelectedPartIndex() != 0)
            EXPECT_EQ (drums.processor->getPartClamped (drums.processor->getSelectedPartIndex()).drumLanes, selectedAsItCame);
        drums.processor->selectPart (0);
        // The key list { -1 } is a marker for "unchanged since the click", used where the new
        // part's own keys are not spelled out in the table.
        EXPECT_EQ (drums.keys(), c.keys == std::vector<int> { -1 } ? asItCame : c.keys);
    }
}

TEST (DrumChooserChoice, APartWithSixtyFourLanesTakesNoMore)
{
    MarkedDrums drums;
    std::vector<DrumLane> full (GenerativePart::maxDrumLanes);
    for (size_t i = 0; i < full.size(); ++i)
        full[i].key = 40 + (int) i; // 40..103, so 35 is free
    drums.setLanes (full);
    drums.choose (-1, 35);
    EXPECT_EQ (drums.lanes(), full);
    // The last clearing was in the constructor, so this also relies on setLanes leaving no undo
    // step.
    EXPECT_FALSE (drums.processor->getUndoHistory().getManager().canUndo());

    // With 63 lanes there is room for exactly one, and 35 sorts ahead of 40 into the first row.
    full.pop_back();
    drums.setLanes (full);
    drums.choose (-1, 35);
    EXPECT_EQ (drums.lanes().size(), (size_t) GenerativePart::maxDrumLanes);
    EXPECT_EQ (drums.keys().front(), 35);
}
