#pragma once

#include "SamplerSound.h"
#include "VoiceEnvelope.h"

#include <juce_audio_basics/juce_audio_basics.h>

/*  Plays one note of one SamplerSound: reads its 16-bit or packed 24-bit audio at a pitch-dependent
    rate with linear interpolation, shapes it with an ADSR envelope and a two-channel low-pass
    filter, applies zone gain and pan, velocity, the channel's smoothed gain and pan, short fades at
    the start and end and an optional glide, and adds the result into the output buffer.

    The voice has no lock of its own: it runs inside the synthesiser's block render, and the engine
    changes its settings only between blocks or while holding the synthesiser's lock.
*/
class SamplerVoice : public juce::SynthesiserVoice
{
public:
    /** Trapezoidal state-variable low-pass for two channels, written out here so that the
        per-sample step inlines into the render loop and nothing is allocated when a note starts.
        The step is arranged so that each state depends on the last through three operations
        only, which lets the samples of several voices overlap in the processor.
    */
    struct LowPass
    {
        void setSampleRate (double newRate) noexcept    { sampleRate = newRate; }
        double getSampleRate() const noexcept           { return sampleRate; }

        // Cutoffs at or above the Nyquist frequency would turn the filter unstable, so the cutoff
        // used for the coefficients stays just below it; a resonance of 0 or less would divide
        // by zero, so it is kept above a tiny positive floor.
        void setParameters (float cutoffHz, float resonance) noexcept;
        void reset() noexcept                            { s1[0] = s1[1] = s2[0] = s2[1] = 0.0f; }

        /** One sample on states held by the caller: s1 follows the band-pass, s2 the low-pass. */
        static inline float step (float v, float& ls1, float& ls2, float a1, float a2, float a3) noexcept
        {
            const auto v3 = v - ls2;
            const auto v1 = a1 * ls1 + a2 * v3;
            const auto v2 = ls2 + a2 * ls1 + a3 * v3;
            ls1 = 2.0f * v1 - ls1;
            ls2 = 2.0f * v2 - ls2;
            return v2;
        }

        inline float process (int channel, float v) noexcept
        {
            return step (v, s1[channel], s2[channel], a1, a2, a3);
        }

        float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
        float s1[2] {}, s2[2] {};
        double sampleRate = 44100.0;
    };

    SamplerVoice();
    ~SamplerVoice() override;

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** Stores the cutoff and resonance and gives them to the running filter at once. */
    void setFilter (float cutoffHz, float resonance) noexcept;

    /** Stores the envelope settings and gives them to the running envelope at once. */
    void setEnvelope (const VoiceEnvelope::Parameters& parameters) noexcept;

    /** Source frames per output sample for a note with a bend in semitones; 0 without a sound. */
    double ratioFor (double note, double bendSemitones) const noexcept;

    /** True while the envelope runs (attack, decay, sustain or release). */
    bool isEnvelopeActive() const noexcept    { return envelope.isActive(); }

    VoiceEnvelope envelope;
    VoiceEnvelope::Parameters envelopeParameters { 0.01f, 0.1f, 0.8f, 0.3f };
    LowPass filter;
    float filterCutoff = 20000.0f;
    float filterResonance = 0.7071f;

    double position = 0.0;
    double pitchRatio = 1.0;
    int pitchWheel = 8192;

    bool glideEnabled = false;
    float glideTime = 0.001f;
    bool glidePending = false;
    double glideFromNote = 0.0;
    double glideTarget = 1.0;
    double glideFactor = 1.0;
    int glideStepsLeft = 0;

    float zoneGainLeft = 1.0f, zoneGainRight = 1.0f;
    float channelGain = 1.0f, channelPanLeft = 1.0f, channelPanRight = 1.0f;
    float channelGainTarget = 1.0f, channelPanLeftTarget = 1.0f, channelPanRightTarget = 1.0f;

    SamplerSound* currentSound = nullptr;

    /** The MIDI channel of the note, found once when it starts (0 when none), so that the block
        render need not ask the voice channel by channel.
    */
    int playingChannel = 0;

    int fadeOutRemaining = 0;
    int fadeOutLength = 1;
    int fadeInCount = 0;

private:
    friend class SamplerVoiceGroup;

    // What one block of a voice reads from its sound, worked out once per block.
    struct BlockSource
    {
        const std::uint8_t* left;
        const std::uint8_t* right;
        int frames;
        double framesD;
        bool loops;
        double loopStart, loopEnd;
        int fadeInLength;
        double endFadeLength;
        float keep;
    };

    /** What this block reads from the current sound (which must be set and hold frames). */
    BlockSource makeBlockSource() const noexcept;

    void endNote() noexcept;

    /** The block render for the current sound's sample format (which must be set and hold frames). */
    void renderAnyFormat (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) noexcept;

    template <bool is24Bit, bool isStereoSource>
    void renderSamples (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) noexcept;

    /** Samples from now on, up to numSamples, in which no fade, glide or gain smoothing runs and a
        one-shot stays clear of its end fade; 0 when one of them runs now.
    */
    int steadyRunLength (const BlockSource&, int numSamples) const noexcept;

    /** Samples from now on that the general loop should take before the steady case is looked
        for again.
    */
    int generalRunLength (const BlockSource&, int numSamples) const noexcept;

    // Both return true when the note ended on one of the samples.
    template <bool is24Bit, bool isStereoSource>
    bool renderGeneral (const BlockSource&, float* outL, float* outR, int numSamples) noexcept;

    template <bool is24Bit, bool isStereoSource, bool stereoOutput>
    bool renderSteady (const BlockSource&, float* outL, float* outR, int numSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerVoice)
};
