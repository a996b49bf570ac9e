#pragma once

#include "engine/GenerativeEngine.h"
#include "sampler/SamplerEngine.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <vector>

// One line of the template check report: a problem (something that plays wrong or not at all)
// or a note (something that could be better), where it is ("Part 2 (Bass)" or "Whole template")
// and what to do about it.
struct TemplateCheckItem
{
    bool problem = false;
    juce::String where;
    juce::String text;

    bool operator== (const TemplateCheckItem& other) const
    {
        return problem == other.problem && where == other.where && text == other.text;
    }
};

// Reads the live template as it sounds now and as it would sound in each of its named states and
// lists what is wrong with it, problems first. It changes nothing. Message thread: it reads the
// engine and the sampler's channels without locks, as their writers run there too.
class TemplateCheck
{
public:
    struct Inputs
    {
        const GenerativeEngine& engine;
        const SamplerEngine& sampler;
        // Index = MIDI channel 1..16: the instrument a part asked for that could not be loaded.
        const std::array<juce::String, SamplerEngine::numChannelSlots>& missingInstrumentPaths;
        // The range of the knob that shows a parameter; false when there is no such parameter.
        std::function<bool (const juce::String& parameterId, double& start, double& end)> knobRange;
        juce::String currentStateName;
    };

    static std::vector<TemplateCheckItem> run (const Inputs& inputs);

    enum class Effect
    {
        reverb,
        delay,
        chorus
    };

    // Adds the note that the master effect could replace identical per-part effects: at least two
    // parts, the master effect off, every part with the effect on and settings equal to the last
    // digit.
    static void suggestMasterEffect (Effect effect, const GenerativeTemplate& t, std::vector<TemplateCheckItem>& items);

    // "Part 3", or "Part 3 (Bass)" for a part the user named.
    static juce::String partLabel (const GenerativePart& part, int index);

    // 3 decimals without trailing zeros: 0.5, 12, 0.333.
    static juce::String numberText (double value);

    // "C", "C#" .. "B" (sharps; any integer is taken modulo 12).
    static juce::String pitchName (int pitchClass);

    // The note's name with its octave; middle C (60) is C4.
    static juce::String noteText (int note);
};
