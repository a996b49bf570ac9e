#pragma once

#include "editor/tools/ToolWindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace ToolWindowTest
{
// A tool window's content on the desktop in a plain holder, at its own size, deleted before the
// processor it shows (which the test keeps).
template <typename Content>
struct ShownContent
{
    template <typename... Args>
    explicit ShownContent (Args&&... args) : content (std::make_unique<Content> (std::forward<Args> (args)...))
    {
        holder.setBounds (80, 80, content->getWidth(), content->getHeight());
        holder.addAndMakeVisible (*content);
        holder.addToDesktop (0);
        holder.setVisible (true);
        holder.toFront (true);
    }

    ~ShownContent() { content = nullptr; }

    template <typename Type>
    Type& find (const char* id)
    {
        auto* component = dynamic_cast<Type*> (content->findChildWithID (id));
        if (component == nullptr)
            throw std::runtime_error (std::string ("no ") + id);
        return *component;
    }

    // A key as the window receives it, delivered to the component with the focus.
    void press (const juce::KeyPress& key)
    {
        holder.getPeer()->handleKeyPress (key);
        pumpPending();
    }

    juce::Component holder;
    std::unique_ptr<Content> content;
};

// The first child of the type anywhere below c.
template <typename Type>
Type* findChildOfType (juce::Component& c)
{
    for (auto* child : c.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
        if (auto* deeper = findChildOfType<Type> (*child))
            return deeper;
    }
    return nullptr;
}

// Writes a picture of c into the folder VESK_SNAPSHOT_DIR names, when it is set, to look at.
inline void keepSnapshot (const juce::Image& image, const juce::String& fileName)
{
    if (auto* dir = std::getenv ("VESK_SNAPSHOT_DIR"))
    {
        juce::FileOutputStream out (juce::File (dir).getChildFile (fileName));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

// What another program reads from the clipboard (Debian's xclip), while this one's message loop
// answers the request. The framework reads its X events when the display's connection has news;
// a request already taken into Xlib's queue waits for the next event, so a small window is shown
// and hidden meanwhile to bring some.
inline juce::String clipboardAsOthersSeeIt()
{
    juce::ChildProcess xclip;
    if (! xclip.start (juce::StringArray { "xclip", "-o", "-selection", "clipboard" }))
    {
        ADD_FAILURE() << "xclip did not start";
        return {};
    }
    juce::Component nudge;
    nudge.setBounds (0, 0, 4, 4);
    nudge.addToDesktop (0);
    // Up to a minute: on a busy machine the other program can take long to start and ask.
    const auto end = juce::Time::getMillisecondCounter() + 60000u;
    for (int i = 0; xclip.isRunning() && juce::Time::getMillisecondCounter() < end; ++i)
    {
        nudge.setVisible ((i % 2) == 0);
        pumpFor (10);
    }
    if (xclip.isRunning())
    {
        xclip.kill();
        ADD_FAILURE() << "xclip got no answer";
        return {};
    }
    return xclip.readAllProcessOutput();
}
} // namespace ToolWindowTest
