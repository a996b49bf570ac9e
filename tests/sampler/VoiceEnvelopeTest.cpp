/*
 * Checks VoiceEnvelope against juce::ADSR by giving both the same calls at the same sample index
 * and comparing every output with exact equality. Each case runs twice: once asking the envelope
 * for each sample, once through RunStepper, which adds a run's step itself and calls the envelope
 * only where a stage ends. While stepping, the envelope's own value lags behind, so the stepper
 * must hand its value back before parameters or notes change, and a new stepper must then fetch a
 * fresh run.
 */
#include "sampler/VoiceEnvelope.h"

#include <gtest/gtest.h>

#include <memory>

// The voice envelope gives the framework ADSR's values exactly, whether asked sample by sample or
// stepped by its runs the way the render loops step it.
namespace
{
using Parameters = juce::ADSR::Parameters;

struct Case
{
    const char* name;
    double rate;
    Parameters first, second;   // second: set at changeAt, mid-course
    // Sample indices; -1 never equals the loop counter, so that event does not happen, and without
    // changeAt the second set goes unused.
    int changeAt, offAt, onAgainAt, length;
};

// The render loops' way: add the run's step until the test says the stage ends, and only then
// ask the envelope for the sample.
struct RunStepper
{
    VoiceEnvelope& envelope;
    VoiceEnvelope::Run run = envelope.getRun();
    // Members initialise in declaration order, so run must stay after envelope and before these.
    // level is the base for the next step, last the sample given out; they can part at a stage
    // end, where level comes from the new run.
    float level = run.value, last = run.value;

    float next()
    {
        auto e = level + run.step;

        // With a sign of -1 this reads e <= -bound, so one comparison serves rising and falling
        // runs.
        if (run.sign * e >= run.bound)
        {
            // The value before the step goes back, not e: getNextSample takes that step itself,
            // and passing e would advance twice.
            envelope.setValue (level);
            e = envelope.getNextSample();
            run = envelope.getRun();
            level = run.value;
        }
        else
        {
            level = e;
        }

        last = e;
        return e;
    }

    // Hands the value back before anything else touches the envelope.
    void finish()    { envelope.setValue (last); }
};

TEST (VoiceEnvelope, GivesTheFrameworkEnvelopesValuesExactly)
{
    const Parameters slow { 0.05f, 0.1f, 0.6f, 0.2f };
    const Parameters quick { 0.001f, 0.002f, 0.3f, 0.003f };
    // The indices place events inside particular stages. With slow at 48 kHz the attack lasts 0.05
    // * 48000 = 2400 samples and the decay 4800 more, so a change at 3000 or 5000 falls in the
    // decay. At 5000 the level is about 1 - 0.4 * 2600 / 4800 = 0.78, below the raised sustain of
    // 0.95.
    const Case cases[] {
        { "through every stage", 48000.0, slow, slow, -1, 20000, -1, 40000 },
        { "short stages", 44100.0, quick, quick, -1, 600, -1, 2000 },
        { "no attack: decay from the top", 48000.0, { 0.0f, 0.05f, 0.4f, 0.1f }, slow, -1, 5000, -1, 12000 },
        { "no attack, no decay: sustain at once", 48000.0, { 0.0f, 0.0f, 0.7f, 0.05f }, slow, -1, 3000, -1, 8000 },
        { "attack straight into sustain", 96000.0, { 0.01f, 0.0f, 0.5f, 0.02f }, slow, -1, 3000, -1, 8000 },
        { "release of 0", 48000.0, { 0.01f, 0.01f, 0.5f, 0.0f }, slow, -1, 2000, -1, 3000 },
        { "release during the attack", 48000.0, slow, slow, -1, 700, -1, 12000 },
        { "sustain of 0", 48000.0, { 0.002f, 0.01f, 0.0f, 0.1f }, slow, -1, 5000, -1, 7000 },
        { "sustain of 1", 48000.0, { 0.002f, 0.01f, 1.0f, 0.1f }, slow, -1, 2000, -1, 8000 },
        { "attack shortened mid-attack", 48000.0, slow, { 0.0f, 0.01f, 0.6f, 0.2f }, 500, 4000, -1, 15000 },
        { "sustain lowered during the decay", 48000.0, slow, { 0.05f, 0.1f, 0.2f, 0.2f }, 3000, 9000, -1, 20000 },
        { "sustain raised past the level", 48000.0, slow, { 0.05f, 0.1f, 0.95f, 0.2f }, 5000, 9000, -1, 20000 },
        { "release removed mid-release", 48000.0, slow, { 0.05f, 0.1f, 0.6f, 0.0f }, 9000, 8000, -1, 12000 },
        { "note on again during the release", 48000.0, slow, slow, -1, 5000, 8000, 20000 },
    };

    for (const auto& c : cases)
    {
        for (const auto stepped : { false, true })
        {
            juce::ADSR reference;
            VoiceEnvelope envelope;

            reference.setSampleRate (c.rate);
            envelope.setSampleRate (c.rate);
            reference.setParameters (c.first);
            envelope.setParameters (c.first);
            reference.noteOn();
            envelope.noteOn();

            // The stepper is made anew after every event, as the render loops make their runs
            // anew for every block.
            auto stepper = std::make_unique<RunStepper> (RunStepper { envelope });
            auto mismatches = 0;

            for (int k = 0; k < c.length; ++k)
            {
                // The 512-sample grid also restarts the stepper where nothing changes, so handing
                // back and refetching must itself leave the values intact.
                const auto event = k == c.changeAt || k == c.offAt || k == c.onAgainAt || k % 512 == 0;

                if (event)
                {
                    if (stepped)
                        stepper->finish();

                    if (k == c.changeAt)
                    {
                        reference.setParameters (c.second);
                        envelope.setParameters (c.second);
                    }
                    if (k == c.offAt)
                    {
                        reference.noteOff();
                        envelope.noteOff();
                    }
                    if (k == c.onAgainAt)
                    {
                        reference.noteOn();
                        envelope.noteOn();
                    }

                    stepper = std::make_unique<RunStepper> (RunStepper { envelope });
                }

                const auto expected = reference.getNextSample();
                const auto actual = stepped ? stepper->next() : envelope.getNextSample();

                // The count rises only on a mismatch, which limits the report to the first three
                // per case and mode.
                if (actual != expected && mismatches++ < 3)
                    ADD_FAILURE() << c.name << (stepped ? ", stepped" : "") << ", sample " << k << ": " << actual << " != " << expected;

                // Checked on every sample, so the release must end on the very same one; a failure
                // here leaves the whole test, skipping later cases.
                ASSERT_EQ (envelope.isActive(), reference.isActive()) << c.name << (stepped ? ", stepped" : "") << ", sample " << k;
            }

            if (stepped)
                stepper->finish();
            // Handing back the last value must not alter whether the envelope is active.
            EXPECT_EQ (envelope.isActive(), reference.isActive()) << c.name << (stepped ? ", stepped" : "");
        }
    }
}
} // namespace
