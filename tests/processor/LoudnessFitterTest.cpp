// Loudness measuring: the suggestion's arithmetic, the measurement's refusals, cancelling the
// fitter thread, repeatable passes on the measuring processor, the live processor left alone, and
// an independent check of a pass against ffmpeg's EBU R128 meter and sox's peak.

#include "CheckTestSupport.h"
#include "control/OscServer.h"
#include "ProcessorTestSupport.h"
#include "processor/LoudnessFitter.h"
#include "processor/LoudnessMeter.h"
#include "processor/TemplateSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace
{
// Expected for two of the refusals below and compared as a whole, so it has to match the fitter's
// wording exactly.
const juce::String nothingAudible = "Nothing audible came out of this template (are its instruments loaded?), so there is nothing to fit.";

juce::File demoTemplateFile()
{
    return juce::File (VESK_DEMO_DIR).getChildFile ("VESK Demo.vtp");
}

// When the file cannot be read, this marks the test as failed and returns an empty template, so
// callers never dereference an empty optional.
GenerativeTemplate demoTemplate()
{
    juce::String error;
    auto t = GenerativeTemplate::loadFromFile (demoTemplateFile(), error);
    EXPECT_TRUE (t.has_value()) << error;
    return t.has_value() ? *t : GenerativeTemplate {};
}

// Threads of this process whose name starts with the text (the kernel keeps 15 characters).
int threadsNamed (const juce::String& prefix)
{
    // Each folder in /proc/self/task is one thread, and its comm file holds the name followed by a
    // line break, hence the prefix test. The name looked for below has 14 characters and so is not
    // cut off.
    int count = 0;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().startsWith (prefix))
            ++count;
    return count;
}

// The trim aims at -21 LUFS, is lowered if the peak would pass -3 dB, is rounded to half decibels
// and stays within 24 either way. At -24.3 LUFS it needs 3.3, which rounds to 3.5 and predicts
// -20.8. At -30 LUFS it would need 9, but a peak of -4 leaves room for only 1.
TEST (LoudnessFitter, SuggestsTheTrimForMinus21LufsWithThreeDecibelsOfHeadroom)
{
    struct Case
    {
        double lufs, trim, peak;
        double suggested, predictedLufs, predictedPeak;
        bool limited;
    };
    const Case cases[] = {
        { -24.3, 0.0, -12.0, 3.5, -20.8, -8.5, false },
        { -30.0, 0.0, -4.0, 1.0, -29.0, -3.0, true },
        { -60.0, 0.0, -50.0, 24.0, -36.0, -26.0, false },  // beyond +24
        { -60.0, 0.0, -40.0, 24.0, -36.0, -16.0, true },   // lowered to 37 first, then limited to 24
        { 10.0, 0.0, -50.0, -24.0, -14.0, -74.0, false },  // beyond -24
        { -21.25, 0.0, -20.0, 0.5, -20.75, -19.5, false }, // halves away from zero
        { -20.75, 0.0, -20.0, -0.5, -21.25, -20.5, false },
        { -19.25, 2.0, -20.0, 0.5, -20.75, -21.5, false }, // the current trim is already in the measurement
        { -20.0, 3.0, -1.0, 1.0, -22.0, -3.0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.lufs) + " LUFS, trim " + juce::String (c.trim) + ", peak " + juce::String (c.peak));
        const auto r = LoudnessFitter::suggest (c.trim, c.lufs, c.peak);
        EXPECT_TRUE (r.ok);
        EXPECT_DOUBLE_EQ (r.currentTrimDb, c.trim);
        EXPECT_DOUBLE_EQ (r.integratedLufs, c.lufs);
        EXPECT_DOUBLE_EQ (r.peakDb, c.peak);
        // Suggestions are multiples of 0.5, which a double holds exactly. The predictions are sums
        // of decimal fractions, so they get a small tolerance.
        EXPECT_DOUBLE_EQ (r.suggestedTrimDb, c.suggested);
        EXPECT_NEAR (r.predictedLufs, c.predictedLufs, 1e-9);
        EXPECT_NEAR (r.predictedPeakDb, c.predictedPeak, 1e-9);
        EXPECT_EQ (r.peakLimited, c.limited);
    }
}

TEST (LoudnessFitter, RefusesWhatItCannotMeasure)
{
    GenerativeTemplate empty;
    // A trim other than zero shows that a refused result still reports the template's current
    // trim. The silent template below is copied from this one and inherits it.
    empty.loudnessTrimDb = 1.5f;

    auto silent = empty;
    silent.parts.push_back ({}); // a part without an instrument

    auto demo = demoTemplate();

    struct Case
    {
        const char* name;
        // A reference, so the templates have to outlive the table.
        const GenerativeTemplate& t;
        double seconds;
        juce::String error;
    };
    // The third row has audible parts but is too short: integrated loudness is built from blocks
    // of 400 ms, and 0.39 seconds does not fill one.
    const Case cases[] = {
        { "no parts", empty, 10.0, "This template has no parts to measure." },
        { "no instruments", silent, 3.0, nothingAudible },
        { "under 400 ms", demo, 0.39, nothingAudible },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = LoudnessFitter::measureNow (c.t, c.seconds, 3, {});
        EXPECT_FALSE (r.ok);
        EXPECT_EQ (r.error, c.error);
        EXPECT_DOUBLE_EQ (r.currentTrimDb, c.t.loudnessTrimDb);
        // -200 is what both readings hold when nothing was measured.
        EXPECT_EQ (r.integratedLufs, -200.0);
        EXPECT_EQ (r.peakDb, -200.0);
    }
}

TEST (LoudnessFitter, MeasuresTheDemoAndReportsItsProgress)
{
    std::vector<double> fractions;
    // The callback is given the fraction done and returns true to let the measurement go on.
    const auto r = LoudnessFitter::measureNow (demoTemplate(), 12.0, 2, [&] (double f)
    {
        fractions.push_back (f);
        return true;
    });
    ASSERT_TRUE (r.ok) << r.error;
    EXPECT_GT (r.integratedLufs, -60.0);
    EXPECT_LT (r.integratedLufs, 0.0);
    EXPECT_LT (r.peakDb, 0.0);
    EXPECT_GE (r.predictedPeakDb, -200.0);
    // The suggested trim is limited by the peak, so the predicted peak cannot pass -3 dB; the tiny
    // margin allows for rounding in the sum.
    EXPECT_LE (r.predictedPeakDb, -3.0 + 1e-9);
    EXPECT_TRUE (std::is_sorted (fractions.begin(), fractions.end()));
    ASSERT_FALSE (fractions.empty());
    // The fraction spans all passes, so with two of them the second begins at 0.5.
    EXPECT_GE (fractions.back(), 0.5); // into the second of two passes
    EXPECT_LT (fractions.back(), 1.0);
}

// If the second start had replaced the running one, the result would be the error for a template
// without parts.
TEST (LoudnessFitter, ASecondStartWhileOneRunsIsIgnored)
{
    LoudnessFitter fitter;
    fitter.start (demoTemplate(), 5.0);
    fitter.start (GenerativeTemplate {}, 5.0);
    ASSERT_TRUE (ProcessorTest::pumpUntil ([&] { return fitter.isFinished(); }, 120000));
    const auto r = fitter.getResult();
    EXPECT_TRUE (r.ok) << r.error; // the demo was measured, not the template without parts
    EXPECT_GT (r.integratedLufs, -60.0);
    EXPECT_EQ (fitter.getProgress(), 1.0);

    // A start after the end measures the new template.
    fitter.start (GenerativeTemplate {}, 60.0);
    // A new start has to clear the finished state at once, or a caller polling it would take the
    // previous result for the new one.
    EXPECT_FALSE (fitter.isFinished());
    ASSERT_TRUE (ProcessorTest::pumpUntil ([&] { return fitter.isFinished(); }));
    EXPECT_EQ (fitter.getResult().error, "This template has no parts to measure.");
}

TEST (LoudnessFitter, AStopInTheSecondPassGivesABlankResult)
{
    LoudnessFitter fitter;
    fitter.start (demoTemplate(), 60.0);
    // The limits 0.34 and 0.66 lie just inside the middle third of the progress, which is the
    // second of three passes. Watching isFinished as well ends the wait early if the run fails.
    ASSERT_TRUE (ProcessorTest::pumpUntil ([&] { return fitter.getProgress() >= 0.34 || fitter.isFinished(); }, 120000));
    ASSERT_FALSE (fitter.isFinished());
    EXPECT_LT (fitter.getProgress(), 0.66);
    EXPECT_TRUE (fitter.stop());

    // Nothing is dispatched between the stop and this check, so the finished state must be set by
    // the time stop returns.
    EXPECT_TRUE (fitter.isFinished());
    EXPECT_EQ (fitter.getProgress(), 1.0);
    const auto r = fitter.getResult();
    EXPECT_FALSE (r.ok);
    // A stopped run has an empty error, which sets it apart from a refusal with its message.
    EXPECT_EQ (r.error, "");
    EXPECT_EQ (r.integratedLufs, -200.0);
    EXPECT_EQ (r.peakDb, -200.0);
    EXPECT_EQ (r.currentTrimDb, 0.0);
}

TEST (LoudnessFitter, AStopWhileTheMeasuringProcessorIsBuiltNeitherHangsNorLeaves)
{
    // The stop comes while the thread waits for the message thread (held here, in stop) to build
    // the processor, or while the template loads: it ends at once, blank.
    for (int i = 0; i < 5; ++i)
    {
        LoudnessFitter fitter;
        fitter.start (demoTemplate(), 600.0);
        // Pauses of 0, 3, 6, 9 and 12 ms make the stop fall at different points of the start-up.
        juce::Thread::sleep (i * 3);
        const auto started = juce::Time::getMillisecondCounter();
        EXPECT_TRUE (fitter.stop());
        // The run was asked for 600 seconds, so a stop that waited for it to finish would go far
        // beyond this limit. The unsigned subtraction stays right even if the counter wraps.
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 10000u);
        EXPECT_FALSE (fitter.getResult().ok);
        EXPECT_EQ (fitter.getResult().error, "");
        ProcessorTest::pumpFor (50); // a processor handed over for destruction goes here
    }
}

TEST (LoudnessFitter, TheMeasuringInstancesLoadHearsAStopBetweenInstruments)
{
    auto p = LoudnessFitter::makeMeasuringProcessor();
    int asked = 0;
    // Answers no the first time and yes from then on, so one instrument loads and the load ends
    // before the second.
    p->getTemplateSession().setLoadInterruption ([&asked] { return ++asked > 1; });
    juce::String error;
    ASSERT_TRUE (p->openTemplateFile (demoTemplateFile(), error, false)) << error;
    // Two calls, and none after the yes: the loader stops asking once it has been told to stop.
    // The open itself still succeeds.
    EXPECT_EQ (asked, 2);

    const auto& parts = p->getEngine().tmpl->parts;
    ASSERT_GE (parts.size(), 2u);
    EXPECT_TRUE (p->getSampler().hasChannelInstrument (parts[0].midiChannel));
    for (size_t i = 1; i < parts.size(); ++i)
        EXPECT_FALSE (p->getSampler().hasChannelInstrument (parts[i].midiChannel)) << i;

    // A measurement asked to stop before, during or just after the load ends cancelled.
    for (int calls = 1; calls <= 4; ++calls)
    {
        SCOPED_TRACE (calls);
        int made = 0;
        // Returns false from the call numbered calls onwards: with 1 the first call stops the
        // measurement, with 3 the first two let it go on.
        const auto r = LoudnessFitter::measureNow (demoTemplate(), 10.0, 3, [&] (double) { return ++made < calls; });
        EXPECT_FALSE (r.ok);
        EXPECT_EQ (r.error, "Cancelled.");
        EXPECT_LE (made, calls + 1); // asked once more after an interrupted load, never rendering on
    }
}

TEST (LoudnessFitter, OneSeedGivesTheSamePowersOnAFreshMeasuringProcessor)
{
    auto render = [] (int seed)
    {
        auto p = LoudnessFitter::makeMeasuringProcessor();
        EXPECT_TRUE (p->isOfflineMeasuring());
        juce::String error;
        EXPECT_TRUE (p->openTemplateFile (demoTemplateFile(), error, false)) << error;
        // The template is opened anew for each render, so equal powers can come only from the seed
        // and not from state left by an earlier pass.
        return p->renderOfflineForLoudness (8.0, seed, -2.0, {});
    };

    // Two renders share a seed and one differs. Eight seconds give 689 whole blocks, or 352768
    // samples, and dividing by 4410 gives 79.99, so 79 windows are complete.
    const auto a = render (7), b = render (7), c = render (8);
    ASSERT_EQ (a.powers.size(), 79u); // 689 blocks of 512 in whole windows of 4410 samples
    EXPECT_EQ (a.powers, b.powers);
    EXPECT_EQ (a.peak, b.peak);
    EXPECT_NE (a.powers, c.powers);
    EXPECT_FALSE (a.cancelled);

    // And a second pass on the same processor repeats the first.
    auto p = LoudnessFitter::makeMeasuringProcessor();
    juce::String error;
    ASSERT_TRUE (p->openTemplateFile (demoTemplateFile(), error, false));
    // A shorter pass with another seed leaves the processor in a different state, so the next pass
    // matches only if rendering starts by resetting it.
    p->renderOfflineForLoudness (3.0, 8, -2.0, {});
    EXPECT_EQ (p->renderOfflineForLoudness (8.0, 7, -2.0, {}).powers, a.powers);

    // A progress callback that says stop ends the pass at its next call.
    std::vector<double> seen;
    const auto stopped = p->renderOfflineForLoudness (8.0, 7, -2.0, [&] (double f)
    {
        seen.push_back (f);
        // Lets the first two calls pass and stops at the third, so exactly three fractions are
        // recorded.
        return seen.size() < 3;
    });
    EXPECT_TRUE (stopped.cancelled);
    EXPECT_EQ (seen.size(), 3u);
    // The second call comes after 64 blocks, so a stop is noticed at that interval and not at each
    // block.
    EXPECT_DOUBLE_EQ (seen[1], 64.0 / 689.0); // floor (8 x 44100 / 512) blocks
}

TEST (LoudnessFitter, TheMeasuringProcessorStartsNoThreadsAndLeavesTheLiveOneAlone)
{
    auto live = ProcessorTest::withParts (0);
    juce::String error;
    ASSERT_TRUE (live->openTemplateFile (demoTemplateFile(), error, false)) << error;
    const auto liveTemplate = GenerativeTemplate::toJsonString (live->snapshotTemplate());
    ProcessorTest::FakeAudioThread audio (*live, 256);
    live->setPlaying (true);
    // Waits until the audio thread has really processed blocks, so the live processor is playing
    // before anything is measured.
    audio.waitForBlocks (20);

    // The live one listens for OSC, so the settings file says to: the measuring one does not try.
    int port = -1;
    // A random port from 20000 to 49999 may already be taken, so up to 20 are tried until the
    // server runs.
    for (int attempt = 0; attempt < 20 && port < 0; ++attempt)
    {
        const auto candidate = 20000 + juce::Random::getSystemRandom().nextInt (30000);
        live->setOscSettings (true, candidate);
        if (live->getOscServer().isRunning())
            port = candidate;
    }
    ASSERT_GT (port, 0);
    // Counted with the live processor already there, so a recording thread started by the
    // measuring one would raise the number.
    const auto recorders = threadsNamed ("VESK Recording");
    {
        auto offline = LoudnessFitter::makeMeasuringProcessor();
        EXPECT_EQ (threadsNamed ("VESK Recording"), recorders);
        EXPECT_FALSE (offline->getOscServer().isRunning());
        EXPECT_EQ (offline->getOscStatusText(), "Not listening"); // no start, so no "already in use"
        // The measuring processor reads the enabled setting like any other, yet starts no server.
        EXPECT_TRUE (offline->getOscSettings().enabled);
    }
    live->setOscSettings (false, port);

    const auto blocksBefore = audio.blocks.load();
    const auto r = LoudnessFitter::measureNow (demoTemplate(), 4.0, 3, {});
    EXPECT_TRUE (r.ok) << r.error;
    // Waiting for more blocks after the measurement shows that the live audio still runs and was
    // not merely left marked as playing.
    audio.waitForBlocks (20);
    EXPECT_GT (audio.blocks.load(), blocksBefore);
    EXPECT_EQ (audio.blocksDuringEdit.load(), 0);
    EXPECT_TRUE (live->isPlaying());
    EXPECT_GT (live->getEngine().playPosition(), 0);
    // The measurement renders at 44100 Hz, so a live rate still at 48000 shows that the two do not
    // share an engine.
    EXPECT_EQ (live->getEngine().sampleRate, 48000.0);
    audio.join();
    EXPECT_EQ (GenerativeTemplate::toJsonString (live->snapshotTemplate()), liveTemplate);
}

// ffmpeg's summary line "I: -23.4 LUFS" or "Peak: -3.2 dBFS"; sox's "Pk lev dB -3.21".
double numberAfter (const juce::String& text, const std::string& pattern)
{
    std::smatch match;
    const auto s = text.toStdString();
    // Any comparison with NaN is false, so a missing line in the tool's output fails the
    // EXPECT_NEAR instead of passing as some number.
    if (! std::regex_search (s, match, std::regex (pattern)))
        return std::nan ("");
    return std::stod (match[1].str());
}

// Renders one pass, writes the same audio to a file, and compares the loudness and peak worked out
// here with what two separate tools measure from that file.
TEST (LoudnessFitter, APassAgreesWithFfmpegsLoudnessAndSoxsPeak)
{
    const TestSupport::TempFolder temp;
    const auto wavFile = temp / "pass.wav";

    auto p = LoudnessFitter::makeMeasuringProcessor();
    juce::String error;
    ASSERT_TRUE (p->openTemplateFile (demoTemplateFile(), error, false)) << error;

    LoudnessFitter::Result measured;
    {
        // The inner scope destroys the writer before the tools run, which completes the file's
        // header and closes it.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (wavFile), 44100.0, 2, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        // The last argument receives each rendered block, so the file holds the very samples that
        // the powers and the peak were taken from.
        const auto pass = p->renderOfflineForLoudness (20.0, 7, LoudnessFitter::renderGainDb, {}, [&] (const juce::AudioBuffer<float>& block)
        {
            writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
        });
        LoudnessMeter meter;
        for (auto power : pass.powers)
            meter.addSubBlockPower (power);
        measured.integratedLufs = meter.integratedLoudness();
        // Turns the linear peak into decibels relative to full scale; 0.5 would give about -6.02.
        measured.peakDb = 20.0 * std::log10 ((double) pass.peak);
    }
    // -70 LUFS is the absolute gate of the loudness standard, so this rules out comparing silence
    // with silence.
    ASSERT_GT (measured.integratedLufs, -70.0);

    const auto ffmpeg = TestSupport::runProcess ({ "ffmpeg", "-hide_banner", "-nostats", "-i", wavFile.getFullPathName(), "-filter_complex",
                                                   "ebur128=peak=sample", "-f", "null", "-" });
    ASSERT_EQ (ffmpeg.exitCode, 0) << ffmpeg.output;
    // ffmpeg may print other lines first, so only the text after the last summary heading is
    // searched.
    const auto summary = ffmpeg.output.fromLastOccurrenceOf ("Summary:", false, false);
    EXPECT_NEAR (numberAfter (summary, R"(I:\s+(-?[0-9.]+) LUFS)"), measured.integratedLufs, 0.1) << summary;

    const auto sox = TestSupport::runProcess ({ "sox", wavFile.getFullPathName(), "-n", "stats" });
    ASSERT_EQ (sox.exitCode, 0) << sox.output;
    // For a stereo file sox prints the overall value before those of the channels, so the first
    // number is the higher peak of the two.
    EXPECT_NEAR (numberAfter (sox.output, R"(Pk lev dB\s+(-?[0-9.]+))"), measured.peakDb, 0.1) << sox.output;
}
} // namespace
