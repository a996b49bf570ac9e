#pragma once

#include "engine/AutomationLane.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VeskSamplerAudioProcessor;
namespace vesk
{
class DialogSeam;
}

// The knob parameter a lane moves: "generativeFilterCutoff", "generativeFilterResonance",
// "generativePartGain" or "generativePartPan".
juce::String automationKnobParameterId (AutomationTarget target);
// "Cutoff", "Resonance", "Volume" or "Pan".
juce::String automationTargetName (AutomationTarget target);

// The one way a lane is turned off. A lane that is off or has no points turns off at once;
// otherwise a menu asks where the knob should stay (the highest, lowest or present level of the
// lane). A pick sets the knob of the lane's part there and runs turnOff, both as one undo step
// "Turn off automation"; Cancel or a dismissed menu runs cancel (which may be empty). Returns at
// once. The menu sits at `attachTo` (null: at the mouse). Nothing runs once the processor is gone;
// the actions check on their own that whatever they touch still exists.
void askWhereToLeaveKnobThenTurnOff (vesk::DialogSeam& seam, VeskSamplerAudioProcessor& processor, int part,
                                     AutomationTarget target, std::function<void()> turnOff,
                                     std::function<void()> cancel, juce::Component* attachTo);

// The menu the question shows for the lane, with the three levels it offers (normalised).
struct TurnOffChoices
{
    juce::PopupMenu menu;
    float highest = 0.0f, lowest = 0.0f, present = 0.0f;
};
TurnOffChoices buildTurnOffMenu (VeskSamplerAudioProcessor& processor, int part, AutomationTarget target,
                                 const AutomationLane& lane);
