/*
 * Supplies the help tooltips by two routes that share the same kind of target, a component that
 * accepts a tooltip. Knobs are found by walking the component tree and matching component IDs
 * against a map of parameter IDs. Controls without a parameter come from a list of enum values,
 * and the caller turns each value into a control. Both routes leave an existing tooltip alone,
 * except for list entries flagged to replace it, so whichever text reaches a control first
 * normally stays. Showing or hiding help changes no text, only the delay of the tooltip window.
 */
#include "ControlHelp.h"

#include <map>

// The map is built on the first call and shared by later ones. Its texts go through the plain
// char* constructor of juce::String, which accepts ASCII only, so a text with an accent or symbol
// would need juce::String::fromUTF8, as the fixed list uses. If an ID were listed twice, the first
// entry would win and the second would be dropped without a warning. Some IDs share a caption,
// such as generativeDelayTime and generativeDelaySyncDivision, which both say "Dly Time" but
// explain milliseconds or note values.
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

    // The map is const, so the lookup uses find, which adds no entry for an unknown ID.
    const auto found = texts.find (parameterId);
    // The empty string is the "no help" answer that applyHelpToComponentTree tests for before it
    // sets a tooltip. A component without an ID ends up here as well, because no entry has an
    // empty key.
    return found != texts.end() ? found->second : juce::String();
}

// The root's own tooltip is never set, only those of the components below it. Calling this again
// is harmless, since a component that already received its text no longer has an empty tooltip.
// For the same reason, a component whose ID changes later, say from a time in milliseconds to a
// note value, keeps the old text unless its tooltip is cleared before the next walk. Components
// added after a walk need another one.
void applyHelpToComponentTree (juce::Component& root)
{
    // This runs over the component's live child list, so nothing called inside the loop may add or
    // remove children of this component.
    for (auto* child : root.getChildren())
    {
        // SettableTooltipClient is not a base of juce::Component, so the dynamic_cast asks whether
        // this particular child also inherits it; the others give null and are skipped. The text
        // is looked up only once the tooltip is known to be empty. For example, a knob with the ID
        // "attack" and no tooltip gets the Attack text, while one with the ID "Attack" gets
        // nothing, because the match is case-sensitive.
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (child))
            if (client->getTooltip().isEmpty())
                if (const auto text = getControlHelpText (child->getComponentID()); text.isNotEmpty())
                    client->setTooltip (text);
        // The recursion stays outside the checks above, because a plain container with no tooltip
        // or ID of its own can still hold knobs. Moving it inside them would leave nested controls
        // without help. It ends at components that have no children.
        applyHelpToComponentTree (*child);
    }
}

// The delay belongs to the window, not to single tips, so turning help off also holds back
// tooltips that did not come from this code. The texts stay on their controls, so turning help on
// again needs no new walk.
void setControlHelpShown (juce::TooltipWindow& tooltips, bool shown)
{
    // Gives 500 ms when shown. When hidden it gives the largest value a 32-bit int can hold, which
    // as milliseconds is nearly 25 days of resting on one control.
    tooltips.setMillisecondsBeforeTipAppears (controlHelpDelayMs (shown));
}

// Nothing ties this list to the enum at compile time: a new HelpControl value without a row here
// compiles and simply gets no text. Row order matters only if the caller returns the same control
// for two values. The first text then stays, unless the later row is flagged to replace it.
const std::vector<FixedControlHelp>& fixedControlHelp()
{
    using C = HelpControl;
    // Shared by the Generative and MIDI rows, while the drum row has its own wording about drum
    // hits. The rows keep the bare pointer and not a copy, so each text must live as long as the
    // list does, as string literals do.
    static const char* const pauseText = "Pause Part: while this part has a note sounding, the chosen part is silenced. None turns it off.";
    // Rows are filled by position: control, text, then whether the text replaces an existing
    // tooltip. Only metronome, record and playStop set that flag. Where a text is split over
    // several literals the compiler joins them with nothing between, so each piece carries its own
    // trailing space.
    static const std::vector<FixedControlHelp> list {
        { C::templatesMenu, "Templates: open, save and start templates, and open the template tools.", false },
        { C::instrumentMenu, "Instrument: load, unload or auto-map the instrument the selected part plays.", false },
        { C::settingsMenu, "Settings: undo and redo, audio and MIDI setup, MIDI CC mappings, skins and this help.", false },
        { C::keyRoot, "Key: the root note every part's scale is built on.", false },
        { C::scale, "Scale: the notes the parts choose from, built on the key.", false },
        { C::metronome, "Metronome: turns the click on and off. Its volume is in Audio/MIDI Settings.", true },
        { C::record, "Record: starts and stops recording VESK's output to an audio file.", true },
        { C::recordFormat, "Recording format: the kind of audio file a recording is written as.", false },
        { C::playStop, "VESK: starts and stops the Generative Engine, always from the first measure.", true },
        { C::previousPart, "Previous part: selects the part before this one.", false },
        { C::nextPart, "Next part: selects the part after this one.", false },
        { C::midiArticulation, "Articulation: how long each note sounds, as a percentage of its recorded length. 100% plays the "
                               "notes exactly as written; lower is shorter and more detached; above 100% each note rings on into "
                               "the next ones, so a steady arpeggio flows instead of switching on and off.", false },
        { C::mute, "Mute: silences this part. Click again to bring it back. A muted part cannot also be soloed. Right-click "
                   "for Clear All Mutes.", false },
        { C::solo, "Solo: plays only this part, silencing the others. Solo several parts to hear them together. Click again "
                   "to bring everything back. Soloing a part un-mutes it. Right-click for Clear All Solos.", false },
        { C::clockDivision, "Clock Div: how fast this part steps through its notes compared with the tempo.", false },
        { C::addPart, "+ Part: asks whether to add a Generative, a MIDI or a Drum part to the template.", false },
        { C::removePart, "- Part: removes the selected part.", false },
        { C::masterFx, "Master FX: edit one shared Reverb, Delay and Modulation for all parts, instead of each part's own.", false },
        { C::gainDown, "-dB: lowers the master gain by 1 dB.", false },
        { C::gainUp, "+dB: raises the master gain by 1 dB.", false },
        { C::generativeTab, "Generative: the controls of a Generative part, which invents its notes from the scale.", false },
        { C::midiTab, "MIDI: the controls of a MIDI part, which plays an imported melody.", false },
        { C::drumsTab, "Drums: the step pattern and mix of a Drum part.", false },
        { C::drumPatternSection, "Pattern: the step grid. Click steps on and off, right-click for velocity and chance, E for a "
                                 "Euclidean rhythm.", false },
        { C::drumMixSection, "Mix: the level and pan of each drum sound.", false },
        { C::arrangeTab, "Arrange: when each part comes in, how long it plays and how long it rests.", false },
        { C::performanceSection, "Performance: this part's volume, pan, velocity and timing.", false },
        { C::runsSection, "Runs: quick bursts of stepwise notes the part can break into.", false },
        { C::partList, "Part list: click to pick any part from the list, or to Duplicate, Move or Name the selected part. You "
                       "can also right-click a coloured bar above the keyboard for Duplicate, Move and Name.", false },
        { C::chordsSection, "Chords: play chords instead of single notes, and how they are built and played.", false },
        { C::lookAheadSection, "Look Ahead: lets this part follow the notes of another part.", false },
        { C::rulesSection, "Rules: the rules that shape which notes this part picks.", false },
        { C::midiPerformanceSection, "Performance: this imported melody's volume, pan, velocity and timing.", false },
        { C::midiMelodySection, "Melody: how the imported melody is snapped to the grid and the scale.", false },
        { C::chordMode, "Chords: turns chord mode on and off for this part.", false },
        { C::chordType, "Chord Type: which notes make up each chord: triad, seventh, sus2/sus4, 6th, add9, 9th, 11th, 13th, "
                        "power chord, stacked 4ths or 5ths, or just root and fifth or octave. Every tone comes from the part's "
                        "own scale; one with no in-scale note is left out.", false },
        { C::arpStyle, "Arp Style: how an arpeggiated chord is played. Strum rolls the notes in quickly and lets them ring "
                       "together; Spread plays them one at a time across the chord's length.", false },
        { C::chordRate, "Chord Rate: how long each chord is held before the next one.", false },
        { C::voicing, "Voicing: how the notes of each chord are spread across the octaves.", false },
        { C::runNoteLength, "Note Length: the length of each note in a run.", false },
        { C::randomizeRunLength, "Randomize: gives the notes of a run random lengths instead of one fixed length.", false },
        { C::watchPart, "Watch Part #: the part this one follows.", false },
        { C::lookAheadMode, "Mode: how this part answers the notes of the watched part.", false },
        { C::lookAheadSync, "Sync: when on, this part plays in step with the watched part's notes.", false },
        { C::lookAheadMeasures, "Measures: how many measures pass before the choice to follow is made again.", false },
        { C::generativePause, pauseText, false },
        { C::midiNoteLength, "Note Length: rounds the imported notes' lengths to this note value.", false },
        { C::snapTriplets, "Snap Triplets: lets the imported notes snap to triplet positions too.", false },
        { C::snapToScale, "Snap To Scale: moves the imported notes that fall outside the scale onto it.", false },
        { C::melodyOnly, "Melody Only: keeps only the top note wherever the imported melody plays several at once.", false },
        { C::midiPause, pauseText, false },
        { C::midiFile, "The MIDI file this part plays. Right-click for Replace MIDI File...: swap in a newer version of the "
                       "melody and keep everything else on the part (instrument, Arrange, volume, effects, Snap to).", false },
        { C::drumPause, "Pause Part: while a drum hit is sounding, the chosen part is silenced. None turns it off.", false },
        { C::reverbOn, "Reverb: turns the reverb on and off.", false },
        { C::delayOn, "Delay: turns the delay on and off.", false },
        { C::modulationOn, "Modulation: turns the modulation effect on and off.", false },
        { C::reverbType, "Reverb type: the kind of space the reverb imitates.", false },
        { C::delayType, "Delay type: the kind of echo the delay makes.", false },
        { C::modulationType, "Modulation type: the kind of modulation effect.", false },
        { C::delaySync, "Sync: lock the echo spacing to the tempo as a note value.", false },
        { C::modulationSync, "Sync: lock the modulation speed to the tempo as a note value.", false },
        { C::reverbDiffuse, "Diffuse: smears the reverb's early echoes into a smoother wash.", false },
        { C::reverbFreeze, "Freeze: holds the reverb's tail so it sounds on without fading.", false },
        { C::reverbBeforeDelay, "Rev > Delay: puts the reverb before the delay instead of after it.", false },
    };
    // The list is a function static, so the reference stays valid between calls and callers need
    // no copy.
    return list;
}

// The caller's function is asked once per row, in list order, and must not be empty, since calling
// an empty std::function throws. The returned pointer is used only for that row and is not kept.
// On a repeated call the flagged rows overwrite whatever tooltip the control has gained since,
// while the other rows leave it alone.
void applyFixedControlHelp (const std::function<juce::SettableTooltipClient* (HelpControl)>& controlFor)
{
    // With a tooltip "Click" already on both, the metronome button would get its help text,
    // because its row is flagged, and the mute button would keep "Click". The conversion from
    // UTF-8 happens here because the rows store raw bytes.
    for (const auto& entry : fixedControlHelp())
        if (auto* control = controlFor (entry.control))
            if (entry.always || control->getTooltip().isEmpty())
                control->setTooltip (juce::String::fromUTF8 (entry.text));
}
