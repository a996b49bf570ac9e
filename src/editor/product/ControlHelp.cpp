#include "ControlHelp.h"

#include <map>

juce::String getControlHelpText (const juce::String& parameterId)
{
    // Each text begins with the caption shown under its knob.
    static const std::map<juce::String, juce::String> texts {
        { "attack", "Attack: how long a note takes to reach full volume. Short is punchy; long fades in." },
        { "decay", "Decay: how long the note takes to fall from its peak down to the Sustain level." },
        { "sustain", "Sustain: the level a held note settles at after the decay. Turned down, held notes fade away." },
        { "release", "Release: how long a note keeps sounding after the key is let go." },
        { "generativeFilterCutoff", "Cutoff Freq: the filter dims the sound above this frequency. Lower is darker and more muffled." },
        { "generativeFilterResonance", "Resonance: boosts the sound right at the cutoff for a sharper, more vocal filter." },
        { "masterGain", "Gain: the overall output level in dB. 0 dB is unity." },
        { "glideTimeMs", "Glide: each note slides in from the previous note's pitch instead of starting fresh. 0 is off; higher glides for longer." },
        { "generativeTempo", "BPM: the tempo in beats per minute. It sets the speed of the generative engine and the metronome." },
        { "generativeRest", "Rest %: the chance a note is replaced by silence. 0% plays every note; higher leaves more gaps." },
        { "generativeArticulation", "Articulation: how much of each note's length it sounds. 0 is short and staccato; higher is long and connected." },
        { "generativeMicroDelay", "Micro Delay: adds a small random delay (up to this many milliseconds) to each note's start for a looser, more human feel." },
        { "generativePartGain", "Volume: this part's level in dB. Turn it all the way down for silence." },
        { "generativePartPan", "Pan: this part's position in the stereo field, from left to right." },
        { "generativeVelocityMin", "Vel Range (outer ring): the softest velocity this part plays. Each note gets a random velocity between the two ends." },
        { "generativeVelocityMax", "Vel Range (inner knob): the loudest velocity this part plays. Each note gets a random velocity between the two ends." },
        { "generativeMidiVelocityMin", "Vel Range (outer ring): the softest velocity. The imported melody's own dynamics are squeezed between the two ends." },
        { "generativeMidiVelocityMax", "Vel Range (inner knob): the loudest velocity. The imported melody's own dynamics are squeezed between the two ends." },
        { "generativePhraseLength", "Phrase Len: the fewest notes in a run, a quick burst of stepwise notes." },
        { "generativePhraseLengthRange", "Len Range: extra notes that can be added to a run at random, so runs vary in length." },
        { "generativeRunProbability", "Run Chance %: how often the part starts a run instead of picking notes normally. 0% never runs." },
        { "generativeRunRoundRobinCount", "Repeat Gap: during a run, how many recent notes to avoid repeating. Higher is more varied, but on a narrow scale too high can cut a run short." },
        { "generativeChordArpProbability", "Arp %: how often a chord is played as an arpeggio (one note at a time) instead of all at once." },
        { "generativeLookAheadProbability", "Watch %: how often this part follows the watched part's notes instead of playing on its own. Re-rolled every few measures." },
        { "generativeMidiPlayPercent", "Play %: the chance the imported melody plays on each pass through it. 100% always plays." },
        { "generativeArrangeEnter", "Enter At Measure: the measure where this part first starts playing. 1 means from the very beginning." },
        { "generativeArrangeLength", "Play For (measures): how many measures the part plays each time it comes in. The infinity symbol means it plays forever." },
        { "generativeArrangeRest", "Rest For (measures): how many measures the part stays silent before coming back. OFF means it never rests." },
        { "generativeReverbRoomSize", "Rvb Size: the size of the space. Bigger means a longer reverb tail." },
        { "generativeReverbDamping", "Rvb Damp %: how quickly the high frequencies fade in the reverb. Higher is darker and softer." },
        { "generativeReverbMix", "Rvb Mix %: how much reverb is blended with the dry sound." },
        { "generativeDelayTime", "Dly Time: the time between echoes, in milliseconds." },
        { "generativeDelaySyncDivision", "Dly Time: the spacing between echoes as a note value, locked to the tempo." },
        { "generativeDelayFeedback", "Dly Fdbk: how much of each echo is fed back in. Higher gives more repeats." },
        { "generativeDelayMix", "Dly Mix %: how much delay is blended with the dry sound." },
        { "generativeChorusRate", "Mod Rate Freq: how fast the modulation effect moves, in Hz." },
        { "generativeChorusSyncDivision", "Mod Rate Freq: the modulation speed as a note value, locked to the tempo." },
        { "generativeChorusDepth", "Mod Depth: how strongly the effect shifts the sound. More is a lusher, stronger effect." },
        { "generativeChorusMix", "Mod Mix %: how much of the modulation effect is blended with the dry sound." },
    };

    const auto found = texts.find (parameterId);
    return found != texts.end() ? found->second : juce::String();
}

void applyHelpToComponentTree (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (child))
            if (client->getTooltip().isEmpty())
                if (const auto text = getControlHelpText (child->getComponentID()); text.isNotEmpty())
                    client->setTooltip (text);
        applyHelpToComponentTree (*child);
    }
}

void setControlHelpShown (juce::TooltipWindow& tooltips, bool shown)
{
    tooltips.setMillisecondsBeforeTipAppears (controlHelpDelayMs (shown));
}
