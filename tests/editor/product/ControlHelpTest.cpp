#include "editor/product/ControlHelp.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
struct Entry { const char* id; const char* caption; const char* text; };

// The help of every knob: its parameter ID, the caption under it, and the whole text.
const Entry table[] {
    { "attack", "Attack", "Attack: how long a note takes to reach full volume. Short is punchy; long fades in." },
    { "decay", "Decay", "Decay: how long the note takes to fall from its peak down to the Sustain level." },
    { "sustain", "Sustain", "Sustain: the level a held note settles at after the decay. Turned down, held notes fade away." },
    { "release", "Release", "Release: how long a note keeps sounding after the key is let go." },
    { "generativeFilterCutoff", "Cutoff Freq", "Cutoff Freq: the filter dims the sound above this frequency. Lower is darker and more muffled." },
    { "generativeFilterResonance", "Resonance", "Resonance: boosts the sound right at the cutoff for a sharper, more vocal filter." },
    { "masterGain", "Gain", "Gain: the overall output level in dB. 0 dB is unity." },
    { "glideTimeMs", "Glide", "Glide: each note slides in from the previous note's pitch instead of starting fresh. 0 is off; higher glides for longer." },
    { "generativeTempo", "BPM", "BPM: the tempo in beats per minute. It sets the speed of the generative engine and the metronome." },
    { "generativeRest", "Rest %", "Rest %: the chance a note is replaced by silence. 0% plays every note; higher leaves more gaps." },
    { "generativeArticulation", "Articulation", "Articulation: how much of each note's length it sounds. 0 is short and staccato; higher is long and connected." },
    { "generativeMicroDelay", "Micro Delay", "Micro Delay: adds a small random delay (up to this many milliseconds) to each note's start for a looser, more human feel." },
    { "generativePartGain", "Volume", "Volume: this part's level in dB. Turn it all the way down for silence." },
    { "generativePartPan", "Pan", "Pan: this part's position in the stereo field, from left to right." },
    { "generativeVelocityMin", "Vel Range", "Vel Range (outer ring): the softest velocity this part plays. Each note gets a random velocity between the two ends." },
    { "generativeVelocityMax", "Vel Range", "Vel Range (inner knob): the loudest velocity this part plays. Each note gets a random velocity between the two ends." },
    { "generativeMidiVelocityMin", "Vel Range", "Vel Range (outer ring): the softest velocity. The imported melody's own dynamics are squeezed between the two ends." },
    { "generativeMidiVelocityMax", "Vel Range", "Vel Range (inner knob): the loudest velocity. The imported melody's own dynamics are squeezed between the two ends." },
    { "generativePhraseLength", "Phrase Len", "Phrase Len: the fewest notes in a run, a quick burst of stepwise notes." },
    { "generativePhraseLengthRange", "Len Range", "Len Range: extra notes that can be added to a run at random, so runs vary in length." },
    { "generativeRunProbability", "Run Chance %", "Run Chance %: how often the part starts a run instead of picking notes normally. 0% never runs." },
    { "generativeRunRoundRobinCount", "Repeat Gap", "Repeat Gap: during a run, how many recent notes to avoid repeating. Higher is more varied, but on a narrow scale too high can cut a run short." },
    { "generativeChordArpProbability", "Arp %", "Arp %: how often a chord is played as an arpeggio (one note at a time) instead of all at once." },
    { "generativeLookAheadProbability", "Watch %", "Watch %: how often this part follows the watched part's notes instead of playing on its own. Re-rolled every few measures." },
    { "generativeMidiPlayPercent", "Play %", "Play %: the chance the imported melody plays on each pass through it. 100% always plays." },
    { "generativeArrangeEnter", "Enter At Measure", "Enter At Measure: the measure where this part first starts playing. 1 means from the very beginning." },
    { "generativeArrangeLength", "Play For (measures)", "Play For (measures): how many measures the part plays each time it comes in. The infinity symbol means it plays forever." },
    { "generativeArrangeRest", "Rest For (measures)", "Rest For (measures): how many measures the part stays silent before coming back. OFF means it never rests." },
    { "generativeReverbRoomSize", "Rvb Size", "Rvb Size: the size of the space. Bigger means a longer reverb tail." },
    { "generativeReverbDamping", "Rvb Damp %", "Rvb Damp %: how quickly the high frequencies fade in the reverb. Higher is darker and softer." },
    { "generativeReverbMix", "Rvb Mix %", "Rvb Mix %: how much reverb is blended with the dry sound." },
    { "generativeDelayTime", "Dly Time", "Dly Time: the time between echoes, in milliseconds." },
    { "generativeDelaySyncDivision", "Dly Time", "Dly Time: the spacing between echoes as a note value, locked to the tempo." },
    { "generativeDelayFeedback", "Dly Fdbk", "Dly Fdbk: how much of each echo is fed back in. Higher gives more repeats." },
    { "generativeDelayMix", "Dly Mix %", "Dly Mix %: how much delay is blended with the dry sound." },
    { "generativeChorusRate", "Mod Rate Freq", "Mod Rate Freq: how fast the modulation effect moves, in Hz." },
    { "generativeChorusSyncDivision", "Mod Rate Freq", "Mod Rate Freq: the modulation speed as a note value, locked to the tempo." },
    { "generativeChorusDepth", "Mod Depth", "Mod Depth: how strongly the effect shifts the sound. More is a lusher, stronger effect." },
    { "generativeChorusMix", "Mod Mix %", "Mod Mix %: how much of the modulation effect is blended with the dry sound." },
};
} // namespace

TEST (ControlHelp, EveryKnobHasItsTextStartingWithItsCaption)
{
    std::map<juce::String, int> ids;
    for (const auto& entry : table)
    {
        SCOPED_TRACE (entry.id);
        EXPECT_EQ (getControlHelpText (entry.id), juce::String::fromUTF8 (entry.text));
        EXPECT_TRUE (getControlHelpText (entry.id).startsWith (juce::String (entry.caption) + ": ")
                     || getControlHelpText (entry.id).startsWith (juce::String (entry.caption) + " ("));
        ++ids[entry.id];
    }
    for (const auto& [id, uses] : ids)
        EXPECT_EQ (uses, 1) << id;
}

TEST (ControlHelp, OtherIdsHaveNoText)
{
    for (const auto* id : { "", "generativeKeyRoot", "Attack", "ATTACK", "attack ", " attack", "generativeMeter",
                            "logoButton", "generativechorusmix" })
        EXPECT_EQ (getControlHelpText (id), "") << "'" << id << "'";
}

// The help pass gives each knob in the tree its text, at any depth; a knob with a tooltip keeps it;
// components without a text for their ID, or that cannot carry a tooltip, are left alone.
TEST (ControlHelp, HelpPassFillsOnlyEmptyTooltipsOfKnownIds)
{
    juce::Component editor, section, row;
    editor.setComponentID ("attack");   // the root itself is not one of its children
    editor.addChildComponent (section);
    section.addChildComponent (row);

    juce::Slider cutoff, decay, gain;
    cutoff.setComponentID ("generativeFilterCutoff");
    decay.setComponentID ("decay");
    decay.setTooltip ("Set by the editor");
    gain.setComponentID ("masterGain");
    juce::TextButton keyRoot ("Key");
    keyRoot.setComponentID ("generativeKeyRoot");
    juce::Component plain;
    plain.setComponentID ("attack");
    juce::Slider unnamed;

    editor.addChildComponent (gain);
    section.addChildComponent (cutoff);
    row.addChildComponent (decay);
    row.addChildComponent (keyRoot);
    row.addChildComponent (plain);
    row.addChildComponent (unnamed);

    applyHelpToComponentTree (editor);
    EXPECT_EQ (gain.getTooltip(), getControlHelpText ("masterGain"));
    EXPECT_EQ (cutoff.getTooltip(), getControlHelpText ("generativeFilterCutoff"));
    EXPECT_EQ (decay.getTooltip(), "Set by the editor");
    EXPECT_EQ (keyRoot.getTooltip(), "");
    EXPECT_EQ (unnamed.getTooltip(), "");

    // A second pass changes nothing.
    cutoff.setTooltip ("changed");
    applyHelpToComponentTree (editor);
    EXPECT_EQ (cutoff.getTooltip(), "changed");
}

TEST (ControlHelp, HelpOffMeansTheTipNeverComes)
{
    EXPECT_EQ (controlHelpDelayMs (true), 500);
    EXPECT_EQ (controlHelpDelayMs (false), 2147483647);
}
