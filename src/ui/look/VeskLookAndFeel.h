#pragma once

#include "ui/look/Palette.h"
#include "ui/skins/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/*  The look of every control in the editor: buttons, dropdowns and knobs are drawn from the
    selected skin's pictures where it has one for that control, and otherwise in the program's own
    flat dark look. Value rings, glow, the dropdown arrow and all text are always drawn in code.

    The knob classes of the widgets are recognised by type; they only carry the geometry read here.
*/
class VeskLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Set on a button, marks it as a small toggle: drawn with the "checkbox" pictures when it names
        no "skinStyle", and outlined in this colour in the own look.
    */
    static constexpr int accentColourId = 0x2F4A0001;

    /** Dropdowns narrower than this keep only a narrow zone for their arrow, so that a short
        choice such as "16ths" still shows whole; wider ones are laid out as the framework does.
    */
    static constexpr int narrowComboBoxWidth = 64;
    static constexpr int narrowComboBoxArrowWidth = 16;

    VeskLookAndFeel();
    ~VeskLookAndFeel() override;

    /** Replaces the skin in use (empty: the own look everywhere). The caller repaints. */
    void setSkin (std::shared_ptr<const Skin> newSkin);
    const std::shared_ptr<const Skin>& getSkin() const noexcept { return skin; }

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    /** Emoji captions are drawn as pictures (the fonts have none); other text as usual. */
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool buttonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** Draws the skin's picture of a control kind for the state into area. False when nothing of
        the skin applies, and the caller then draws its own look.
    */
    bool drawSkinnedControl (juce::Graphics&, const juce::String& kind, juce::Rectangle<float> area,
                             bool highlighted, bool down, bool toggledOn) const;

    static void drawKnobBody (juce::Graphics&, const SkinImagePair& body, juce::Point<float> centre,
                              float radius, float displayScale);
    static void drawKnobPointer (juce::Graphics&, const SkinImagePair& pointer, juce::Point<float> centre,
                                 float radius, float angle, float displayScale);

    /** Stretches the picture into area keeping a border of slice 1x pixels unstretched. */
    static void drawNineSlice (juce::Graphics&, const SkinImagePair& pair, int slice,
                               juce::Rectangle<float> area, float displayScale);

private:
    std::shared_ptr<const Skin> skin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskLookAndFeel)
};
