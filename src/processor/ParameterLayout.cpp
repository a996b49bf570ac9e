/*
 * Builds the full set of host parameters, with their ranges, defaults and text readings.
 * createParameterLayout makes one add call per parameter on a LayoutBuilder, which collects the
 * finished objects in call order and finally hands them to the value tree state's layout. The add
 * functions for the four kinds all pass through LayoutBuilder::add, which puts a check for
 * non-finite numbers in front of the kind's own text reading. The small functions at the top
 * supply ranges and item lists.
 */
#include "processor/VeskSamplerAudioProcessor.h"

#include "engine/AutomationLane.h"
#include "engine/GenerativeTemplate.h"
#include "processor/ParameterIds.h"

#include <cmath>

namespace
{
// The interval 0 makes the range continuous. A skew of 1 is linear, and one below 1 gives the low
// values more of the control's travel: from 12 to 2000 with skew 0.3, the middle is 12 + 1988 *
// 0.5^(1 / 0.3), about 209.
juce::NormalisableRange<float> range (float start, float end, float skew)
{
    return { start, end, 0.0f, skew };
}

// The four controls that automation lanes also move share the lanes' ranges, so that a lane's
// level and the parameter's normalised value mean the same thing.
juce::NormalisableRange<float> laneRange (AutomationTarget target)
{
    return AutomationLane::valueRange ((int) target);
}

// Skewed so that the neutral factor 1 sits at the middle of the control.
juce::NormalisableRange<float> midiArticulationRange()
{
    // Without the skew, 1 would sit at 0.9 / 3.9, about 23 percent of the travel.
    juce::NormalisableRange<float> r (0.1f, 4.0f);
    r.setSkewForCentre (1.0f);
    return r;
}

// The index is what a choice holds, so the order of the items in these lists matters. Hosts see
// the index divided by the last index: "4/4" is 2 / 6 here, and even an item added at the end
// would shift that for existing automation.
juce::StringArray meterItems()            { return { "2/4", "3/4", "4/4", "5/8", "6/8", "7/8", "9/8" }; }
juce::StringArray clockDivisionItems()    { return { "/4", "/2 (Cut Time)", "x1", "x2", "x4" }; }
juce::StringArray chordRateItems()        { return { "1/4 Measure", "1/2 Measure", "1 Measure", "2 Measures", "4 Measures" }; }
juce::StringArray lookAheadMeasureItems() { return { "1 Measure", "2 Measures", "4 Measures", "8 Measures" }; }

// With "None" in front, an item's index equals its part number; without it, the index is one less.
juce::StringArray partItems (bool withNone)
{
    juce::StringArray items;
    if (withNone)
        items.add ("None");
    for (int n = 1; n <= GenerativeTemplate::maxParts; ++n)
        items.add ("Part " + juce::String (n));
    return items;
}

// A host that offers a text field for a parameter hands the typed text to the parameter's
// text-to-value function. The framework's readings take "nan" and "inf" for numbers, and a NaN
// passes every range clamp after it, so text that reads as a number that is not finite leaves the
// parameter where it is, whatever its kind.
bool readsAsNonFiniteNumber (const juce::String& text)
{
    // Text without a number, such as "abc", reads as 0, which is finite, and so goes on to the
    // normal reading.
    return ! std::isfinite (text.getFloatValue());
}

// The framework's own reading of a switch's text.
bool switchFromText (const juce::String& text)
{
    // The translated words are looked up once, at the first call, and compared in lower case. Text
    // that is in neither list counts as a whole number: "1" is on, while "0" and "abc" are off.
    static const juce::StringArray onStrings { TRANS ("on"), TRANS ("yes"), TRANS ("true") };
    static const juce::StringArray offStrings { TRANS ("off"), TRANS ("no"), TRANS ("false") };
    const auto lowercase = text.toLowerCase();

    if (onStrings.contains (lowercase))
        return true;
    if (offStrings.contains (lowercase))
        return false;
    return text.getIntValue() != 0;
}

// Collects the parameters and owns them until the layout takes them over.
struct LayoutBuilder
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    // Creates a parameter whose text-to-value function reads text as `read` does (the framework's
    // default reading for the kind) and gives back the value the parameter holds (`held`) for
    // non-finite text. The function lives inside the parameter, so the parameter outlives every
    // call of it.
    template <typename Parameter, typename Attributes, typename Read, typename Held, typename... Args>
    void add (Attributes attributes, Read read, Held held, Args&&... args)
    {
        // The text function must exist before the parameter, because it is a constructor argument,
        // yet it needs the parameter's address. This shared cell starts out null and gets the
        // address right after construction; copies of the function share the same cell.
        auto self = std::make_shared<const Parameter*> (nullptr);
        attributes = attributes.withValueFromStringFunction ([self, read, held] (const juce::String& text)
        {
            // The check comes before read, so a NaN never gets as far as the range conversion.
            return readsAsNonFiniteNumber (text) ? held (**self) : read (text);
        });
        auto parameter = std::make_unique<Parameter> (std::forward<Args> (args)..., attributes);
        *self = parameter.get();
        // Moving the unique_ptr leaves the parameter at its address, so the pointer in the cell
        // stays valid.
        parameters.push_back (std::move (parameter));
    }

    // A number followed by a unit is read up to the unit, so "3.5 dB" gives 3.5. The 1 in
    // ParameterID is JUCE's version hint, the same in all four add functions.
    void addFloat (const juce::String& id, const juce::String& name, juce::NormalisableRange<float> r, float defaultValue,
                   const juce::String& label = {})
    {
        auto attributes = juce::AudioParameterFloatAttributes();
        if (label.isNotEmpty())
            attributes = attributes.withLabel (label);
        add<juce::AudioParameterFloat> (attributes, [] (const juce::String& text) { return text.getFloatValue(); },
                                        [] (const juce::AudioParameterFloat& p) { return p.get(); },
                                        juce::ParameterID { id, 1 }, name, r, defaultValue);
    }

    // Typed decimals are cut, not rounded: "7.9" reads as 7.
    void addInt (const juce::String& id, const juce::String& name, int lo, int hi, int defaultValue)
    {
        add<juce::AudioParameterInt> (juce::AudioParameterIntAttributes(), [] (const juce::String& text) { return text.getIntValue(); },
                                      [] (const juce::AudioParameterInt& p) { return p.get(); },
                                      juce::ParameterID { id, 1 }, name, lo, hi, defaultValue);
    }

    // The same words and numbers are accepted for each switch, through switchFromText.
    void addBool (const juce::String& id, const juce::String& name, bool defaultValue)
    {
        add<juce::AudioParameterBool> (juce::AudioParameterBoolAttributes(), switchFromText,
                                       [] (const juce::AudioParameterBool& p) { return p.get(); },
                                       juce::ParameterID { id, 1 }, name, defaultValue);
    }

    // The function keeps its own copy of items, because it outlives this call. The text must match
    // an item exactly, including case; indexOf gives -1 when none does.
    void addChoice (const juce::String& id, const juce::String& name, const juce::StringArray& items, int defaultIndex)
    {
        add<juce::AudioParameterChoice> (juce::AudioParameterChoiceAttributes(), [items] (const juce::String& text) { return items.indexOf (text); },
                                         [] (const juce::AudioParameterChoice& p) { return p.getIndex(); },
                                         juce::ParameterID { id, 1 }, name, items, defaultIndex);
    }
};
} // namespace

// The sequence of the calls fixes each parameter's index and must stay the same as in
// ParamIds::layoutOrder. Ranges, defaults and item order are part of what saved projects and host
// automation depend on, so a change here alters how existing values are read.
juce::AudioProcessorValueTreeState::ParameterLayout VeskSamplerAudioProcessor::createParameterLayout()
{
    LayoutBuilder b;
    const auto divisions = PartNames::syncDivisions();
    // These wrappers take any number of arguments, so the optional label of
    // LayoutBuilder::addFloat can still be left out.
    auto addFloat = [&b] (auto&&... args) { b.addFloat (args...); };
    auto addInt = [&b] (auto&&... args) { b.addInt (args...); };
    auto addBool = [&b] (auto&&... args) { b.addBool (args...); };
    auto addChoice = [&b] (auto&&... args) { b.addChoice (args...); };

    addFloat (ParamIds::attack, "Attack", range (0.001f, 5.0f, 0.3f), 0.01f, "s");
    addFloat (ParamIds::decay, "Decay", range (0.001f, 5.0f, 0.3f), 0.1f, "s");
    addFloat (ParamIds::sustain, "Sustain", range (0.0f, 1.0f, 1.0f), 1.0f);
    addFloat (ParamIds::release, "Release", range (0.001f, 5.0f, 0.3f), 0.3f, "s");
    addFloat (ParamIds::masterGain, "Master Gain", range (-100.0f, 12.0f, 1.0f), 0.0f, "dB");
    // Low and high are separate parameters with the same range, so code that reads the pair can
    // meet a low above the high. The velocity pairs below are alike in this.
    addInt (ParamIds::pitchRangeLow, "Gen. Pitch Low", 0, 127, 48);
    addInt (ParamIds::pitchRangeHigh, "Gen. Pitch High", 0, 127, 84);
    addFloat (ParamIds::rest, "Gen. Rest", range (0.0f, 1.0f, 1.0f), 0.5f);
    addInt (ParamIds::phraseLength, "Gen. Phrase Length", 1, 16, 3);
    addInt (ParamIds::phraseLengthRange, "Gen. Phrase Length Range", 0, 16, 4);
    addFloat (ParamIds::runProbability, "Gen. Run Chance", range (0.0f, 1.0f, 1.0f), 0.0f);
    addInt (ParamIds::runRoundRobinCount, "Gen. Run Round Robin", 1, 6, 2);
    addInt (ParamIds::arrangeEnter, "Gen. Arrange Enter", 1, 256, 1);
    addInt (ParamIds::arrangeLength, "Gen. Arrange Length", 0, 256, 0);
    addInt (ParamIds::arrangeRest, "Gen. Arrange Rest", 0, 256, 0);
    addFloat (ParamIds::articulation, "Gen. Articulation", range (0.0f, 1.0f, 1.0f), 0.7f);
    addFloat (ParamIds::microDelay, "Gen. Micro Delay", range (0.0f, 100.0f, 1.0f), 0.0f, "ms");
    // The range comes from the automation lane, so the default of 0 dB has to lie within what
    // AutomationLane::valueRange gives for Volume. The same goes for the defaults of pan, cutoff
    // and resonance.
    addFloat (ParamIds::partGain, "Gen. Part Gain", laneRange (AutomationTarget::Volume), 0.0f, "dB");
    addFloat (ParamIds::partPan, "Gen. Part Pan", laneRange (AutomationTarget::Pan), 0.0f);
    addInt (ParamIds::velocityMin, "Gen. Velocity Min", 1, 127, 60);
    addInt (ParamIds::velocityMax, "Gen. Velocity Max", 1, 127, 99);
    addFloat (ParamIds::filterCutoff, "Gen. Filter Cutoff", laneRange (AutomationTarget::Cutoff), 3600.0f, "Hz");
    addFloat (ParamIds::filterResonance, "Gen. Filter Resonance", laneRange (AutomationTarget::Resonance), 0.7071f);
    addFloat (ParamIds::filterCutoffAutomationChance, "Gen. Filter Cutoff Automation %", range (0.0f, 1.0f, 1.0f), 0.0f);
    addFloat (ParamIds::filterResonanceAutomationChance, "Gen. Filter Resonance Automation %", range (0.0f, 1.0f, 1.0f), 0.0f);
    addFloat (ParamIds::volumeAutomationChance, "Gen. Volume Automation %", range (0.0f, 1.0f, 1.0f), 0.0f);
    addFloat (ParamIds::panAutomationChance, "Gen. Pan Automation %", range (0.0f, 1.0f, 1.0f), 0.0f);
    addChoice (ParamIds::runNoteLength, "Gen. Run Note Length", PartNames::runNoteLengths(), 1);
    addBool (ParamIds::randomizeRunNoteLength, "Gen. Randomize Run Note Length", false);
    addFloat (ParamIds::midiPlayPercent, "Gen. Midi Play %", range (0.0f, 1.0f, 1.0f), 1.0f);
    addFloat (ParamIds::midiArticulation, "Gen. Midi Articulation", midiArticulationRange(), 1.0f);
    addChoice (ParamIds::midiNoteLengthQuantize, "Gen. Midi Snap To", PartNames::midiQuantizeGrids(), 0);
    addBool (ParamIds::midiSnapTriplets, "Gen. Midi Snap Triplets", false);
    addBool (ParamIds::midiSnapToScale, "Gen. Midi Snap To Scale", false);
    addBool (ParamIds::midiMelodyOnly, "Gen. Midi Melody Only", false);
    addInt (ParamIds::midiOctaveShift, "Gen. Midi Octave Shift", -4, 4, 0);
    addInt (ParamIds::midiVelocityMin, "Gen. Midi Velocity Min", 1, 127, 1);
    addInt (ParamIds::midiVelocityMax, "Gen. Midi Velocity Max", 1, 127, 127);
    // The upper bound is written out here, while partItems counts to GenerativeTemplate::maxParts,
    // so a change of that constant does not reach this line.
    addInt (ParamIds::selectedPart, "Gen. Selected Part", 1, 15, 1);
    addChoice (ParamIds::keyRoot, "Gen. Key Root", TemplateNames::pitchClasses(), 0);
    addChoice (ParamIds::keyMode, "Gen. Key Mode", TemplateNames::modes(), 0);
    addFloat (ParamIds::tempo, "Gen. Tempo", range (20.0f, 300.0f, 1.0f), 120.0f, "BPM");
    // Defaults of choices are indexes from 0: 2 is "4/4" here, "x1" for the clock division and "1
    // Measure" for the chord rate.
    addChoice (ParamIds::meter, "Gen. Meter", meterItems(), 2);
    addChoice (ParamIds::clockDiv, "Gen. Clock Div", clockDivisionItems(), 2);
    addBool (ParamIds::chordMode, "Gen. Chord Mode", false);
    addFloat (ParamIds::chordArpProbability, "Gen. Chord Arp %", range (0.0f, 1.0f, 1.0f), 1.0f);
    addChoice (ParamIds::chordType, "Gen. Chord Type", PartNames::chordTypes(), 0);
    addChoice (ParamIds::arpStyle, "Gen. Arp Style", PartNames::arpStyles(), 0);
    addChoice (ParamIds::voicing, "Gen. Voicing", PartNames::voicings(), 0);
    addChoice (ParamIds::chordRate, "Gen. Chord Rate", chordRateItems(), 2);
    // The default 0 means "Part 1" here and "None" in the line below, because only the second list
    // begins with "None".
    addChoice (ParamIds::lookAheadWatchPart, "Gen. Look Ahead Watch", partItems (false), 0);
    addChoice (ParamIds::pauseTargetPart, "Gen. Pause Target Part", partItems (true), 0);
    addBool (ParamIds::lookAheadSync, "Gen. Look Ahead Sync", false);
    addChoice (ParamIds::lookAheadMode, "Gen. Look Ahead Mode", PartNames::lookAheadModes(), 0);
    addChoice (ParamIds::lookAheadMeasures, "Gen. Look Ahead Measures", lookAheadMeasureItems(), 0);
    addFloat (ParamIds::lookAheadProbability, "Gen. Look Ahead %", range (0.0f, 1.0f, 1.0f), 0.0f);
    addFloat (ParamIds::glideTimeMs, "Glide", range (0.0f, 100.0f, 1.0f), 0.0f);
    addBool (ParamIds::metronomeEnabled, "Metronome", false);
    addBool (ParamIds::syncToHostTransport, "Start/Stop With DAW", false);
    addFloat (ParamIds::metronomeGain, "Metronome Volume", range (-100.0f, 12.0f, 1.0f), 0.0f, "dB");
    addBool (ParamIds::chorusEnabled, "Chorus On", false);
    addChoice (ParamIds::chorusType, "Chorus Type", PartNames::chorusTypes(), 0);
    addFloat (ParamIds::chorusRate, "Chorus Rate", range (0.05f, 20.0f, 0.3f), 1.0f, "Hz");
    addFloat (ParamIds::chorusDepth, "Chorus Depth", range (0.0f, 1.0f, 1.0f), 0.25f);
    addFloat (ParamIds::chorusMix, "Chorus Mix", range (0.0f, 1.0f, 1.0f), 0.5f);
    addBool (ParamIds::chorusSyncEnabled, "Chorus Sync", false);
    // The default is index 8 in the list shared with the delay, which therefore needs at least
    // nine entries. Reordering that list changes both defaults.
    addChoice (ParamIds::chorusSyncDivision, "Chorus Sync Division", divisions, 8);
    addBool (ParamIds::delayEnabled, "Delay On", false);
    addChoice (ParamIds::delayType, "Delay Type", PartNames::delayTypes(), 1);
    addFloat (ParamIds::delayTime, "Delay Time", range (12.0f, 2000.0f, 0.3f), 300.0f, "ms");
    addFloat (ParamIds::delayFeedback, "Delay Feedback", range (0.0f, 1.0f, 1.0f), 0.35f);
    addFloat (ParamIds::delayMix, "Delay Mix", range (0.0f, 1.0f, 1.0f), 0.3f);
    addBool (ParamIds::delaySyncEnabled, "Delay Sync", false);
    addChoice (ParamIds::delaySyncDivision, "Delay Sync Division", divisions, 8);
    addBool (ParamIds::reverbEnabled, "Reverb On", false);
    addChoice (ParamIds::reverbType, "Reverb Type", PartNames::reverbTypes(), 0);
    addFloat (ParamIds::reverbRoomSize, "Reverb Room Size", range (0.01f, 1.0f, 1.0f), 0.5f);
    addFloat (ParamIds::reverbDamping, "Reverb Damping", range (0.0f, 1.0f, 1.0f), 0.5f);
    addFloat (ParamIds::reverbMix, "Reverb Mix", range (0.0f, 1.0f, 1.0f), 0.33f);
    addBool (ParamIds::reverbDiffuseSharp, "Reverb Diffuse Sharp", false);
    addBool (ParamIds::reverbBeforeDelay, "Reverb Before Delay", false);
    addBool (ParamIds::reverbFreeze, "Reverb Freeze", false);

    // A unique_ptr cannot be copied, so the move iterators pass ownership to the layout and leave
    // only null pointers in the builder, which ends here. The parameter objects themselves stay
    // where they are, and their text functions keep working.
    return { std::make_move_iterator (b.parameters.begin()), std::make_move_iterator (b.parameters.end()) };
}
