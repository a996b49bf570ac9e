// A window that holds one of each custom widget in the program's look, for checking them by hand
// or from a script under Xvfb: it prints where each widget is, then one line "name value" whenever
// a value changes, so xdotool clicks and drags at computed points can be checked against it.
//
//   vesk_widget_window    (quits after 120 s)

#include "TestApplication.h"
#include "ui/look/VeskLookAndFeel.h"
#include "ui/widgets/AutomationChanceRingSlider.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/KnobSliders.h"
#include "ui/widgets/VelocityRangeKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
void say (const juce::String& line)
{
    // std::endl flushes, so a script reading through a pipe gets a line as soon as it is printed,
    // instead of when a buffer fills or the window quits.
    std::cout << line << std::endl;
}

// Sets up its callbacks and prints its positions while it is being constructed, then waits for the
// mouse or the timer. Two pairs of widgets overlap: attack lies over gain and ring over tick, so a
// click reaches the lower one just where the upper one's hit test turns it down.
class WidgetWindow : public juce::Component, private juce::Timer
{
public:
    WidgetWindow()
    {
        setLookAndFeel (&look);
        setOpaque (true);

        knob.setRange (0.0, 1.0);
        knob.setColour (juce::Slider::rotarySliderFillColourId, Palette::blueAccent);
        gain.setRange (0.0, 1.0);
        gain.hitRadius = 80.0f;
        gain.bottomStripHeight = 18;
        gain.setColour (juce::Slider::rotarySliderFillColourId, Palette::blueAccent);
        attack.setRange (0.0, 1.0);
        attack.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffcd6b1e));
        velocity.ring.setRange (1.0, 127.0, 1.0);
        velocity.innerKnob.setRange (1.0, 127.0, 1.0);
        // setValue posts its change notice instead of sending it at once, so the callbacks that
        // watch installs below are in place when the two notices arrive, and both velocity lines
        // are printed once the message loop runs.
        velocity.ring.setValue (60.0);
        velocity.innerKnob.setValue (99.0);
        tick.setRange (0.0, 1.0);
        tick.radius = 40.0f;
        ring.setRange (0.0, 1.0);
        ring.laneStatus = 3;
        ring.onClearRecordedAutomation = [] { say ("ring clear"); };
        ring.onEditAutomation = [] { say ("ring edit"); };
        ring.onResumeAutomation = [] { say ("ring resume"); };
        // resized prints these names, so they have to be set before setSize further down; the
        // sliders get theirs from watch.
        box.setName ("box");
        metronome.setName ("metronome");
        checkbox.setName ("checkbox");
        tab.setName ("tab");
        velocity.setName ("velocity");
        box.addItemList ({ "WAV", "AIFF", "FLAC", "OGG" }, 1);
        // This also posts a notice that onChange receives later, so "box 1" appears at start-up
        // without a click.
        box.setSelectedId (1);
        metronome.setClickingTogglesState (true);
        metronome.setColour (juce::TextButton::buttonOnColourId, Palette::blueAccent);
        metronome.onRightClick = [] { say ("metronome right-click"); };
        checkbox.setClickingTogglesState (true);
        tab.setClickingTogglesState (true);
        tab.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffb454));

        watch ("knob", knob);
        watch ("gain", gain);
        watch ("attack", attack);
        watch ("velocityMin", velocity.ring);
        watch ("velocityMax", velocity.innerKnob);
        watch ("tick", tick);
        watch ("ring", ring);
        box.onChange = [this] { say ("box " + juce::String (box.getSelectedId())); };
        metronome.onClick = [this] { say ("metronome " + juce::String ((int) metronome.getToggleState())); };
        checkbox.onClick = [this] { say ("checkbox " + juce::String ((int) checkbox.getToggleState())); };
        tab.onClick = [this] { say ("tab " + juce::String ((int) tab.getToggleState())); };

        for (auto* c : std::initializer_list<juce::Component*> { &knob, &gain, &attack, &velocity, &tick, &ring, &box, &metronome,
                                                                  &record, &checkbox, &tab, &info, &wordmark })
            addAndMakeVisible (c);
        // Comes after the children are added and named, since it calls resized, which lays them
        // out and prints an "at" line for every child.
        setSize (900, 420);
        startTimer (120000);
    }

    // Detaches the look before the members are destroyed, as a look must not go away while a
    // component still refers to it.
    ~WidgetWindow() override { setLookAndFeel (nullptr); }

    void resized() override
    {
        knob.setBounds (20, 20, 100, 100);
        gain.setBounds (170, 60, 200, 200);       // centre (270, 160)
        attack.setBounds (120, 10, 300, 300);      // the same centre
        velocity.setBounds (440, 20, 120, 143);
        tick.setBounds (600, 20, 140, 140);        // centre (670, 90)
        ring.setBounds (600, 20, 140, 140);
        box.setBounds (20, 330, 160, 26);
        metronome.setBounds (200, 330, 44, 30);
        record.setBounds (260, 330, 30, 30);
        checkbox.setBounds (300, 330, 30, 30);
        tab.setBounds (340, 326, 90, 34);
        info.setBounds (440, 330, 28, 28);
        wordmark.setBounds (500, 310, 275, 92);
        for (auto* c : getChildren())
            say ("at " + c->getName() + " " + c->getBounds().toString());
    }

    // The window is declared opaque, so this has to cover its whole area.
    void paint (juce::Graphics& g) override { g.fillAll (Palette::window); }

private:
    void watch (const char* name, juce::Slider& s)
    {
        s.setName (name);
        // Wraps a callback the slider already has instead of replacing it: the old one runs first,
        // so the printed value includes what it changed. The reference to s is good for as long as
        // the callback, which belongs to the slider itself.
        s.onValueChange = [name, &s, previous = s.onValueChange]
        {
            if (previous)
                previous();
            say (juce::String (name) + " " + juce::String (s.getValue(), 3));
        };
    }

    void timerCallback() override { juce::JUCEApplicationBase::quit(); }

    // Declared before the widgets so that it is destroyed after them.
    VeskLookAndFeel look;
    juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    CircularHitTestSlider gain;
    ArcSlider attack { 125.0f, 105.0f, 145.0f, 4.0666f, 5.8818f };
    VelocityRangeKnob velocity;
    VelocityInnerKnobSlider tick;
    AutomationChanceRingSlider ring;
    juce::ComboBox box;
    MetronomeIconButton metronome;
    RecordIconButton record;
    SquareCheckboxButton checkbox;
    FolderTabButton tab { "Generative" };
    InfoIconButton info;
    WordmarkImageButton wordmark;
};

class WidgetWindowApp : public TestApplication
{
public:
    WidgetWindowApp() : TestApplication ("VESK widget window") {}

    void initialise (const juce::String&) override
    {
        window = std::make_unique<WidgetWindow>();
        window->setTopLeftPosition (0, 0);
        window->addToDesktop (0);
        window->setVisible (true);
    }

    // Components have to be gone before the framework shuts down, so the window is destroyed here
    // and not with the application object.
    void shutdown() override { window.reset(); }

private:
    std::unique_ptr<WidgetWindow> window;
};
} // namespace

START_JUCE_APPLICATION (WidgetWindowApp)
