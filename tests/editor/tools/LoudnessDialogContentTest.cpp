// The Loudness window's content: its texts and layout, the gain slider's typed values and undo
// steps, and measuring with the real fitter on short passes (finish, cancel, failure, a template
// replaced meanwhile, Ctrl+Z, closing while it measures), and the chart's picture.

#include "editor/tools/LoudnessDialogContent.h"
#include "editor/tools/ToolContentTestSupport.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/SineInstruments.h"
#include "processor/TemplateSession.h"
#include "processor/UndoHistory.h"
// Both test helpers declare the framework's message-loop step.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wredundant-decls"
#include "ui/WidgetTestSupport.h"
#pragma GCC diagnostic pop
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

#include <regex>

using namespace ToolWindowTest;

namespace
{
const juce::String idleText = "Set gain for -21 LUFS";

// Short passes stand in for the dialog's 600 s x 3.
const LoudnessDialogContent::Measuring shortPasses { 3.0, 2 };

struct LoudnessWindow : ShownContent<LoudnessDialogContent>
{
    explicit LoudnessWindow (std::unique_ptr<VeskSamplerAudioProcessor> p, LoudnessDialogContent::Measuring m = shortPasses)
        : ShownContent (*p, m), processor (std::move (p))
    {
    }

    ~LoudnessWindow() { content = nullptr; }

    float gain() const { return processor->getEngine().tmpl->loudnessTrimDb; }
    juce::Slider& slider() { return find<juce::Slider> ("gainSlider"); }
    juce::TextButton& button() { return find<juce::TextButton> ("measureButton"); }
    void clickMeasure()
    {
        button().triggerClick();
        pumpPending();
    }
    juce::String result() { return find<juce::Label> ("resultLabel").getText(); }
    bool canUndo() const { return processor->getUndoHistory().getManager().canUndo(); }
    juce::String undoName() const { return processor->getUndoHistory().getManager().getUndoDescription(); }

    void type (const juce::String& text)
    {
        auto* box = findChildOfType<juce::Label> (slider());
        ASSERT_NE (box, nullptr);
        box->setText (text, juce::sendNotificationSync);
        pumpPending();
    }

    void dragSlider (double fromDb, double toDb)
    {
        auto& s = slider();
        const auto y = (float) s.getHeight() / 2.0f;
        WidgetTest::drag (s, { (float) s.getPositionOfValue (fromDb), y }, { (float) s.getPositionOfValue (toDb), y });
        pumpPending();
    }

    // Runs the message loop until the measurement is over (or a minute went by).
    void waitForMeasurement()
    {
        for (int i = 0; i < 600 && content->isMeasuring(); ++i)
            pumpFor (100);
        ASSERT_FALSE (content->isMeasuring());
    }

    std::unique_ptr<VeskSamplerAudioProcessor> processor;
};

// One part that plays a sox-made sine, loud enough to measure.
std::unique_ptr<VeskSamplerAudioProcessor> audibleProcessor (const ProcessorTest::SineInstruments& sines)
{
    auto p = ProcessorTest::withParts (1);
    EXPECT_TRUE (p->loadInstrumentPathOnChannel (sines.paths[0], 1));
    p->getTemplateSession().setChannelInstrumentPath (1, sines.paths[0]);
    p->getEngine().tmpl->parts[0].instrument = juce::File (sines.paths[0]);
    p->getEngine().tmpl->parts[0].gainDb = 0.0f;
    return p;
}

// The threads of this process (the fitter's name is too long for the kernel to keep).
int threadCount()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

const juce::KeyPress undoKey ('z', juce::ModifierKeys::commandModifier, 0);
const juce::KeyPress redoKey ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
} // namespace

TEST (LoudnessDialogContent, GainTextsAndHeadroom)
{
    const std::pair<double, const char*> gains[] {
        { 1.5, "+1.5 dB" }, { 0.0, "0.0 dB" }, { -3.0, "-3.0 dB" }, { 24.0, "+24.0 dB" }, { -0.04, "0.0 dB" }, { 0.05, "+0.1 dB" },
    };
    for (const auto& [dB, text] : gains)
        EXPECT_EQ (LoudnessDialogContent::gainText (dB), text) << dB;

    const std::pair<double, const char*> headrooms[] { { -3.0, "3.0 dB of headroom" }, { -12.34, "12.3 dB of headroom" },
                                                       { 0.5, "-0.5 dB of headroom" } };
    for (const auto& [peak, text] : headrooms)
        EXPECT_EQ (LoudnessDialogContent::formatHeadroom (peak), text) << peak;
}

// A typed value sets the gain, rounded and clamped by the processor, shows in the box and records
// no undo step.
TEST (LoudnessDialogContent, TypedValuesSetTheGainWithoutAnUndoStep)
{
    LoudnessWindow window (ProcessorTest::withParts (2));
    const std::pair<const char*, float> cases[] {
        { "+3.04", 3.0f }, { "-30", -24.0f }, { "+1.5 dB", 1.5f }, { "  -2.26dB", -2.3f }, { "loud", 0.0f }, { "30", 24.0f },
    };
    for (const auto& [typed, expected] : cases)
    {
        window.type (typed);
        EXPECT_FLOAT_EQ (window.gain(), expected) << typed;
        EXPECT_EQ (window.slider().getTextFromValue (window.slider().getValue()),
                   LoudnessDialogContent::gainText (expected)) << typed;
    }
    EXPECT_FALSE (window.canUndo());
}

TEST (LoudnessDialogContent, LaysItsControlsOutFromResized)
{
    LoudnessWindow window (ProcessorTest::withParts (1));
    EXPECT_EQ (window.content->getBounds(), juce::Rectangle<int> (0, 0, 520, 470));
    const std::pair<const char*, juce::Rectangle<int>> bounds[] {
        { "explanationLabel", { 18, 14, 484, 86 } }, { "gainLabel", { 18, 280, 46, 30 } },
        { "gainSlider", { 64, 280, 438, 30 } },      { "measureButton", { 18, 322, 230, 32 } },
        { "progressBar", { 18, 364, 484, 18 } },     { "resultLabel", { 18, 390, 484, 66 } },
    };
    for (const auto& [id, expected] : bounds)
        EXPECT_EQ (window.find<juce::Component> (id).getBounds(), expected) << id;

    // Too small for everything: the last items get what is left, nothing negative.
    window.content->setSize (200, 150);
    EXPECT_EQ (window.find<juce::Component> ("explanationLabel").getBounds(), juce::Rectangle<int> (18, 14, 164, 86));
    EXPECT_EQ (window.find<juce::Component> ("gainSlider").getHeight(), 0);
    EXPECT_EQ (window.find<juce::Component> ("resultLabel").getHeight(), 0);
}

// A drag that ends where it began records nothing; a longer one records one "Template Gain"
// step whose undo the slider follows within 100 ms; a double-click puts 0 back.
TEST (LoudnessDialogContent, ADragRecordsOneUndoStep)
{
    LoudnessWindow window (ProcessorTest::withParts (2));
    window.processor->setTemplateGainDb (2.0f);
    EXPECT_TRUE (pumpUntil ([&] { return window.slider().getValue() == 2.0; }, 5000)) << window.slider().getValue();

    window.dragSlider (2.0, 2.0);
    EXPECT_FLOAT_EQ (window.gain(), 2.0f);
    EXPECT_FALSE (window.canUndo());

    window.dragSlider (2.0, -6.0);
    EXPECT_FLOAT_EQ (window.gain(), -6.0f);
    ASSERT_TRUE (window.canUndo());
    EXPECT_EQ (window.undoName(), "Template Gain");

    window.press (undoKey);
    EXPECT_FLOAT_EQ (window.gain(), 2.0f);
    EXPECT_TRUE (pumpUntil ([&] { return window.slider().getValue() == 2.0; }, 5000)) << window.slider().getValue();
    window.press (redoKey);
    EXPECT_FLOAT_EQ (window.gain(), -6.0f);
    EXPECT_FALSE (window.content->keyPressed (juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0)));

    auto& s = window.slider();
    const auto at = juce::Point<float> ((float) s.getPositionOfValue (-6.0), (float) s.getHeight() / 2.0f);
    s.mouseDoubleClick (WidgetTest::mouseEvent (s, at, WidgetTest::left, 2));
    EXPECT_FLOAT_EQ (window.gain(), 0.0f);
}

// The real fitter on short passes: the window shows the measuring state with the fitter's
// percentage, then the result; the gain is set as one undo step that Ctrl+Z (refused while
// measuring) takes back.
TEST (LoudnessDialogContent, AFinishedMeasurementSetsTheGainAsOneStep)
{
    ProcessorTest::SineInstruments sines (1);
    LoudnessWindow window (audibleProcessor (sines));
    window.dragSlider (0.0, 5.0); // a step that Ctrl+Z while measuring must leave alone
    ASSERT_TRUE (window.canUndo());
    const auto before = window.gain();

    window.clickMeasure();
    EXPECT_TRUE (window.content->isMeasuring());
    EXPECT_EQ (window.button().getButtonText(), "Cancel");
    EXPECT_FALSE (window.slider().isEnabled());
    EXPECT_TRUE (window.find<juce::ProgressBar> ("progressBar").isVisible());
    EXPECT_EQ (window.result(), "Measuring... 0%  The template is being played silently in the background; the music you "
                                "hear is not interrupted.");

    window.press (undoKey);
    EXPECT_FLOAT_EQ (window.gain(), before);

    const std::regex measuringText ("Measuring\\.\\.\\. ([0-9]+)%  The template is being played silently.*");
    int lastPercent = 0;
    for (int i = 0; i < 600 && window.content->isMeasuring(); ++i)
    {
        pumpFor (50);
        std::smatch m;
        const auto text = window.result().toStdString();
        if (window.content->isMeasuring() && std::regex_match (text, m, measuringText))
        {
            const auto percent = std::stoi (m[1]);
            EXPECT_GE (percent, lastPercent);
            EXPECT_LE (percent, 100);
            lastPercent = percent;
        }
    }
    ASSERT_FALSE (window.content->isMeasuring());

    EXPECT_EQ (window.button().getButtonText(), idleText);
    EXPECT_TRUE (window.slider().isEnabled());
    EXPECT_FALSE (window.find<juce::ProgressBar> ("progressBar").isVisible());

    const auto text = window.result().toStdString();
    // The key the shortcut takes here: Ctrl, and Cmd on macOS.
   #if JUCE_MAC
    const std::string shortcutKey = "Cmd";
   #else
    const std::string shortcutKey = "Ctrl";
   #endif
    const std::regex resultText (std::string() + "Measured (-?[0-9]+\\.[0-9]) LUFS, loudest peak (-?[0-9]+\\.[0-9]) dBFS \\((-?[0-9]+\\.[0-9]) dB of "
                                 "headroom\\) at the Player's default volume\\.\nGain set to (-?[0-9]+\\.[0-9]) dB: about "
                                 "(-?[0-9]+\\.[0-9]) LUFS with (-?[0-9]+\\.[0-9]) dB of headroom\\.(\nA little under -21 LUFS, so "
                                 "that at least 3 dB of headroom stays\\.)?\nUndo \\(" + shortcutKey + "\\+Z\\) puts the old gain back\\.");
    std::smatch m;
    ASSERT_TRUE (std::regex_match (text, m, resultText)) << text;
    EXPECT_DOUBLE_EQ (std::stod (m[3]), -std::stod (m[2]));
    EXPECT_NEAR (std::stod (m[4]), window.gain(), 1e-6);
    EXPECT_NEAR (window.slider().getValue(), window.gain(), 1e-6);
    // About -21 LUFS after the gain, or less with the headroom kept.
    EXPECT_LE (std::stod (m[5]), -21.0 + 0.26);
    EXPECT_GE (std::stod (m[6]), 3.0);

    ASSERT_GE (std::abs (window.gain() - before), 0.05f) << "the fixture should need a different gain";
    EXPECT_EQ (window.undoName(), "Set Gain for -21 LUFS");
    window.press (undoKey);
    EXPECT_FLOAT_EQ (window.gain(), before);
    pumpFor (150);
    EXPECT_NEAR (window.slider().getValue(), before, 1e-6);
}

// Failures show the fitter's text; Cancel sets nothing; a measurement whose template was replaced
// meanwhile sets nothing on the new one and says why; a result equal to the gain records nothing.
TEST (LoudnessDialogContent, WhatAMeasurementLeavesUnchanged)
{
    {
        LoudnessWindow silent (ProcessorTest::withParts (1));
        silent.clickMeasure();
        silent.waitForMeasurement();
        EXPECT_EQ (silent.result(), "Nothing audible came out of this template (are its instruments loaded?), so there is nothing "
                                    "to fit.");
        EXPECT_FALSE (silent.canUndo());
    }

    ProcessorTest::SineInstruments sines (1);
    {
        // Long passes: the percentage moves on while they play, then Cancel.
        LoudnessWindow window (audibleProcessor (sines), { 600.0, 3 });
        window.clickMeasure();
        const auto shownPercent = [&] { return window.result().fromFirstOccurrenceOf ("Measuring... ", false, false).getIntValue(); };
        int last = 0;
        for (int i = 0; i < 300 && shownPercent() == 0; ++i)
            pumpFor (100);
        for (int i = 0; i < 3; ++i, pumpFor (150))
        {
            EXPECT_GE (shownPercent(), last);
            last = shownPercent();
        }
        EXPECT_GT (last, 0);
        EXPECT_LT (last, 100);
        window.clickMeasure();
        EXPECT_FALSE (window.content->isMeasuring());
        EXPECT_EQ (window.result(), "Cancelled. The gain was not changed.");
        EXPECT_EQ (window.button().getButtonText(), idleText);
        EXPECT_FLOAT_EQ (window.gain(), 0.0f);
        EXPECT_FALSE (window.canUndo());
    }
    {
        LoudnessWindow window (audibleProcessor (sines));
        window.clickMeasure();
        window.processor->newTemplate();
        window.processor->addPart();
        window.processor->setTemplateGainDb (1.0f);
        window.waitForMeasurement();
        EXPECT_FLOAT_EQ (window.gain(), 1.0f);
        EXPECT_FALSE (window.canUndo());
        EXPECT_TRUE (window.result().contains ("gain was not changed")) << window.result();
        EXPECT_TRUE (window.result().startsWith ("Another template was opened")) << window.result();
    }
    {
        // Measured once, the template already has the gain it proposes: measuring again records nothing.
        LoudnessWindow window (audibleProcessor (sines));
        window.clickMeasure();
        window.waitForMeasurement();
        window.processor->getUndoHistory().clear();
        window.clickMeasure();
        window.waitForMeasurement();
        EXPECT_TRUE (window.result().startsWith ("Measured ")) << window.result();
        EXPECT_FALSE (window.canUndo());
    }
}

// Closing the window while it measures stops the fitter's thread before the content is gone.
TEST (LoudnessDialogContent, ClosingWhileMeasuringStopsTheFitter)
{
    ProcessorTest::SineInstruments sines (1);
    auto window = std::make_unique<LoudnessWindow> (audibleProcessor (sines), LoudnessDialogContent::Measuring { 600.0, 3 });
    const auto before = threadCount();
    window->clickMeasure();
    pumpFor (200);
    const auto measuring = threadCount();
    EXPECT_GT (measuring, before);
    window->content = nullptr;
    EXPECT_LT (threadCount(), measuring); // the fitter's own thread has ended
    EXPECT_FLOAT_EQ (window->gain(), 0.0f);
    window = nullptr;
    pumpFor (200); // its measuring processor goes on the message thread, the live one with the window
    EXPECT_LE (threadCount(), before);
}

// The chart: the -21 LUFS row in the blue accent, the others in the plain text colour.
TEST (LoudnessDialogContent, TheChartHighlightsTheTemplatesRow)
{
    LoudnessWindow window (ProcessorTest::withParts (1));
    const auto image = window.content->createComponentSnapshot (window.content->getLocalBounds(), true, 1.0f);
    keepSnapshot (image, "loudness-dialog.png");

    // Chart at (18, 108, 484, 158); rows of 19 from y 108 + 8 + 18.
    const auto countNear = [&image] (juce::Rectangle<int> area, juce::Colour colour)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (std::abs (c.getRed() - colour.getRed()) + std::abs (c.getGreen() - colour.getGreen())
                        + std::abs (c.getBlue() - colour.getBlue()) < 40)
                    ++n;
            }
        return n;
    };
    const auto rowArea = [] (int row) { return juce::Rectangle<int> (30, 134 + 19 * row, 460, 19); };
    EXPECT_EQ (image.getPixelAt (20, 110), Palette::nearBlack);
    EXPECT_EQ (image.getPixelAt (5, 5), Palette::window);
    for (int row = 0; row < 4; ++row)
    {
        EXPECT_GT (countNear (rowArea (row), Palette::text), 20) << row;
        EXPECT_EQ (countNear (rowArea (row), Palette::blueAccent), 0) << row;
    }
    EXPECT_GT (countNear (rowArea (4), Palette::blueAccent), 40);
    EXPECT_EQ (countNear (rowArea (4), Palette::text), 0);
}
