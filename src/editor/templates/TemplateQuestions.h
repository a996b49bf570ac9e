#pragma once

#include "editor/DialogSeam.h"
#include "editor/templates/StateSavePicker.h"

#include <functional>
#include <vector>

class VeskSamplerAudioProcessor;

// The modal questions of the template flows. Each returns at once, leaving the alert on the
// seam; the callback runs once when it closes. The returned pointer lets the caller dismiss it.
namespace TemplateQuestions
{
using AlertPointer = juce::Component::SafePointer<juce::AlertWindow>;

// Sampler template (1) or VESK Core template (2); 0 when cancelled. Return picks the sampler.
AlertPointer askTemplateType (vesk::DialogSeam& seam, juce::Component* associated, const juce::String& title,
                              const juce::String& question, bool coreNow, std::function<void (int)> done);

struct Button
{
    juce::String text;
    int result = 0;
};

using MoodsDone = std::function<void (int result, std::vector<juce::String> moods, StateSaveChoice choice)>;

// The save question: the states picker, the optional game-audio question and the mood checklist,
// built from the processor's template. The callback hears every result, Cancel included; Escape
// presses the last button.
AlertPointer showMoodsDialog (vesk::DialogSeam& seam, juce::Component* associated, VeskSamplerAudioProcessor& processor,
                              const juce::String& title, const juce::String& message, const std::vector<Button>& buttons,
                              MoodsDone done, bool askGameAudio);
} // namespace TemplateQuestions
