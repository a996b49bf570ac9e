#pragma once

#include "sampler/SamplerEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class VeskSamplerAudioProcessor;

// The About window's content: a read-only text of the instrument's name, its maker's notes and
// what its sounds show (InstrumentTexts' instrumentAboutText).
class InstrumentAboutDialogContent : public juce::Component
{
public:
    InstrumentAboutDialogContent (const juce::String& name, const juce::String& about,
                                  const SamplerEngine::InstrumentStats& stats);

    void paint (juce::Graphics&) override;
    void resized() override;

    const juce::TextEditor& getTextEditor() const noexcept { return text; }

private:
    juce::TextEditor text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentAboutDialogContent)
};

// The About windows an editor opened: every click opens another, each lives until it is closed or
// the editor (which owns this) goes. Message thread only.
class InstrumentAboutWindows
{
public:
    InstrumentAboutWindows() = default;
    ~InstrumentAboutWindows();

    // Opens the About window of the selected part's instrument, centred around the component;
    // nothing for a part without an instrument.
    void showInstrumentAboutWindow (VeskSamplerAudioProcessor& processor, juce::Component* centreAround);

    int openCount() const;

private:
    std::vector<juce::Component::SafePointer<juce::Component>> windows;

    JUCE_DECLARE_NON_COPYABLE (InstrumentAboutWindows)
};
