#pragma once

#include "ui/widgets/KnobSliders.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

/*  One compact control for a pair of velocity limits: the outer ring sets the minimum, the knob
    inside it the maximum, and the field below shows the range ("60-99") and takes a typed one.
*/
class VelocityRangeKnob : public juce::Component
{
public:
    VelocityRangeKnob();
    ~VelocityRangeKnob() override;

    VelocityRingSlider ring;
    VelocityInnerKnobSlider innerKnob;
    juce::Label caption;      ///< placed by the owner, above this component
    juce::Label valueLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> minAttachment, maxAttachment;

    static constexpr int lowestVelocity = 1, highestVelocity = 127;

    /** A typed range as (ring, inner) in the order typed, or nothing when it isn't one. */
    static std::optional<std::pair<int, int>> parseTypedRange (const juce::String& typed);

    void resized() override;
    /** The knob's own fill colour goes to its ring and inner knob, which the look draws by. */
    void colourChanged() override;

    /** Rewrites the field from the two sliders, smaller number first. */
    void updateValueText();

private:
    void typedEntry();
    void showInvalidAlert();

    std::unique_ptr<juce::AlertWindow> invalidAlert;
};
