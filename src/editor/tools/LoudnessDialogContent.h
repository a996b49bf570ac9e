#pragma once

#include "processor/LoudnessFitter.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The Loudness window's content: the template gain as a slider, a chart of where -21 LUFS sits
// among other loudness targets, and a button that measures the template in the background and
// sets the gain for -21 LUFS with at least 3 dB of headroom, as one undo step. The gain is read
// from the loaded template and written only through the processor's setTemplateGainDb. Message
// thread only; the fitter's thread renders a copy of the template on a processor of its own.
class LoudnessDialogContent : public juce::Component, private juce::Timer
{
public:
    // How long the measurement plays the template: seconds per pass and passes.
    struct Measuring
    {
        double seconds = 600.0;
        int passes = LoudnessFitter::defaultPasses;
    };

    explicit LoudnessDialogContent (VeskSamplerAudioProcessor& processor);
    LoudnessDialogContent (VeskSamplerAudioProcessor& processor, Measuring measuring);
    ~LoudnessDialogContent() override;

    // Records a step that sets the gain back to oldGain and again to newGain, when they differ by
    // 0.05 dB or more; the gain is already newGain, so recording changes nothing.
    void pushUndo (float oldGain, float newGain, const juce::String& name);

    // Back to idle: no progress bar, the slider enabled, the button's first text.
    void finishMeasuring();

    // "3.0 dB of headroom" for a peak of -3 dBFS.
    static juce::String formatHeadroom (double peakDbfs);

    // The slider's value text: "+1.5 dB", "0.0 dB", "-3.0 dB"; and how typed text is read.
    static juce::String gainText (double dB);
    static double gainFromText (const juce::String& text);

    bool isMeasuring() const noexcept { return measuring; }

    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

private:
    void timerCallback() override;
    void measureClicked();
    void showMeasured();
    float templateGain() const;
    juce::Rectangle<int> chartArea;

    VeskSamplerAudioProcessor& processor;
    const Measuring measuringLength;
    LoudnessFitter fitter;
    bool measuring = false;
    float gainAtDragStart = 0.0f;
    float gainBeforeMeasuring = 0.0f;
    juce::uint32 generationAtMeasuring = 0;
    double progress = 0.0;

    juce::Label explanationLabel, gainLabel;
    // Knows whether a mouse button is held on it: the framework announces a typed value as a drag
    // too, and only a drag with the mouse is an undo step.
    struct GainSlider : juce::Slider
    {
        GainSlider() : juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight) {}
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        bool pressed = false;
    };
    GainSlider gainSlider;
    juce::TextButton measureButton;
    juce::ProgressBar progressBar { progress };
    juce::Label resultLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessDialogContent)
};
