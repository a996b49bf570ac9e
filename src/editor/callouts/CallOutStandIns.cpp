/*
 * Two plain panels, each with one centred line that sums up what the processor holds. Each
 * constructor adds the label, sets the size, fills in the text by calling the timer callback
 * itself, and then starts the timer that repeats the same reading. The processor is kept by
 * reference, so it must outlive the panel.
 */
#include "CallOutStandIns.h"

#include "processor/VeskSamplerAudioProcessor.h"
#include "ui/look/Palette.h"

namespace
{
void setUpSummary (juce::Component& owner, juce::Label& summary)
{
    summary.setJustificationType (juce::Justification::centred);
    summary.setColour (juce::Label::textColourId, Palette::text);
    owner.addAndMakeVisible (summary);
}
} // namespace

KeyScaleArrangementStandIn::KeyScaleArrangementStandIn (VeskSamplerAudioProcessor& p) : processor (p)
{
    setUpSummary (*this, summary);
    setSize (600, 640);
    // Called by hand so that the text is there at once and not only after the first 250 ms.
    timerCallback();
    startTimer (250);
}

KeyScaleArrangementStandIn::~KeyScaleArrangementStandIn() = default;

void KeyScaleArrangementStandIn::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

void KeyScaleArrangementStandIn::resized()
{
    summary.setBounds (getLocalBounds().reduced (14, 12));
}

void KeyScaleArrangementStandIn::timerCallback()
{
    const auto& engine = processor.getEngine();
    // Without a template the count is 0, which reads "0 changes"; only 1 takes the singular.
    const auto changes = engine.tmpl.has_value() ? (int) engine.tmpl->keyScaleChanges.size() : 0;
    summary.setText ("Key/Scale Arrangement: " + juce::String (changes) + (changes == 1 ? " change" : " changes"),
                     juce::dontSendNotification);
}

AutomationLaneStandIn::AutomationLaneStandIn (VeskSamplerAudioProcessor& p, int part, AutomationTarget t)
    : processor (p), partIndex (part), target (t)
{
    setUpSummary (*this, summary);
    setSize (400, 572);
    timerCallback();
    startTimer (50);
}

AutomationLaneStandIn::~AutomationLaneStandIn() = default;

void AutomationLaneStandIn::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

void AutomationLaneStandIn::resized()
{
    summary.setBounds (getLocalBounds().reduced (14, 12));
}

void AutomationLaneStandIn::timerCallback()
{
    const auto lane = processor.getAutomationLane (partIndex, target);
    const auto points = (int) lane.points.size();
    // The index counts from 0 and the text from 1, so index 0 reads "Part 1".
    summary.setText ("Part " + juce::String (partIndex + 1) + " lane: " + automationModeName (lane.mode) + ", "
                         + juce::String (points) + (points == 1 ? " point" : " points"),
                     juce::dontSendNotification);
}
