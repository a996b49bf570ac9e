#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "MessageQueue.h"

#include <functional>

namespace ToolWindowTest
{
// One turn of the message loop: every message already posted is delivered.
inline void pumpPending()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// Runs the message loop for a while, so that timers fire.
inline void pumpFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Runs the message loop until the condition holds or the time is up; true when it holds. For
// what a timer brings about: a loaded machine may deliver the timer late, never wrongly.
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    return done();
}

// Sets which kind of program the framework reports the code as running in, and restores the
// previous kind on leaving.
struct ScopedWrapperType
{
    explicit ScopedWrapperType (juce::AudioProcessor::WrapperType type)
        : previous (juce::PluginHostType::jucePlugInClientCurrentWrapperType)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
    }
    ~ScopedWrapperType() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous; }

    juce::AudioProcessor::WrapperType previous;
};

// A component that counts its deletions.
struct CountedContent : juce::Component
{
    explicit CountedContent (int& deletionCounter, int width = 300, int height = 200) : deletions (deletionCounter)
    {
        setSize (width, height);
    }
    ~CountedContent() override { ++deletions; }

    int& deletions;
};

template <typename Type>
int countDesktopWindows (const juce::String& title = {})
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<Type*> (desktop.getComponent (i)))
            if (title.isEmpty() || window->getName() == title)
                ++count;
    return count;
}
} // namespace ToolWindowTest
