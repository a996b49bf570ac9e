/*
 * Drives a TapTempoGesture through a Knob fixture that holds a real tempo parameter, a slider for
 * the mouse events and a clock the test sets by hand. A release goes through isTap and then tap,
 * which reads the clock and sets the parameter from the second tap of a run on. The change gesture
 * opened by that tap stays open until endIfIdle finds the run over or the object is destroyed.
 * GestureCount listens to the parameter and counts both ends.
 */
#include "BareProcessor.h"
#include "editor/TapTempoGesture.h"
#include "ui/WidgetTestSupport.h"

#include <gtest/gtest.h>

// Taps on the tempo knob, made as mouse releases at times the test sets: the tempo they give and
// the one change gesture a run of taps forms.

namespace
{
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    int begun = 0, ended = 0;
    void parameterValueChanged (int, float) override {}
    // The conditional yields the counter itself, not a copy, so the increment lands in begun or
    // ended.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }
};

struct Knob
{
    TestSupport::BareProcessor processor;
    juce::AudioProcessorValueTreeState tree { processor, nullptr, "P",
                                              { std::make_unique<juce::AudioParameterFloat> (
                                                  juce::ParameterID { "generativeTempo", 1 }, "Tempo",
                                                  juce::NormalisableRange<float> (20.0f, 300.0f, 1.0f), 100.0f) } };
    // Borrowed from the tree, so it has to be declared after it; the ID must match the one above
    // for the lookup to find the parameter.
    juce::RangedAudioParameter* tempo = tree.getParameter ("generativeTempo");
    GestureCount gestures;
    double now = 1000.0;
    bool followingHost = false;
    // Both callbacks capture this and read the fields at each call, so a test can change now or
    // followingHost at any time. It also means that a Knob must stay where it was built.
    std::unique_ptr<TapTempoGesture> gesture = std::make_unique<TapTempoGesture> (
        tempo, [this] { return followingHost; }, [this] { return now; });
    juce::Slider slider;

    Knob()
    {
        tempo->addListener (&gestures);
        slider.setBounds (0, 0, 80, 80);
    }
    ~Knob()
    {
        // The gesture goes first, while the parameter and the listener are still there to take the
        // end it may send. The listener is then removed because gestures is destroyed before the
        // tree.
        gesture = nullptr;
        tempo->removeListener (&gestures);
    }

    float bpm() const { return tempo->convertFrom0to1 (tempo->getValue()); }

    // A release at the given time, a tap when the filter lets it through.
    void release (double atMs, juce::ModifierKeys mods = WidgetTest::left, juce::Point<float> at = { 40, 40 },
                  juce::Point<float> downAt = { 40, 40 })
    {
        // The clock is set before the tap, since tap takes its time from the callback and not from
        // the mouse event.
        now = atMs;
        if (TapTempoGesture::isTap (WidgetTest::mouseEvent (slider, at, mods, 1, downAt)))
            gesture->tap();
    }
};
} // namespace

TEST (TapTempoGesture, TapsGiveTheTempoOfTheirIntervals)
{
    struct Case
    {
        const char* what;
        std::vector<double> tapsMs;
        // The tempo is 60000 / interval in ms: 500 gives 120. The tap at 5000 opens a new run and
        // leaves the earlier 120 in place; without the ignored tap at 1600, 1500 to 2000 is again
        // 500. In the last row the first gap of 1000 ms must have dropped out, as a mean over all
        // eight gaps would be 2750 / 8 = 343.75 ms, about 175 BPM.
        float bpm; // the tempo after the last tap (100 is the parameter's own)
    } cases[] = {
        { "one tap gives no tempo", { 1000 }, 100.0f },
        { "two taps half a second apart", { 1000, 1500 }, 120.0f },
        { "four taps half a second apart", { 1000, 1500, 2000, 2500 }, 120.0f },
        { "a tap 3 s later starts afresh", { 1000, 1500, 2000, 5000 }, 120.0f },
        { "a tap 0.1 s after the last is ignored", { 1000, 1500, 1600, 2000 }, 120.0f },
        { "a second apart", { 1000, 2000 }, 60.0f },
        { "nine taps: the last seven count", { 0, 1000, 1250, 1500, 1750, 2000, 2250, 2500, 2750 }, 240.0f },
    };
    for (const auto& c : cases)
    {
        Knob k;
        for (auto t : c.tapsMs)
            k.release (t);
        EXPECT_FLOAT_EQ (k.bpm(), c.bpm) << c.what;
    }
}

TEST (TapTempoGesture, ReleasesThatAreNoTapChangeNothing)
{
    struct Case
    {
        const char* what;
        juce::ModifierKeys mods;
        // The release is at (40, 40), so pressing at (40, 70) makes a drag of 30 pixels.
        juce::Point<float> downAt;
        // isTap sees only the mouse event, so this row is a valid tap that tap itself has to turn
        // down.
        bool followingHost;
    } cases[] = {
        { "a drag", WidgetTest::left, { 40, 70 }, false },
        { "the right button", WidgetTest::right, { 40, 40 }, false },
        { "the host leads the tempo", WidgetTest::left, { 40, 40 }, true },
    };
    for (const auto& c : cases)
    {
        Knob k;
        k.followingHost = c.followingHost;
        for (double t : { 1000.0, 1500.0, 2000.0 })
            k.release (t, c.mods, { 40, 40 }, c.downAt);
        EXPECT_FLOAT_EQ (k.bpm(), 100.0f) << c.what;
        EXPECT_EQ (k.gestures.begun, 0) << c.what;
    }
}

TEST (TapTempoGesture, ARunOfTapsIsOneGestureUntil2600msAfterTheLastTap)
{
    Knob k;
    k.release (1000);
    k.gesture->endIfIdle();
    EXPECT_EQ (k.gestures.begun, 0) << "no tempo yet, no gesture";

    for (double t : { 1500.0, 2000.0, 2500.0 })
    {
        k.release (t);
        // Called between taps, as a timer would do, to show that an idle check within a run does
        // not split it.
        k.gesture->endIfIdle();
    }
    EXPECT_EQ (k.gestures.begun, 1);
    EXPECT_EQ (k.gestures.ended, 0);

    // The limit itself still belongs to the run: 5100 - 2500 is 2600 and keeps the gesture open,
    // one more millisecond ends it.
    k.now = 2500.0 + 2600.0;
    k.gesture->endIfIdle();
    EXPECT_TRUE (k.gesture->isGestureOpen()) << "2600 ms is not yet more than 2600 ms";
    k.now += 1.0;
    k.gesture->endIfIdle();
    EXPECT_FALSE (k.gesture->isGestureOpen());
    EXPECT_EQ (k.gestures.ended, 1);

    // The next run is a gesture of its own.
    k.release (10000);
    // The second tap of the new run opens the gesture, even though 500 ms gives the 120 BPM the
    // parameter already has.
    k.release (10500);
    EXPECT_EQ (k.gestures.begun, 2);
}

TEST (TapTempoGesture, GoingEndsAnOpenGesture)
{
    Knob k;
    k.release (1000);
    k.release (1500);
    ASSERT_EQ (k.gestures.begun, 1);
    // Destroyed by hand while the listener is still attached, so the end can be counted. The
    // fixture's destructor then finds an empty pointer, which does no harm.
    k.gesture = nullptr;
    EXPECT_EQ (k.gestures.ended, 1);
}

TEST (TapTempoGesture, TheMillisecondCounterMayWrap)
{
    Knob k;
    // 2^32, where a 32-bit millisecond counter starts again at 0. The taps 500 ms apart must still
    // form one run across it, and the idle time must be measured from the last tap: 1000 ms keeps
    // the gesture open, 2700 ms ends it.
    const double wrap = 4294967296.0;
    k.release (wrap - 500.0);
    k.release (wrap);
    ASSERT_TRUE (k.gesture->isGestureOpen());
    k.now = wrap + 1000.0;
    k.gesture->endIfIdle();
    EXPECT_TRUE (k.gesture->isGestureOpen());
    k.now = wrap + 2700.0;
    k.gesture->endIfIdle();
    EXPECT_FALSE (k.gesture->isGestureOpen());
}

TEST (TapTempoGesture, WithoutTheParameterTapsDoNothing)
{
    double now = 0.0;
    // With a null parameter there is nothing to set or to open a gesture on, yet tap must still be
    // callable. The clock is captured by reference, so the loop's changes reach it.
    TapTempoGesture gesture (nullptr, [] { return false; }, [&] { return now; });
    for (double t : { 1000.0, 1500.0, 2000.0 })
    {
        now = t;
        gesture.tap();
    }
    EXPECT_FALSE (gesture.isGestureOpen());
}
