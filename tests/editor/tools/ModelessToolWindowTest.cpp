#include "editor/tools/ModelessToolWindow.h"
#include "editor/tools/ToolWindowTestSupport.h"

#include <gtest/gtest.h>

using namespace ToolWindowTest;

namespace
{
// A content with a slider two levels down, as a tool window's rows hold their knobs.
struct NestedSliderContent : CountedContent
{
    explicit NestedSliderContent (int& counter) : CountedContent (counter)
    {
        addAndMakeVisible (row);
        row.setBounds (10, 10, 200, 40);
        row.addAndMakeVisible (slider);
        slider.setBounds (0, 0, 200, 40);
        slider.setRange (0.0, 10.0);
        slider.setValue (5.0, juce::dontSendNotification);
    }

    juce::Component row;
    juce::Slider slider;
};

// A desktop window to centre the tool windows around, with a zoomed child: a window centred
// around that child must still not take its zoom.
struct CentreTarget
{
    CentreTarget()
    {
        holder.setBounds (200, 150, 600, 500);
        holder.addToDesktop (0);
        holder.setVisible (true);
        holder.addAndMakeVisible (zoomed);
        zoomed.setBounds (50, 50, 200, 150);
        zoomed.setTransform (juce::AffineTransform::scale (2.0f));
    }

    juce::Component holder, zoomed;
};

// The corner resizer, which the framework keeps hidden under a native title bar.
bool hasCornerResizer (juce::Component& window)
{
    for (auto* child : window.getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            return true;
    return false;
}

void sendWheel (juce::Slider& slider)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 20.0f }, {},
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &slider, &slider,
                                  juce::Time::getCurrentTime(), { 20.0f, 20.0f }, juce::Time::getCurrentTime(), 1, false);
    slider.mouseWheelMove (event, wheel);
}
} // namespace

// Launching, as each option asks: the window takes the content whether or not the options owned
// it, follows its size, sits centred at the desktop's own scale and shows only a close button; a
// slider deep inside ignores the wheel; inside a host it stays on top.
TEST (ModelessToolWindow, LaunchConfiguresTheWindowFromTheOptions)
{
    struct Row
    {
        const char* what;
        bool ownedContent, escapeCloses, nativeTitleBar, resizable, cornerResizer;
        juce::AudioProcessor::WrapperType wrapper;
        bool onTop;
    };
    const Row rows[] {
        { "owned, Escape closes, in a VST3 host", true, true, false, false, false, juce::AudioProcessor::wrapperType_VST3, true },
        { "not owned, no Escape, standalone", false, false, false, true, true, juce::AudioProcessor::wrapperType_Standalone, false },
        { "native title bar, resizable, no corner", true, true, true, true, false, juce::AudioProcessor::wrapperType_Standalone, false },
        { "native title bar, with a corner resizer", false, false, true, true, true, juce::AudioProcessor::wrapperType_VST3, true },
        { "nothing said about the program", true, false, false, false, false, juce::AudioProcessor::wrapperType_Undefined, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const ScopedWrapperType wrapper (row.wrapper);
        CentreTarget target;
        int deletions = 0;
        auto* content = new NestedSliderContent (deletions);

        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = "Tool";
        options.dialogBackgroundColour = juce::Colour (0xff1c1e24);
        if (row.ownedContent)
            options.content.setOwned (content);
        else
            options.content.setNonOwned (content);
        options.componentToCentreAround = &target.zoomed;
        options.escapeKeyTriggersCloseButton = row.escapeCloses;
        options.useNativeTitleBar = row.nativeTitleBar;
        options.resizable = row.resizable;
        options.useBottomRightCornerResizer = row.cornerResizer;

        juce::Component::SafePointer<ModelessToolWindow> window (ModelessToolWindow::launch (options));
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (options.content.get(), nullptr);
        EXPECT_EQ (window->getContentComponent(), content);
        EXPECT_EQ (window->getName(), "Tool");
        EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff1c1e24));
        EXPECT_TRUE (window->isOnDesktop());
        EXPECT_TRUE (window->isVisible());
        EXPECT_FALSE (window->isCurrentlyModal());
        const auto buttons = juce::ComponentPeer::windowHasCloseButton | juce::ComponentPeer::windowHasMinimiseButton
                             | juce::ComponentPeer::windowHasMaximiseButton;
        const auto& document = static_cast<const juce::DocumentWindow&> (*window);
        EXPECT_EQ (document.getDesktopWindowStyleFlags() & buttons, juce::ComponentPeer::windowHasCloseButton);
        if (! row.nativeTitleBar)
        {
            EXPECT_NE (window->getCloseButton(), nullptr);
            EXPECT_EQ (window->getMinimiseButton(), nullptr);
            EXPECT_EQ (window->getMaximiseButton(), nullptr);
        }
        EXPECT_FLOAT_EQ (static_cast<const juce::Component&> (*window).getDesktopScaleFactor(), 1.0f);
        EXPECT_EQ (window->isUsingNativeTitleBar(), row.nativeTitleBar);
        EXPECT_EQ (window->isResizable(), row.resizable);
        EXPECT_EQ (hasCornerResizer (*window), row.cornerResizer && row.resizable);
        EXPECT_EQ (window->isAlwaysOnTop(), row.onTop);

        // Centred on the target's centre on screen, zoom and all.
        const auto targetCentre = target.zoomed.localPointToGlobal (target.zoomed.getLocalBounds().getCentre());
        const auto centre = window->getScreenBounds().getCentre();
        EXPECT_NEAR (centre.x, targetCentre.x, 1) << window->getScreenBounds().toString();
        EXPECT_NEAR (centre.y, targetCentre.y, 1) << window->getScreenBounds().toString();

        // The window is its content's size and its own borders, and follows the content's size.
        const auto border = window->getContentComponentBorder();
        EXPECT_EQ (border.getTopAndBottom() == 0, row.nativeTitleBar);
        EXPECT_EQ (window->getWidth(), 300 + border.getLeftAndRight());
        EXPECT_EQ (window->getHeight(), 200 + border.getTopAndBottom());
        content->setSize (420, 260);
        EXPECT_EQ (window->getWidth(), 420 + border.getLeftAndRight());
        EXPECT_EQ (window->getHeight(), 260 + border.getTopAndBottom());

        EXPECT_FALSE (content->slider.isScrollWheelEnabled());
        sendWheel (content->slider);
        EXPECT_EQ (content->slider.getValue(), 5.0);

        // Escape, through the window's own key handling, closes only when asked.
        EXPECT_TRUE (window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)) || ! row.escapeCloses);
        EXPECT_EQ (window->isVisible(), ! row.escapeCloses);
        pumpPending();
        EXPECT_EQ (window == nullptr, row.escapeCloses);
        EXPECT_EQ (deletions, row.escapeCloses ? 1 : 0);

        delete window.getComponent();
        EXPECT_EQ (deletions, 1);
    }
}

// Closing hides the window at once and deletes it, with its content, on the next turn of the
// loop; a second close before then, or the editor deleting it first, deletes nothing twice.
TEST (ModelessToolWindow, CloseDeletesTheWindowOnceOnTheNextLoopTurn)
{
    enum class Then { nothing, closeAgain, deleteFirst };
    struct Row
    {
        const char* what;
        Then then;
    };
    const Row rows[] { { "closed once", Then::nothing },
                       { "closed twice before the loop turns", Then::closeAgain },
                       { "deleted by its owner before the loop turns", Then::deleteFirst } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        int deletions = 0;
        juce::DialogWindow::LaunchOptions options;
        options.dialogTitle = "Tool";
        options.content.setOwned (new CountedContent (deletions));
        juce::Component::SafePointer<ModelessToolWindow> window (ModelessToolWindow::launch (options));
        ASSERT_NE (window, nullptr);

        window->closeButtonPressed();
        EXPECT_FALSE (window->isVisible());
        EXPECT_NE (window, nullptr);
        EXPECT_EQ (deletions, 0);

        if (row.then == Then::closeAgain)
            window->closeButtonPressed();
        if (row.then == Then::deleteFirst)
        {
            delete window.getComponent();
            EXPECT_EQ (deletions, 1);
        }

        pumpPending();
        EXPECT_EQ (window, nullptr);
        EXPECT_EQ (deletions, 1);
        EXPECT_EQ (countDesktopWindows<ModelessToolWindow>(), 0);
    }
}
