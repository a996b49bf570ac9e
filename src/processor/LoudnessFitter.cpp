/*
 * Renders a template through a processor of its own, once per pass, and turns the mean loudness
 * and the highest peak into a gain suggestion. start copies the inputs and launches the thread;
 * run calls measureNow, which writes the template to a temporary file, has the measuring processor
 * open it, meters each pass and ends in suggest. One callback carries both the fraction done and
 * the request to stop, so a cancel is noticed wherever progress is reported. The result is stored
 * under the mutex before the finished flag is set, so a reader that sees the flag finds the result
 * in place.
 */
#include "processor/LoudnessFitter.h"

#include "processor/LoudnessMeter.h"
#include "processor/TemplateSession.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
constexpr double measuringRate = 44100.0;
constexpr int measuringBlock = 512;

// Runs fn where the message thread's objects may be built and torn down: on the message thread
// itself, or on another thread holding the message-manager lock. False, running nothing, when the
// calling thread is asked to exit while it waits for the lock (its owner may be waiting for it on
// the message thread).
bool onMessageThreadsBehalf (const std::function<void()>& fn)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || mm->isThisTheMessageThread() || mm->currentThreadHasLockedMessageManager())
    {
        fn();
        return true;
    }

    // Passing the current thread lets the wait give up once that thread is told to exit; without
    // it, an owner blocking the message thread while it waits for this thread would deadlock.
    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
    if (! lock.lockWasGained())
        return false;
    fn();
    return true;
}

LoudnessFitter::Result blankResult()
{
    return {};
}
} // namespace

void LoudnessFitter::MessageThreadDeleter::operator() (VeskSamplerAudioProcessor* processor) const
{
    if (processor == nullptr)
        return;
    if (onMessageThreadsBehalf ([processor] { delete processor; }))
        return;

    // Its owner is stopping this thread and may hold the message thread meanwhile: the message
    // thread destroys it once it is free (or, at shutdown, with the queue's last messages).
    std::shared_ptr<VeskSamplerAudioProcessor> owned (processor);
    juce::MessageManager::callAsync ([owned] {});
}

LoudnessFitter::MeasuringProcessor LoudnessFitter::makeMeasuringProcessor()
{
    MeasuringProcessor processor;
    onMessageThreadsBehalf ([&processor]
    {
        processor.reset (new VeskSamplerAudioProcessor (true));
    });
    if (processor == nullptr)
        return processor;

    // Runs on the calling thread after the lock is released; only construction needs the message
    // thread's protection.
    processor->setPlayConfigDetails (0, 2, measuringRate, measuringBlock);
    processor->prepareToPlay (measuringRate, measuringBlock);
    return processor;
}

LoudnessFitter::LoudnessFitter() : juce::Thread ("VESK loudness fit") {}

LoudnessFitter::~LoudnessFitter()
{
    // run uses this object's members, so the thread must have ended before they are destroyed.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void LoudnessFitter::start (const GenerativeTemplate& t, double seconds, int passCount)
{
    if (isThreadRunning())
        return;

    // These plain fields need no lock: the thread that reads them starts only below, and start
    // refuses to touch them while it runs.
    templateToMeasure = t;
    secondsToRender = seconds;
    passes = passCount;
    finished.store (false);
    progress.store (0.0);
    {
        const std::lock_guard<std::mutex> lock (resultLock);
        result = blankResult();
    }
    startThread (juce::Thread::Priority::low);
}

bool LoudnessFitter::stop()
{
    signalThreadShouldExit();
    // False means the thread is still running after the timeout, and start stays without effect
    // until it ends.
    return waitForThreadToExit (30000);
}

LoudnessFitter::Result LoudnessFitter::getResult() const
{
    const std::lock_guard<std::mutex> lock (resultLock);
    return result;
}

void LoudnessFitter::run()
{
    Result measured;
    try
    {
        measured = measureNow (templateToMeasure, secondsToRender, passes, [this] (double fraction)
        {
            progress.store (juce::jlimit (0.0, 1.0, fraction));
            return ! threadShouldExit();
        });
    }
    catch (...)
    {
        // An exception leaving the thread's entry function would end the program, so it becomes an
        // error text instead.
        measured = blankResult();
        measured.error = "The measurement failed.";
    }

    // A stop discards whatever came back, including the "Cancelled." text, so the owner sees ok
    // false with an empty error.
    if (threadShouldExit())
        measured = blankResult();

    {
        const std::lock_guard<std::mutex> lock (resultLock);
        result = measured;
    }
    progress.store (1.0);
    finished.store (true);
}

// Both measurements already contain the current trim, so only the change of trim is added to them.
// With trim 0, -18.3 LUFS and a target of -21, the wanted -2.7 dB rounds to -2.5.
LoudnessFitter::Result LoudnessFitter::suggest (double currentTrimDb, double integratedLufs, double peakDb)
{
    Result r;
    r.currentTrimDb = currentTrimDb;
    r.integratedLufs = integratedLufs;
    r.peakDb = peakDb;

    // Half-decibel steps, halves rounded away from zero.
    auto s = std::round ((currentTrimDb + targetLufs - integratedLufs) * 2.0) * 0.5;
    const auto peakAfter = s - currentTrimDb + peakDb;
    if (peakAfter > -headroomDb)
    {
        // Rounding the cut up keeps the trim on half decibels and the peak within the headroom: a
        // peak 2.6 dB too high costs 3.0 dB.
        s -= std::ceil ((peakAfter + headroomDb) * 2.0) * 0.5;
        r.peakLimited = true;
    }

    // Clamped before the predictions, so they describe the trim really suggested, even where it
    // falls short of the target.
    s = juce::jlimit (-24.0, 24.0, s);
    r.suggestedTrimDb = s;
    r.predictedLufs = s - currentTrimDb + integratedLufs;
    r.predictedPeakDb = s - currentTrimDb + peakDb;
    r.ok = true;
    return r;
}

LoudnessFitter::Result LoudnessFitter::measureNow (const GenerativeTemplate& t, double seconds, int passCount, const Progress& onProgress)
{
    Result r;
    r.currentTrimDb = t.loudnessTrimDb;
    auto carryOn = [&onProgress] (double fraction) { return ! onProgress || onProgress (fraction); };
    auto failed = [&r] (const juce::String& error)
    {
        r.error = error;
        return r;
    };

    if (t.parts.empty())
        return failed ("This template has no parts to measure.");

    const juce::TemporaryFile temporary (".vtp");
    bool written = false;
    {
        // Written to a second temporary file that then replaces the first, and only if the write
        // succeeded; the scope ends before the template is opened.
        const juce::TemporaryFile writing (temporary.getFile());
        written = writing.getFile().replaceWithText (GenerativeTemplate::toJsonString (t), false, false, "\r\n")
               && writing.overwriteTargetFileWithTemporary();
    }
    if (! written)
        return failed ("Could not write the temporary template used for measuring.");

    // Declared after the temporary file and carryOn, so it is destroyed before them: the
    // interruption hook it is given below refers to carryOn.
    auto processor = makeMeasuringProcessor();
    if (processor == nullptr || ! carryOn (0.0))
        return failed ("Cancelled.");

    // The instruments decode under the cache's lock that the live processor shares, so a stop is
    // heard between them rather than only after the whole load.
    processor->getTemplateSession().setLoadInterruption ([&carryOn] { return ! carryOn (0.0); });

    juce::String error;
    if (! processor->openTemplateFile (temporary.getFile(), error, false))
        return failed ("Could not load the template for measuring: " + error);
    if (! carryOn (0.0))
        return failed ("Cancelled.");

    const auto p = std::max (passCount, 1);
    double sum = 0.0;
    float peak = 0.0f;
    for (int c = 0; c < p; ++c)
    {
        // Three passes use 7, 8 and 9, the same values in each measurement.
        const auto pass = processor->renderOfflineForLoudness (seconds, c + 7, renderGainDb, [&] (double fraction)
        {
            // Spreads the passes over one scale: halfway through the second of three gives (1 +
            // 0.5) / 3 = 0.5.
            return carryOn ((c + fraction) / p);
        });
        if (pass.cancelled)
            return failed ("Cancelled.");

        // A fresh meter per pass, so each is gated by itself and the LUFS values are averaged, not
        // the powers.
        LoudnessMeter meter;
        for (auto power : pass.powers)
            meter.addSubBlockPower (power);
        const auto loudness = meter.integratedLoudness();
        // Catches the meter's -200 for silence; one such pass ends the whole measurement.
        if (! std::isfinite (loudness) || loudness < -100.0 || ! std::isfinite (pass.peak))
            return failed ("Nothing audible came out of this template (are its instruments loaded?), so there is nothing to fit.");

        sum += loudness;
        peak = std::max (peak, pass.peak);
    }

    const auto integrated = sum / p;
    const auto peakDb = peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -200.0;
    return suggest (r.currentTrimDb, integrated, peakDb);
}
