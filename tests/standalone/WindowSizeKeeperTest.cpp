#include "standalone/WindowSizeKeeper.h"

#include "editor/tools/ToolWindowTestSupport.h"

#include <gtest/gtest.h>

using ToolWindowTest::pumpUntil;

namespace
{
// A fixed-size editor in a content component, as the program's window holds it.
struct Holder : juce::Component
{
    Holder()
    {
        editor.setSize (300, 200);
        addAndMakeVisible (editor);
        setSize (300, 200);
    }

    juce::Component editor;
};

struct Window : juce::DocumentWindow
{
    Window() : juce::DocumentWindow ("size keeper", juce::Colours::black, 0)
    {
        setContentNonOwned (&holder, true);
        setResizable (false, false);
    }

    Holder holder;
};
} // namespace

// The window manager's stale answer, played here by a resize of the window itself, leaves the
// window smaller than its editor: the keeper gives it the editor's size back. A window resized
// larger stays as it is, and a keeper gone before its posted check runs does nothing.
TEST (WindowSizeKeeper, GivesAShrunkWindowItsEditorsSizeBack)
{
    Window window;
    {
        WindowSizeKeeper keeper (window);
        window.setSize (128, 128);
        EXPECT_TRUE (pumpUntil ([&] { return window.holder.getWidth() == 300 && window.holder.getHeight() == 200; }, 5000))
            << window.holder.getBounds().toString();

        window.setContentComponentSize (400, 260);
        ToolWindowTest::pumpFor (100);
        EXPECT_EQ (window.holder.getWidth(), 400);
        EXPECT_EQ (window.holder.getHeight(), 260);
    }

    window.setContentComponentSize (300, 200);
    {
        WindowSizeKeeper keeper (window);
        window.setSize (100, 100);
    }
    ToolWindowTest::pumpFor (100);
    EXPECT_LT (window.holder.getWidth(), 300);
    EXPECT_EQ (WindowSizeKeeper::neededContentArea (window.holder), juce::Rectangle<int> (0, 0, 300, 200));
}

// Grown to its editor's size where the framework centred its first, small size, the window reaches
// past the screen's right and bottom edges: the keeper moves it back so that all of it shows. A
// window that is on the screen stays where it is.
TEST (WindowSizeKeeper, MovesAWindowThatGrewPastTheScreenEdgeBackOntoIt)
{
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    Window window;
    WindowSizeKeeper keeper (window);
    window.setTopLeftPosition (area.getRight() - 100, area.getBottom() - 80);
    window.setContentComponentSize (320, 220);
    EXPECT_TRUE (pumpUntil ([&] { return area.contains (window.getBounds()); }, 5000))
        << window.getBounds().toString() << " on " << area.toString();
    EXPECT_EQ (window.getRight(), area.getRight());
    EXPECT_EQ (window.getBottom(), area.getBottom());

    const auto inside = window.getBounds().withPosition (area.getX() + 10, area.getY() + 20);
    window.setBounds (inside.withWidth (inside.getWidth() - 1));
    window.setBounds (inside);
    ToolWindowTest::pumpFor (100);
    EXPECT_EQ (window.getBounds(), inside);
}
