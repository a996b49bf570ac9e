#include "editor/callouts/OwningCallOutBox.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A desktop window with the button a box is opened for.
struct PointedWindow : juce::Component
{
    PointedWindow()
    {
        setBounds (100, 100, 600, 400);
        addAndMakeVisible (button);
        button.setBounds (500, 20, 24, 22);
        addToDesktop (0);
        setVisible (true);
    }

    juce::TextButton button { "+" };
};

std::unique_ptr<juce::Component> contentOfSize (int w, int h)
{
    auto c = std::make_unique<juce::Component>();
    c->setSize (w, h);
    return c;
}
juce::ModifierKeys held() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }

// A mouse event at a point of the window, as its display delivers it.
void sendMouse (juce::Component& window, juce::Point<float> at, juce::ModifierKeys mods)
{
    const juce::ScopedValueSetter<juce::ModifierKeys> current (juce::ModifierKeys::currentModifiers, mods);
    window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
}

void pressAndRelease (juce::Component& window, juce::Point<float> at)
{
    sendMouse (window, at, held());
    sendMouse (window, at, {});
}
} // namespace

// What the framework reports to an open box as an attempt to reach a window it blocks: the
// window manager's note of the pointed window's place (which comes after a click's raise, on a
// busy machine after the box opened, perhaps while a slider in the box is dragged), a click
// outside, Escape. Only a note of a window that neither moved nor went closes nothing.
TEST (OwningCallOutBox, ClosesAtInputButNotWhenItsWindowIsOnlyRestacked)
{
    struct Case
    {
        const char* what;
        std::function<void (PointedWindow&, vesk::OwningCallOutBox&)> attempt;
        bool staysOpen;
    };
    const Case cases[] {
        { "a note of the unmoved window", [] (PointedWindow&, vesk::OwningCallOutBox& box) { box.inputAttemptWhenModal(); }, true },
        { "a note of the window dragged", [] (PointedWindow& w, vesk::OwningCallOutBox& box)
          {
              w.setTopLeftPosition (w.getX() + 60, w.getY() + 10);
              box.inputAttemptWhenModal();
          }, false },
        { "a note of the window hidden", [] (PointedWindow& w, vesk::OwningCallOutBox& box)
          {
              w.setVisible (false);
              box.inputAttemptWhenModal();
          }, false },
        { "a click outside", [] (PointedWindow& w, vesk::OwningCallOutBox&) { pressAndRelease (w, { 50.0f, 300.0f }); }, false },
        { "Escape", [] (PointedWindow&, vesk::OwningCallOutBox& box) { box.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, false },
        { "a note during a drag inside the box", [] (PointedWindow&, vesk::OwningCallOutBox& box)
          {
              const auto inside = box.getLocalBounds().getCentre().toFloat();
              juce::Desktop::setMousePosition (box.localPointToGlobal (inside).roundToInt());
              sendMouse (box, inside, held());
              const juce::ScopedValueSetter<juce::ModifierKeys> pressed (juce::ModifierKeys::currentModifiers, held());
              box.inputAttemptWhenModal();
              sendMouse (box, inside, {});
          }, true },
    };

    for (const auto& c : cases)
    {
        PointedWindow window;
        juce::Component::SafePointer<vesk::OwningCallOutBox> box (
            vesk::OwningCallOutBox::launch (contentOfSize (120, 90), window.button.getScreenBounds(), nullptr));
        ASSERT_NE (box.getComponent(), nullptr);
        ASSERT_TRUE (box->isCurrentlyModal());

        c.attempt (window, *box);
        const auto open = box != nullptr && box->isVisible() && box->isCurrentlyModal();
        EXPECT_EQ (open, c.staysOpen) << c.what;
        delete box.getComponent();
    }
}
