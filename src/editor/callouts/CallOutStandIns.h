#pragma once

#include "engine/AutomationLane.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VeskSamplerAudioProcessor;

// Place-holders for the key/scale arrangement editor and the automation lane editor until those
// are built: the same sizes, and like them they follow the processor on a timer of their own, so a
// call-out box holding one reads the processor for as long as it is open.

class KeyScaleArrangementStandIn : public juce::Component, private juce::Timer
{
public:
    explicit KeyScaleArrangementStandIn (VeskSamplerAudioProcessor& processor);
    ~KeyScaleArrangementStandIn() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::String getSummary() const { return summary.getText(); }

private:
    void timerCallback() override;

    VeskSamplerAudioProcessor& processor;
    juce::Label summary;
};

class AutomationLaneStandIn : public juce::Component, private juce::Timer
{
public:
    AutomationLaneStandIn (VeskSamplerAudioProcessor& processor, int partIndex, AutomationTarget target);
    ~AutomationLaneStandIn() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getPartIndex() const noexcept { return partIndex; }
    AutomationTarget getTarget() const noexcept { return target; }
    juce::String getSummary() const { return summary.getText(); }

private:
    void timerCallback() override;

    VeskSamplerAudioProcessor& processor;
    const int partIndex;
    const AutomationTarget target;
    juce::Label summary;
};
