// Before the X11 declarations, whose macros would clash with its names.
#include <gtest/gtest.h>

// The X11 declarations of the framework's display are needed here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "editor/WindowPlaceHints.h"
#include "editor/tools/ModelessToolWindow.h"

namespace
{
using juce::X11Symbols;
using juce::XWindowSystem;

struct SizeHints
{
    long flags = 0, x = 0, y = 0;
};

SizeHints hintsOf (juce::Component& window)
{
    auto* display = XWindowSystem::getInstance()->getDisplay();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const juce::XWindowSystemUtilities::GetXProperty read (display, (::Window) window.getPeer()->getNativeHandle(),
                                                          XA_WM_NORMAL_HINTS, 0, 18, false, XA_WM_SIZE_HINTS);
    if (! read.success || read.data == nullptr || read.numItems < 3)
        return {};
    const auto* longs = reinterpret_cast<const long*> (read.data);
    return { longs[0], longs[1], longs[2] };
}

// What a window manager does when it takes a window in.
void markTakenIn (juce::Component& window)
{
    auto* display = XWindowSystem::getInstance()->getDisplay();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto state = juce::XWindowSystemUtilities::Atoms::getCreating (display, "WM_STATE");
    long normal[2] { 1, 0 };
    X11Symbols::getInstance()->xChangeProperty (display, (::Window) window.getPeer()->getNativeHandle(), state, state,
                                                32, PropModeReplace, reinterpret_cast<unsigned char*> (normal), 2);
}

// The framework's rewrite of the hints at a note of the window's geometry.
void hearGeometry (juce::Component& window)
{
    XWindowSystem::getInstance()->updateConstraints ((::Window) window.getPeer()->getNativeHandle());
}
} // namespace

// A resizable dialog with a native title bar, as the credits and import results windows are: the
// framework rewrites its hints with the size limits alone whenever it hears its geometry, which
// can happen before a busy window manager reads them.
TEST (WindowPlaceHints, ANewWindowKeepsItsPlaceUntilAWindowManagerTakesItIn)
{
    juce::Component anchor;
    anchor.setBounds (300, 200, 700, 500);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Placed";
    auto content = std::make_unique<juce::Component>();
    content->setSize (400, 300);
    options.content.setOwned (content.release());
    options.componentToCentreAround = &anchor;
    options.useNativeTitleBar = true;
    options.resizable = true;
    juce::Component::SafePointer<ModelessToolWindow> window (
        ModelessToolWindow::launch (options, DialogSizeLimits { 200, 150, 900, 700 }));
    ASSERT_NE (window.getComponent(), nullptr);

    const auto asked = hintsOf (*window);
    ASSERT_NE (asked.flags & USPosition, 0) << "centring the window asks for its place";

    hearGeometry (*window);
    const auto rewritten = hintsOf (*window);
    EXPECT_NE (rewritten.flags & USPosition, 0) << "the rewrite dropped the place asked for";
    EXPECT_NE (rewritten.flags & PMinSize, 0) << "the rewrite's own limits are kept";
    EXPECT_EQ (rewritten.x, asked.x);
    EXPECT_EQ (rewritten.y, asked.y);

    markTakenIn (*window);
    hearGeometry (*window);
    EXPECT_EQ (hintsOf (*window).flags & USPosition, 0) << "once taken in, the hints are the framework's own";

    delete window.getComponent();
}
