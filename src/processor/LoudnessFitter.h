#pragma once

#include "engine/GenerativeTemplate.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class VeskSamplerAudioProcessor;

// Measures how loud a template plays and proposes the template gain (loudnessTrimDb) that brings
// it to -21 LUFS integrated while its loudest sample stays at least 3 dB under full scale. The
// template is rendered by a processor of its own, in offline measuring mode, three times with
// different seeds; nothing of the live processor is touched, and the caller applies the result.
//
// start, stop and the destructor belong to the owner's thread (the message thread); progress and
// the finished flag may be read from any thread, the result is exchanged under a mutex.
class LoudnessFitter : public juce::Thread
{
public:
    static constexpr double targetLufs = -21.0;
    static constexpr double headroomDb = 3.0;
    static constexpr double renderGainDb = -2.0; // the Player's default volume
    static constexpr int defaultPasses = 3;

    struct Result
    {
        bool ok = false;
        juce::String error; // empty when cancelled by a stop
        double currentTrimDb = 0.0;
        double integratedLufs = -200.0;
        double peakDb = -200.0;
        double suggestedTrimDb = 0.0;
        double predictedLufs = 0.0;
        double predictedPeakDb = 0.0;
        bool peakLimited = false;
    };

    // The fraction done (0..1); false stops the measurement.
    using Progress = std::function<bool (double fraction)>;

    LoudnessFitter();
    // Asks the thread to stop and waits for it, however long it takes: it is never killed.
    ~LoudnessFitter() override;

    // Starts measuring a copy of the template for seconds of audio per pass; ignored while a
    // measurement runs.
    void start (const GenerativeTemplate& t, double seconds, int passCount = defaultPasses);

    // Asks the measurement to stop and waits up to 30 seconds; true when it has ended.
    bool stop();

    Result getResult() const;
    double getProgress() const noexcept { return progress.load(); }
    bool isFinished() const noexcept { return finished.load(); }

    // The whole measurement on the calling thread.
    static Result measureNow (const GenerativeTemplate& t, double seconds, int passes, const Progress& onProgress);

    // The suggestion for measured loudness and peak (dBFS) under the current trim.
    static Result suggest (double currentTrimDb, double integratedLufs, double peakDb);

    // A processor in measuring mode, configured for 2 outputs at 44100 Hz in 512-sample blocks
    // and prepared. Built and destroyed on the message thread's behalf (here, or holding its
    // lock): its parameter tree runs a message-thread timer. Null when the calling thread was
    // asked to exit while it waited for that lock; a processor whose destruction cannot get the
    // lock is handed to the message thread to be destroyed there.
    struct MessageThreadDeleter
    {
        void operator() (VeskSamplerAudioProcessor* processor) const;
    };
    using MeasuringProcessor = std::unique_ptr<VeskSamplerAudioProcessor, MessageThreadDeleter>;
    static MeasuringProcessor makeMeasuringProcessor();

private:
    void run() override;

    GenerativeTemplate templateToMeasure;
    double secondsToRender = 600.0;
    int passes = defaultPasses;
    std::atomic<double> progress { 0.0 };
    std::atomic<bool> finished { false };
    mutable std::mutex resultLock;
    Result result;

    JUCE_DECLARE_NON_COPYABLE (LoudnessFitter)
};
