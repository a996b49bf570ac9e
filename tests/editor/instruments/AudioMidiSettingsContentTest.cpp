// The Audio/MIDI Settings content: its layout at any size, the metronome volume's texts both ways
// on the real parameter, and the dialog, which goes with the flow that opened it.

#include "editor/LibrarySkinAccess.h"
#include "editor/RecordingDialogSeam.h"
#include "editor/instruments/AudioMidiSettingsContent.h"
#include "editor/instruments/InstrumentTestSupport.h"
#include "editor/instruments/SettingsMenuFlow.h"
#include "editor/tools/ToolWindowTestSupport.h"
#include "processor/ParameterIds.h"
#include "processor/ProcessorTestSupport.h"
#include "ui/skins/SkinManager.h"

#include <gtest/gtest.h>

namespace
{
// Looks at direct children only and returns the first match, or null when there is none. The
// parent keeps ownership of what is returned.
juce::Component* childOfType (juce::Component& parent, std::function<bool (juce::Component&)> is)
{
    for (auto* child : parent.getChildren())
        if (is (*child))
            return child;
    return nullptr;
}
} // namespace

TEST (AudioMidiSettingsContent, LaysOutAtAnySizeWithoutNegativeSizes)
{
    // Processor and device manager are declared before the content because it is built on both,
    // and locals are destroyed in reverse order.
    auto processor = ProcessorTest::withParts (0);
    juce::AudioDeviceManager devices;
    AudioMidiSettingsContent content (*processor, devices);
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 500, 620));

    auto* selector = childOfType (content, [] (auto& c) { return dynamic_cast<juce::AudioDeviceSelectorComponent*> (&c) != nullptr; });
    auto* label = childOfType (content, [] (auto& c) { return dynamic_cast<juce::Label*> (&c) != nullptr; });
    ASSERT_NE (selector, nullptr);
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (dynamic_cast<juce::Label*> (label)->getText(), "Metronome Volume");
    auto& slider = content.getMetronomeSlider();

    struct Case { int w, h; juce::Rectangle<int> selector, label, slider; };
    // At 500x620 a margin of 10 leaves 480x600. The bottom 30 are the volume row at y 580, a gap
    // of 10 sits above it, and the selector gets 560. The label takes 130 of the row and the
    // slider the remaining 350. At 100x45 only 80x25 is left: the row takes the whole height, and
    // the label its whole width. At 15x15 the margins meet in the middle, at 7.
    const Case cases[] {
        { 500, 620, { 10, 10, 480, 560 }, { 10, 580, 130, 30 }, { 140, 580, 350, 30 } },
        { 100, 45, { 10, 10, 80, 0 }, { 10, 10, 80, 25 }, { 90, 10, 0, 25 } },
        { 15, 15, { 7, 7, 0, 0 }, { 7, 7, 0, 0 }, { 7, 7, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        content.setSize (c.w, c.h);
        // The framework's selector then fits its own height to the rows it shows.
        EXPECT_EQ (selector->getBounds().withHeight (c.selector.getHeight()), c.selector) << c.w << "x" << c.h;
        // The height was replaced in the comparison above, so here it only has to stay
        // non-negative.
        EXPECT_GE (selector->getHeight(), 0);
        EXPECT_EQ (label->getBounds(), c.label) << c.w << "x" << c.h;
        EXPECT_EQ (slider.getBounds(), c.slider) << c.w << "x" << c.h;
    }
}

TEST (AudioMidiSettingsContent, MetronomeVolumeTextsBothWays)
{
    auto processor = ProcessorTest::withParts (0);
    juce::AudioDeviceManager devices;
    AudioMidiSettingsContent content (*processor, devices);
    auto& slider = content.getMetronomeSlider();
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxRight);

    // Built with fromUTF8 because the infinity sign is three bytes in UTF-8, which the plain
    // string constructor would not take as one character.
    const auto minusInfinity = juce::String::fromUTF8 ("-\xe2\x88\x9e dB");
    struct Shown { double value; juce::String text; };
    // Values are shown as whole decibels, so -6.4 reads "-6 dB". -99.5 still gets a number,
    // rounded to -100, while -100.0 itself and anything lower in the list get the infinity sign.
    for (const auto& c : { Shown { -100.0, minusInfinity }, Shown { -6.4, "-6 dB" }, Shown { 0.0, "0 dB" },
                           Shown { 12.0, "12 dB" }, Shown { -99.5, "-100 dB" }, Shown { -150.0, minusInfinity } })
        EXPECT_EQ (slider.getTextFromValue (c.value), c.text) << c.value;

    // Typed into the box: the parameter takes it, and what reads as no finite number is the floor.
    struct Typed { juce::String text; float decibels; };
    // Numbers beyond the range stop at its ends, 40 at 12 and -400 at -100. Text with no number in
    // it, such as "abc" or nothing at all, reads as 0 dB and not as the floor.
    const Typed cases[] {
        { "-6 dB", -6.0f }, { "-12", -12.0f }, { "3.2 dB", 3.0f }, { minusInfinity, -100.0f }, { "40", 12.0f },
        { "-400 dB", -100.0f }, { "nan", -100.0f }, { "inf", -100.0f }, { "1e400", -100.0f }, { "", 0.0f }, { "abc", 0.0f },
    };
    for (const auto& c : cases)
    {
        // -50 is far from each expected value, so a text that failed to reach the parameter could
        // not pass by leaving the previous case's result in place.
        ProcessorTest::setPlain (*processor, ParamIds::metronomeGain, -50.0f);
        // The synchronous notification makes the slider's listeners run before the parameter is
        // read on the next line.
        slider.setValue (slider.getValueFromText (c.text), juce::sendNotificationSync);
        const auto stored = ProcessorTest::plain (*processor, ParamIds::metronomeGain);
        EXPECT_TRUE (std::isfinite (stored)) << c.text;
        // The tolerance of half a decibel accepts "3.2 dB" whether it is stored as 3.2 or as 3.
        EXPECT_NEAR (stored, c.decibels, 0.5f) << "'" << c.text << "'";
    }
}

// The dialog opens only where the desktop program's window holds the device manager, and goes
// with the flow that opened it: deleting the flow, then the processor and the device manager,
// touches nothing that is gone.
TEST (AudioMidiSettingsContent, TheDialogGoesWithTheFlow)
{
    InstrumentTest::ScratchLibrary library;
    TestSupport::RecordingDialogSeam seam;
    // Held by pointer, like the flow below, so that the test can delete them in an order of its
    // own.
    auto devices = std::make_unique<juce::AudioDeviceManager>();
    SkinManager skins { makeLibrarySkinAccess() };
    juce::AudioDeviceManager* found = nullptr;
    SettingsMenuFlow::Hooks hooks;
    hooks.isStandalone = [] { return true; };
    // The hook captures found by reference, so setting it later changes what the same flow sees.
    hooks.standaloneDeviceManager = [&] { return found; };
    auto flow = std::make_unique<SettingsMenuFlow> (*library.processor, skins, seam, hooks);

    // The program counts as standalone here but the hook still gives no device manager, so the
    // menu result that opens the dialog must open nothing.
    flow->handleSettingsMenuResult (1, {}, false);
    EXPECT_EQ (ToolWindowTest::countDesktopWindows<juce::DialogWindow> ("Audio/MIDI Settings"), 0);

    found = devices.get();
    flow->handleSettingsMenuResult (1, {}, false);
    // A SafePointer turns null when its component is deleted, which lets the test look at the
    // dialog after the flow is gone.
    juce::Component::SafePointer<juce::Component> dialog (flow->getAudioMidiSettingsWindow());
    ASSERT_NE (dialog, nullptr);
    auto* window = dynamic_cast<juce::DialogWindow*> (dialog.getComponent());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Audio/MIDI Settings");
    EXPECT_FALSE (window->isResizable());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_NE (dynamic_cast<AudioMidiSettingsContent*> (window->getContentComponent()), nullptr);
    // With false, the window counts as modal even when another modal component lies in front of
    // it.
    EXPECT_TRUE (window->isCurrentlyModal (false));

    // The dialog has to go within this deletion, before any message is handled, because the
    // processor and the device manager its content was built on are deleted next.
    flow = nullptr;
    EXPECT_EQ (dialog, nullptr);
    library.processor = nullptr;
    devices = nullptr;
    // Gives messages still in the queue time to run, so that a late callback into a deleted object
    // would show up inside this test.
    ToolWindowTest::pumpFor (50);
}
