/*
 * Drives the sampler's editor window against a live processor and checks that each follows the
 * other. Each test builds a TimedWindow, changes something on the processor, a control or the
 * recorded dialogs, lets the message loop run, then reads the result from the other side. Controls
 * are looked up by walking the component tree, so tests depend on ids, captions and tree order.
 * Where blocks must be rendered, a FakeAudioThread lives in a scope around the check, and state it
 * reads is changed before or after that scope. The tap and right-click tests near the end put the
 * window on the desktop and send mouse events through its peer.
 */
#include "editor/EditorTestSupport.h"
#include "editor/RecordingDialogSeam.h"
#include "editor/tools/CallOutTestSupport.h"
#include "processor/UndoHistory.h"
#include "control/ExternalControlMappings.h"
#include "editor/instruments/InstrumentTestSupport.h"
#include "editor/instruments/MenuText.h"
#include "editor/parts/ControlMenu.h"
#include "editor/tools/AutomationLaneEditor.h"
#include "engine/GenerativeTemplate.h"
#include "processor/HostTransport.h"

#include <atomic>
#include <cmath>
#include <thread>

// The window's poll, animation, header actions and value texts on a real processor, its dialogs
// recorded by the seam. The timers run on the message loop: a pump of 300 ms holds at least one
// poll pass, one of 100 ms a few animation ticks.

namespace
{
// Counts gesture starts and ends on one parameter. It registers itself on construction and
// unregisters on destruction, so the parameter must outlive it; tests declare it after the window
// for that reason.
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    explicit GestureCount (juce::AudioProcessorParameter* p) : parameter (p) { parameter->addListener (this); }
    ~GestureCount() override { parameter->removeListener (this); }
    void parameterValueChanged (int, float) override {}
    // The conditional picks the counter itself, not a copy, so the increment lands in begun or in
    // ended.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }
    // Zero once each start has had its end. Nested gestures add up: two starts and one end give 1.
    int open() const { return begun - ended; }
    juce::AudioProcessorParameter* parameter;
    int begun = 0, ended = 0;
};

// A processor with its editor, both destroyed before the recorded dialogs and the scratch library
// they may still use. Members are built top to bottom, so the library and the seam exist before
// the processor and the editor.
struct TimedWindow
{
    InstrumentTest::ScratchLibrary library;
    TestSupport::RecordingDialogSeam seam;
    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    std::unique_ptr<VeskSamplerAudioProcessorEditor> editor;

    // The prepare step runs before the editor exists, so the editor's constructor already sees the
    // changed parts. One poll follows, so a test body starts from a window that has settled.
    explicit TimedWindow (int parts = 3, std::function<void (VeskSamplerAudioProcessor&)> prepare = {})
        : processor (ProcessorTest::withParts (parts))
    {
        if (prepare)
            prepare (*processor);
        editor = std::make_unique<VeskSamplerAudioProcessorEditor> (*processor, seam);
        poll();
    }

    // The editor holds references to the processor and the seam, so it goes first. Resetting both
    // by hand lets the wait for seeding run after they are gone but before the scratch library, a
    // member, is destroyed.
    ~TimedWindow()
    {
        editor = nullptr;
        processor = nullptr;
        VeskLibrary::waitForSeeding (false);
    }

    static void poll() { WidgetTest::pump (300); }
    static void tick() { WidgetTest::pump (100); }

    // Depth-first search below the editor: a child is tested before its own children, and the
    // first accepted match ends the walk. The editor itself is not tested, and no match gives
    // null. The predicate may keep state between calls, as knob() and rings() do.
    template <typename T = juce::Component>
    T* find (std::function<bool (T&)> accept) const
    {
        // Held in a named std::function because the lambda has to call itself.
        std::function<T* (juce::Component&)> walk = [&] (juce::Component& c) -> T*
        {
            for (auto* child : c.getChildren())
            {
                if (auto* t = dynamic_cast<T*> (child); t != nullptr && accept (*t))
                    return t;
                if (auto* found = walk (*child))
                    return found;
            }
            return nullptr;
        };
        return walk (*editor);
    }

    juce::Button* button (const juce::String& text) const
    {
        return find<juce::Button> ([text] (juce::Button& b) { return b.getButtonText() == text; });
    }

    // Gives the n-th slider with this id in tree order. The counter moves on an id match alone:
    // for n = 1 the first match compares 0 with 1 and is passed over, the second compares 1 with 1
    // and is returned.
    juce::Slider* knob (const juce::String& id, int n = 0) const
    {
        int seen = 0;
        return find<juce::Slider> ([&] (juce::Slider& s) { return s.getComponentID() == id && seen++ == n; });
    }

    // Goes by the editor's own list of controls and parameter ids instead of a component id. Null
    // means either that the id is not listed or that its control is not a combo box.
    juce::ComboBox* boxFor (const juce::String& id) const
    {
        for (auto& [control, parameterId] : editor->getControlParameterIds())
            if (parameterId == id)
                return dynamic_cast<juce::ComboBox*> (const_cast<juce::Component*> (control));
        return nullptr;
    }

    // Recognised by its contents: more than seven items, the first of them the major scale. The
    // item ids run one above the mode parameter, so mode 2 is id 3.
    juce::ComboBox* scaleBox() const
    {
        return find<juce::ComboBox> ([] (juce::ComboBox& b) { return b.getNumItems() > 7 && b.getItemText (0) == "Major (Ionian)"; });
    }

    // The predicate collects each ring and refuses it, which keeps the walk going over the whole
    // tree. The result is in tree order; the tests rely on index 0 being the cutoff ring and index
    // 1 the resonance ring.
    std::vector<AutomationChanceRingSlider*> rings() const
    {
        std::vector<AutomationChanceRingSlider*> out;
        find<AutomationChanceRingSlider> ([&] (AutomationChanceRingSlider& r) { out.push_back (&r); return false; });
        return out;
    }

    juce::Label* label (std::function<bool (juce::Label&)> accept) const { return find<juce::Label> (accept); }
};

// A looping lane that is flat at 0.2 from start to end. Its value is the same wherever playback
// stands, so a test can compare it with a knob without knowing the position.
AutomationLane playingLane()
{
    AutomationLane lane;
    lane.mode = AutomationLane::loop;
    lane.length = 1.0f;
    lane.chance = 1.0f;
    lane.points = { { 0.0f, 0.2f }, { 1.0f, 0.2f } };
    return lane;
}
} // namespace

//==================================================================================================
// The poll.

TEST (EditorTimers, TheTabFollowsASelectionMadeOnAnotherThread)
{
    struct Case
    {
        const char* what;
        bool arrange;
        const char* shownTab;
    } cases[] = { { "from the Generative tab the Drums tab shows", false, "Drums" },
                  { "the Arrange tab stays", true, "Arrange" } };
    for (const auto& c : cases)
    {
        // Part index 2 becomes a drum part before the editor opens. The selection parameter counts
        // from 1, so the 3 written below selects this part.
        TimedWindow w (3, [] (VeskSamplerAudioProcessor& p) { ProcessorTest::part (p, 2).kind = PartKind::Drum; });
        if (c.arrange)
            w.button ("Arrange")->onClick();
        // The join comes before the message loop runs again, so the write is finished when the
        // poll looks at it and the window has had no chance to react earlier.
        std::thread host ([&] { ProcessorTest::setPlain (*w.processor, "generativeSelectedPart", 3.0f); });
        host.join();
        TimedWindow::poll();
        EXPECT_TRUE (w.button (c.shownTab)->getToggleState()) << c.what;

        // A tab chosen afterwards stays.
        w.button ("Generative")->onClick();
        // No new selection arrives before this pass. A poll that forced the tab on each pass,
        // instead of on a change, would undo the click here.
        TimedWindow::poll();
        EXPECT_TRUE (w.button ("Generative")->getToggleState()) << c.what;
    }
}

TEST (EditorTimers, TheTempoKnobAndMeterBoxFollowAHostOnARenderThread)
{
    TimedWindow w;
    auto* tempo = w.knob ("generativeTempo");
    auto* meter = w.boxFor ("generativeMeter");
    ASSERT_NE (tempo, nullptr);
    ASSERT_NE (meter, nullptr);
    // Noted before a host is attached, because the knob and the box must come back to these values
    // once the host is gone.
    const auto ownTempo = ProcessorTest::plain (*w.processor, "generativeTempo");
    const auto ownMeterId = meter->getSelectedId();

    // The host changes only between runs of the render thread; the window polls while it renders.
    ProcessorTest::ScriptedPlayHead head;
    w.processor->setPlayHead (&head);
    // Renders with the play head as it was set before the call and runs the checks while blocks
    // are still going through. The thread is local to the lambda, which lets the caller change the
    // play head between two calls without sharing it.
    const auto render = [&] (std::function<void()> check)
    {
        ProcessorTest::FakeAudioThread audio (*w.processor);
        audio.waitForBlocks (4);
        TimedWindow::poll();
        check();
    };

    head.set (90.0, 0.0, false, std::nullopt, 12, 8);
    render ([&]
    {
        EXPECT_DOUBLE_EQ (tempo->getValue(), 90.0);
        EXPECT_FALSE (tempo->isEnabled());
        EXPECT_EQ (tempo->getTooltip(), "Following the DAW's tempo");
        EXPECT_FLOAT_EQ (ProcessorTest::plain (*w.processor, "generativeTempo"), ownTempo) << "the parameter keeps its own";
        EXPECT_EQ (meter->getSelectedId(), ownMeterId) << "12/8 is not in the box";
        EXPECT_FALSE (meter->isEnabled());
        EXPECT_EQ (meter->getTooltip(), "Following the DAW's time signature");
    });

    // Unlike 12/8 this meter is an item of the box, so the selection moves to it, while the box
    // stays disabled as before.
    head.set (90.0, 0.0, false, std::nullopt, 6, 8);
    render ([&] { EXPECT_EQ (meter->getSelectedId(), 5); });

    // The play head stays attached for one more run but reports no position. That run's poll gives
    // the controls back; no further poll happens before the checks below.
    head.present = false;
    render ([] {});
    // The play head is a local declared after the window, so it is destroyed first. Detaching it
    // keeps the processor from holding a pointer to a dead object.
    w.processor->setPlayHead (nullptr);
    EXPECT_DOUBLE_EQ (tempo->getValue(), ownTempo);
    EXPECT_TRUE (tempo->isEnabled());
    EXPECT_EQ (tempo->getTooltip(), "");
    EXPECT_EQ (meter->getSelectedId(), ownMeterId);
    EXPECT_TRUE (meter->isEnabled());
}

// Tempos and meters no host should send leave the knob, the box and the counter usable.
TEST (EditorTimers, OddHostTemposAndMetersLeaveTheControlsSane)
{
    TimedWindow w;
    auto* tempo = w.knob ("generativeTempo");
    auto* meter = w.boxFor ("generativeMeter");
    const auto* counter = w.find<MeasureCounterDisplay> ([] (MeasureCounterDisplay&) { return true; });
    ProcessorTest::ScriptedPlayHead head;
    w.processor->setPlayHead (&head);
    // Playback is on because the counter shows 0 when stopped, which would make the check for
    // measure 1 or later meaningless.
    w.processor->setPlaying (true);
    // The rows mix bad values in both places: a NaN tempo with 0/0, a zero tempo with 1000/1, then
    // a negative and a very high tempo with ordinary meters. The last two show that a bad tempo
    // does no harm beside a good meter.
    const std::tuple<double, int, int> hosts[] = { { std::nan (""), 0, 0 }, { 0.0, 1000, 1 }, { -5.0, 4, 4 }, { 1000.0, 6, 8 } };
    for (auto [bpm, num, den] : hosts)
    {
        head.set (bpm, 4.0, false, std::nullopt, num, den);
        {
            ProcessorTest::FakeAudioThread audio (*w.processor);
            audio.waitForBlocks (4);
            TimedWindow::poll();
            EXPECT_TRUE (std::isfinite (tempo->getValue())) << bpm;
            EXPECT_GE (tempo->getValue(), tempo->getMinimum()) << bpm;
            EXPECT_LE (tempo->getValue(), tempo->getMaximum()) << bpm;
            // A combo box reports id 0 when nothing is selected, so at least 1 means it still
            // shows a meter, whatever the host sent.
            EXPECT_GE (meter->getSelectedId(), 1) << num << "/" << den;
            EXPECT_GE (counter->measure, 1) << bpm;
        }
    }
    // Detached before the local play head goes out of scope, ahead of the window.
    w.processor->setPlayHead (nullptr);
}

TEST (EditorTimers, AKeyChosenWithoutAudioStays)
{
    TimedWindow w;
    ProcessorTest::setPlain (*w.processor, "generativeKeyRoot", 2.0f);
    ProcessorTest::setPlain (*w.processor, "generativeKeyMode", 2.0f); // Dorian
    // Two passes, so that a write-back needing one pass to notice the change and another to act on
    // it would also be caught. No block is rendered in between.
    TimedWindow::poll();
    TimedWindow::poll();
    EXPECT_FLOAT_EQ (ProcessorTest::plain (*w.processor, "generativeKeyRoot"), 2.0f);
    EXPECT_FLOAT_EQ (ProcessorTest::plain (*w.processor, "generativeKeyMode"), 2.0f);
    EXPECT_EQ (w.scaleBox()->getSelectedId(), 3);
}

TEST (EditorTimers, TheArrangementsKeyMovesTheBoxesAndParameters)
{
    TimedWindow w;
    {
        // The engine's template and key are changed inside this scope, and the braces end it
        // before the message loop runs.
        const VeskSamplerAudioProcessor::EngineEditScope scope (*w.processor);
        auto& t = *w.processor->getEngine().tmpl;
        t.keyScaleScheduleEnabled = true;
        t.keyScaleChanges.push_back ({});
        w.processor->getEngine().setKeyScale (9, 1); // A minor, as the arrangement sets it
    }
    TimedWindow::poll();
    // The root counts semitones up from C, so 9 is A. Mode 1 is the second scale, which the box
    // lists under id 2.
    EXPECT_FLOAT_EQ (ProcessorTest::plain (*w.processor, "generativeKeyRoot"), 9.0f);
    EXPECT_FLOAT_EQ (ProcessorTest::plain (*w.processor, "generativeKeyMode"), 1.0f);
    EXPECT_EQ (w.boxFor ("generativeKeyRoot")->getText(), "A");
    EXPECT_EQ (w.scaleBox()->getSelectedId(), 2);
}

TEST (EditorTimers, ThePlayButtonAndTheLearnBannerFollowTheProcessor)
{
    TimedWindow w;
    auto* play = w.find<WordmarkImageButton> ([] (WordmarkImageButton&) { return true; });
    ASSERT_NE (play, nullptr);

    w.processor->setPlaying (true);
    TimedWindow::poll();
    EXPECT_TRUE (play->getToggleState());
    w.processor->setPlaying (false);
    TimedWindow::poll();
    EXPECT_FALSE (play->getToggleState());

    auto& mappings = w.processor->getExternalControlMappings();
    mappings.setLearnEnabled (true);
    TimedWindow::poll();
    // Looked up after the poll because the predicate asks for a visible label, and the banner is
    // hidden until learning is on. The pointer is then kept, as the text changes with each step.
    auto* banner = w.label ([] (juce::Label& l) { return l.isVisible() && l.getText().startsWith ("MIDI Learn"); });
    ASSERT_NE (banner, nullptr);
    EXPECT_EQ (banner->getText(), "MIDI Learn: click a control, then move it on your hardware");
    // Arming names the parameter to bind, and the banner changes from asking for a click to asking
    // for a hardware move. The expected text takes the name from the parameter, so renaming it
    // does not break the test.
    mappings.armLearn ("generativeTempo");
    TimedWindow::poll();
    EXPECT_EQ (banner->getText(), "MIDI Learn: move a control on your hardware now to bind "
                                      + w.processor->parameters.getParameter ("generativeTempo")->getName (64));
    mappings.setLearnEnabled (false);
    TimedWindow::poll();
    EXPECT_FALSE (banner->isVisible());
}

//==================================================================================================
// The animation.

TEST (EditorTimers, AnAutomatedKnobFollowsItsLaneButNotWhileHeld)
{
    TimedWindow w;
    auto* cutoff = w.knob ("generativeFilterCutoff");
    ASSERT_NE (cutoff, nullptr);
    // The parameter's own value, kept to show later that the lane moved the knob and not the
    // parameter behind it.
    const auto parameterBefore = ProcessorTest::plain (*w.processor, "generativeFilterCutoff");
    w.processor->setAutomationLane (0, AutomationTarget::Cutoff, playingLane());
    w.processor->setPlaying (true);
    {
        // The animation reads the lane while blocks render, then once more after the last block.
        ProcessorTest::FakeAudioThread audio (*w.processor);
        audio.waitForBlocks (8);
        TimedWindow::tick();
    }
    // Read after the audio thread is gone, so the engine's value no longer changes while it is
    // compared with the knob.
    float laneValue = 0.0f;
    ASSERT_TRUE (w.processor->getEngine().laneValue (0, (int) AutomationTarget::Cutoff, laneValue));
    // Guards the test itself: if the lane happened to give the parameter's value, the knob would
    // match without any animation.
    ASSERT_FALSE (juce::approximatelyEqual (laneValue, parameterBefore));

    TimedWindow::tick();
    EXPECT_FLOAT_EQ ((float) cutoff->getValue(), laneValue);
    EXPECT_FLOAT_EQ (ProcessorTest::plain (*w.processor, "generativeFilterCutoff"), parameterBefore)
        << "automation moves only the picture";
    EXPECT_EQ (w.rings()[0]->laneStatus, 2) << "the cutoff ring shows a playing lane";

    // Held: the knob stays where the user has it.
    const juce::Point<float> centre = cutoff->getLocalBounds().getCentre().toFloat();
    // The press marks the knob as held. The value is then put back without notification, so no
    // parameter change is sent that could count as the user taking over the lane.
    cutoff->mouseDown (WidgetTest::mouseEvent (*cutoff, centre, WidgetTest::left));
    cutoff->setValue (parameterBefore, juce::dontSendNotification);
    TimedWindow::tick();
    EXPECT_FLOAT_EQ ((float) cutoff->getValue(), parameterBefore);
    cutoff->mouseUp (WidgetTest::mouseEvent (*cutoff, centre, WidgetTest::left));
    // After the release the next tick puts the lane's value back, which shows that holding paused
    // the animation and did not end the automation.
    TimedWindow::tick();
    EXPECT_FLOAT_EQ ((float) cutoff->getValue(), laneValue);
}

// The cutoff ring shows its lane: none, set up, playing, taken over by the user, handed back; the
// resonance ring, without a lane, stays at none throughout.
TEST (EditorTimers, TheRingsShowTheirLanesState)
{
    TimedWindow w;
    auto* cutoffRing = w.rings()[0];
    auto* resonanceRing = w.rings()[1];
    const auto* counter = w.find<MeasureCounterDisplay> ([] (MeasureCounterDisplay&) { return true; });
    // The steps build on one another in one window: each starts from the state the one before
    // left, and its ring status stands at the same index in the list of expected values.
    // Reordering one list means reordering both.
    const std::pair<const char*, std::function<void()>> steps[] = {
        { "no lane", [] {} },
        { "a lane, stopped", [&] { w.processor->setAutomationLane (0, AutomationTarget::Cutoff, playingLane()); } },
        { "playing", [&]
          {
              // The render thread ends with this step, but the processor stays set to playing. The
              // take-over and the hand-back after it are therefore seen by the animation without a
              // further block.
              w.processor->setPlaying (true);
              ProcessorTest::FakeAudioThread audio (*w.processor);
              audio.waitForBlocks (8);
          } },
        { "taken over", [&] { ProcessorTest::setPlain (*w.processor, "generativeFilterCutoff", 5000.0f); } },
        { "handed back", [&] { w.processor->resumeAutomation (AutomationTarget::Cutoff); } },
    };
    const int expected[] = { 0, 1, 2, 3, 2 };
    for (size_t i = 0; i < std::size (steps); ++i)
    {
        steps[i].second();
        TimedWindow::tick();
        EXPECT_EQ (cutoffRing->laneStatus, expected[i]) << steps[i].first;
        EXPECT_EQ (resonanceRing->laneStatus, 0) << steps[i].first;
    }
    EXPECT_GE (counter->measure, 1) << "playing counts from measure 1";
    w.processor->setPlaying (false);
    // The counter falls back to 0 on the animation tick after stopping, not at the moment playback
    // is switched off.
    TimedWindow::tick();
    EXPECT_EQ (counter->measure, 0) << "stopped shows no measure";
}

TEST (EditorTimers, TheBlinkMenuAndTheFlash)
{
    TimedWindow w;
    auto* metronome = w.find<MetronomeIconButton> ([] (MetronomeIconButton&) { return true; });
    ASSERT_NE (metronome, nullptr);
    ASSERT_TRUE (w.processor->isTempoBlinkOn());
    TimedWindow::tick();
    EXPECT_FLOAT_EQ (metronome->getPulse(), 1.0f) << "stopped at the counter's start: beat 1";
    EXPECT_TRUE (metronome->isAccent());

    // Calls the handler directly; the seam records the menu instead of showing it, so the test
    // goes on without a modal loop.
    metronome->onRightClick();
    ASSERT_EQ (w.seam.menus.size(), 1u);
    EXPECT_EQ (w.seam.lastMenu().options.getTargetComponent(), metronome);
    // Answers the first recorded menu with item 1, which turns off the blink that was on at the
    // start.
    w.seam.answerMenu (0, 1);
    EXPECT_FALSE (w.processor->isTempoBlinkOn());
    TimedWindow::tick();
    EXPECT_FLOAT_EQ (metronome->getPulse(), 0.0f);
    EXPECT_FALSE (metronome->isAccent());

    metronome->onRightClick();
    // A result of 0 is what a popup menu gives when it is dismissed. The blink is off by now, so a
    // handler that toggled on any answer would turn it on again.
    w.seam.answerMenu (1, 0);
    EXPECT_FALSE (w.processor->isTempoBlinkOn()) << "dismissing changes nothing";
}

//==================================================================================================
// The header.

TEST (EditorTimers, TheGainButtonsNudgeByOneDecibelInOneGesture)
{
    struct Case
    {
        const char* what;
        float from;
        const char* button;
        // The value expected after one click. Both ends are covered: 12 + 1 stays at 12, and -99.5
        // - 1 would be -100.5 but stops at -100.
        float to;
    } cases[] = { { "+dB at the top stays", 12.0f, "+dB", 12.0f },
                  { "-dB near the bottom stops there", -99.5f, "-dB", -100.0f },
                  { "+dB", -6.0f, "+dB", -5.0f },
                  { "-dB", 0.0f, "-dB", -1.0f } };
    for (const auto& c : cases)
    {
        TimedWindow w (1);
        ProcessorTest::setPlain (*w.processor, "masterGain", c.from);
        // Attached after the starting gain is set, so the count covers the click alone.
        GestureCount gestures (w.processor->parameters.getParameter ("masterGain"));
        w.button (c.button)->onClick();
        EXPECT_NEAR (ProcessorTest::plain (*w.processor, "masterGain"), c.to, 1.0e-4f) << c.what;
        // Holds for the row at the top too: a click that cannot change the gain still makes one
        // complete gesture.
        EXPECT_EQ (gestures.begun, 1) << c.what;
        EXPECT_EQ (gestures.ended, 1) << c.what;
    }
}

TEST (EditorTimers, StopWhileStoppedOnlyFadesTheKeys)
{
    TimedWindow w;
    auto* play = w.find<WordmarkImageButton> ([] (WordmarkImageButton&) { return true; });
    auto& transport = w.processor->getHostTransport();
    // Taking the request also clears it. Emptying it first means a request found after the click
    // could have come only from the click.
    transport.takeAllNotesOffRequest();
    w.processor->keyboardState.noteOn (1, 60, 1.0f);
    ASSERT_FALSE (w.processor->isPlaying());

    // Calling onClick directly skips the button's own click handling, so the state it should act
    // on, here stop, is set by hand.
    play->setToggleState (false, juce::dontSendNotification);
    play->onClick();
    EXPECT_FALSE (transport.takeAllNotesOffRequest());
    EXPECT_FALSE (w.processor->keyboardState.isNoteOn (1, 60)) << "the keyboard collected its notes";
    EXPECT_FALSE (w.processor->isPlaying());
}

TEST (EditorTimers, TheWindowsFrameFadesTheKeysOut)
{
    // The keyboard runs no timer of its own in the window: the window's frame ends its flashes.
    TimedWindow w;
    auto* keyboard = w.find<VeskKeyboardComponent> ([] (VeskKeyboardComponent&) { return true; });
    auto* play = w.find<WordmarkImageButton> ([] (WordmarkImageButton&) { return true; });
    ASSERT_NE (keyboard, nullptr);
    w.processor->keyboardState.noteOn (2, 64, 1.0f);
    play->setToggleState (false, juce::dontSendNotification);
    play->onClick(); // Stop while stopped turns the held key into a flash
    // One held note gives one flash. Without this check the wait below could pass at once on a
    // keyboard that had nothing to fade.
    ASSERT_EQ (keyboard->getFlashes().size(), 1u);

    const auto giveUp = juce::Time::getMillisecondCounter() + 60000; // only a hang gets there
    // Pumps in short steps until the flash has gone, so the test depends on no particular fade
    // time and ends soon after the fade does.
    while (! keyboard->getFlashes().empty() && juce::Time::getMillisecondCounter() < giveUp)
        WidgetTest::pump (20);
    EXPECT_TRUE (keyboard->getFlashes().empty());
}

TEST (EditorTimers, MasterFxShowsTheMasterValues)
{
    // Master and part get different reverb mixes, 0.77 and 0.11, so the value in the shared
    // parameter tells which of the two is being edited. The fields are written directly, so the
    // part has to be pushed to the parameters before the window opens.
    TimedWindow w (1, [] (VeskSamplerAudioProcessor& p)
    {
        p.getEngine().tmpl->masterReverbMix = 0.77f;
        ProcessorTest::part (p, 0).reverbMix = 0.11f;
        p.pushSelectedPartToParameters();
    });
    auto* masterFx = w.button ("Master FX");
    ASSERT_FALSE (masterFx->getToggleState());
    masterFx->onClick();
    EXPECT_TRUE (w.processor->isMasterFxEditing());
    EXPECT_TRUE (masterFx->getToggleState());
    EXPECT_NEAR (ProcessorTest::plain (*w.processor, "generativeReverbMix"), 0.77f, 1.0e-4f);
    // The second click leaves master editing, and the same parameter goes back to the part's mix.
    masterFx->onClick();
    EXPECT_FALSE (masterFx->getToggleState());
    EXPECT_NEAR (ProcessorTest::plain (*w.processor, "generativeReverbMix"), 0.11f, 1.0e-4f);
}

//==================================================================================================
// Value texts and ring actions.

TEST (EditorTimers, KnobsShowAndReadTheirFormats)
{
    TimedWindow w;
    // A raw value and the text its knob must give for it. The value goes straight to the
    // formatting function, so no knob is moved.
    struct Case
    {
        const char* id;
        double value;
        juce::String text;
    } shown[] = { { "generativeTempo", 120.0, "120 BPM" },
                  { "generativeArrangeRest", 0.0, "OFF" },
                  { "masterGain", -100.0, juce::String::fromUTF8 ("-\xe2\x88\x9e dB") },
                  { "generativeFilterResonance", 0.7071, "6" },
                  { "generativeChorusRate", 1.5, "1.50 Hz" },
                  { "generativeDelaySyncDivision", 8.0, "1/4" },
                  { "generativeLookAheadProbability", 0.0, "OFF" } };
    for (const auto& c : shown)
    {
        auto* knob = w.knob (c.id);
        ASSERT_NE (knob, nullptr) << c.id;
        EXPECT_EQ (knob->getTextFromValue (c.value), c.text) << c.id;
    }

    // The fraction is dropped, not rounded: 120.7 reads as 120, where rounding would give 121.
    EXPECT_DOUBLE_EQ (w.knob ("generativeTempo")->getValueFromText ("120.7"), 120.0);
    // Resonance is read as a percentage of a range that fits 0.1 to 10: 50 gives 0.1 + 0.5 * 9.9 =
    // 5.05. The table above goes the other way: (0.7071 - 0.1) / 9.9 is about 6.1 %, shown as 6.
    EXPECT_NEAR (w.knob ("generativeFilterResonance")->getValueFromText ("50"), 5.05, 1.0e-9);
    // The letter gives the side, with left negative, and the number counts tenths, so 3L is -0.3.
    EXPECT_DOUBLE_EQ (w.knob ("generativePartPan")->getValueFromText ("3L"), -0.3);

    // "nan" never reaches a parameter, through the formats above or the attachments' own readings.
    for (const juce::String id : { "generativeTempo", "masterGain", "attack", "generativeDelaySyncDivision",
                                   "generativePhraseLengthRange" })
    {
        auto* knob = w.knob (id);
        ASSERT_NE (knob, nullptr) << id;
        const auto v = knob->getValueFromText ("nan");
        // Checked apart from the limits, so a failure says whether the value was no number at all
        // or merely out of range.
        EXPECT_TRUE (std::isfinite (v)) << id;
        EXPECT_GE (v, knob->getMinimum()) << id;
        EXPECT_LE (v, knob->getMaximum()) << id;
    }
}

TEST (EditorTimers, TheRingsChanceShowsUntilASecondAfterTheLastRelease)
{
    TimedWindow w;
    auto* ring = w.rings()[0];
    auto* knob = w.knob ("generativeFilterCutoff");
    // The cutoff's usual text, noted before the ring borrows the knob's display for its chance.
    const auto own = knob->getTextFromValue (knob->getValue());
    // A point near the top of the ring, not its middle: for a height of 40 it lies 18 above the
    // centre, 2 below the upper edge.
    const auto centre = ring->getLocalBounds().getCentre().toFloat().translated (0, -ring->getHeight() * 0.45f);

    ring->mouseDown (WidgetTest::mouseEvent (*ring, centre, WidgetTest::left));
    ring->setValue (0.37, juce::sendNotificationSync);
    ring->mouseUp (WidgetTest::mouseEvent (*ring, centre, WidgetTest::left));
    EXPECT_EQ (knob->getTextFromValue (knob->getValue()), "37 %");
    // Time here is the seam's clock. 999 ms after the release the chance still shows; 2 ms more
    // makes 1001 and passes the full second.
    w.seam.advance (999);
    EXPECT_EQ (knob->getTextFromValue (knob->getValue()), "37 %");
    w.seam.advance (2);
    EXPECT_EQ (knob->getTextFromValue (knob->getValue()), own);
}

// Clearing a lane with points asks first where the knob should stay: a pick leaves the knob
// there and empties the lane and its chance as one undo step, whose undo gives the knob back and
// leaves the lane off. The question is about the part selected when the ring was clicked.
TEST (EditorTimers, ClearingTheCutoffRingEmptiesTheLaneAndItsChance)
{
    // Lane points hold normalised values, so the two frequencies are converted first. The menu has
    // to turn them back into 3600 Hz and 200 Hz.
    const auto high = AutomationLane::toNormalised (0, 3600.0f), low = AutomationLane::toNormalised (0, 200.0f);
    AutomationLane shaped = playingLane();
    shaped.points = { { 0.0f, high }, { 0.5f, low } };
    AutomationLane offWithPoints = shaped;
    offWithPoints.mode = AutomationLane::off;
    // Each row gives the lane, the answer to the question, what happens while the question is
    // open, and whether the lane ends up cleared. Answer 2 is the lowest value, 4 is Cancel and 0
    // a dismissed menu. Removing part 2 leaves the asked part in place, yet the pick is then
    // dropped.
    const struct
    {
        const char* what;
        AutomationLane lane;
        int answer;                // -1: no question is asked
        std::function<void (VeskSamplerAudioProcessor&)> meanwhile;
        bool cleared;
    } rows[] {
        { "Lowest", shaped, 2, {}, true },
        { "Cancel", shaped, 4, {}, false },
        { "the menu dismissed", shaped, 0, {}, false },
        { "a lane that is off asks nothing", offWithPoints, -1, {}, true },
        { "another part selected meanwhile", shaped, 2, [] (auto& p) { p.selectPart (1); }, true },
        { "a part removed meanwhile", shaped, 2, [] (auto& p) { ASSERT_TRUE (p.removePart (2)); }, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        TimedWindow w;
        w.processor->setAutomationLane (0, AutomationTarget::Cutoff, row.lane);
        // The neighbouring part's lane, kept to show that a pick made after part 1 was selected
        // does not reach that part.
        const auto otherLane = w.processor->getAutomationLane (1, AutomationTarget::Cutoff);
        auto* ring = w.rings()[0];
        // A chance of 0.6 makes both outcomes visible: it falls to 0 when the lane is cleared and
        // stays above 0.5 when it is not.
        ring->setValue (0.6, juce::sendNotificationSync);
        const auto knobBefore = ProcessorTest::plain (*w.processor, "generativeFilterCutoff");
        auto& history = w.processor->getUndoHistory();
        // Emptied after the setup, so that the pick is the only thing left to undo.
        history.clear();

        ASSERT_TRUE (ring->onClearRecordedAutomation != nullptr);
        ring->onClearRecordedAutomation();
        if (row.answer >= 0)
        {
            ASSERT_EQ (w.seam.menus.size(), 1u);
            const auto texts = CallOutTest::menuTexts (w.seam.lastMenu().menu);
            ASSERT_GE (texts.size(), 3);
            EXPECT_EQ (texts[0], "Where should the Cutoff stay?");
            EXPECT_EQ (texts[1], "Highest (3600 Hz)");
            EXPECT_EQ (texts[2], "Lowest (200 Hz)");
            EXPECT_EQ (w.seam.lastMenu().options.getTargetComponent(), ring);
            EXPECT_EQ (w.processor->getAutomationLane (0, AutomationTarget::Cutoff).points, row.lane.points)
                << "nothing before the pick";
            // Runs between the question and its answer, the gap in which the selection or the part
            // list can change under an open menu.
            if (row.meanwhile)
                row.meanwhile (*w.processor);
            w.seam.answerMenu (0, row.answer);
        }
        else
            EXPECT_TRUE (w.seam.menus.empty());

        const auto lane = w.processor->getAutomationLane (0, AutomationTarget::Cutoff);
        // Checked for each row, whether or not the lane was cleared.
        EXPECT_EQ (w.processor->getAutomationLane (1, AutomationTarget::Cutoff), otherLane);
        if (! row.cleared)
        {
            EXPECT_EQ (lane.mode, row.lane.mode);
            EXPECT_EQ (lane.points, row.lane.points);
            EXPECT_GT (ring->getValue(), 0.5) << "the chance stays";
            continue;
        }
        EXPECT_EQ (lane.mode, AutomationLane::off);
        EXPECT_TRUE (lane.points.empty());
        // Also holds for the row that selected part 1 in the meantime: the pick brings the
        // selection back to the part the question was about.
        EXPECT_EQ (w.processor->getSelectedPartIndex(), 0);
        EXPECT_DOUBLE_EQ (ring->getValue(), 0.0);
        EXPECT_FLOAT_EQ (ProcessorTest::plain (*w.processor, "generativeFilterCutoffAutomationChance"), 0.0f);
        // The row that asks nothing picks no value and stops here. The checks below on the knob
        // and its undo need an answer.
        if (row.answer != 2)
            continue;
        // Within 1 Hz, since the value has been to the normalised range and back.
        EXPECT_NEAR (ProcessorTest::plain (*w.processor, "generativeFilterCutoff"), 200.0f, 1.0f);
        EXPECT_EQ (history.getManager().getUndoDescription(), "Turn off automation");
        EXPECT_EQ (history.getManager().getUndoDescriptions().size(), 1);
        ASSERT_TRUE (history.undo());
        EXPECT_NEAR (ProcessorTest::plain (*w.processor, "generativeFilterCutoff"), knobBefore, 1.0f);
        // The undo gives back the knob's value but not the points, so the old lane cannot start
        // moving the knob again.
        EXPECT_TRUE (w.processor->getAutomationLane (0, AutomationTarget::Cutoff).points.empty());
    }
}

TEST (EditorTimers, ChordModeFromTheHostShowsOnItsCaption)
{
    TimedWindow w;
    ASSERT_NE (w.button ("Chords: OFF"), nullptr);
    ProcessorTest::setPlain (*w.processor, "generativeChordMode", 1.0f);
    // Shorter than the pump that waits for a poll, so the caption is expected without one. The
    // button is looked up by its text, which makes a non-null result the check of the caption.
    WidgetTest::pump (50);
    EXPECT_NE (w.button ("Chords: ON"), nullptr);
}

// The non-finite report as the render thread raises it (the sampler's flag and side, set after a
// block), shown by the next poll and hidden once the processor reports nothing.
TEST (EditorTimers, TheNonFiniteLabelShowsTheReportAndHidesWhenItClears)
{
    TimedWindow w;
    // Found by its red text colour, since it is hidden and has nothing to say until there is a
    // report.
    auto* label = w.label ([] (juce::Label& l) { return l.findColour (juce::Label::textColourId) == juce::Colour (0xffff0000); });
    ASSERT_NE (label, nullptr);
    EXPECT_FALSE (label->isVisible());

    auto& sampler = w.processor->getSampler();
    const auto renderThen = [&] (bool seen)
    {
        // Declared before the audio thread, whose callback writes to it by reference, so it is
        // still there when that thread ends.
        std::atomic<bool> raised { false };
        ProcessorTest::FakeAudioThread audio (*w.processor, 64, [&] (const juce::MidiBuffer&)
        {
            // The side is stored before the flag, so a reader that sees the flag raised finds the
            // side that goes with it. Side 1 shows as R in the label; -1 goes with no report.
            sampler.nonFiniteSide.store (seen ? 1 : -1);
            sampler.nonFiniteSeen.store (seen);
            raised = true;
        });
        audio.waitForBlocks (4);
        EXPECT_TRUE (raised.load());
        // Polled while the audio thread still runs, as in a real session, so the window reads the
        // report as blocks keep storing it.
        TimedWindow::poll();
    };

    renderThen (true);
    EXPECT_TRUE (label->isVisible());
    EXPECT_EQ (label->getText(), "NaN/Inf: Synthesis R");

    renderThen (false);
    EXPECT_FALSE (label->isVisible());
    EXPECT_EQ (label->getText(), "");
}

// One template load that finds both problems, a folder with a file it cannot place and a part
// whose instrument is gone, gives both reports, each an alert of its own.
TEST (EditorTimers, ALoadWithBothProblemsGivesBothReports)
{
    TimedWindow w;
    const auto folder = w.library.scratch / "Strings";
    // The first name carries a note, C4, and gets a real sound file. The second has no note in its
    // name and holds plain text, so no root can be found for it.
    InstrumentTest::makeWav (folder.getChildFile ("Str_C4.wav"));
    ASSERT_TRUE (folder.getChildFile ("Hum.wav").replaceWithText ("not audio"));
    // A path that is not created, which makes the second part's instrument missing when the
    // template loads.
    const auto gone = w.library.scratch / "gone.vin";

    GenerativeTemplate t;
    t.name = "Both";
    const std::pair<const char*, juce::File> parts[] = { { "Strings", folder }, { "Lost", gone } };
    for (size_t i = 0; i < std::size (parts); ++i)
    {
        GenerativePart part;
        part.name = parts[i].first;
        part.midiChannel = (int) i + 1;
        part.instrument = parts[i].second;
        t.parts.push_back (part);
    }
    const auto file = w.library.scratch / "Both.vtp";
    juce::String error;
    ASSERT_TRUE (t.saveToFile (file, error)) << error;

    // Alerts raised before the load are left out by starting from this count, so the test sees the
    // load's own reports.
    const auto before = w.seam.alerts.size();
    w.editor->loadTemplateFile (file, false);
    ASSERT_EQ (w.processor->getPartCount(), 2);
    std::vector<const vesk::AlertRequest*> shown;
    for (auto i = before; i < w.seam.alerts.size(); ++i)
        shown.push_back (&w.seam.alerts[i].request);
    // Two separate alerts in a fixed order: the skipped files first, then the missing instrument.
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_EQ (shown[0]->title, "Some files were skipped");
    EXPECT_EQ (shown[0]->message, "Couldn't determine a root note for 1 file(s), so they weren't included:\n\nHum.wav");
    EXPECT_EQ (shown[1]->title, "Instrument(s) not found");
    EXPECT_TRUE (shown[1]->message.startsWith ("Couldn't find the instrument for 1 part(s) - they've been left disabled (silent)"));
    EXPECT_TRUE (shown[1]->message.endsWith ("\n\nLost: " + gone.getFullPathName())) << shown[1]->message;
}

//==================================================================================================
// Tap tempo through the window's own mouse handling: the window on the desktop, presses and
// releases given to its peer as the system would, at the times the seam's clock says.

namespace
{
// Puts a component on the desktop for the length of a scope. That gives it a native peer, which
// press and release need, and the destructor takes it off again, so the component must still exist
// then.
struct OnDesktop
{
    explicit OnDesktop (juce::Component& c) : component (c)
    {
        component.addToDesktop (0);
        component.setVisible (true);
    }
    ~OnDesktop() { component.removeFromDesktop(); }

    void press (juce::Point<float> at, juce::ModifierKeys button)
    {
        auto* peer = component.getPeer();
        // The event times are taken from the real clock, while the pauses between taps come from
        // the seam's clock.
        const auto now = juce::Time::currentTimeMillis();
        // A move without a button comes first, so the mouse is already over the target when the
        // button goes down 1 ms later.
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, 0.0f, 0.0f, now);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, button, 0.0f, 0.0f, now + 1);
    }

    void release (juce::Point<float> at)
    {
        // No buttons in the modifiers means the button went up. Two milliseconds are added so that
        // the release still follows the press, stamped 1 ms ahead, when both are sent within the
        // same millisecond.
        component.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, 0.0f, 0.0f,
                                               juce::Time::currentTimeMillis() + 2);
    }

    void click (juce::Point<float> at, juce::ModifierKeys button = WidgetTest::left)
    {
        press (at, button);
        release (at);
    }

    juce::Component& component;
};
} // namespace

TEST (EditorTimers, ClicksOnTheTempoKnobTapInATempo)
{
    TimedWindow w;
    auto* tempo = w.knob ("generativeTempo");
    GestureCount gestures (w.processor->parameters.getParameter ("generativeTempo"));
    ProcessorTest::setPlain (*w.processor, "generativeTempo", 96.0f);
    const auto ownTempo = 96.0f;
    w.processor->setPlaying (true);
    ProcessorTest::FakeAudioThread audio (*w.processor);
    // Held by pointer so that the window can leave the desktop before the editor is destroyed at
    // the end of the test.
    auto desktop = std::make_unique<OnDesktop> (*w.editor);
    // The peer takes positions in the window's coordinates, so the knob's centre is converted from
    // its own.
    const auto centre = w.editor->getLocalPoint (tempo, tempo->getLocalBounds().getCentre().toFloat());

    desktop->click (centre);
    EXPECT_FLOAT_EQ (ProcessorTest::plain (*w.processor, "generativeTempo"), ownTempo) << "one tap gives no tempo";
    for (int i = 0; i < 3; ++i)
    {
        // Taps 500 ms apart give 60000 / 500 = 120 BPM, well away from the 96 set at the start.
        // The second tap already gives the tempo, and the later ones must keep it.
        w.seam.advance (500);
        desktop->click (centre);
        audio.waitForBlocks (4);
        EXPECT_FLOAT_EQ (ProcessorTest::plain (*w.processor, "generativeTempo"), 120.0f) << "tap " << i + 2;
    }
    WidgetTest::pump (50);
    EXPECT_DOUBLE_EQ (tempo->getValue(), 120.0) << "the knob shows the tapped tempo";
    // The knob's own press and release make a gesture of their own each time; the run of taps holds
    // one open across them.
    EXPECT_EQ (gestures.open(), 1);

    // A right click is no tap.
    w.seam.advance (100);
    // The knob may make a gesture of its own for a press, so one more start is allowed; a second
    // would have to come from a tap.
    const auto begunBefore = gestures.begun;
    desktop->click (centre, WidgetTest::right);
    EXPECT_EQ (gestures.open(), 1);
    EXPECT_LE (gestures.begun, begunBefore + 1) << "no gesture of a tap";

    // The poll ends the gesture 2.6 s after the last tap; closing the window would too.
    w.seam.advance (2700);
    // The poll pass is called directly, at 100 + 2700 = 2800 ms after the last tap. That is beyond
    // the 2.6 s, so the gesture has to end here.
    w.editor->runPollPass();
    EXPECT_EQ (gestures.open(), 0);

    // A pause this long starts a new run. Its first tap gives no tempo, and the second opens the
    // gesture that closing the window must end.
    w.seam.advance (10000);
    desktop->click (centre);
    w.seam.advance (500);
    desktop->click (centre);
    EXPECT_EQ (gestures.open(), 1);
    // The order matters: the desktop helper refers to the editor and goes first, then rendering
    // stops, then the editor goes. The gesture counter and its parameter outlive all three.
    desktop = nullptr;
    audio.join();
    w.editor = nullptr;
    EXPECT_EQ (gestures.open(), 0) << "a window closed mid-run leaves no gesture open";
}

// A right click on each of the six automated knobs opens the control menu for its own lane (Edit
// Automation opens that lane's editor); on the tempo knob it offers no lane.
TEST (EditorTimers, ARightClickOnEachAutomatedKnobOffersItsLane)
{
    // The second part is a MIDI part, because gain and pan are tried on both kinds of part.
    TimedWindow w (2, [] (VeskSamplerAudioProcessor& p) { ProcessorTest::part (p, 1).kind = PartKind::Midi; });
    OnDesktop desktop (*w.editor);
    // The gain and pan ids are used for more than one part kind, so the first match in the tree
    // may be on a hidden page. Asking for a showing slider finds the one a user could click.
    const auto showingKnob = [&] (const juce::String& id)
    {
        return w.find<juce::Slider> ([&] (juce::Slider& s) { return s.getComponentID() == id && s.isShowing(); });
    };
    const auto centreOf = [&] (juce::Component& c) { return w.editor->getLocalPoint (&c, c.getLocalBounds().getCentre().toFloat()); };
    const auto laneEditor = [&] { return w.find<AutomationLaneEditor> ([] (AutomationLaneEditor&) { return true; }); };

    const struct
    {
        const char* id;
        int part;   // 0 the Generative part, 1 the MIDI part
        AutomationTarget target;
    } knobs[] = {
        { "generativeFilterCutoff", 0, AutomationTarget::Cutoff }, { "generativeFilterResonance", 0, AutomationTarget::Resonance },
        { "generativePartGain", 0, AutomationTarget::Volume },     { "generativePartPan", 0, AutomationTarget::Pan },
        { "generativePartGain", 1, AutomationTarget::Volume },     { "generativePartPan", 1, AutomationTarget::Pan },
    };
    for (const auto& k : knobs)
    {
        SCOPED_TRACE (juce::String (k.id) + " of part " + juce::String (k.part));
        // Selecting the part and polling brings up its page, so the lookup after it finds the knob
        // of that part kind.
        w.processor->selectPart (k.part);
        TimedWindow::poll();
        auto* knob = showingKnob (k.id);
        ASSERT_NE (knob, nullptr);
        const auto before = w.seam.menus.size();
        desktop.click (centreOf (*knob), WidgetTest::right);
        ASSERT_EQ (w.seam.menus.size(), before + 1) << "one menu for one click";
        EXPECT_TRUE (InstrumentTest::menuText (w.seam.lastMenu().menu).contains ("1 Edit Automation...;"))
            << InstrumentTest::menuText (w.seam.lastMenu().menu);

        // Answers the menu recorded last, since menus from earlier rounds stay in the list.
        w.seam.answerMenu (w.seam.menus.size() - 1, ControlMenu::editAutomation);
        auto* editor = laneEditor();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getTarget(), k.target);
        auto* box = editor->findParentComponentOfClass<juce::CallOutBox>();
        ASSERT_NE (box, nullptr);
        box->dismiss();
        // Dismissing a call-out does not remove it at once. The loop waits up to 200 * 10 ms = 2
        // s, because an editor left over from this round would be taken for the next knob's.
        for (int i = 0; i < 200 && laneEditor() != nullptr; ++i)
            WidgetTest::pump (10);
        ASSERT_EQ (laneEditor(), nullptr);
    }

    auto* tempo = showingKnob ("generativeTempo");
    ASSERT_NE (tempo, nullptr);
    const auto before = w.seam.menus.size();
    desktop.click (centreOf (*tempo), WidgetTest::right);
    // Goes over whatever menus the click added, none included: the rule is that no menu on this
    // knob offers a lane, not that one must open.
    for (auto i = before; i < w.seam.menus.size(); ++i)
        EXPECT_FALSE (InstrumentTest::menuText (w.seam.menus[i].menu).contains ("Edit Automation")) << "the tempo knob has no lane";
}
