// The window's recording controls on a real processor: the record button, the format box and the
// "Pre FX" toggle through a take and a failed start; a window opened during a take; the automation
// take's button with knobs dragged by made mouse events; and a knob still held when the window
// closes.

#include "editor/instruments/RecordingTestSupport.h"
#include "processor/AudioRecorder.h"
#include "processor/UndoHistory.h"
#include "ui/widgets/IconButtons.h"

#include <gtest/gtest.h>

#include <map>

using juce::File;

namespace
{
template <typename T>
T* find (juce::Component& root, std::function<bool (T&)> accept = {})
{
    for (auto* child : root.getChildren())
    {
        if (auto* t = dynamic_cast<T*> (child); t != nullptr && (! accept || accept (*t)))
            return t;
        if (auto* found = find<T> (*child, accept))
            return found;
    }
    return nullptr;
}

// A window over a processor, its dialogs recorded by the seam.
struct RecordingWindow
{
    explicit RecordingWindow (VeskSamplerAudioProcessor& p, TestSupport::RecordingDialogSeam& s)
        : processor (p), seam (s), editor (std::make_unique<VeskSamplerAudioProcessorEditor> (p, s)) {}

    juce::Button& record() { return *find<RecordIconButton> (*editor); }
    juce::Button& automation() { return *find<AutomationRecordButton> (*editor); }
    juce::Button& preFx() { return *find<SquareCheckboxButton> (*editor, [] (juce::Button& b) { return b.getTooltip().startsWith ("On: record the dry"); }); }
    juce::ComboBox& format()
    {
        return *find<juce::ComboBox> (*editor, [] (juce::ComboBox& b) { return b.getNumItems() == 4 && b.getItemText (0) == "WAV" && b.getItemText (3) == "OGG"; });
    }
    juce::Slider& knob (const juce::String& parameterId)
    {
        return *find<juce::Slider> (*editor, [&] (juce::Slider& s) { return s.getComponentID() == parameterId; });
    }

    void click (juce::Button& b)
    {
        b.triggerClick();
        WidgetTest::pump (20);
    }

    VeskSamplerAudioProcessor& processor;
    TestSupport::RecordingDialogSeam& seam;
    std::unique_ptr<VeskSamplerAudioProcessorEditor> editor;
};

struct EditorRecordingTest : ::testing::Test
{
    RecordingTest::RenderingDemo demo; // first: its library is on the disk
    RecordingTest::MemoryTemporaryFolder temporary;
    TestSupport::RecordingDialogSeam seam;
    std::unique_ptr<RecordingWindow> window = std::make_unique<RecordingWindow> (demo.processor, seam);

    ~EditorRecordingTest() override
    {
        window = nullptr;
        demo.processor.getRecorder().stop();
    }
};
} // namespace

TEST_F (EditorRecordingTest, ATakeLocksTheFormatAndPreFxUntilItsStop)
{
    auto& w = *window;
    EXPECT_FALSE (w.record().getToggleState());
    EXPECT_TRUE (w.format().isEnabled());
    EXPECT_EQ (w.format().getSelectedId(), 1);
    EXPECT_TRUE (w.preFx().isEnabled());
    // The fixed help replaces the button's own "Record" even with help off.
    EXPECT_EQ (w.record().getTooltip(), "Record: starts and stops recording VESK's output to an audio file.");

    w.format().setSelectedId (2, juce::sendNotificationSync);
    w.preFx().setToggleState (true, juce::sendNotificationSync);
    w.click (w.record());
    EXPECT_TRUE (demo.processor.getRecorder().isRecording());
    EXPECT_EQ (demo.processor.getRecorder().getFormatIndex(), AudioRecorder::aiff);
    EXPECT_TRUE (demo.processor.getRecordPreFx());
    EXPECT_TRUE (w.record().getToggleState());
    EXPECT_FALSE (w.format().isEnabled());
    EXPECT_FALSE (w.preFx().isEnabled());

    demo.audio.waitForBlocks (50);
    w.click (w.record());
    EXPECT_FALSE (demo.processor.getRecorder().isRecording());
    EXPECT_FALSE (w.record().getToggleState());
    EXPECT_TRUE (w.format().isEnabled());
    EXPECT_TRUE (w.preFx().isEnabled());
    ASSERT_EQ (seam.choosers.size(), 1u);
    EXPECT_EQ (seam.lastChooser().request.patterns, "*.aiff");

    seam.answerChooser (0, {});
    EXPECT_EQ (temporary.entries(), juce::StringArray());
}

TEST_F (EditorRecordingTest, AFailedStartAlertsAndLeavesTheControlsFree)
{
    temporary.dir.deleteRecursively();
    ASSERT_TRUE (temporary.dir.replaceWithText ("no folder"));
    auto& w = *window;
    w.click (w.record());
    EXPECT_FALSE (demo.processor.getRecorder().isRecording());
    EXPECT_FALSE (w.record().getToggleState());
    EXPECT_TRUE (w.format().isEnabled());
    EXPECT_TRUE (w.preFx().isEnabled());
    ASSERT_EQ (seam.alerts.size(), 1u);
    EXPECT_EQ (seam.lastAlert().request.title, "Couldn't start recording");
    EXPECT_TRUE (seam.lastAlert().request.message.startsWith ("Couldn't create " + temporary.dir.getFullPathName()));
    temporary.dir.deleteFile();
}

// A window opened during a FLAC take shows the take: the button on, FLAC in the locked box; its
// stop offers the take as FLAC.
TEST_F (EditorRecordingTest, AWindowOpenedDuringATakeShowsItAndStopsIt)
{
    window->format().setSelectedId (3, juce::sendNotificationSync);
    window->click (window->record());
    window = nullptr;
    ASSERT_TRUE (demo.processor.getRecorder().isRecording());

    window = std::make_unique<RecordingWindow> (demo.processor, seam);
    auto& w = *window;
    EXPECT_TRUE (w.record().getToggleState());
    EXPECT_EQ (w.format().getSelectedId(), 3);
    EXPECT_FALSE (w.format().isEnabled());

    demo.audio.waitForBlocks (50);
    w.click (w.record());
    EXPECT_FALSE (demo.processor.getRecorder().isRecording());
    ASSERT_EQ (seam.choosers.size(), 1u);
    EXPECT_EQ (seam.lastChooser().request.patterns, "*.flac");
    const auto target = demo.library.root.getChildFile ("Recordings").getChildFile ("Kept.flac");
    seam.answerChooser (0, { target });
    EXPECT_GT (RecordingTest::samplesIn (target), 0);
}

// Closing the window while the save dialog is open runs nothing and leaves the take.
TEST_F (EditorRecordingTest, ClosingWithTheSaveDialogOpenLeavesTheTake)
{
    window->click (window->record());
    demo.audio.waitForBlocks (20);
    window->click (window->record());
    ASSERT_EQ (seam.choosers.size(), 1u);
    const auto take = demo.processor.getRecorder().getFile();
    window = nullptr;
    seam.answerChooser (0, {});
    EXPECT_TRUE (take.existsAsFile());
    EXPECT_TRUE (seam.alerts.empty());
}

namespace
{
// A window on a processor of two parts, whose take runs on a clock the test moves.
struct AutomationWindow
{
    std::unique_ptr<VeskSamplerAudioProcessor> processor = ProcessorTest::withParts (2);
    TestSupport::RecordingDialogSeam seam;
    double now = 1000.0;
    bool clockSet = [this] { processor->setMillisecondClock ([this] { return now; }); return true; }();
    std::unique_ptr<RecordingWindow> window = std::make_unique<RecordingWindow> (*processor, seam);

    ~AutomationWindow()
    {
        window = nullptr;
        processor = nullptr;
    }

    // Milliseconds of the wall clock per measure of a take that runs without playback.
    double msPerMeasure()
    {
        const auto before = processor->getSongPositionMeasures();
        now += 1000.0;
        const auto perSecond = processor->getSongPositionMeasures() - before;
        now -= 1000.0;
        return 1000.0 / perSecond;
    }

    // Presses the knob and drags it up in steps while the clock moves, then releases it.
    void dragUp (juce::Slider& knob, int steps, double msPerStep)
    {
        knob.mouseDown (WidgetTest::mouseEvent (knob, { 20.0f, 60.0f }, WidgetTest::left));
        for (int i = 1; i <= steps; ++i)
        {
            now += msPerStep;
            knob.mouseDrag (WidgetTest::mouseEvent (knob, { 20.0f, 60.0f - 4.0f * (float) i }, WidgetTest::left, 1, { 20.0f, 60.0f }));
        }
        knob.mouseUp (WidgetTest::mouseEvent (knob, { 20.0f, 60.0f - 4.0f * (float) steps }, WidgetTest::left, 1, { 20.0f, 60.0f }));
    }

    AutomationLane lane (AutomationTarget t) { return processor->getAutomationLane (0, t); }
};
} // namespace

TEST (EditorAutomationTake, TheButtonShowsTheTakeAndNeverTogglesItself)
{
    AutomationWindow a;
    auto& w = *a.window;
    EXPECT_EQ (w.automation().getTooltip(),
               "Record Automation - move Cutoff, Resonance, Volume or Pan while this is on (right-click a knob to edit its lane)");
    for (const bool expected : { true, false, true })
    {
        w.click (w.automation());
        EXPECT_EQ (a.processor->isRecordingAutomation(), expected);
        EXPECT_EQ (w.automation().getToggleState(), expected);
    }

    // A take the processor ends elsewhere: the next click starts one, as the button then says.
    a.processor->stopAutomationRecording();
    w.click (w.automation());
    EXPECT_TRUE (a.processor->isRecordingAutomation());
    EXPECT_TRUE (w.automation().getToggleState());

    // A window opened during the take shows it on, and its click finishes it.
    a.window = nullptr;
    a.window = std::make_unique<RecordingWindow> (*a.processor, a.seam);
    EXPECT_TRUE (a.window->automation().getToggleState());
    a.window->click (a.window->automation());
    EXPECT_FALSE (a.processor->isRecordingAutomation());
    EXPECT_FALSE (a.window->automation().getToggleState());
}

// A take of 1.1 measures on lanes that are off; a take that moves only the resonance; a take too
// short to count.
TEST (EditorAutomationTake, DraggedKnobsBecomeLanes)
{
    struct Case
    {
        const char* name;
        const char* knob;
        double measures;
        std::array<bool, 4> changed;
    };
    for (const auto& c : { Case { "cutoff over 1.1 measures", "generativeFilterCutoff", 1.1, { true, false, false, false } },
                           Case { "resonance only", "generativeFilterResonance", 0.6, { false, true, false, false } },
                           Case { "under 1e-4 measures", "generativeFilterCutoff", 0.00005, { false, false, false, false } } })
    {
        SCOPED_TRACE (c.name);
        AutomationWindow a;
        auto& w = *a.window;
        std::array<AutomationLane, 4> before;
        for (int t = 0; t < 4; ++t)
            before[(size_t) t] = a.lane ((AutomationTarget) t);

        w.click (w.automation());
        const auto takeMs = c.measures * a.msPerMeasure();
        a.dragUp (w.knob (c.knob), 10, takeMs / 20.0);
        a.now += takeMs / 2.0;
        w.click (w.automation());
        ASSERT_FALSE (a.processor->isRecordingAutomation());

        for (int t = 0; t < 4; ++t)
            EXPECT_EQ (a.lane ((AutomationTarget) t) != before[(size_t) t], c.changed[(size_t) t]) << t;

        if (c.measures == 1.1)
        {
            const auto lane = a.lane (AutomationTarget::Cutoff);
            EXPECT_EQ (lane.mode, AutomationLane::loop);
            EXPECT_FLOAT_EQ (lane.length, 1.0f);
            ASSERT_GE (lane.points.size(), 3u);
            EXPECT_FLOAT_EQ (lane.points.front().x, 0.0f);
            EXPECT_FLOAT_EQ (lane.points.back().x, 1.0f);
            EXPECT_FLOAT_EQ (lane.points.back().y, lane.points[lane.points.size() - 2].y);
            EXPECT_GT (lane.points.back().y, lane.points.front().y);
        }
    }
}

// A knob held while the window closes: its gesture ends with the window, once, and undo has the
// one step.
TEST (EditorAutomationTake, AKnobHeldWhileTheWindowClosesEndsItsGesture)
{
    AutomationWindow a;
    std::map<int, int> begins, ends;
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        std::map<int, int>& b;
        std::map<int, int>& e;
        Counter (std::map<int, int>& bb, std::map<int, int>& ee) : b (bb), e (ee) {}
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int index, bool starting) override { (starting ? b : e)[index]++; }
    } counter (begins, ends);
    for (auto* p : a.processor->getParameters())
        p->addListener (&counter);

    auto& knob = a.window->knob ("generativeFilterCutoff");
    knob.mouseDown (WidgetTest::mouseEvent (knob, { 20.0f, 60.0f }, WidgetTest::left));
    knob.mouseDrag (WidgetTest::mouseEvent (knob, { 20.0f, 20.0f }, WidgetTest::left, 1, { 20.0f, 60.0f }));
    a.window = nullptr;

    for (auto* p : a.processor->getParameters())
        p->removeListener (&counter);

    const auto index = a.processor->parameters.getParameter ("generativeFilterCutoff")->getParameterIndex();
    EXPECT_EQ (begins[index], 1);
    EXPECT_EQ (ends[index], 1);
    EXPECT_EQ (begins.size(), 1u);
    EXPECT_EQ (ends.size(), 1u);
    EXPECT_EQ (a.processor->getUndoHistory().getManager().getUndoDescriptions().size(), 1);
}
