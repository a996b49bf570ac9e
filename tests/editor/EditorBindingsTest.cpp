/*
 * Opens the editor window on a demo processor and checks the link between controls and host
 * parameters in both directions. One table of parameter IDs drives the tests: it is compared with
 * the window's own control map, then each control is worked while a listener counts what the host
 * hears, then each parameter is moved from another thread and the controls are compared with it.
 * The last test covers the delay time, whose knob has a narrower range than its parameter. Updates
 * reach the window through the message loop, so it is pumped before the controls are read.
 */
#include "EditorTestSupport.h"

#include <thread>

using namespace EditorTest;

namespace
{
// Stands for the widget class a control must have: Slider, ComboBox or Button.
enum class Kind
{
    knob,
    combo,
    toggle
};

// One parameter with the controls expected for it. A new bound control needs an entry here, or a
// higher count, or the registration test fails on the size of the map.
struct Binding
{
    const char* parameterId;
    Kind kind;
    int controls; // how many controls drive the parameter
};

// Every control the window binds to a host parameter, by parameter.
const Binding bindings[] = {
    { "attack", Kind::knob, 1 }, { "decay", Kind::knob, 1 }, { "sustain", Kind::knob, 1 }, { "release", Kind::knob, 1 },
    { "generativeFilterCutoff", Kind::knob, 1 }, { "generativeFilterResonance", Kind::knob, 1 },
    { "masterGain", Kind::knob, 1 }, { "glideTimeMs", Kind::knob, 1 }, { "generativeTempo", Kind::knob, 1 },
    { "generativeRest", Kind::knob, 1 }, { "generativeArticulation", Kind::knob, 1 },
    { "generativeMicroDelay", Kind::knob, 2 }, { "generativePartGain", Kind::knob, 2 }, { "generativePartPan", Kind::knob, 2 },
    { "generativeVelocityMin", Kind::knob, 1 }, { "generativeVelocityMax", Kind::knob, 1 },
    { "generativePhraseLength", Kind::knob, 1 }, { "generativePhraseLengthRange", Kind::knob, 1 },
    { "generativeRunProbability", Kind::knob, 1 }, { "generativeRunRoundRobinCount", Kind::knob, 1 },
    { "generativeArrangeEnter", Kind::knob, 1 }, { "generativeArrangeLength", Kind::knob, 1 },
    { "generativeArrangeRest", Kind::knob, 1 }, { "generativeChordArpProbability", Kind::knob, 1 },
    { "generativeLookAheadProbability", Kind::knob, 1 }, { "generativeMidiPlayPercent", Kind::knob, 1 },
    { "generativeMidiArticulation", Kind::knob, 1 }, { "generativeMidiVelocityMin", Kind::knob, 1 },
    { "generativeMidiVelocityMax", Kind::knob, 1 }, { "generativeChorusRate", Kind::knob, 1 },
    { "generativeChorusDepth", Kind::knob, 1 }, { "generativeChorusMix", Kind::knob, 1 },
    { "generativeDelayTime", Kind::knob, 1 }, { "generativeDelayFeedback", Kind::knob, 1 },
    { "generativeDelaySyncDivision", Kind::knob, 1 }, { "generativeChorusSyncDivision", Kind::knob, 1 },
    { "generativeDelayMix", Kind::knob, 1 }, { "generativeReverbRoomSize", Kind::knob, 1 },
    { "generativeReverbDamping", Kind::knob, 1 }, { "generativeReverbMix", Kind::knob, 1 },
    { "generativeKeyRoot", Kind::combo, 1 }, { "generativeMeter", Kind::combo, 1 }, { "generativeClockDiv", Kind::combo, 1 },
    { "generativeChorusType", Kind::combo, 1 }, { "generativeDelayType", Kind::combo, 1 },
    { "generativeReverbType", Kind::combo, 1 }, { "generativeChordType", Kind::combo, 1 },
    { "generativeArpStyle", Kind::combo, 1 }, { "generativeChordRate", Kind::combo, 1 },
    { "generativeVoicing", Kind::combo, 1 }, { "generativeRunNoteLength", Kind::combo, 1 },
    { "generativeMidiNoteLengthQuantize", Kind::combo, 1 }, { "generativeLookAheadWatchPart", Kind::combo, 1 },
    { "generativeLookAheadMode", Kind::combo, 1 }, { "generativeLookAheadMeasures", Kind::combo, 1 },
    { "generativePauseTargetPart", Kind::combo, 3 },
    { "metronomeEnabled", Kind::toggle, 1 }, { "generativeChorusEnabled", Kind::toggle, 1 },
    { "generativeDelayEnabled", Kind::toggle, 1 }, { "generativeReverbEnabled", Kind::toggle, 1 },
    { "generativeDelaySyncEnabled", Kind::toggle, 1 }, { "generativeChorusSyncEnabled", Kind::toggle, 1 },
    { "generativeReverbDiffuseSharp", Kind::toggle, 1 }, { "generativeReverbFreeze", Kind::toggle, 1 },
    { "generativeReverbBeforeDelay", Kind::toggle, 1 }, { "generativeChordMode", Kind::toggle, 1 },
    { "generativeRandomizeRunNoteLength", Kind::toggle, 1 }, { "generativeLookAheadSync", Kind::toggle, 1 },
    { "generativeMidiSnapTriplets", Kind::toggle, 1 }, { "generativeMidiMelodyOnly", Kind::toggle, 1 },
    { "generativeMidiSnapToScale", Kind::toggle, 1 },
};

// The automation-chance rings, which are bound but not in the control map, in the order made.
const char* const ringParameters[] = { "generativeFilterCutoffAutomationChance", "generativeFilterResonanceAutomationChance",
                                       "generativeVolumeAutomationChance",       "generativePanAutomationChance",
                                       "generativeVolumeAutomationChance",       "generativePanAutomationChance" };

// Counts the gestures and value changes the processor reports to its host, per parameter index.
struct HostListener : juce::AudioProcessorListener
{
    // Registers itself for as long as it lives. It keeps only a reference, so it has to be
    // destroyed before the processor.
    explicit HostListener (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostListener() override { processor.removeListener (this); }

    // Counts calls and ignores the value; tests that care about the value read the parameter
    // itself.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }

    // Lets one listener serve many controls, each counted from zero.
    void clear() { changes.clear(), begins.clear(), ends.clear(); }
    // Sums value changes over all parameters; gestures without a change do not count.
    int total() const
    {
        int n = 0;
        for (auto& [i, c] : changes)
            n += c;
        return n;
    }

    juce::AudioProcessor& processor;
    // Keyed by parameter index. Reading with [] adds an entry of 0, so an index that was not
    // reported reads as zero.
    std::map<int, int> changes, begins, ends;
};

// Looks a parameter up by ID and throws if there is none, so a mistyped ID fails the test with its
// name and not through a null pointer.
juce::RangedAudioParameter& parameter (Window& w, const juce::String& id)
{
    auto* p = w.processor->parameters.getParameter (id);
    if (p == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *p;
}

// What a control shows, as a normalised value of its parameter.
void expectFollows (juce::Component& control, juce::RangedAudioParameter& p, const juce::String& what)
{
    // The three kinds are compared differently. A slider is compared in plain units; a box spreads
    // 0 to 1 over its items, so with 5 items 0.75 means index 3; a button is on from 0.5 upwards.
    // Any other component is a failure.
    const auto value = p.getValue();
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
    {
        const auto plain = (double) p.convertFrom0to1 (value);
        // A knob may cover less than its parameter, as the delay time does. With a knob range of
        // 20 to 800, a parameter at 2000 is expected to show as 800.
        const auto shown = juce::jlimit (slider->getMinimum(), slider->getMaximum(), plain);
        // The tolerance is 0.001 for values up to 1 and grows with larger ones, so at 800 it is
        // 0.8.
        EXPECT_NEAR (slider->getValue(), shown, 1e-3 * juce::jmax (1.0, std::abs (shown))) << what;
    }
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&control))
        EXPECT_EQ (box->getSelectedItemIndex(), juce::roundToInt (value * (float) (box->getNumItems() - 1))) << what;
    else if (auto* button = dynamic_cast<juce::Button*> (&control))
        EXPECT_EQ (button->getToggleState(), value >= 0.5f) << what;
    else
        ADD_FAILURE() << what << " is no slider, box or button";
}

// A host thread moves the parameter; the window follows once the message loop has run.
void setFromHostThread (juce::RangedAudioParameter& p, float normalised)
{
    // The captured reference is fine because the thread is joined before this function returns.
    std::thread host ([&] { p.setValueNotifyingHost (normalised); });
    // The calling thread is blocked until the host thread is done, so setting the value must not
    // wait for the message loop.
    host.join();
    // Gives the window time to take over the value; reading the control straight after the join
    // could still find the old one.
    WidgetTest::pump (60);
}
} // namespace

// The control map holds exactly the bound controls, each under a parameter the processor lists;
// every knob carries its parameter's ID.
TEST (EditorBindings, EveryBoundControlIsRegisteredUnderItsParameter)
{
    Window w (demoProcessor());
    const auto& map = w.editor->getControlParameterIds();
    // Turns the map from control to ID round into the number of controls for each ID, as the table
    // states it.
    std::map<juce::String, int> counted;
    for (auto& [control, id] : map)
    {
        ++counted[id];
        // An ID that the processor does not list would be a control bound to nothing the host can
        // see.
        EXPECT_TRUE (std::find (ParamIds::layoutOrder().begin(), ParamIds::layoutOrder().end(), id) != ParamIds::layoutOrder().end())
            << id;
        // Only sliders are held to this; boxes and buttons need no component ID here.
        if (dynamic_cast<const juce::Slider*> (control) != nullptr)
            EXPECT_EQ (control->getComponentID(), id);
    }
    for (const auto& b : bindings)
    {
        // An ID missing from the map reads as 0 and fails here by name.
        EXPECT_EQ (counted[b.parameterId], b.controls) << b.parameterId;
        for (auto* c : w.bound (b.parameterId))
        {
            // Tests the class that belongs to the expected kind, so a parameter moved from a knob
            // to a box is noticed even though its count stays the same.
            const auto isKind = b.kind == Kind::knob    ? dynamic_cast<juce::Slider*> (c) != nullptr
                                : b.kind == Kind::combo ? dynamic_cast<juce::ComboBox*> (c) != nullptr
                                                        : dynamic_cast<juce::Button*> (c) != nullptr;
            EXPECT_TRUE (isKind) << b.parameterId;
        }
    }
    // The counts above only cover IDs in the table. Comparing the totals also catches a control
    // registered under an ID the table does not have.
    EXPECT_EQ (map.size(), [] { size_t n = 0; for (auto& b : bindings) n += (size_t) b.controls; return n; }());
    // The rings are not in the map, so only their parameter IDs are checked here.
    for (const auto* id : ringParameters)
        EXPECT_TRUE (std::find (ParamIds::layoutOrder().begin(), ParamIds::layoutOrder().end(), juce::String (id))
                     != ParamIds::layoutOrder().end());
}

// Working a control sets its parameter: a knob drag is one gesture with its changes, a combo or
// toggle change one complete gesture.
TEST (EditorBindings, MovingAControlSetsItsParameterInOneGesture)
{
    Window w (demoProcessor());
    HostListener host (*w.processor);
    // Where two or three controls share a parameter, each is worked in turn, starting from the
    // value the one before it left.
    for (const auto& b : bindings)
        for (auto* control : w.bound (b.parameterId))
        {
            auto& p = parameter (w, b.parameterId);
            const auto index = p.getParameterIndex();
            const auto before = p.getValue();
            // Drops the counts of the control before, which may have had the same index.
            host.clear();
            if (auto* slider = dynamic_cast<juce::Slider*> (control))
            {
                // Up raises, down lowers; from whichever half the knob is in, towards the other.
                const auto up = slider->valueToProportionOfLength (slider->getValue()) < 0.5;
                // Screen y grows downwards, so from y 30 the drag goes 60 pixels up to -30 or 60
                // down to 90. Heading for the far half keeps a knob that starts at an end from
                // being pushed against it without changing.
                const juce::Point<float> from (20.0f, 30.0f), to (20.0f, up ? -30.0f : 90.0f);
                WidgetTest::drag (*slider, from, to);
            }
            else if (auto* box = dynamic_cast<juce::ComboBox*> (control))
                box->setSelectedItemIndex (box->getSelectedItemIndex() == 0 ? box->getNumItems() - 1 : 0, juce::sendNotificationSync);
            else if (auto* button = dynamic_cast<juce::Button*> (control))
                button->setToggleState (! button->getToggleState(), juce::sendNotificationSync);

            // Without a real change of value the gesture counts below would say little.
            EXPECT_NE (p.getValue(), before) << b.parameterId;
            // Exactly one begin and one end: a drag must not be split into several gestures, nor
            // left open.
            EXPECT_EQ (host.begins[index], 1) << b.parameterId;
            EXPECT_EQ (host.ends[index], 1) << b.parameterId;
            // A drag may report many values on its way, so only the lower limit is fixed.
            EXPECT_GE (host.changes[index], 1) << b.parameterId;
        }
}

// A host thread sets each parameter: every control bound to it follows (both of a doubly bound
// one), the rings too; and at both ends of every range the window copes.
TEST (EditorBindings, ControlsFollowTheHostFromAnotherThread)
{
    Window w (demoProcessor());
    // Moves one parameter from a host thread three times, to a quarter point, to 0 and to 1, and
    // compares all the given controls after each move.
    auto check = [&] (const juce::String& id, std::vector<juce::Component*> controls)
    {
        auto& p = parameter (w, id);
        // Picks the quarter point in the other half, so the value is sure to change: 0.4 goes to
        // 0.75, and 0.5 goes to 0.25.
        setFromHostThread (p, p.getValue() < 0.5f ? 0.75f : 0.25f);
        for (auto* c : controls)
            expectFollows (*c, p, id);
        for (const auto end : { 0.0f, 1.0f })
        {
            setFromHostThread (p, end);
            for (auto* c : controls)
                expectFollows (*c, p, id + " at " + juce::String (end));
        }
    };
    for (const auto& b : bindings)
        check (b.parameterId, w.bound (b.parameterId));

    // The rings are matched to their parameters by position, so their order must agree with the
    // list above. Volume and pan appear twice there, and each of their rings is checked by itself.
    const auto rings = w.every<AutomationChanceRingSlider>();
    // Must stop the test on a mismatch, because the loop uses the same index for both lists.
    ASSERT_EQ (rings.size(), std::size (ringParameters));
    for (size_t i = 0; i < rings.size(); ++i)
        check (ringParameters[i], { rings[i] });
    EXPECT_TRUE (w.editor->isVisible() || ! w.editor->isOnDesktop());
}

// The delay time keeps the range hosts know it by; only its knob takes the delay type's range,
// and a type change pulls a time outside it in as one gesture, writing nothing otherwise. Opening
// the window writes no parameter.
TEST (EditorBindings, TheDelayTypeNarrowsTheKnobButNotTheParameter)
{
    auto processor = demoProcessor();
    // Attached before the window exists, so that writes made while it is being built are counted
    // too.
    auto opening = std::make_unique<HostListener> (*processor);
    // Only the ownership moves; the processor stays where it is, so the listener's reference
    // remains good.
    Window w (std::move (processor));
    // Gives delayed updates the chance to write as well, before the total is read.
    WidgetTest::pump (50);
    EXPECT_EQ (opening->total(), 0) << "opening the window wrote a parameter";
    opening = nullptr; // before the processor goes

    auto& time = parameter (w, "generativeDelayTime");
    auto& type = parameter (w, "generativeDelayType");
    // A copy and not a reference, so it still holds the starting range after the type changes.
    const auto hostRange = time.getNormalisableRange();
    auto* typeBox = w.boundAs<juce::ComboBox> ("generativeDelayType");
    auto* knob = w.slider ("generativeDelayTime");
    ASSERT_NE (typeBox, nullptr);
    ASSERT_NE (knob, nullptr);

    // Each row changes to a type with a given time and states the time expected after it. 1500 is
    // beyond the 1200 of type 2 and becomes 1200 in one gesture; 13 is below the 20 of type 0 and
    // becomes 20; 300 fits type 0 and nothing is written.
    const struct
    {
        int typeIndex; // 0 Analog, 1 Digital, 2 Tape
        float timeBefore, timeAfter, low, high;
        int gestures;
    } cases[] = {
        { 1, 1500.0f, 1500.0f, 12.0f, 2000.0f, 0 },
        { 2, 1500.0f, 1200.0f, 50.0f, 1200.0f, 1 },
        { 0, 1000.0f, 800.0f, 20.0f, 800.0f, 1 },
        { 0, 300.0f, 300.0f, 20.0f, 800.0f, 0 },
        { 1, 13.0f, 13.0f, 12.0f, 2000.0f, 0 },
        { 0, 13.0f, 20.0f, 20.0f, 800.0f, 1 },
        { 2, 40.0f, 50.0f, 50.0f, 1200.0f, 1 },
    };
    for (const auto& c : cases)
    {
        // The type first without the window hearing, so the case starts from its own type.
        typeBox->setSelectedItemIndex (c.typeIndex == 0 ? 1 : 0, juce::sendNotificationSync);
        // Has to follow the switch of type, which may itself pull the old time in. The new time is
        // to stay as set even outside the current knob's range: 1500 stands under type 0, whose
        // knob ends at 800, until the type changes again.
        ProcessorTest::setPlain (w.processor->parameters, "generativeDelayTime", c.timeBefore);
        WidgetTest::pump (20);
        // Created after the setup has been pumped through, so it hears only the change of type
        // under test.
        HostListener host (*w.processor);
        typeBox->setSelectedItemIndex (c.typeIndex, juce::sendNotificationSync);
        WidgetTest::pump (20);
        EXPECT_NEAR (type.convertFrom0to1 (type.getValue()), (float) c.typeIndex, 1e-4f);
        // Half a unit of tolerance leaves room for the trip through the normalised, skewed value.
        EXPECT_NEAR (time.convertFrom0to1 (time.getValue()), c.timeAfter, 0.5f) << c.typeIndex << " " << c.timeBefore;
        EXPECT_EQ (host.begins[time.getParameterIndex()], c.gestures);
        EXPECT_EQ (host.ends[time.getParameterIndex()], c.gestures);
        // Looks for the entry with count, because [] would create it; no entry means that not even
        // the same value was written again.
        EXPECT_EQ (host.changes.count (time.getParameterIndex()) != 0, c.gestures != 0);
        // The knob takes its limits from the type even in rows where the time itself stays put.
        EXPECT_DOUBLE_EQ (knob->getMinimum(), c.low);
        EXPECT_DOUBLE_EQ (knob->getMaximum(), c.high);
        EXPECT_DOUBLE_EQ (knob->getSkewFactor(), 0.3);
        // Read again after the change and compared with the copy, then with fixed numbers: the
        // stored positions of a host would mean other times if this range moved.
        const auto& range = time.getNormalisableRange();
        EXPECT_EQ (range.start, hostRange.start);
        EXPECT_EQ (range.end, hostRange.end);
        EXPECT_EQ (range.skew, hostRange.skew);
        EXPECT_EQ (range.start, 12.0f);
        EXPECT_EQ (range.end, 2000.0f);
        EXPECT_FLOAT_EQ (range.skew, 0.3f);
    }
}
