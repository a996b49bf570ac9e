/*
 * Pins down the wording of the control help and the rules for placing it as tooltips. Knobs get
 * their text by component ID: getControlHelpText looks it up, and applyHelpToComponentTree goes
 * down the tree and fills empty tooltips. Other controls get theirs from the ordered list of
 * fixedControlHelp, which applyFixedControlHelp works through, asking a callback for each control.
 * The tables here repeat the expected texts, or for some rows just their opening words, so a
 * changed wording must be changed here as well. The delay before a tip shows is checked too.
 */
#include "editor/product/ControlHelp.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// id has to be unique in the table, but caption does not: Dly Time stands for both the millisecond
// and the note-value form of the delay time.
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
    // Counts how often the table lists each ID; the loop at the end catches an ID entered twice,
    // which would come out as 2.
    std::map<juce::String, int> ids;
    for (const auto& entry : table)
    {
        // Names the ID in each failure below, since the same checks run for all the knobs.
        SCOPED_TRACE (entry.id);
        // The table holds UTF-8 bytes, so they are decoded as such; juce::String's plain
        // constructor from char* is meant for ASCII.
        EXPECT_EQ (getControlHelpText (entry.id), juce::String::fromUTF8 (entry.text));
        // The bracket form is for the velocity rings: with the caption Vel Range, the text starts
        // with "Vel Range (outer ring):" and would fail the colon test alone.
        EXPECT_TRUE (getControlHelpText (entry.id).startsWith (juce::String (entry.caption) + ": ")
                     || getControlHelpText (entry.id).startsWith (juce::String (entry.caption) + " ("));
        ++ids[entry.id];
    }
    for (const auto& [id, uses] : ids)
        EXPECT_EQ (uses, 1) << id;
}

TEST (ControlHelp, OtherIdsHaveNoText)
{
    // The lookup is exact. Attack is a caption and not an ID, a change of case or an added space
    // is enough to miss, and an unknown ID gives an empty text instead of an error.
    for (const auto* id : { "", "generativeKeyRoot", "Attack", "ATTACK", "attack ", " attack", "generativeMeter",
                            "logoButton", "generativechorusmix" })
        EXPECT_EQ (getControlHelpText (id), "") << "'" << id << "'";
}

// The help pass gives each knob in the tree its text, at any depth; a knob with a tooltip keeps it;
// components without a text for their ID, or that cannot carry a tooltip, are left alone.
TEST (ControlHelp, HelpPassFillsOnlyEmptyTooltipsOfKnownIds)
{
    // Declared before the controls, so the controls are destroyed first and detach themselves from
    // parents that still exist. The tree does not own them.
    juce::Component editor, section, row;
    editor.setComponentID ("attack");   // the root itself is not one of its children
    // addChildComponent does not make a child visible, so the test also shows that the pass
    // reaches hidden controls.
    editor.addChildComponent (section);
    section.addChildComponent (row);

    juce::Slider cutoff, decay, gain;
    cutoff.setComponentID ("generativeFilterCutoff");
    decay.setComponentID ("decay");
    // The ID is a known one, so only the tooltip already there keeps the help text out.
    decay.setTooltip ("Set by the editor");
    gain.setComponentID ("masterGain");
    juce::TextButton keyRoot ("Key");
    // The other way round: a button can carry a tooltip, but this ID has no help text, so the
    // tooltip must stay empty.
    keyRoot.setComponentID ("generativeKeyRoot");
    juce::Component plain;
    // A known ID on a component that cannot hold a tooltip. There is nothing to read back, so what
    // counts is that the pass gets past it.
    plain.setComponentID ("attack");
    // Keeps the empty component ID, which has no text either.
    juce::Slider unnamed;

    editor.addChildComponent (gain);
    section.addChildComponent (cutoff);
    row.addChildComponent (decay);
    row.addChildComponent (keyRoot);
    row.addChildComponent (plain);
    row.addChildComponent (unnamed);

    // One call on the root reaches gain one level down and cutoff two levels down.
    applyHelpToComponentTree (editor);
    EXPECT_EQ (gain.getTooltip(), getControlHelpText ("masterGain"));
    EXPECT_EQ (cutoff.getTooltip(), getControlHelpText ("generativeFilterCutoff"));
    EXPECT_EQ (decay.getTooltip(), "Set by the editor");
    EXPECT_EQ (keyRoot.getTooltip(), "");
    EXPECT_EQ (unnamed.getTooltip(), "");

    // A second pass changes nothing.
    cutoff.setTooltip ("changed");
    // cutoff has a tooltip, so it counts as taken, even though it was the first pass that had
    // filled it. Running the pass again therefore fills only tooltips that are still empty.
    applyHelpToComponentTree (editor);
    EXPECT_EQ (cutoff.getTooltip(), "changed");
}

TEST (ControlHelp, HelpOffMeansTheTipNeverComes)
{
    EXPECT_EQ (controlHelpDelayMs (true), 500);
    // 2147483647 is the largest 32-bit int. As milliseconds it is nearly 25 days, so "off" is
    // expressed as a wait that nobody will sit out.
    EXPECT_EQ (controlHelpDelayMs (false), 2147483647);
}

namespace
{
// The fixed texts in the order they are applied: the whole text, or (leading) the label it begins
// with, and whether it replaces a tooltip the control had.
struct FixedRow { HelpControl control; const char* text; bool leading; bool always; };

// Shared by the Generative and the MIDI pause rows. The drum row has its own wording, since it
// speaks of a drum hit instead of a note.
const char* const pauseText = "Pause Part: while this part has a note sounding, the chosen part is silenced. None turns it off.";

// Row i must describe entry i of the fixed list, so a new control goes in at the same position in
// both. Where controls share a label, a leading row goes on far enough to tell them apart, as with
// "Sync: lock the echo" and "Sync: lock the modulation". Only metronome, record and playStop set
// always.
const FixedRow fixedRows[] {
    { HelpControl::templatesMenu, "Templates:", true, false },
    { HelpControl::instrumentMenu, "Instrument:", true, false },
    { HelpControl::settingsMenu, "Settings: undo and redo, audio and MIDI setup, MIDI CC mappings, skins and this help.", false, false },
    { HelpControl::keyRoot, "Key:", true, false },
    { HelpControl::scale, "Scale:", true, false },
    { HelpControl::metronome, "Metronome: turns the click on and off. Its volume is in Audio/MIDI Settings.", false, true },
    { HelpControl::record, "Record: starts and stops recording VESK's output to an audio file.", false, true },
    { HelpControl::recordFormat, "Recording format:", true, false },
    { HelpControl::playStop, "VESK: starts and stops the Generative Engine, always from the first measure.", false, true },
    { HelpControl::previousPart, "Previous part:", true, false },
    { HelpControl::nextPart, "Next part:", true, false },
    { HelpControl::midiArticulation, "Articulation: how long each note sounds, as a percentage of its recorded length. 100% plays "
      "the notes exactly as written; lower is shorter and more detached; above 100% each note rings on into the next ones, so a "
      "steady arpeggio flows instead of switching on and off.", false, false },
    { HelpControl::mute, "Mute: silences this part. Click again to bring it back. A muted part cannot also be soloed. Right-click "
      "for Clear All Mutes.", false, false },
    { HelpControl::solo, "Solo: plays only this part, silencing the others. Solo several parts to hear them together. Click again "
      "to bring everything back. Soloing a part un-mutes it. Right-click for Clear All Solos.", false, false },
    { HelpControl::clockDivision, "Clock Div:", true, false },
    { HelpControl::addPart, "+ Part: asks whether to add a Generative, a MIDI or a Drum part to the template.", false, false },
    { HelpControl::removePart, "- Part: removes the selected part.", false, false },
    { HelpControl::masterFx, "Master FX: edit one shared Reverb, Delay and Modulation for all parts, instead of each part's own.", false, false },
    { HelpControl::gainDown, "-dB: lowers the master gain by 1 dB.", false, false },
    { HelpControl::gainUp, "+dB: raises the master gain by 1 dB.", false, false },
    { HelpControl::generativeTab, "Generative:", true, false },
    { HelpControl::midiTab, "MIDI:", true, false },
    { HelpControl::drumsTab, "Drums:", true, false },
    { HelpControl::drumPatternSection, "Pattern: the step grid. Click steps on and off, right-click for velocity and chance, E for "
      "a Euclidean rhythm.", false, false },
    { HelpControl::drumMixSection, "Mix:", true, false },
    { HelpControl::arrangeTab, "Arrange:", true, false },
    { HelpControl::performanceSection, "Performance: this part's", true, false },
    { HelpControl::runsSection, "Runs:", true, false },
    { HelpControl::partList, "Part list: click to pick any part from the list, or to Duplicate, Move or Name the selected part. "
      "You can also right-click a coloured bar above the keyboard for Duplicate, Move and Name.", false, false },
    { HelpControl::chordsSection, "Chords: play chords", true, false },
    { HelpControl::lookAheadSection, "Look Ahead:", true, false },
    { HelpControl::rulesSection, "Rules:", true, false },
    { HelpControl::midiPerformanceSection, "Performance: this imported melody's", true, false },
    { HelpControl::midiMelodySection, "Melody:", true, false },
    { HelpControl::chordMode, "Chords: turns chord mode on", true, false },
    { HelpControl::chordType, "Chord Type: which notes make up each chord: triad, seventh, sus2/sus4, 6th, add9, 9th, 11th, 13th, "
      "power chord, stacked 4ths or 5ths, or just root and fifth or octave. Every tone comes from the part's own scale; one with "
      "no in-scale note is left out.", false, false },
    { HelpControl::arpStyle, "Arp Style: how an arpeggiated chord is played. Strum rolls the notes in quickly and lets them ring "
      "together; Spread plays them one at a time across the chord's length.", false, false },
    { HelpControl::chordRate, "Chord Rate:", true, false },
    { HelpControl::voicing, "Voicing:", true, false },
    { HelpControl::runNoteLength, "Note Length: the length", true, false },
    { HelpControl::randomizeRunLength, "Randomize:", true, false },
    { HelpControl::watchPart, "Watch Part #:", true, false },
    { HelpControl::lookAheadMode, "Mode:", true, false },
    { HelpControl::lookAheadSync, "Sync: when on", true, false },
    { HelpControl::lookAheadMeasures, "Measures:", true, false },
    { HelpControl::generativePause, pauseText, false, false },
    { HelpControl::midiNoteLength, "Note Length: rounds", true, false },
    { HelpControl::snapTriplets, "Snap Triplets:", true, false },
    { HelpControl::snapToScale, "Snap To Scale:", true, false },
    { HelpControl::melodyOnly, "Melody Only:", true, false },
    { HelpControl::midiPause, pauseText, false, false },
    { HelpControl::midiFile, "The MIDI file this part plays. Right-click for Replace MIDI File...: swap in a newer version of the "
      "melody and keep everything else on the part (instrument, Arrange, volume, effects, Snap to).", false, false },
    { HelpControl::drumPause, "Pause Part: while a drum hit is sounding, the chosen part is silenced. None turns it off.", false, false },
    { HelpControl::reverbOn, "Reverb:", true, false },
    { HelpControl::delayOn, "Delay:", true, false },
    { HelpControl::modulationOn, "Modulation:", true, false },
    { HelpControl::reverbType, "Reverb type:", true, false },
    { HelpControl::delayType, "Delay type:", true, false },
    { HelpControl::modulationType, "Modulation type:", true, false },
    { HelpControl::delaySync, "Sync: lock the echo", true, false },
    { HelpControl::modulationSync, "Sync: lock the modulation", true, false },
    { HelpControl::reverbDiffuse, "Diffuse:", true, false },
    { HelpControl::reverbFreeze, "Freeze:", true, false },
    { HelpControl::reverbBeforeDelay, "Rev > Delay:", true, false },
};
} // namespace

TEST (ControlHelp, FixedTextsInTheirOrderEachOneSentenceWhereOnlyTheLabelIsGiven)
{
    const auto& list = fixedControlHelp();
    // Stops the test when the lengths differ. The loop goes by list.size(), so a longer list would
    // read past the end of fixedRows and a shorter one would leave rows unchecked.
    ASSERT_EQ (list.size(), std::size (fixedRows));
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& row = fixedRows[i];
        const auto text = juce::String::fromUTF8 (list[i].text);
        // Positions are counted from 1 in the message, so the trace for i = 0 starts with "1:
        // Templates:".
        SCOPED_TRACE (juce::String ((int) i + 1) + ": " + row.text);
        EXPECT_EQ (list[i].control, row.control);
        EXPECT_EQ (list[i].always, row.always);
        // Whole-text rows are done after this block; the checks that follow it fit only rows that
        // give the start of a text.
        if (! row.leading)
        {
            EXPECT_EQ (text, juce::String::fromUTF8 (row.text));
            continue;
        }
        // The label, then one sentence: no full stop before the last character.
        EXPECT_TRUE (text.startsWith (row.text));
        // Rules out a help text that is little more than its label: "Key:" has 4 characters, so
        // its text needs at least 15. strlen counts bytes, which equals characters here because
        // these labels are plain ASCII.
        EXPECT_GT (text.length(), (int) strlen (row.text) + 10);
        EXPECT_TRUE (text.endsWithChar ('.'));
        // Only a full stop followed by a space counts as the end of a sentence, so a number such
        // as 0.5 would pass.
        EXPECT_FALSE (text.dropLastCharacters (1).contains (". "));
    }
}

// A control that had a tooltip keeps it, except for the three "always" rows; a control the
// editor doesn't have is skipped.
TEST (ControlHelp, FixedTextsReplaceOnlyWhereTheyMust)
{
    // Four of the six get a tooltip first: three whose rows replace it, and keyRoot, whose row
    // does not. scale and settings start empty and must be filled.
    juce::TextButton metronome, record, playStop, keyRoot, scale, settings;
    metronome.setTooltip ("Metronome (right-click for the tempo blink)");
    record.setTooltip ("Record");
    playStop.setTooltip ("Play");
    keyRoot.setTooltip ("Key of its own");
    // Holds pointers to the buttons without owning them. The six here leave 58 of the 64 fixed
    // rows without a control.
    const std::map<HelpControl, juce::SettableTooltipClient*> controls {
        { HelpControl::metronome, &metronome }, { HelpControl::record, &record }, { HelpControl::playStop, &playStop },
        { HelpControl::keyRoot, &keyRoot }, { HelpControl::scale, &scale }, { HelpControl::settingsMenu, &settings },
    };
    int asked = 0;
    // The callback lets the help find its controls without knowing the editor. Null means that
    // there is no such control, and the pass must go on after it: recordFormat is not in the map,
    // yet playStop in the next row still has to get its text.
    applyFixedControlHelp ([&] (HelpControl c) -> juce::SettableTooltipClient*
    {
        ++asked;
        const auto found = controls.find (c);
        return found != controls.end() ? found->second : nullptr;
    });
    // One question for each row, whether or not the control exists. The number is written out, so
    // it has to be raised when a row is added.
    EXPECT_EQ (asked, 64);
    EXPECT_EQ (metronome.getTooltip(), "Metronome: turns the click on and off. Its volume is in Audio/MIDI Settings.");
    EXPECT_EQ (record.getTooltip(), "Record: starts and stops recording VESK's output to an audio file.");
    EXPECT_EQ (playStop.getTooltip(), "VESK: starts and stops the Generative Engine, always from the first measure.");
    // The row for keyRoot has always off, so the button's own tooltip wins. The scale row has the
    // same flags and fills its button, because that one was empty.
    EXPECT_EQ (keyRoot.getTooltip(), "Key of its own");
    // The table above holds only the label of this text, so only the label is compared.
    EXPECT_TRUE (scale.getTooltip().startsWith ("Scale:"));
    EXPECT_EQ (settings.getTooltip(), "Settings: undo and redo, audio and MIDI setup, MIDI CC mappings, skins and this help.");
}
