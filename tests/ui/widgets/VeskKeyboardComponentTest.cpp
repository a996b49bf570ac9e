#include "ui/WidgetTestSupport.h"
#include "ui/widgets/VeskKeyboardComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace WidgetTest;

namespace
{
const juce::Colour partColours[] = { juce::Colour (0xffd02020), juce::Colour (0xff20c040), juce::Colour (0xff2040e0),
                                     juce::Colour (0xffe0c020) };
const juce::Colour green { 0xff4fd3ac };

// A keyboard on parts the test describes, with a clock the test sets.
struct Board
{
    juce::MidiKeyboardState state;
    int count = 4;
    int selected = 0;
    bool hasRange = false;
    int low = 0, high = 0;
    double nowMs = 1000.0;
    std::map<int, double> releaseOfChannel;
    std::vector<int> releaseChannelsAsked;
    VeskKeyboardComponent keyboard;

    Board() : keyboard (parts(), state, juce::KeyboardComponentBase::horizontalKeyboard, [this] { return nowMs; })
    {
        keyboard.setAvailableRange (36, 96);
        keyboard.setScrollButtonsVisible (false);
        keyboard.setKeyWidth (20.0f);
        keyboard.setSize (740, 80);
    }

    VeskKeyboardComponent::Parts parts()
    {
        VeskKeyboardComponent::Parts p;
        p.count = [this] { return count; };
        p.colour = [] (int i) { return partColours[i % 4]; };
        p.selected = [this] { return selected; };
        p.selectedRange = [this] (int& l, int& h)
        {
            l = low;
            h = high;
            return hasRange;
        };
        p.releaseSeconds = [this] (int channel)
        {
            releaseChannelsAsked.push_back (channel);
            const auto it = releaseOfChannel.find (channel);
            return it != releaseOfChannel.end() ? it->second : 0.3;
        };
        return p;
    }

    // The same keyboard drawn without any part: the framework's keys and the black outlines only.
    juce::Image bare()
    {
        const auto saved = count;
        count = 0;
        auto image = snapshot (keyboard);
        count = saved;
        return image;
    }

    // Points inside a key that no other key covers: a top and a bottom one and the middle.
    juce::Point<float> point (int note, float fractionDown) const
    {
        const auto r = keyboard.getRectangleForKey (note);
        const auto black = juce::MidiMessage::isMidiNoteBlack (note);
        return { black ? r.getCentreX() : r.getX() + 4.0f, r.getY() + r.getHeight() * fractionDown };
    }
};

// F (65) has no black key on its left; F# (66) is a black key.
constexpr int whiteNote = 65, blackNote = 66;
} // namespace

// Every part holding the key gets an equal band in its colour at 0.92, the lowest part on top.
TEST (VeskKeyboardComponent, PartStripes)
{
    struct Case
    {
        const char* name;
        std::vector<int> heldParts;
        // (fraction down the key, part expected there)
        std::vector<std::pair<float, int>> bands;
    };
    const Case cases[] = {
        { "one part", { 2 }, { { 0.1f, 2 }, { 0.5f, 2 }, { 0.9f, 2 } } },
        { "parts 3 and 1 give two halves, part 1 on top", { 3, 1 }, { { 0.2f, 1 }, { 0.4f, 1 }, { 0.6f, 3 }, { 0.8f, 3 } } },
        { "three parts", { 0, 2, 3 }, { { 0.15f, 0 }, { 0.5f, 2 }, { 0.85f, 3 } } },
    };
    for (const auto note : { whiteNote, blackNote })
        for (const auto& c : cases)
        {
            Board b;
            for (const auto part : c.heldParts)
                b.state.noteOn (part + 1, note, 1.0f);
            const auto base = b.bare();
            const auto drawn = snapshot (b.keyboard);
            for (const auto& [fraction, part] : c.bands)
            {
                const auto p = b.point (note, fraction);
                EXPECT_TRUE (near (at (drawn, p.x, p.y), over (at (base, p.x, p.y), partColours[part], 235 / 255.0f)))
                    << c.name << ", note " << note << " at " << fraction;
            }
            // The keys beside hold nothing.
            const auto beside = b.point (note - 2, 0.9f);
            EXPECT_EQ (at (drawn, beside.x, beside.y), at (base, beside.x, beside.y)) << c.name;
        }

    // A note on channel 5 (past the four parts) draws no stripe.
    Board b;
    b.state.noteOn (5, whiteNote, 1.0f);
    const auto p = b.point (whiteNote, 0.9f);
    EXPECT_EQ (at (snapshot (b.keyboard), p.x, p.y), at (b.bare(), p.x, p.y));
}

// After stop the held notes fade from 0.92 to 0 over the channel's release, at least 120 ms.
TEST (VeskKeyboardComponent, FlashesFadeOverTheReleaseTime)
{
    struct Case
    {
        double releaseSeconds;
        double durationMs;
    };
    for (const auto c : { Case { 0.05, 120.0 }, Case { 2.0, 2000.0 }, Case { 0.0, 120.0 }, Case { 0.5, 500.0 } })
    {
        Board b;
        b.releaseOfChannel[2] = c.releaseSeconds;
        b.state.noteOn (2, whiteNote, 1.0f);
        b.state.noteOn (2, 40, 1.0f);
        b.keyboard.collectTriggeredNotes();

        EXPECT_FALSE (b.state.isNoteOnForChannels (0xffff, whiteNote)) << "the state is reset";
        EXPECT_EQ (b.releaseChannelsAsked, (std::vector<int> { 2, 2 }));
        ASSERT_EQ (b.keyboard.getFlashes().size(), 2u);
        for (const auto& f : b.keyboard.getFlashes())
        {
            EXPECT_EQ (f.part, 1);
            EXPECT_DOUBLE_EQ (f.startMs, 1000.0);
            EXPECT_DOUBLE_EQ (f.durationMs, c.durationMs);
        }

        const auto base = b.bare();
        const auto p = b.point (whiteNote, 0.9f);
        for (const auto fraction : { 0.0, 0.5, 1.0, 1.5 })
        {
            b.nowMs = 1000.0 + fraction * c.durationMs;
            const auto alpha = (float) juce::roundToInt ((1.0 - std::min (1.0, fraction)) * 0.92 * 255.0) / 255.0f;
            EXPECT_TRUE (near (at (snapshot (b.keyboard), p.x, p.y), over (at (base, p.x, p.y), partColours[1], alpha)))
                << "release " << c.releaseSeconds << " at " << fraction;
        }

        // The repaint timer drops the finished flashes.
        b.nowMs = 1000.0 + c.durationMs - 1.0;
        pump (80);
        EXPECT_EQ (b.keyboard.getFlashes().size(), 2u) << "still fading";
        b.nowMs = 1000.0 + c.durationMs;
        pump (80);
        EXPECT_TRUE (b.keyboard.getFlashes().empty());
    }
}

TEST (VeskKeyboardComponent, FlashesBesideHeldNotes)
{
    // A new flash for the same note and part replaces the older one.
    Board b;
    b.state.noteOn (1, whiteNote, 1.0f);
    b.state.noteOn (2, whiteNote, 1.0f);
    b.keyboard.collectTriggeredNotes();
    b.nowMs = 1100.0;
    b.state.noteOn (1, whiteNote, 1.0f);
    b.keyboard.collectTriggeredNotes();
    ASSERT_EQ (b.keyboard.getFlashes().size(), 2u);
    EXPECT_EQ (b.keyboard.getFlashes()[0].part, 1) << "the older flash of the other part keeps its place";
    EXPECT_EQ (b.keyboard.getFlashes()[1].part, 0);
    EXPECT_DOUBLE_EQ (b.keyboard.getFlashes()[1].startMs, 1100.0);

    // Part 1 (index 1) holds the note again while its flash fades: one full band at 0.92, not two.
    b.state.noteOn (2, whiteNote, 1.0f);
    b.nowMs = 1100.0; // part 0's flash at its start, part 1's is 100 ms into 300
    const auto base = b.bare();
    const auto drawn = snapshot (b.keyboard);
    const auto top = b.point (whiteNote, 0.2f), bottom = b.point (whiteNote, 0.8f);
    EXPECT_TRUE (near (at (drawn, top.x, top.y), over (at (base, top.x, top.y), partColours[0], 235 / 255.0f)));
    EXPECT_TRUE (near (at (drawn, bottom.x, bottom.y), over (at (base, bottom.x, bottom.y), partColours[1], 235 / 255.0f)));

    // Only parts that exist are collected, and every held note of theirs is.
    Board few;
    few.count = 2;
    few.state.noteOn (1, 36, 1.0f);
    few.state.noteOn (2, 127, 1.0f);
    few.state.noteOn (3, 60, 1.0f);
    few.keyboard.collectTriggeredNotes();
    ASSERT_EQ (few.keyboard.getFlashes().size(), 2u);
    EXPECT_EQ (few.keyboard.getFlashes()[0].note, 36);
    EXPECT_EQ (few.keyboard.getFlashes()[1].note, 127);
    EXPECT_FALSE (few.state.isNoteOn (3, 60)) << "the whole state is reset";
}

// The selected part's range washes its keys in its colour (0.3 on white keys, 0.4 on black).
TEST (VeskKeyboardComponent, RangeWashAndHighlight)
{
    struct Case
    {
        const char* name;
        int count;
        bool hasRange;
        int low, high;
        int note;
        float alpha; // 0: unchanged
    };
    const Case cases[] = {
        { "inside", 3, true, 48, 84, 60 + 5, 0.3f },
        { "black inside", 3, true, 48, 84, 66, 0.4f },
        { "the low end", 3, true, 48, 84, 48, 0.3f },
        { "the high end", 3, true, 48, 84, 84, 0.3f },
        { "below", 3, true, 48, 84, 47, 0.0f },
        { "above", 3, true, 48, 84, 86, 0.0f },
        { "no range (a MIDI part of 0..0)", 3, false, 0, 0, 65, 0.0f },
        { "no parts", 0, true, 48, 84, 65, 0.0f },
    };
    for (const auto& c : cases)
    {
        Board b;
        b.selected = 2;
        b.count = c.count;
        b.hasRange = false;
        const auto base = snapshot (b.keyboard);
        b.hasRange = c.hasRange;
        b.low = c.low;
        b.high = c.high;
        const auto drawn = snapshot (b.keyboard);
        const auto p = b.point (c.note, 0.9f * (juce::MidiMessage::isMidiNoteBlack (c.note) ? 0.5f : 1.0f));
        const auto expected = c.alpha > 0.0f ? over (at (base, p.x, p.y), partColours[2], c.alpha) : at (base, p.x, p.y);
        EXPECT_TRUE (near (at (drawn, p.x, p.y), expected)) << c.name;
    }

    // The wash follows the range at once (each paint asks again).
    Board b;
    b.hasRange = true;
    b.low = 48;
    b.high = 60;
    const auto p = b.point (65, 0.9f);
    const auto outside = at (snapshot (b.keyboard), p.x, p.y);
    b.high = 70;
    EXPECT_NE (at (snapshot (b.keyboard), p.x, p.y), outside);

    // The highlighted key is green; −1 draws none.
    Board h;
    const auto before = snapshot (h.keyboard);
    h.keyboard.setHighlightedNote (65);
    EXPECT_EQ (h.keyboard.getHighlightedNote(), 65);
    auto drawn = snapshot (h.keyboard);
    EXPECT_TRUE (near (at (drawn, p.x, p.y), over (at (before, p.x, p.y), green, 191 / 255.0f)));
    const auto edge = h.keyboard.getRectangleForKey (65);
    EXPECT_TRUE (near (at (drawn, edge.getX() + 0.5f, edge.getBottom() - 0.5f), green));
    const auto black = h.point (66, 0.4f);
    h.keyboard.setHighlightedNote (66);
    drawn = snapshot (h.keyboard);
    EXPECT_TRUE (near (at (drawn, black.x, black.y), over (at (before, black.x, black.y), green, 217 / 255.0f)));
    EXPECT_EQ (at (drawn, p.x, p.y), at (before, p.x, p.y));
    h.keyboard.setHighlightedNote (-1);
    drawn = snapshot (h.keyboard);
    EXPECT_EQ (at (drawn, black.x, black.y), at (before, black.x, black.y));
}

namespace
{
// The old picture with the areas a repaint asked for painted again, as the screen would show it.
void repaintAreas (juce::Image& shown, VeskKeyboardComponent& keyboard, const std::vector<juce::Rectangle<int>>& areas)
{
    juce::RectangleList<int> dirty;
    for (const auto& a : areas)
        dirty.add (a);
    if (dirty.isEmpty())
        return;
    juce::Graphics g (shown);
    g.reduceClipRegion (dirty);
    keyboard.paintEntireComponent (g, true);
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}
} // namespace

// Each tick repaints only what changed: nothing while nothing lights, a key's own bounds when its
// parts or its fade change, the whole keyboard when what every key shares changes. The old
// picture with those areas repainted is the picture a full paint gives.
TEST (VeskKeyboardComponent, RepaintsOnlyTheKeysWhoseLightChanged)
{
    constexpr int whole = -1;
    struct Step
    {
        const char* name;
        std::function<void (Board&)> act;
        std::vector<int> keys; // the keys repainted, or { whole }
    };
    const std::vector<Step> steps = {
        { "idle", [] (Board&) {}, {} },
        { "idle again", [] (Board& b) { b.nowMs += 33.0; }, {} },
        { "part 2 holds a key", [] (Board& b) { b.state.noteOn (2, whiteNote, 1.0f); }, { whiteNote } },
        { "still held", [] (Board& b) { b.nowMs += 33.0; }, {} },
        { "part 3 joins", [] (Board& b) { b.state.noteOn (3, whiteNote, 1.0f); }, { whiteNote } },
        { "a black key", [] (Board& b) { b.state.noteOn (1, blackNote, 1.0f); }, { blackNote } },
        { "stop: the keys fade", [] (Board& b) { b.keyboard.collectTriggeredNotes(); }, { whiteNote, blackNote } },
        { "fading", [] (Board& b) { b.nowMs += 100.0; }, { whiteNote, blackNote } },
        { "the fades end", [] (Board& b) { b.nowMs += 1000.0; }, { whiteNote, blackNote } },
        { "faded", [] (Board& b) { b.nowMs += 33.0; }, {} },
        { "a range", [] (Board& b) { b.hasRange = true, b.low = 48, b.high = 60; }, { whole } },
        { "the range steady", [] (Board&) {}, {} },
        { "the range grows", [] (Board& b) { b.high = 72; }, { whole } },
        { "another part selected", [] (Board& b) { b.selected = 2; }, { whole } },
        { "a part fewer", [] (Board& b) { b.count = 3; }, { whole } },
        { "idle at last", [] (Board& b) { b.nowMs += 33.0; }, {} },
    };

    Board b;
    b.releaseOfChannel[2] = b.releaseOfChannel[3] = b.releaseOfChannel[1] = 0.5;
    b.keyboard.updateLights();
    auto shown = snapshot (b.keyboard);
    for (const auto& step : steps)
    {
        step.act (b);
        const auto areas = b.keyboard.updateLights();
        std::vector<juce::Rectangle<int>> expected;
        for (const auto key : step.keys)
            expected.push_back (key == whole ? b.keyboard.getLocalBounds()
                                             : b.keyboard.getRectangleForKey (key).getSmallestIntegerContainer());
        EXPECT_EQ (areas, expected) << step.name;

        repaintAreas (shown, b.keyboard, areas);
        EXPECT_EQ (differingPixels (shown, snapshot (b.keyboard)), 0) << step.name;
    }
}
