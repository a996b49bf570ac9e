#pragma once

#include "editor/DialogSeam.h"

#include <functional>

class VeskSamplerAudioProcessor;

// Holds a template change until its instruments are decoded and the output has faded to
// silence, runs it, and fades back in. It polls every 16 ms on the seam's clock instead of
// blocking. While it waits, a further change only replaces what will be run; the fade and the
// clock go on.
class TemplateFadeWaiter
{
public:
    static constexpr int tickMilliseconds = 16;
    static constexpr double preloadLimitMilliseconds = 180000.0;
    static constexpr float silentLevel = 0.003f;
    static constexpr double fadeOvertimeMilliseconds = 400.0;

    // finished runs after each change that was run, once the fade-in is set.
    TemplateFadeWaiter (VeskSamplerAudioProcessor& processor, vesk::DialogSeam& seam, std::function<void()> finished);
    ~TemplateFadeWaiter();

    void start (const juce::File& file, std::function<void()> action, float fadeSeconds, bool forgetAfterLoad);

    // Stops a wait without running its change and fades the output back in at once.
    void cancel();

    bool isTimerRunning() const noexcept { return running; }
    const juce::String& getPendingFile() const noexcept { return pendingFile; }

private:
    bool isReady();
    void beginFade();
    void timerCallback();
    void scheduleTick();
    void stopTimer();

    VeskSamplerAudioProcessor& processor;
    vesk::DialogSeam& seam;
    std::function<void()> onFinished;

    std::function<void()> pendingAction;
    juce::String pendingFile;
    bool fadeEnabled = false, forgetAfterLoad = false, fadeStarted = false;
    double startMs = 0.0;
    float fadeSeconds = 0.0f;

    bool running = false;
    int generation = 0;   // a tick of an earlier run finds it changed and does nothing

    JUCE_DECLARE_WEAK_REFERENCEABLE (TemplateFadeWaiter)
    JUCE_DECLARE_NON_COPYABLE (TemplateFadeWaiter)
};
