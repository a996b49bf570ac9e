/*
 * Drives a PartRangeStrip with made-up mouse events on a real processor and checks what comes
 * back: parameter values, host gestures, undo steps, scroll position, cursor and painted pixels.
 * Each test builds a Rig, turns notes and rows into points with at() and edge(), and passes those
 * through press(), moveTo() and release() in that order, as a real drag would arrive. A
 * GestureCounter listens beside it where the pairing of gesture begins and ends matters. Selection
 * is state shared through the processor, so a test selects a part before it sets or reads that
 * part's parameters. Most cases sit in tables whose rows either get a fresh Rig or build on the
 * state the row before left.
 */
#include "ui/WidgetTestSupport.h"
#include "editor/ProcessorPartBindings.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/UndoHistory.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using namespace WidgetTest;
using ProcessorTest::part;
using ProcessorTest::plain;
using ProcessorTest::setPlain;

namespace
{
// Counts the change gestures the strip opens and closes on each host parameter.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // Registers on every parameter, and the destructor takes each registration back, because the
    // parameters keep plain pointers to their listeners. A counter therefore has to be declared
    // after the Rig whose processor it watches, so that it is destroyed first.
    explicit GestureCounter (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* param : processor.getParameters())
            param->addListener (this);
    }
    ~GestureCounter() override
    {
        for (auto* param : processor.getParameters())
            param->removeListener (this);
    }
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override
    {
        // The index is the parameter's place in the processor's list. The cast result is used
        // unchecked, so every parameter that sends a gesture has to be a RangedAudioParameter,
        // which is what carries the ID used as the key.
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
        (starting ? begins : ends)[param->getParameterID()]++;
    }

    juce::AudioProcessor& processor;
    // An entry appears only at a parameter's first gesture. Comparing a whole map with { low, high
    // } thus also proves that no other parameter had a gesture.
    std::map<juce::String, int> begins, ends;
};

// The strip on a processor with a made template, over a keyboard of all 128 keys laid out
// 10 px a white key, as the editor lays them out.
struct Rig
{
    // The order of these members matters: the keyboard uses the processor's keyboardState, the
    // model refers to the processor, and the strip refers to the model and the keyboard. They are
    // built in this order and destroyed in reverse, so nothing outlives what it refers to. The
    // strip is held by pointer so that a test can destroy it early.
    std::unique_ptr<VeskSamplerAudioProcessor> p;
    VeskKeyboardComponent keyboard;
    ProcessorPartRangeModel model;
    std::unique_ptr<PartRangeStrip> strip;

    // The default height of 56 px holds four rows of 14 px, so up to four parts need no scrollbar;
    // tests of scrolling pass more parts and a smaller height.
    explicit Rig (int parts, int height = 56)
        : p (ProcessorTest::withParts (parts)),
          keyboard (makeKeyboardParts (*p), p->keyboardState, juce::KeyboardComponentBase::horizontalKeyboard),
          model (*p)
    {
        keyboard.setScrollButtonsVisible (false);
        // The 128 keys include 75 white ones, which at 10 px take 750 px and so fit in the 760 px
        // given below. Every key then has a fixed x that the tests can count on.
        keyboard.setKeyWidth (10.0f);
        keyboard.setBounds (0, 0, 760, 60);
        strip = std::make_unique<PartRangeStrip> (model, keyboard);
        strip->setSize (760, height);
    }

    // A point inside the key that noteAtX reads as that key, on a row.
    juce::Point<float> at (int note, int row = 0) const
    {
        // Black keys overlap their white neighbours, so the centre is used for white keys only and
        // a point 1 px inside the right edge for black ones. NoteAxisAndHits checks the trip back
        // through noteAtX for both kinds.
        const auto r = keyboard.getRectangleForKey (note);
        const auto x = juce::MidiMessage::isMidiNoteBlack (note) ? r.getRight() - 1.0f : r.getCentreX();
        // Subtracting the scroll keeps the point on the asked row after scrolling; + 5 lands
        // inside the 14 px row. This reads the strip, so it can't be called once the strip has
        // been reset.
        return { x, (float) (row * PartRangeStrip::rowPitch - strip->getScrollY() + 5) };
    }
    // The left edge of a key. A range includes its high note, so its high end is drawn at the
    // start of the next key: for 48..84 the ends are edge (48) and edge (85).
    juce::Point<float> edge (int note, int row = 0) const
    {
        return { keyboard.getKeyStartPosition (note), (float) (row * PartRangeStrip::rowPitch - strip->getScrollY() + 5) };
    }

    int value (const char* id) const { return juce::roundToInt (plain (*p, id)); }
    void press (juce::Point<float> where, juce::ModifierKeys mods = left) { strip->mouseDown (mouseEvent (*strip, where, mods)); }
    void moveTo (juce::Point<float> where) { strip->mouseDrag (mouseEvent (*strip, where, left)); }
    void release (juce::Point<float> where) { strip->mouseUp (mouseEvent (*strip, where, left)); }
    juce::String undoName() const { return p->getUndoHistory().getManager().getUndoDescription(); }
};

// These parameters stand for whichever part is selected, so the same ID reaches another part after
// selectPart().
const char* const low = "generativePitchRangeLow";
const char* const high = "generativePitchRangeHigh";
const char* const octave = "generativeMidiOctaveShift";
} // namespace

// Checks the mapping from pixels to notes, range zones and rows without any drag. Three rows take
// 42 of the 56 px, so no scroll offset enters into it.
TEST (PartRangeStrip, NoteAxisAndHits)
{
    Rig r (3);
    for (const auto note : { 0, 1, 47, 48, 60, 61, 66, 127 })
        EXPECT_EQ (r.strip->noteAtX ((int) r.at (note).x), note) << note;
    EXPECT_EQ (r.strip->noteAtX (-50), 0);
    EXPECT_EQ (r.strip->noteAtX (5000), 127) << "past the right edge, the last key";

    struct Hit
    {
        float x;
        int lowNote, highNote, mode;
    };
    // Each end can be grabbed up to 6 px to either side. At 7 px the result depends on the side:
    // outside the range it is none, inside it is moveRange.
    const auto xl = r.keyboard.getKeyStartPosition (48), xh = r.keyboard.getKeyStartPosition (85);
    const Hit hits[] = {
        { xl, 48, 84, PartRangeStrip::lowEnd },
        { xl - 6, 48, 84, PartRangeStrip::lowEnd },
        { xl + 6, 48, 84, PartRangeStrip::lowEnd },
        { xl - 7, 48, 84, PartRangeStrip::none },
        { xl + 7, 48, 84, PartRangeStrip::moveRange },
        { xh, 48, 84, PartRangeStrip::highEnd },
        { xh + 6, 48, 84, PartRangeStrip::highEnd },
        { xh + 7, 48, 84, PartRangeStrip::none },
        { xh - 7, 48, 84, PartRangeStrip::moveRange },
        // A one-note range: within 6 px of both ends the low end wins.
        { r.keyboard.getKeyStartPosition (60) + 2, 60, 60, PartRangeStrip::lowEnd },
        { r.keyboard.getKeyStartPosition (61) + 2, 60, 60, PartRangeStrip::highEnd },
    };
    for (const auto& h : hits)
        EXPECT_EQ (r.strip->hitRange ((int) h.x, h.lowNote, h.highNote), h.mode) << h.x << " on " << h.lowNote << ".." << h.highNote;

    // With no parts there is no row to give, hence -1. Otherwise the row is clamped to those that
    // exist: -20 gives row 0, 15 / 14 gives row 1, and 500 gives the last of three, row 2.
    Rig none (0);
    EXPECT_EQ (none.strip->rowAt (5), -1);
    EXPECT_EQ (r.strip->rowAt (-20), 0);
    EXPECT_EQ (r.strip->rowAt (15), 1);
    EXPECT_EQ (r.strip->rowAt (500), 2);
}

// Ten parts in a 70 px strip: content 140, maxScroll 70, thumb 35.
TEST (PartRangeStrip, Scrolling)
{
    Rig r (10, 70);
    auto bar = r.strip->scrollbarGeometry();
    ASSERT_TRUE (bar.exists);
    EXPECT_FLOAT_EQ (bar.maxScroll, 70.0f);
    EXPECT_FLOAT_EQ (bar.thumbHeight, 35.0f);
    EXPECT_EQ (bar.track, juce::Rectangle<float> (749.0f, 0.0f, 8.0f, 70.0f));

    struct Wheel
    {
        float delta;
        int scrollY;
    };
    // The rows build on each other, at 56 px a wheel unit with a negative delta scrolling down: 0
    // + 56 = 56, 56 - 28 = 28, 28 + 112 is clamped to 70, 70 - 280 is clamped to 0, and the last
    // moves by just 0.56 px, which leaves 0.
    for (const auto w : { Wheel { -1.0f, 56 }, Wheel { 0.5f, 28 }, Wheel { -2.0f, 70 }, Wheel { 5.0f, 0 }, Wheel { -0.01f, 0 } })
    {
        juce::MouseWheelDetails d {};
        d.deltaY = w.delta;
        r.strip->mouseWheelMove (mouseEvent (*r.strip, { 100, 10 }, {}), d);
        EXPECT_EQ (r.strip->getScrollY(), w.scrollY) << w.delta;
    }

    // A press below the thumb jumps there; dragging the thumb moves with the grab point.
    r.press ({ 752, 60 });
    // The jump takes the thumb to the end of its travel, top at 35, so the press at 60 holds it 25
    // px down. Moving to 39 puts the top at 14, and 14 / 35 of the 70 px maxScroll is 28.
    EXPECT_TRUE (r.strip->isDraggingScrollbar());
    EXPECT_EQ (r.strip->getScrollY(), 70);
    r.moveTo ({ 752, 25 + 14 }); // grabbed 25 px below the thumb's top: 14 of 35 px of travel
    EXPECT_EQ (r.strip->getScrollY(), 28);
    r.moveTo ({ 752, -100 });
    EXPECT_EQ (r.strip->getScrollY(), 0);
    r.release ({ 752, -100 });
    EXPECT_FALSE (r.strip->isDraggingScrollbar());
    EXPECT_EQ (r.p->getSelectedPartIndex(), 0) << "the scrollbar selects no part";
    // A press on the thumb itself grabs it without a jump.
    r.press ({ 752, 10 });
    EXPECT_EQ (r.strip->getScrollY(), 0);
    r.release ({ 752, 10 });

    // Selecting part 9 elsewhere scrolls it fully into view on the next tick; part 0 back.
    struct Select
    {
        int part, scrollY;
    };
    // The strip scrolls only as far as it must, from where the last row left it. Part 9 ends at
    // 140, so 140 - 70 = 70; part 4 starts at 56, above the view, so 56; part 5 ends at 84, below
    // a view of 0..70, so 84 - 70 = 14.
    for (const auto s : { Select { 9, 70 }, Select { 4, 56 }, Select { 0, 0 }, Select { 5, 14 } })
    {
        r.p->selectPart (s.part);
        r.strip->timerCallback();
        EXPECT_EQ (r.strip->getScrollY(), s.scrollY) << s.part;
    }

    // Rows that fit leave no scrollbar, and a shrunk template clamps the scroll.
    Rig fits (3, 70);
    EXPECT_FALSE (fits.strip->scrollbarGeometry().exists);
    // At 200 px the strip is taller than its 140 px of rows, so the 14 px of scroll left by part 5
    // has to fall to 0.
    r.strip->setSize (760, 200);
    EXPECT_EQ (r.strip->getScrollY(), 0);
    EXPECT_FALSE (r.strip->scrollbarGeometry().exists);
}

// Each drag is one undo step named after what it does, with one gesture per parameter it edits.
TEST (PartRangeStrip, RangeDragsAreNamedUndoSteps)
{
    struct Case
    {
        const char* name;
        std::function<juce::Point<float> (Rig&)> from;
        int toNote;
        const char* step;
        int lowAfter, highAfter;
    };
    // A dragged end takes the note under the pointer but stops one note short of the other end: 83
    // against 84, 49 against 48. A move keeps the width of 36 notes and limits the shift instead:
    // from 60 to 127 asks for +67 but gets +43, giving 91..127.
    const Case cases[] = {
        { "low end up", [] (Rig& r) { return r.edge (48); }, 60, "Range Low", 60, 84 },
        { "low end past the high end", [] (Rig& r) { return r.edge (48); }, 100, "Range Low", 83, 84 },
        { "low end down", [] (Rig& r) { return r.edge (48); }, 30, "Range Low", 30, 84 },
        { "high end up", [] (Rig& r) { return r.edge (85); }, 96, "Range High", 48, 96 },
        { "high end below the low end", [] (Rig& r) { return r.edge (85); }, 10, "Range High", 48, 49 },
        { "move right", [] (Rig& r) { return r.at (60); }, 72, "Move Range", 60, 96 },
        { "move right to the top", [] (Rig& r) { return r.at (60); }, 127, "Move Range", 91, 127 },
        { "move left to the bottom", [] (Rig& r) { return r.at (60); }, 0, "Move Range", 0, 36 },
    };
    for (const auto& c : cases)
    {
        Rig r (2);
        ASSERT_EQ (r.value (low), 48);
        ASSERT_EQ (r.value (high), 84);
        GestureCounter gestures (*r.p);
        int changed = 0;
        r.strip->onRangeChanged = [&] { ++changed; };

        r.press (c.from (r));
        EXPECT_NE (r.strip->getDragMode(), 0) << c.name;
        r.moveTo (r.at (c.toNote + 1 > 127 ? 127 : c.toNote));
        r.moveTo (r.at (c.toNote));
        r.release (r.at (c.toNote));

        EXPECT_EQ (r.value (low), c.lowAfter) << c.name;
        EXPECT_EQ (r.value (high), c.highAfter) << c.name;
        // Two calls are expected for the two moves above, although both land on the same note.
        EXPECT_EQ (changed, 2) << c.name;
        // Both ends get a gesture even when the drag edits one of them, and it spans the whole
        // drag rather than each move.
        EXPECT_EQ (gestures.begins, (std::map<juce::String, int> { { low, 1 }, { high, 1 } })) << c.name;
        EXPECT_EQ (gestures.ends, gestures.begins) << c.name;
        EXPECT_EQ (r.undoName(), c.step) << c.name;

        EXPECT_TRUE (r.p->getUndoHistory().undo()) << c.name;
        EXPECT_EQ (r.value (low), 48) << c.name << ": one undo restores both ends";
        EXPECT_EQ (r.value (high), 84) << c.name;
        // This holds only if building the Rig left the history empty, so that the drag was its
        // sole step.
        EXPECT_FALSE (r.p->getUndoHistory().getManager().canUndo()) << c.name << ": a single step";
    }
}

// On a MIDI part a drag anywhere along the row shifts the octave, by the keys travelled divided by
// 12, rounded, and limited to -4..4.
TEST (PartRangeStrip, OctaveDragOnAMidiPart)
{
    struct Case
    {
        int startOctave, keys, octaveAfter;
    };
    // Halves round to the even octave: 6 keys (0.5) give 0, 18 (1.5) give 2 and 30 (2.5) also give
    // 2, while 7 keys (0.58) give 1. The last four rows reach the limits: 3 + 2 stops at 4, and 1
    // - 5 lands on -4 exactly.
    const Case cases[] = {
        { 0, 18, 2 }, { 0, 6, 0 }, { 0, 30, 2 }, { 0, -18, -2 }, { 0, 7, 1 }, { 0, -6, 0 },
        { 3, 24, 4 }, { -3, -24, -4 }, { 1, -60, -4 }, { 0, 60, 4 },
    };
    for (const auto& c : cases)
    {
        Rig r (2);
        {
            const VeskSamplerAudioProcessor::EngineEditScope scope (*r.p);
            part (*r.p, 1).kind = PartKind::Midi;
        }
        r.p->selectPart (1);
        setPlain (*r.p, octave, (float) c.startOctave);
        // Drops the step that setting the start octave may have made, so that the undo below can
        // only take back the drag.
        r.p->getUndoHistory().clear();
        GestureCounter gestures (*r.p);
        int shifted = 0;
        r.strip->onOctaveShifted = [&] { ++shifted; };

        r.press (r.at (60, 1));
        EXPECT_EQ (r.strip->getDragMode(), PartRangeStrip::shiftOctave);
        r.moveTo (r.at (60 + c.keys, 1));
        r.release (r.at (60 + c.keys, 1));
        EXPECT_EQ (r.value (octave), c.octaveAfter) << c.startOctave << " + " << c.keys << " keys";
        // The callback comes once for the one move, even in rows where the octave stays as it was.
        EXPECT_EQ (shifted, 1);
        EXPECT_EQ (gestures.begins, (std::map<juce::String, int> { { octave, 1 } }));
        EXPECT_EQ (gestures.ends, gestures.begins);
        // A drag of 6 keys from 0 leaves the octave at 0, so there is no change whose undo could
        // be seen.
        if (c.octaveAfter != c.startOctave)
        {
            EXPECT_EQ (r.undoName(), "Shift Octave");
            r.p->getUndoHistory().undo();
            EXPECT_EQ (r.value (octave), c.startOctave);
        }
    }
}

// The string of calls records order as well as count: the part is selected before the right click
// is reported, so a menu opened there would already concern the clicked part.
TEST (PartRangeStrip, ClicksSelectAndRightClicksStartNoDrag)
{
    Rig r (3);
    juce::String calls;
    r.strip->onPartSelected = [&] { calls << "selected "; };
    r.strip->onRightClick = [&] { calls << "right "; };
    GestureCounter gestures (*r.p);

    r.press (r.at (60, 2), right);
    EXPECT_EQ (calls, "selected right ");
    EXPECT_EQ (r.p->getSelectedPartIndex(), 2);
    EXPECT_EQ (r.strip->getDragMode(), 0);
    r.release (r.at (60, 2));
    EXPECT_TRUE (gestures.begins.empty());

    // A right click on the selected row calls only onRightClick; a left click on another row
    // selects it and may start a drag at once.
    calls.clear();
    r.press (r.at (60, 2), right);
    r.release (r.at (60, 2));
    EXPECT_EQ (calls, "right ");
    calls.clear();
    r.press (r.at (60, 0));
    EXPECT_EQ (calls, "selected ");
    EXPECT_EQ (r.p->getSelectedPartIndex(), 0);
    EXPECT_EQ (r.strip->getDragMode(), PartRangeStrip::moveRange);
    r.release (r.at (60, 0));
    // A press outside the range starts nothing.
    r.press (r.at (10, 0));
    EXPECT_EQ (r.strip->getDragMode(), 0);
    r.release (r.at (10, 0));
    // Of all the presses here only the left one on row 0 opened a gesture, and it did so although
    // the pointer never moved before the release.
    EXPECT_EQ (gestures.begins[low], 1);
    EXPECT_EQ (gestures.ends[low], 1);
}

// A drag cut short (the strip hidden or destroyed before the release, as when the window closes)
// still ends its gestures and its undo step.
TEST (PartRangeStrip, ADragThatNeverEnds)
{
    for (const auto hide : { true, false })
    {
        Rig r (2);
        GestureCounter gestures (*r.p);
        // A juce::Component starts out invisible, and setVisible does nothing when the state is
        // unchanged. Without this line hiding the strip later could pass unnoticed by it.
        r.strip->setVisible (true);
        r.press (r.edge (48));
        r.moveTo (r.at (55));
        if (hide)
            r.strip->setVisible (false);
        else
            r.strip.reset();
        EXPECT_EQ (gestures.ends, gestures.begins) << (hide ? "hidden" : "destroyed");
        // Keeps the comparison above from passing on two empty maps.
        EXPECT_EQ (gestures.begins[low], 1);
        EXPECT_EQ (r.value (low), 55);

        // The history is not left nested: a later edit makes a step of its own.
        EXPECT_EQ (r.undoName(), "Range Low");
        auto* gain = r.p->parameters.getParameter ("generativePartGain");
        gain->beginChangeGesture();
        gain->setValueNotifyingHost (0.2f);
        gain->endChangeGesture();
        EXPECT_NE (r.undoName(), "Range Low") << (hide ? "hidden" : "destroyed");
        // The first undo takes back the gain edit and the second the range drag, so low returns to
        // 48 only if the two stayed separate steps.
        r.p->getUndoHistory().undo();
        r.p->getUndoHistory().undo();
        EXPECT_EQ (r.value (low), 48);
        // Only the hidden strip can still receive a release; in the other pass it is gone, and
        // both at() and release() would go through a null pointer.
        if (hide)
        {
            r.release (r.at (55));
            EXPECT_EQ (gestures.ends, gestures.begins) << "a late release ends nothing twice";
        }
    }
}

// Twelve rows need 168 px of a 70 px strip, so the scrollbar zone exists. All points are worked
// out once at scroll 0, and the parts selected are 0 and 1, which are in view there.
TEST (PartRangeStrip, CursorsPerZone)
{
    Rig r (12, 70);
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*r.p);
        part (*r.p, 1).kind = PartKind::Midi;
    }
    using C = juce::MouseCursor;
    struct Case
    {
        const char* name;
        int selected;
        juce::Point<float> at;
        C::StandardCursorType cursor;
        bool scrollbarHovered;
    };
    // Drag cursors belong to the selected row alone: note 66 on row 2 shows the normal one while
    // part 0 is selected. A selected MIDI row offers the hand at note 20 too, since its drag does
    // not depend on a range.
    const Case cases[] = {
        { "scrollbar zone", 0, { 750, 30 }, C::UpDownResizeCursor, true },
        { "just left of the zone", 0, { 743, 5 }, C::NormalCursor, false },
        { "low end", 0, r.edge (48), C::LeftRightResizeCursor, false },
        { "high end", 0, r.edge (85), C::LeftRightResizeCursor, false },
        { "middle", 0, r.at (66), C::DraggingHandCursor, false },
        { "outside the range", 0, r.at (20), C::NormalCursor, false },
        { "another row", 0, r.at (66, 2), C::NormalCursor, false },
        { "a selected MIDI row", 1, r.at (20, 1), C::DraggingHandCursor, false },
    };
    for (const auto& c : cases)
    {
        r.p->selectPart (c.selected);
        r.strip->mouseMove (mouseEvent (*r.strip, c.at, {}));
        EXPECT_TRUE (r.strip->getMouseCursor() == C (c.cursor)) << c.name;
        EXPECT_EQ (r.strip->isScrollbarHovered(), c.scrollbarHovered) << c.name;
    }
    // Hovers over the scrollbar first, so that the exit has a hover state and a resize cursor to
    // clear.
    r.strip->mouseMove (mouseEvent (*r.strip, { 750, 30 }, {}));
    r.strip->mouseExit (mouseEvent (*r.strip, { 800, 30 }, {}));
    EXPECT_FALSE (r.strip->isScrollbarHovered());
    EXPECT_TRUE (r.strip->getMouseCursor() == C (C::NormalCursor));
}

// A Drum part plays the keys of its lanes, whatever its pitch range says: its row's bar spans
// the lowest to the highest lane key, selected or not, and so does the keyboard's wash; a Drum
// part without lanes has no bar and no wash.
TEST (PartRangeStrip, ADrumPartShowsTheKeysItsLanesPlay)
{
    Rig r (1);
    ASSERT_TRUE (r.p->addDrumPart());
    auto& drums = part (*r.p, 1);
    // The lane keys are out of order on purpose of the check: neither the first nor the last lane
    // gives the span, 36..42, so it has to come from a search for the lowest and highest.
    drums.drumLanes.resize (3);
    drums.drumLanes[0].key = 42;
    drums.drumLanes[1].key = 36;
    drums.drumLanes[2].key = 38;
    drums.pitchRangeLow = 48;
    drums.pitchRangeHigh = 84;
    const auto rowOf = [&] (int row, int note)
    {
        const auto image = snapshot (*r.strip);
        // The strip leaves its background transparent, so an alpha above 0 means a bar was painted
        // at that key. Two rows never scroll, which is why no scroll offset is taken off here.
        return image.getPixelAt ((int) r.keyboard.getRectangleForKey (note).getCentreX(), row * PartRangeStrip::rowPitch + 6).getAlpha();
    };

    for (const auto selected : { 0, 1 })
    {
        SCOPED_TRACE (selected);
        r.p->selectPart (selected);
        // Sets the selected part's range to 48..84. In the second pass that is the drum part
        // itself, whose bar must still ignore it.
        setPlain (*r.p, low, 48.0f);
        setPlain (*r.p, high, 84.0f);
        for (const auto note : { 36, 37, 40, 42 })
            EXPECT_GT (rowOf (1, note), 0) << note << " is in the lanes' span";
        for (const auto note : { 35, 43, 48, 60, 84 })
            EXPECT_EQ (rowOf (1, note), 0) << note << " is outside the lanes' span";
        EXPECT_GT (rowOf (0, 60), 0) << "the other part keeps its pitch range";
    }

    int washLow = -1, washHigh = -1;
    ASSERT_TRUE (makeKeyboardParts (*r.p).selectedRange (washLow, washHigh));
    EXPECT_EQ (washLow, 36);
    EXPECT_EQ (washHigh, 42);

    // Part 1 is still selected from the loop's last pass, so the wash asked for here is the drum
    // part's own.
    drums.drumLanes.clear();
    EXPECT_FALSE (makeKeyboardParts (*r.p).selectedRange (washLow, washHigh));
    for (const auto note : { 36, 42, 60 })
        EXPECT_EQ (rowOf (1, note), 0) << note;
}

// The timer repaints the strip only when something it draws changed: a steady strip is left alone.
TEST (PartRangeStrip, RepaintsOnlyWhenWhatItDrawsChanged)
{
    Rig r (4);
    struct Step
    {
        const char* name;
        std::function<void (Rig&)> act;
        bool repainted;
    };
    // The steps share one Rig and run in order. Each refresh() takes in the change before it, so a
    // "steady" step checks that nothing is left over, and setting 0.25 a second time counts as no
    // change.
    const std::vector<Step> steps = {
        { "first tick", [] (Rig&) {}, true },
        { "steady", [] (Rig&) {}, false },
        { "another part selected", [] (Rig& g) { g.p->selectPart (2); }, true },
        { "steady again", [] (Rig&) {}, false },
        { "the selected part's low note", [] (Rig& g) { g.p->parameters.getParameter (low)->setValueNotifyingHost (0.25f); }, true },
        { "the same value again", [] (Rig& g) { g.p->parameters.getParameter (low)->setValueNotifyingHost (0.25f); }, false },
        { "taller", [] (Rig& g) { g.strip->setSize (760, 90); }, true },
        { "a part more", [] (Rig& g) { g.p->addPart(); }, true },
        { "steady at last", [] (Rig&) {}, false },
    };
    for (const auto& step : steps)
    {
        step.act (r);
        EXPECT_EQ (r.strip->refresh(), step.repainted) << step.name;
    }
}
