/*
 * Draws the editor without its skin into an image and marks the controls a skin can replace. After
 * the snapshot is taken, the live component tree is walked, each visible control is classified,
 * and a frame and label are drawn where it sits in the editor. The snapshot is made at scale 1 and
 * placed at the origin, so editor coordinates serve directly as picture coordinates.
 */
#include "editor/instruments/SkinLayoutPicture.h"

#include "ui/look/VeskLookAndFeel.h"
#include "ui/widgets/AutomationChanceRingSlider.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/KnobSliders.h"

namespace
{
const SkinnableKind dropdown { "dropdown", juce::Colour (0xff35c9e8) };
const SkinnableKind tab { "tab", juce::Colour (0xff9a8cff) };
const SkinnableKind checkbox { "checkbox", juce::Colour (0xffff7ab8) };
const SkinnableKind button { "button", juce::Colour (0xffffb54a) };
// Shares its colour with the plain knob; only the label tells the two apart.
const SkinnableKind gainKnob { "gain knob", juce::Colour (0xff5ee08a) };
const SkinnableKind knob { "knob", juce::Colour (0xff5ee08a) };

std::optional<SkinnableKind> buttonKind (juce::Button& b)
{
    const auto style = b.getProperties()["skinStyle"].toString();
    if (style == "tab")
        return tab;
    // A button with no style of its own still counts as a checkbox if it sets an accent colour.
    // Any other style name falls through to no kind.
    if (style == "checkbox" || (style.isEmpty() && b.isColourSpecified (VeskLookAndFeel::accentColourId)))
        return checkbox;
    if (style == "button")
        return button;
    return std::nullopt;
}

bool isValueRing (juce::Slider& s)
{
    return dynamic_cast<ArcSlider*> (&s) != nullptr || dynamic_cast<VelocityRingSlider*> (&s) != nullptr
           || dynamic_cast<AutomationChanceRingSlider*> (&s) != nullptr;
}
} // namespace

// Specific classes are tested before general ones. A CircularHitTestSlider that is also rotary
// would come out as a plain knob if the rotary test ran first, and value rings are ruled out
// before either.
std::optional<SkinnableKind> skinnableKindOf (juce::Component& control)
{
    if (dynamic_cast<juce::ComboBox*> (&control) != nullptr)
        return dropdown;
    if (dynamic_cast<FolderTabButton*> (&control) != nullptr)
        return tab;
    if (dynamic_cast<SquareCheckboxButton*> (&control) != nullptr)
        return checkbox;
    if (auto* b = dynamic_cast<juce::Button*> (&control))
        return buttonKind (*b);
    if (auto* s = dynamic_cast<juce::Slider*> (&control); s != nullptr && ! isValueRing (*s))
    {
        if (dynamic_cast<CircularHitTestSlider*> (s) != nullptr)
            return gainKnob;
        if (s->isRotary())
            return knob;
    }
    return std::nullopt;
}

void outlineSkinnableControls (juce::Graphics& g, juce::Component& editor, juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (! child->isVisible())
            continue;

        if (const auto kind = skinnableKindOf (*child))
        {
            // A child's bounds are relative to its parent, so they are converted at each depth.
            // Without transforms, a knob at (10, 5) in a panel at (100, 50) is outlined at (110,
            // 55).
            const auto bounds = editor.getLocalArea (child->getParentComponent(), child->getBounds()).toFloat();
            g.setColour (kind->colour);
            g.drawRect (bounds, 1.5f);
            // The label sits directly on the frame: for a top edge at 55 it covers 44 to 55, as
            // wide as its text plus 6 pixels.
            const juce::Rectangle<float> labelBox (bounds.getX(), bounds.getY() - 11.0f,
                                                   g.getCurrentFont().getStringWidthFloat (kind->label) + 6.0f, 11.0f);
            g.fillRect (labelBox);
            g.setColour (juce::Colour (0xff000000));
            g.drawText (kind->label, labelBox, juce::Justification::centred, true);
        }
        outlineSkinnableControls (g, editor, *child);
    }
}

juce::Image createSkinLayoutImage (juce::Component& editor, VeskLookAndFeel& look)
{
    const auto kept = look.getSkin();
    look.setSkin (nullptr);
    editor.repaint();
    const auto snapshot = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    // Restored ahead of the validity check, so that the early return also leaves the look with its
    // skin.
    look.setSkin (kept);
    editor.repaint();
    if (! snapshot.isValid())
        return {};

    juce::Image picture (juce::Image::ARGB, snapshot.getWidth(), snapshot.getHeight() + skinLayoutCaptionHeight, true);
    juce::Graphics g (picture);
    g.drawImageAt (snapshot, 0, 0);

    // Set before outlining, because the label boxes are measured in the current font.
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    outlineSkinnableControls (g, editor, editor);

    g.setColour (juce::Colour (0xff1a1d24));
    g.fillRect (0, snapshot.getHeight(), picture.getWidth(), skinLayoutCaptionHeight);
    g.setColour (juce::Colour (0xd9ffffff));
    g.setFont (juce::Font (12.0f));
    g.drawFittedText ("Outlined = can be skinned (button, tab, dropdown, checkbox, knob, gain knob). Value rings, the "
                      "keyboard, the header menu buttons, the VESK button and the metronome/record buttons are not "
                      "skinnable. Only controls on the tabs showing here are outlined; every tab uses the same art.",
                      8, snapshot.getHeight() + 2, picture.getWidth() - 16, 30, juce::Justification::centredLeft, 2);
    return picture;
}
