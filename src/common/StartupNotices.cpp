/*
 * Holds texts in one function-local static that is built on first use, with the mutex both public
 * functions lock, so a post works however early it comes.
 */
#include "common/StartupNotices.h"

#include <mutex>

namespace StartupNotices
{
namespace
{
    struct Queue
    {
        std::mutex lock;
        juce::StringArray texts;
    };

    Queue& queue()
    {
        static Queue q;
        return q;
    }
}

void post (const juce::String& text)
{
    if (text.isEmpty())
        return;
    auto& q = queue();
    const std::lock_guard<std::mutex> guard (q.lock);
    q.texts.addIfNotAlreadyThere (text);
}

juce::StringArray takeAll()
{
    auto& q = queue();
    juce::StringArray taken;
    {
        const std::lock_guard<std::mutex> guard (q.lock);
        // Swapping with an empty array takes and clears the list in one step, under one short
        // lock.
        taken.swapWith (q.texts);
    }
    return taken;
}
}
