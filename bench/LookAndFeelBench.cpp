#include <benchmark/benchmark.h>

#include "ui/look/VeskLookAndFeel.h"
#include "ui/widgets/KnobSliders.h"

// One paint of an ordinary knob, the gain knob and a nine-slice button, in the own look and from
// skins of 1x pictures, @2x pictures (painted at scale 2) and 4096 x 4096 pictures. The editor
// repaints its knobs every 33 ms, so one paint of a knob is worth a few hundred microseconds at most.
namespace
{
enum Look { own, oneX, doubleScale, huge };

juce::Image filled (int side, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, side, side, true);
    image.clear (image.getBounds(), colour);
    return image;
}

std::shared_ptr<const Skin> makeSkin (Look look)
{
    if (look == own)
        return nullptr;
    const auto side = look == huge ? 4096 : 96;
    auto skin = std::make_shared<Skin>();
    SkinImagePair body, pointer, button;
    const auto slot = [&] (SkinImagePair& pair) -> juce::Image& { return look == doubleScale ? pair.doubleScale : pair.normalScale; };
    slot (body) = filled (look == doubleScale ? side * 2 : side, juce::Colours::darkgrey);
    slot (pointer) = filled (look == doubleScale ? side / 4 : side / 8, juce::Colours::white);
    slot (button) = filled (look == doubleScale ? side * 2 : side, juce::Colours::slategrey);
    skin->knobs["default"] = { body, pointer };
    skin->knobs["gain"] = { body, pointer };
    SkinControl control;
    control.normal = button;
    control.slice = 12;
    skin->controls["button"] = control;
    return skin;
}

template <typename Paint>
void paintLoop (benchmark::State& state, int width, int height, Paint&& paint)
{
    const auto look = (Look) state.range (0);
    const auto scale = look == doubleScale ? 2.0f : 1.0f;
    VeskLookAndFeel lookAndFeel;
    lookAndFeel.setSkin (makeSkin (look));
    juce::Image target (juce::Image::ARGB, (int) ((float) width * scale), (int) ((float) height * scale), true);
    for (auto _ : state)
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (scale));
        paint (g, lookAndFeel);
        benchmark::ClobberMemory();
    }
}

void ordinaryKnob (benchmark::State& state)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setComponentID ("generativeRest");
    paintLoop (state, 80, 80, [&] (juce::Graphics& g, VeskLookAndFeel& look) { look.drawRotarySlider (g, 0, 0, 80, 80, 0.6f, 3.9f, 8.6f, knob); });
}

void gainKnob (benchmark::State& state)
{
    CircularHitTestSlider knob;
    paintLoop (state, 200, 200, [&] (juce::Graphics& g, VeskLookAndFeel& look) { look.drawRotarySlider (g, 0, 0, 200, 200, 0.6f, 3.9f, 8.6f, knob); });
}

void nineSliceButton (benchmark::State& state)
{
    juce::TextButton button ("Solo");
    button.getProperties().set ("skinStyle", "button");
    button.setSize (100, 30);
    paintLoop (state, 100, 30, [&] (juce::Graphics& g, VeskLookAndFeel& look) { look.drawButtonBackground (g, button, {}, false, false); });
}

// 0 own look, 1 1x pictures, 2 @2x pictures at scale 2, 3 4096 x 4096 pictures.
BENCHMARK (ordinaryKnob)->DenseRange (0, 3)->Iterations (1000)->Unit (benchmark::kMicrosecond);
BENCHMARK (gainKnob)->DenseRange (0, 3)->Iterations (1000)->Unit (benchmark::kMicrosecond);
BENCHMARK (nineSliceButton)->DenseRange (0, 3)->Iterations (1000)->Unit (benchmark::kMicrosecond);
} // namespace
