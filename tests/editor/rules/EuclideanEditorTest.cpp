// The Euclidean editor on the demo's kick lane: live edits and their limits, "Apply to grid" and
// "Turn off" on the Part's cases, a drag as one undo step, the lane it opened for changing under it,
// its layout, and the engine playing the same steps before and after "Apply to grid".

#include "editor/rules/DrumCallOutTestHost.h"

#include <gtest/gtest.h>

using namespace DrumCallOutTest;

namespace
{
// Positions of the sliders, and of their labels, among the content's children of the same type.
// The order has to match the rows the layout test lists: Steps, Pulses, Rotation, Velocity.
enum Row
{
    stepsRow,
    pulsesRow,
    rotationRow,
    velocityRow
};

// Works the controls inside an open call-out box. It looks the content up once and keeps a raw
// pointer, so it can be used only while that box lives; the tests check the pointer or rely on the
// box having opened.
struct Editor
{
    juce::Component* content = nullptr;

    explicit Editor (juce::CallOutBox* box) : content (contentOf (box)) {}

    juce::Slider* slider (int row) const { return childOf<juce::Slider> (content, row); }
    juce::Label* label (int row) const { return childOf<juce::Label> (content, row); }
    juce::Button* apply() const { return buttonOf (content, "Apply to grid"); }
    juce::Button* turnOff() const { return buttonOf (content, "Turn off"); }

    // The synchronous notification runs the slider's listeners before setValue returns, so a test
    // can read the lane on the next line. The slider first limits the value to its own range.
    void set (int row, double value) const { slider (row)->setValue (value, juce::sendNotificationSync); }

    // A framework drag along the slider through each value in turn.
    void drag (int row, std::initializer_list<double> values, bool release = true) const
    {
        auto& s = *slider (row);
        // Turns a value into the place on the bar that stands for it, so the slider has to work
        // the value back out from the pointer as in a real drag.
        const auto at = [&s] (double v) { return juce::Point<float> ((float) s.getPositionOfValue (v), 10.0f); };
        const auto from = at (*values.begin());
        s.mouseDown (WidgetTest::mouseEvent (s, from, WidgetTest::left));
        for (auto v : values)
            s.mouseDrag (WidgetTest::mouseEvent (s, at (v), WidgetTest::left, 1, from));
        // Without the release the slider's drag stays open, which is how a test leaves a gesture
        // unfinished.
        if (release)
            s.mouseUp (WidgetTest::mouseEvent (s, at (*(values.end() - 1)), WidgetTest::left, 1, from));
    }

    void click (juce::Button* b) const
    {
        // triggerClick only posts a message; the button's handler runs once messages are handled,
        // hence the settling before the caller looks at the lane.
        b->triggerClick();
        settle();
    }
};

// The demo's kick lane in Euclidean mode with steps, chances and ratchets of its own.
struct KickLane : DemoDrums
{
    KickLane()
    {
        auto l = lanes();
        auto& kick = l[0];
        kick.euclidean = true;
        // Gives nearly every step values that a rewrite would disturb: velocities 64, 0, 0, 67, 0,
        // 0, 70 and so on, chances 50 to 81, ratchets cycling 1 to 4. A button that touches the
        // wrong array, or fails to touch the right one, then shows up in a comparison.
        for (size_t i = 0; i < 32; ++i)
        {
            kick.velocities[i] = (std::uint8_t) (i % 3 == 0 ? 64 + i : 0);
            kick.probabilities[i] = (std::uint8_t) (50 + i);
            kick.ratchets[i] = (std::uint8_t) (1 + i % 4);
        }
        setLanes (l);
        // The set-up must not count as an undo step, since the tests check the name of the latest
        // step and whether any is left.
        processor->getUndoHistory().clear();
    }

    DrumLane kick() const { return lanes()[0]; }
};

// "x" for a step with a velocity, "." for one without, all 32.
juce::String stepsOf (const DrumLane& lane)
{
    juce::String s;
    for (auto v : lane.velocities)
        s << (v > 0 ? "x" : ".");
    return s;
}

// The pattern looped over all 32 steps and cut there: an eight-step one is added four times,
// "xxxx" eight times. This is what "Apply to grid" is expected to write, whatever length the part
// plays.
juce::String repeated (const juce::String& pattern)
{
    juce::String s;
    while (s.length() < 32)
        s << pattern;
    return s.substring (0, 32);
}
} // namespace

// Each case opens the editor on a fresh kick lane, sets the four sliders, presses a button or
// none, and compares the lane with what it held before. Only "Apply to grid" may rewrite
// velocities and chances; "Turn off" and plain edits must leave the grid alone.
TEST (EuclideanEditor, TheEdgeCasesOfTheRhythmAndItsTwoWaysBack)
{
    struct Case
    {
        const char* what;
        double steps, pulses, rotation, velocity;
        const char* button;            // "Apply to grid", "Turn off" or none
        int storedSteps, storedPulses, storedRotation, storedVelocity;
        const char* grid;              // the grid after the button, one pass; none: untouched
    };
    // Pulses are stored no higher than the steps (9 on 4 becomes 4), but a rotation beyond the
    // steps is stored as it is and wraps only when played or written: 9 on 8 steps turns the
    // pattern by 9 - 8 = 1. Rotation moves hits later, so "x.x.xx.x" turned by 1 becomes
    // "xx.x.xx.", its last hit landing on the first step.
    const Case cases[] = {
        { "8/3/0 to the grid", 8, 3, 0, 77, "Apply to grid", 8, 3, 0, 77, "x..x..x." },
        { "8/5/0 to the grid", 8, 5, 0, 90, "Apply to grid", 8, 5, 0, 90, "x.x.xx.x" },
        { "8/5/1 wraps the last hit to the first step", 8, 5, 1, 90, "Apply to grid", 8, 5, 1, 90, "xx.x.xx." },
        { "no pulses clears every step", 8, 0, 0, 100, "Apply to grid", 8, 0, 0, 100, "........" },
        { "more pulses than steps stores the steps", 4, 9, 0, 100, "Apply to grid", 4, 4, 0, 100, "xxxx" },
        { "rotation 9 of 8 plays as 1", 8, 3, 9, 100, "Apply to grid", 8, 3, 9, 100, ".x..x..x" },
        { "Turn off keeps the grid", 8, 3, 0, 100, "Turn off", 8, 3, 0, 100, nullptr },
        { "values past the ranges clamp", 99, -3, 40, 0, "", 32, 0, 31, 1, nullptr },
        { "velocity past its top", 16, 4, 0, 300, "", 16, 4, 0, 127, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KickLane demo;
        const auto before = demo.kick();
        demo.host.openEuclidean (0);
        const Editor editor (demo.host.euclidean.getComponent());
        ASSERT_NE (editor.content, nullptr);
        // Steps go in before pulses, so in the case of 9 pulses on 4 steps the limit of 4 is
        // already stored when the pulses arrive.
        editor.set (stepsRow, c.steps);
        editor.set (pulsesRow, c.pulses);
        editor.set (rotationRow, c.rotation);
        editor.set (velocityRow, c.velocity);
        if (juce::String (c.button).isNotEmpty())
            editor.click (buttonOf (editor.content, c.button));

        const auto lane = demo.kick();
        EXPECT_EQ (lane.euclideanSteps, c.storedSteps);
        EXPECT_EQ (lane.euclideanPulses, c.storedPulses);
        EXPECT_EQ (lane.euclideanRotation, c.storedRotation);
        EXPECT_EQ ((int) lane.euclideanVelocity, c.storedVelocity);
        EXPECT_EQ (lane.ratchets, before.ratchets);
        // Either button switches the mode off; the two cases without a button must stay Euclidean.
        EXPECT_EQ (lane.euclidean, juce::String (c.button).isEmpty());

        if (c.grid != nullptr)
        {
            EXPECT_EQ (stepsOf (lane), repeated (c.grid));
            for (size_t i = 0; i < 32; ++i)
            {
                // Hits take the editor's velocity in place of the 64 and up the lane began with,
                // and the chances of 50 to 81 all become 100, rests included, so that the grid
                // plays every hit as the Euclidean mode did.
                EXPECT_TRUE (lane.velocities[i] == 0 || lane.velocities[i] == c.storedVelocity) << i;
                EXPECT_EQ ((int) lane.probabilities[i], 100) << i;
            }
            EXPECT_EQ (demo.host.euclidean.getComponent(), nullptr) << "the box goes";
        }
        else
        {
            // Here the hand-made steps must come through whole, because turning the mode off goes
            // back to them.
            EXPECT_EQ (lane.velocities, before.velocities);
            EXPECT_EQ (lane.probabilities, before.probabilities);
        }
        demo.host.closeBoxes();
    }
}

// Slider changes made within a mouse drag are gathered into a single undo step with its own name,
// while a change with no drag around it is recorded like any other lane edit.
TEST (EuclideanEditor, ADragIsOneEuclideanStepAndAChangeWithoutOneADrumPatternStep)
{
    KickLane demo;
    auto l = demo.lanes();
    l[0].euclideanSteps = 8;
    l[0].euclideanPulses = 2;
    demo.setLanes (l);
    auto& history = demo.processor->getUndoHistory();
    history.clear();

    demo.host.openEuclidean (0);
    const Editor editor (demo.host.euclidean.getComponent());
    // The lane passes through 3, 4 and 5 on its way to 6, yet one undo has to land on 2 and leave
    // nothing more to undo.
    editor.drag (pulsesRow, { 2, 3, 4, 5, 6 });
    EXPECT_EQ (demo.kick().euclideanPulses, 6);
    EXPECT_EQ (demo.undoName(), "Euclidean");
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (demo.kick().euclideanPulses, 2);
    EXPECT_FALSE (history.getManager().canUndo());

    editor.set (rotationRow, 3);
    EXPECT_EQ (demo.undoName(), "Drum Pattern");
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (demo.kick().euclideanRotation, 0);
    EXPECT_FALSE (history.getManager().canUndo());
}

// Closing the box in the middle of a drag means that no mouse release ever comes, so closing it
// has to end the undo gesture instead. The value reached so far is kept.
TEST (EuclideanEditor, ABoxGoneMidDragEndsItsGesture)
{
    KickLane demo;
    auto& history = demo.processor->getUndoHistory();
    demo.host.openEuclidean (0);
    const Editor editor (demo.host.euclidean.getComponent());
    editor.drag (stepsRow, { 16, 12, 9 }, false);
    ASSERT_EQ (demo.kick().euclideanSteps, 9);
    demo.host.closeBoxes();

    // A later edit is a step of its own, not part of a gesture still open.
    demo.host.editLanes ([] (std::vector<DrumLane>& lanes) { lanes[1].muted = true; });
    // Had the gesture stayed open, this mute would have joined the drag's step. Undoing it alone
    // must keep the 9 steps, and a second undo goes back to the 16 from before the drag.
    EXPECT_EQ (demo.undoName(), "Drum Pattern");
    ASSERT_TRUE (history.undo());
    EXPECT_FALSE (demo.lanes()[1].muted);
    EXPECT_EQ (demo.kick().euclideanSteps, 9);
    EXPECT_EQ (demo.undoName(), "Euclidean");
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (demo.kick().euclideanSteps, 16);
}

// The editor is tied to one lane of one part. If that lane changes its drum, disappears, or its
// part is no longer selected, whatever is then done in the box must change no lane of any part.
TEST (EuclideanEditor, EditsReachOnlyTheLaneItOpenedFor)
{
    struct Case
    {
        const char* what;
        std::function<void (KickLane&)> meanwhile;
    };
    // In the first case a lane still sits at index 0, so the index alone cannot identify it; its
    // key has to match as well.
    const Case cases[] = {
        { "the lane given another drum", [] (KickLane& d) { auto l = d.lanes(); l[0].key = 35; d.setLanes (l); } },
        { "the lane gone", [] (KickLane& d) { d.setLanes ({}); } },
        { "another part selected", [] (KickLane& d) { d.processor->selectPart (d.part == 0 ? 1 : 0); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KickLane demo;
        demo.host.openEuclidean (0);
        const Editor editor (demo.host.euclidean.getComponent());
        c.meanwhile (demo);
        // Taken after the change, so that the change itself belongs to the baseline and only the
        // editor's own actions could make a difference.
        const auto parts = demo.processor->snapshotTemplate().parts;
        demo.processor->getUndoHistory().clear();

        editor.set (pulsesRow, 7);
        editor.drag (stepsRow, { 16, 12 });
        editor.click (editor.apply());

        EXPECT_EQ (demo.processor->snapshotTemplate().parts.size(), parts.size());
        for (size_t i = 0; i < parts.size(); ++i)
            EXPECT_EQ (demo.processor->snapshotTemplate().parts[i].drumLanes, parts[i].drumLanes) << i;
        // A slider change outside a drag that got through would have been recorded under this
        // name.
        EXPECT_NE (demo.undoName(), "Drum Pattern");
    }
}

TEST (EuclideanEditor, ItsLayoutTextsAndTooltips)
{
    KickLane demo;
    demo.host.openEuclidean (0);
    const Editor editor (demo.host.euclidean.getComponent());
    ASSERT_NE (editor.content, nullptr);
    EXPECT_EQ (editor.content->getWidth(), 230);
    EXPECT_EQ (editor.content->getHeight(), 178);

    struct Expected
    {
        const char* label;
        double low, high;
        const char* tooltip;
    };
    const Expected rows[] = {
        { "Steps", 1, 32, "How many steps the Euclidean pattern spreads its hits over. It loops on its own length, so it can run against the grid." },
        { "Pulses", 0, 32, "How many hits, spread as evenly as possible. 3 in 8 is the tresillo; 5 in 8 is the cinquillo." },
        { "Rotation", 0, 31, "Turns the whole pattern later by this many steps." },
        { "Velocity", 1, 127, "How hard every hit plays." },
    };
    const auto kick = demo.kick();
    // In the same order as the rows, so each slider is checked against the lane value it opened
    // with.
    const int values[] = { kick.euclideanSteps, kick.euclideanPulses, kick.euclideanRotation, kick.euclideanVelocity };
    for (int r = 0; r < 4; ++r)
    {
        SCOPED_TRACE (rows[r].label);
        auto* s = editor.slider (r);
        auto* l = editor.label (r);
        ASSERT_TRUE (s != nullptr && l != nullptr);
        EXPECT_EQ (l->getText(), rows[r].label);
        EXPECT_EQ (l->getFont().getHeight(), 12.0f);
        EXPECT_EQ (s->getTooltip(), rows[r].tooltip);
        EXPECT_EQ (s->getMinimum(), rows[r].low);
        EXPECT_EQ (s->getMaximum(), rows[r].high);
        EXPECT_EQ (s->getInterval(), 1.0);
        EXPECT_EQ (s->getValue(), values[r]);
        EXPECT_EQ (s->getSliderStyle(), juce::Slider::LinearBar);
        // Rows are 28 apart and 24 high. The label ends at 10 + 64 = 74, where the slider starts,
        // and the slider ends at 74 + 146 = 220, leaving the same margin of 10 on the right of the
        // 230 wide content.
        EXPECT_EQ (l->getBounds(), juce::Rectangle<int> (10, 10 + 28 * r, 64, 24));
        EXPECT_EQ (s->getBounds(), juce::Rectangle<int> (74, 10 + 28 * r, 146, 24));
    }
    // The buttons fill the same span: 10 + 125 = 135, a gap of 6, then 141 + 79 = 220.
    EXPECT_EQ (editor.apply()->getBounds(), juce::Rectangle<int> (10, 126, 125, 26));
    EXPECT_EQ (editor.turnOff()->getBounds(), juce::Rectangle<int> (141, 126, 79, 26));
    EXPECT_EQ (editor.apply()->getTooltip(),
               "Copies this pattern into the step grid so you can edit the steps by hand, and turns Euclidean off.");
    EXPECT_EQ (editor.turnOff()->getTooltip(), "Goes back to the hand-drawn step grid for this drum.");

    // Sizes too small for the layout: a child must either fit inside the content or shrink to
    // nothing.
    for (const auto size : { juce::Point<int> (40, 60), juce::Point<int> (12, 12), juce::Point<int> (230, 40), juce::Point<int> (0, 0) })
    {
        editor.content->setSize (size.x, size.y);
        for (auto* child : editor.content->getChildren())
        {
            EXPECT_TRUE (editor.content->getLocalBounds().contains (child->getBounds()) || child->getBounds().isEmpty())
                << size.toString() << ": " << child->getBounds().toString();
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }
    }
}

TEST (EuclideanEditor, TheEnginePlaysTheSameStepsBeforeAndAfterApplyToGrid)
{
    // Steps that divide the pattern's length, ratchets 1: the lane's note-ons over two passes of
    // the pattern fall on the same samples in Euclidean mode and from its grid.
    struct Case
    {
        int patternSteps, steps, pulses, rotation;
    };
    // In each case the Euclidean steps divide the pattern's length. Otherwise the rhythm would run
    // against the pattern, and a grid that restarts with each pass could not match it. The last
    // case also has a rotation past its steps: 9 on 4 acts as 1.
    for (const auto& c : { Case { 16, 8, 3, 0 }, Case { 16, 8, 5, 1 }, Case { 32, 16, 7, 3 }, Case { 12, 4, 3, 9 } })
    {
        SCOPED_TRACE (juce::String (c.steps) + "/" + juce::String (c.pulses) + "/" + juce::String (c.rotation));
        KickLane demo;
        auto& p = *demo.processor;
        const auto& part = p.getPartClamped (demo.part);
        p.setPartDrumSettings (demo.part, c.patternSteps, part.drumResolution, part.drumSwing, part.drumSwingUnit);
        auto l = demo.lanes();
        // KickLane gives ratchets of 1 to 4, which the note count below does not allow for; with 1
        // each hit is one note-on.
        l[0].ratchets.fill (1);
        l[0].solo = true;
        demo.setLanes (l);

        demo.host.openEuclidean (0);
        const Editor editor (demo.host.euclidean.getComponent());
        editor.set (stepsRow, c.steps);
        editor.set (pulsesRow, c.pulses);
        editor.set (rotationRow, c.rotation);
        ASSERT_TRUE (demo.kick().euclidean);

        // Length of a step in quarter-note beats, indexed by the part's resolution. With
        // resolution 2 and 16 steps, two passes last 0.25 * 16 * 2 = 8 beats.
        const double stepBeats[] = { 1.0, 0.5, 0.25, 0.125, 1.0 / 3.0, 1.0 / 6.0 };
        const auto beats = stepBeats[juce::jlimit (0, 5, part.drumResolution)] * c.patternSteps * 2;
        const auto seconds = beats * 60.0 / (p.snapshotTemplate().tempoBpm * part.tempoMultiplier);
        // The window covers 2 * patternSteps steps, so window / (8 * patternSteps), the margin
        // used below, is a quarter of a step.
        const auto window = (juce::int64) (seconds * 48000.0); // two passes

        const auto render = [&]
        {
            std::vector<juce::int64> times;
            p.prepareToPlay (48000.0, 512);
            // The same seed for both renders, so that anything drawn at random starts from the
            // same state.
            p.getEngine().random.setSeed (7);
            p.startFromMeasure (1);
            juce::int64 at = 0;
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            juce::int64 first = -1;
            // Waits up to eight seconds of audio for the first hit, then renders one window from
            // there. Times are counted from that hit because a rotated pattern need not begin on
            // the first step.
            while (first < 0 ? at < 48000 * 8 : at < first + window)
            {
                midi.clear();
                p.processBlock (buffer, midi);
                for (const auto m : midi)
                {
                    const auto msg = m.getMessage();
                    if (msg.isNoteOn() && msg.getChannel() == demo.channel() && msg.getNoteNumber() == 36)
                    {
                        if (first < 0)
                            first = at + m.samplePosition;
                        // Up to a quarter step before the third pass begins.
                        if (const auto t = at + m.samplePosition - first; t < window - window / (8 * c.patternSteps))
                            times.push_back (t);
                    }
                }
                at += 512;
            }
            p.setPlaying (false);
            return times;
        };

        const auto euclidean = render();
        editor.click (editor.apply());
        ASSERT_FALSE (demo.kick().euclidean);
        const auto grid = render();

        // The rhythm fits patternSteps / steps times into a pass, and there are two passes: 8
        // steps with 3 pulses in a 16-step pattern give 2 * 3 * 16 / 8 = 12 hits.
        EXPECT_EQ (euclidean.size(), (size_t) (2 * c.pulses * c.patternSteps / c.steps));
        EXPECT_EQ (grid, euclidean);
    }
}
