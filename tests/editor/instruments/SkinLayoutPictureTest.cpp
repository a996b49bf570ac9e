// Which controls the layout picture outlines as what, and how an outline and its label are drawn:
// visible controls only, at their place in the window, the label box raised above the outline.

#include "editor/instruments/SkinLayoutPicture.h"
#include "ui/look/VeskLookAndFeel.h"
#include "ui/widgets/AutomationChanceRingSlider.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/KnobSliders.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

TEST (SkinLayoutPicture, EachControlIsOfOneKindOrNone)
{
    using Make = std::function<std::unique_ptr<juce::Component>()>;
    // Returns a function that makes the button, so the table holds no components and each one
    // lives only for its own case. A null style leaves the property unset, which is not the same
    // as a style that isn't known.
    auto styled = [] (const char* style, bool accent = false) -> Make
    {
        // Captures by copy, because `style` and `accent` are gone once styled() has returned.
        return [=]
        {
            auto b = std::make_unique<juce::TextButton> ("b");
            if (style != nullptr)
                b->getProperties().set ("skinStyle", style);
            if (accent)
                b->setColour (VeskLookAndFeel::accentColourId, juce::Colours::green);
            return b;
        };
    };
    auto slider = [] (juce::Slider::SliderStyle style) -> Make
    {
        return [=] { return std::make_unique<juce::Slider> (style, juce::Slider::NoTextBox); };
    };
    // A null `kind` means the control must get no outline; its colour of 0 is then not looked at.
    struct Case { const char* label; Make make; const char* kind; juce::uint32 colour; };
    // The cases also fix which rule wins. A named style goes before the accent colour: accent
    // alone makes a checkbox, accent with "button" a button. An unknown style gives nothing.
    // CircularHitTestSlider has a label of its own but shares the knobs' colour, and all four
    // rotary styles count as knobs, while linear sliders, ArcSlider and the two ring sliders are
    // left out.
    const Case cases[] {
        { "combo box", [] { return std::make_unique<juce::ComboBox>(); }, "dropdown", 0xff35c9e8 },
        { "folder tab", [] { return std::make_unique<FolderTabButton> ("t"); }, "tab", 0xff9a8cff },
        { "square checkbox", [] { return std::make_unique<SquareCheckboxButton> ("c"); }, "checkbox", 0xffff7ab8 },
        { "tab style", styled ("tab"), "tab", 0xff9a8cff },
        { "checkbox style", styled ("checkbox"), "checkbox", 0xffff7ab8 },
        { "button style", styled ("button"), "button", 0xffffb54a },
        { "accent colour, no style", styled (nullptr, true), "checkbox", 0xffff7ab8 },
        { "accent colour, button style", styled ("button", true), "button", 0xffffb54a },
        { "other style", styled ("slider"), nullptr, 0 },
        { "plain button", styled (nullptr), nullptr, 0 },
        { "gain knob", [] { return std::make_unique<CircularHitTestSlider>(); }, "gain knob", 0xff5ee08a },
        { "rotary", slider (juce::Slider::Rotary), "knob", 0xff5ee08a },
        { "rotary horizontal drag", slider (juce::Slider::RotaryHorizontalDrag), "knob", 0xff5ee08a },
        { "rotary vertical drag", slider (juce::Slider::RotaryVerticalDrag), "knob", 0xff5ee08a },
        { "rotary both drags", slider (juce::Slider::RotaryHorizontalVerticalDrag), "knob", 0xff5ee08a },
        { "linear", slider (juce::Slider::LinearHorizontal), nullptr, 0 },
        { "linear bar", slider (juce::Slider::LinearBarVertical), nullptr, 0 },
        { "envelope arc", [] { return std::make_unique<ArcSlider> (40.0f, 30.0f, 50.0f, 0.0f, 1.0f); }, nullptr, 0 },
        { "velocity ring", [] { return std::make_unique<VelocityRingSlider>(); }, nullptr, 0 },
        { "automation ring", [] { return std::make_unique<AutomationChanceRingSlider>(); }, nullptr, 0 },
        { "label", [] { return std::make_unique<juce::Label>(); }, nullptr, 0 },
    };
    for (const auto& c : cases)
    {
        auto control = c.make();
        const auto kind = skinnableKindOf (*control);
        // Fails both ways: when a control that should have a kind gets none, and when one that
        // shouldn't is given one.
        ASSERT_EQ (kind.has_value(), c.kind != nullptr) << c.label;
        if (kind)
        {
            EXPECT_EQ (kind->label, c.kind) << c.label;
            EXPECT_EQ (kind->colour.getARGB(), c.colour) << c.label;
        }
    }
}

// A combo at (40, 50) inside a panel at (10, 10): outlined at (50, 60) in the window's
// coordinates, its label box 11 pixels above; the combo inside a hidden panel gets nothing.
TEST (SkinLayoutPicture, OutlinesVisibleControlsAtTheirPlaceInTheWindow)
{
    juce::Component window, panel, hidden;
    window.setSize (300, 200);
    panel.setBounds (10, 10, 200, 150);
    // Covers x from 220 to 289, clear of the visible panel, which ends before 210. Whatever is
    // drawn there can only come from the hidden side.
    hidden.setBounds (220, 10, 70, 150);
    window.addAndMakeVisible (panel);
    // addChildComponent leaves the panel invisible. The combo inside it is made visible, so it is
    // the parent's state alone that must keep it out of the picture.
    window.addChildComponent (hidden);
    juce::ComboBox shown, inHidden;
    shown.setBounds (40, 50, 100, 30);
    inHidden.setBounds (10, 50, 50, 30);
    panel.addAndMakeVisible (shown);
    hidden.addAndMakeVisible (inHidden);

    // Cleared to transparent at the start, so an alpha of 0 below means that nothing was drawn on
    // that pixel.
    juce::Image picture (juce::Image::ARGB, 300, 200, true);
    {
        // The scope ends the Graphics object before any pixel is read, so the drawing is complete
        // by then.
        juce::Graphics g (picture);
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        outlineSkinnableControls (g, window, window);
    }
    const juce::Colour cyan (0xff35c9e8);
    // The outline covers rows 60 to 89, so row 75 is halfway down, away from the corners and the
    // label.
    EXPECT_EQ (picture.getPixelAt (50, 75), cyan);            // left edge of the outline
    // 100 pixels wide from x = 50, so the last column is 50 + 100 - 1 = 149.
    EXPECT_EQ (picture.getPixelAt (149, 75), cyan);           // right edge
    EXPECT_EQ (picture.getPixelAt (100, 75).getAlpha(), 0);   // inside stays clear
    // The outline starts at y = 60 and the box 11 pixels higher, at 49. Row 50 is therefore inside
    // the box and row 48 the first one above it.
    EXPECT_EQ (picture.getPixelAt (51, 50), cyan);            // the label box, above the outline
    EXPECT_EQ (picture.getPixelAt (51, 48).getAlpha(), 0);    // and no higher than 11 pixels
    // Scans the whole strip of 80 by 200 pixels from the hidden panel to the window's edge. ASSERT
    // stops at the first wrong pixel, where EXPECT could report thousands.
    for (int x = 220; x < 300; ++x)
        for (int y = 0; y < 200; ++y)
            ASSERT_EQ (picture.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}
