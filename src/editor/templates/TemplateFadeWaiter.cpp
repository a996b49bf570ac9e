/*
 * Carries a change through a chain of ticks: wait for the preload, lower the sampler's fade target
 * to 0, run the action, raise the target to 1. start() opens a run, and each tick asks for the
 * next one while the run lasts. The output stays down until someone raises the target again, so
 * both the normal end and cancel() do that.
 */
#include "editor/templates/TemplateFadeWaiter.h"

#include "processor/VeskSamplerAudioProcessor.h"

#include <algorithm>

TemplateFadeWaiter::TemplateFadeWaiter (VeskSamplerAudioProcessor& p, vesk::DialogSeam& s, std::function<void()> finished)
    : processor (p), seam (s), onFinished (std::move (finished))
{
}

TemplateFadeWaiter::~TemplateFadeWaiter()
{
    // Cancelling first turns the output back up. Ticks still queued after that find the weak
    // reference null.
    cancel();
    masterReference.clear();
}

void TemplateFadeWaiter::start (const juce::File& file, std::function<void()> action, float seconds, bool forget)
{
    const auto wasRunning = running;
    pendingAction = std::move (action);
    pendingFile = file.getFullPathName();
    forgetAfterLoad = forget;

    // The new action, file and forget flag are in place by now. The running wait keeps its own
    // fade length, so the new seconds value is ignored.
    if (wasRunning)
        return;

    fadeSeconds = seconds;
    fadeStarted = false;
    fadeEnabled = fadeSeconds > 0.0f;
    startMs = seam.nowMilliseconds();
    if (isReady())
        beginFade();
    running = true;
    scheduleTick();
}

void TemplateFadeWaiter::cancel()
{
    if (! running)
        return;
    stopTimer();
    pendingAction = nullptr;
    auto& sampler = processor.getSampler();
    sampler.fadeSeconds.store (0.05f);
    sampler.fadeTarget.store (1.0f);
}

// A preload is given 180 s, after which the change goes ahead anyway. beginFade() resets startMs,
// so the limit counts afresh from there.
bool TemplateFadeWaiter::isReady()
{
    return pendingFile.isEmpty() || ! processor.isTemplatePreloading (juce::File (pendingFile))
           || seam.nowMilliseconds() - startMs > preloadLimitMilliseconds;
}

void TemplateFadeWaiter::beginFade()
{
    fadeStarted = true;
    startMs = seam.nowMilliseconds();
    if (fadeEnabled)
    {
        auto& sampler = processor.getSampler();
        sampler.fadeSeconds.store (std::max (fadeSeconds, 0.01f));
        sampler.fadeTarget.store (0.0f);
    }
}

void TemplateFadeWaiter::timerCallback()
{
    if (! fadeStarted)
    {
        if (! isReady())
            return;
        beginFade();
    }

    // A level that doesn't fall can't hold the change up for good: a 0.5 s fade is given up after
    // 500 + 400 = 900 ms.
    if (fadeEnabled && processor.getSampler().fadeLevel.load() > silentLevel
        && seam.nowMilliseconds() - startMs < fadeSeconds * 1000.0 + fadeOvertimeMilliseconds)
        return;

    // Asked again because start() may have swapped in a file that is still loading after the fade
    // began.
    if (! isReady())
        return;

    stopTimer();
    auto action = std::move (pendingAction);
    pendingAction = nullptr;

    // The change may end in alerts and callbacks; this waiter's own part is done first.
    const juce::WeakReference<TemplateFadeWaiter> alive (this);
    if (action)
        action();
    // The action may have destroyed this waiter, and then no member may be touched.
    if (alive == nullptr)
        return;

    if (forgetAfterLoad && pendingFile.isNotEmpty())
        processor.forgetPreloadedTemplate (juce::File (pendingFile));
    pendingFile.clear();

    if (onFinished)
        onFinished();

    if (fadeEnabled)
    {
        auto& sampler = processor.getSampler();
        sampler.fadeSeconds.store (std::max (fadeSeconds, 0.01f));
        sampler.fadeTarget.store (1.0f);
    }
}

void TemplateFadeWaiter::scheduleTick()
{
    // The tick carries the generation it was made in. If stopTimer() raises it from 4 to 5, a tick
    // holding 4 does nothing, even when a new run has set running again. The weak reference is
    // tested a second time because the callback can end this object's life.
    seam.callAfter (tickMilliseconds, [weak = juce::WeakReference<TemplateFadeWaiter> (this), g = generation]
    {
        if (auto* w = weak.get(); w != nullptr && w->running && w->generation == g)
        {
            w->timerCallback();
            if (weak != nullptr && w->running && w->generation == g)
                w->scheduleTick();
        }
    });
}

void TemplateFadeWaiter::stopTimer()
{
    running = false;
    ++generation;
}
