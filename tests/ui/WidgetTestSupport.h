#pragma once

#include "TestSupport.h"
#include "ui/look/VeskLookAndFeel.h"
#include "ui/skins/Skin.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The framework's own step of its message loop (its modal loops are not compiled in).
#include "MessageQueue.h"

// Helpers of the widget and look tests: skins of one-colour pictures, snapshots and mouse events.
namespace WidgetTest
{
// A skin folder whose pictures ImageMagick draws, one colour each.
struct SkinFolder
{
    TestSupport::TempFolder dir;

    // A picture of one colour ("#rrggbb"); border, when given, paints a frame of that width in
    // another colour around a centre of the first.
    void picture (const juce::String& name, int width, int height, const juce::String& colour,
                  int border = 0, const juce::String& borderColour = {})
    {
        juce::StringArray args { "convert", "-size", juce::String (width) + "x" + juce::String (height), "xc:" + colour };
        if (border > 0)
        {
            // The frame: the centre colour is drawn over a picture of the border's colour.
            args = { "convert", "-size", juce::String (width) + "x" + juce::String (height), "xc:" + borderColour,
                     "-fill", colour, "-draw",
                     "rectangle " + juce::String (border) + "," + juce::String (border) + " "
                         + juce::String (width - 1 - border) + "," + juce::String (height - 1 - border) };
        }
        args.add ("PNG32:" + (dir / name).getFullPathName());
        const auto result = TestSupport::runProcess (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;
    }

    void json (const juce::String& text) { ASSERT_TRUE ((dir / "skin.json").replaceWithText (text, false, false, "\n")); }

    std::shared_ptr<const Skin> load()
    {
        juce::String error;
        auto skin = Skin::loadFromFolder (dir.dir, error);
        EXPECT_NE (skin, nullptr) << error;
        if (skin != nullptr)
            EXPECT_TRUE (skin->warnings.isEmpty()) << skin->warnings.joinIntoString ("\n");
        return skin;
    }
};

// The component painted as the screen would show it at scale (physical pixels).
inline juce::Image snapshot (juce::Component& c, float scale = 1.0f)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

// The colour at a logical point of a snapshot taken at scale.
inline juce::Colour at (const juce::Image& image, float x, float y, float scale = 1.0f)
{
    return image.getPixelAt ((int) (x * scale), (int) (y * scale));
}

// Close enough for colours that went through antialiasing-free fills and blends.
inline ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const auto d = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b); };
    if (d (actual.getRed(), expected.getRed()) <= tolerance && d (actual.getGreen(), expected.getGreen()) <= tolerance
        && d (actual.getBlue(), expected.getBlue()) <= tolerance && d (actual.getAlpha(), expected.getAlpha()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << " is not "
                                         << expected.toDisplayString (true);
}

// An opaque colour laid over an opaque background at alpha (as the renderer blends).
inline juce::Colour over (juce::Colour background, juce::Colour top, float alpha)
{
    return background.overlaidWith (top.withAlpha (alpha));
}

// Runs the message loop for about ms milliseconds.
inline void pump (int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

// A mouse event on the main mouse source at a local point of c.
inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods,
                                    int clicks = 1, juce::Point<float> downAt = { -1.0f, -1.0f })
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, position, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &c, &c, now, downAt.x < 0.0f ? position : downAt, now, clicks, false);
}

inline const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };

// A press and release at one point.
inline void click (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = left)
{
    c.mouseDown (mouseEvent (c, p, mods));
    c.mouseUp (mouseEvent (c, p, mods));
}

// A press at from, a drag to to and a release there.
inline void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = left)
{
    c.mouseDown (mouseEvent (c, from, mods));
    c.mouseDrag (mouseEvent (c, to, mods, 1, from));
    c.mouseUp (mouseEvent (c, to, mods, 1, from));
}
} // namespace WidgetTest
