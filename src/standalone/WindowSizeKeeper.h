#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>

// Keeps the program's fixed-size window as large as what it holds. On X11 a window manager can
// answer with the window's first, small size after the program has already grown the window to
// fit its editor (or after a move); the framework then takes that stale size as the window's own
// and the window shows only a corner of the editor, for good. Whenever the window is found
// smaller than its content's children (the editor, and the notice above it when shown), it is
// given their size again on the next turn of the message loop.
class WindowSizeKeeper : private juce::ComponentListener
{
public:
    explicit WindowSizeKeeper (juce::ResizableWindow& w) : window (w)
    {
        window.addComponentListener (this);
        check();
    }

    ~WindowSizeKeeper() override { window.removeComponentListener (this); }

    // The size the window's content needs, or an empty size when it holds nothing.
    static juce::Rectangle<int> neededContentArea (const juce::Component& content)
    {
        juce::Rectangle<int> needed;
        for (auto* child : content.getChildren())
            if (child->isVisible())
                needed = needed.getUnion (child->getBounds());
        return { 0, 0, std::max (0, needed.getRight()), std::max (0, needed.getBottom()) };
    }

private:
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            check();
    }

    // Posted, not done at once: the framework is still inside its own handling of the resize.
    void check()
    {
        juce::MessageManager::callAsync ([weak = std::weak_ptr<bool> (alive), this]
        {
            if (weak.expired())
                return;
            auto* content = window.getContentComponent();
            if (content == nullptr)
                return;
            keepOnScreen();
            const auto needed = neededContentArea (*content);
            if (needed.isEmpty() || (content->getWidth() >= needed.getWidth() && content->getHeight() >= needed.getHeight()))
                return;
            window.setContentComponentSize (std::max (content->getWidth(), needed.getWidth()),
                                            std::max (content->getHeight(), needed.getHeight()));
        });
    }

    // The framework centres the window on the screen while it still has its first, small size;
    // grown to its editor's size from there, it reaches past the screen's right and bottom edges.
    // A resize that leaves the window (with the window manager's frame around it) past an edge of
    // its screen moves it back in, as far as it fits (the rule the framework applies to a
    // remembered position).
    void keepOnScreen()
    {
        const auto bounds = window.getBounds();
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);
        if (display == nullptr)
            return;
        juce::BorderSize<int> frame;
        if (auto* peer = window.getPeer())
            if (const auto known = peer->getFrameSizeIfPresent())
                frame = *known;
        const auto outer = frame.addedTo (bounds);
        const auto area = display->userArea;
        const auto x = juce::jlimit (area.getX(), std::max (area.getX(), area.getRight() - outer.getWidth()), outer.getX());
        const auto y = juce::jlimit (area.getY(), std::max (area.getY(), area.getBottom() - outer.getHeight()), outer.getY());
        if (x != outer.getX() || y != outer.getY())
            window.setTopLeftPosition (bounds.getX() + x - outer.getX(), bounds.getY() + y - outer.getY());
    }

    juce::ResizableWindow& window;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
