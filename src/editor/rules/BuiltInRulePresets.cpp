/*
 * Supplies the ready-made weights for the four rule tables (scale, next note, harmony, rhythm) and
 * the voices that combine one weight list for each. The lists are built on first use and returned
 * by reference, so they stay valid for the rest of the run. voicePresets copies weights out of the
 * table presets by name, which ties the names here to the lookups there. Scale, next-note and
 * harmony lists hold twelve weights, rhythm lists nine.
 */
#include "editor/rules/BuiltInRulePresets.h"

namespace BuiltInRulePresets
{
namespace
{
std::vector<int> all100 (int n)
{
    // The round brackets matter: with braces, all100 (12) would be a list of the two numbers 12
    // and 100.
    return std::vector<int> ((size_t) n, 100);
}

const std::vector<int>& weightsOf (const std::vector<Preset>& list, const char* name)
{
    // The name must match exactly, capitals and commas included. Renaming a preset therefore means
    // changing the voices that ask for it.
    for (const auto& p : list)
        if (p.name == name)
            return p.weights;
    // A wrong name stops a debug build here. In a release build the voice gets an empty list,
    // which looks just like a table it leaves out on purpose. The list is static because a
    // reference to it is returned.
    jassertfalse;
    static const std::vector<int> none;
    return none;
}
} // namespace

const std::vector<Preset>& scalePresets()
{
    using K = RulePresetKeyKind;
    // A weight's index is the number of semitones above the key note: "Root and fifth" has 100 at
    // index 0 and 65 at index 7. The weights needn't add up to 100; that row makes 165. The key
    // kind follows the third where there is one: "Minor pentatonic" uses index 3, "Major
    // pentatonic" index 4.
    static const std::vector<Preset> list {
        { "Key note only", "a pad or pedal that stays on the key note (the 1s let chords form around it)", K::any,
          { 100, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0 } },
        { "Key note, hint of fifth", "an organ drone: almost only the root", K::any, { 100, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0 } },
        { "Root and fifth", "bare and bell-like", K::any, { 100, 0, 0, 0, 0, 0, 0, 65, 0, 0, 0, 0 } },
        { "Root, fourth and fifth", "solid and open, for drums and low hits", K::minor, { 100, 0, 0, 0, 0, 40, 0, 90, 20, 0, 0, 0 } },
        { "Hollow fourths and fifths", "an empty, medieval sound for horns and organ", K::minor,
          { 100, 0, 2, 2, 0, 70, 0, 70, 60, 0, 0, 2 } },
        { "Major pentatonic", "five friendly notes, nothing that clashes", K::major, { 100, 0, 60, 0, 75, 0, 0, 90, 0, 60, 0, 0 } },
        { "Major pentatonic, bell-like", "the root and fifth stand out: celesta and glockenspiel", K::major,
          { 100, 0, 40, 0, 85, 0, 0, 100, 0, 40, 0, 0 } },
        { "Minor pentatonic", "five dark, open notes", K::minor, { 100, 0, 0, 70, 0, 55, 0, 90, 0, 0, 60, 0 } },
        { "Every note", "all twelve notes equally: unsettled and tense", K::any, all100 (12) },
    };
    return list;
}

const std::vector<Preset>& nextNotePresets()
{
    // Here the index is the step from one note to the next, folded into an octave, so a step down
    // counts from the top: in "Close neighbours" index 1 is a semitone up and index 11 a semitone
    // down, both 85. "Bass line" puts its weight on 0 (repeat), 5 (fourth) and 7 (fifth).
    static const std::vector<Preset> list {
        { "Anything goes", "no preference between steps", RulePresetKeyKind::any, all100 (12) },
        { "Close neighbours", "moves by small steps, up or down: choirs and pads", RulePresetKeyKind::any,
          { 45, 85, 75, 15, 8, 8, 10, 8, 8, 15, 75, 85 } },
        { "Barely moves", "stays near where it is: drones", RulePresetKeyKind::any, { 70, 50, 30, 8, 5, 5, 5, 5, 5, 8, 30, 50 } },
        { "Bass line", "repeats, fourths and fifths", RulePresetKeyKind::any, { 40, 0, 20, 0, 0, 45, 0, 60, 0, 0, 0, 0 } },
        { "Fifth and fourth leaps", "jumps between the strong notes: timpani", RulePresetKeyKind::any,
          { 30, 0, 0, 0, 0, 40, 0, 60, 0, 0, 0, 0 } },
    };
    return list;
}

const std::vector<Preset>& harmonyPresets()
{
    // The index is the interval to another part. "Sweet" gives both thirds (3 and 4) 85 and the
    // semitone clashes (1 and 11) nothing; "Dark" gives those clashes 100 and the tritone (6) 50.
    static const std::vector<Preset> list {
        { "Sweet", "thirds, fifths and sixths: warm and consonant (the default)", RulePresetKeyKind::any,
          { 30, 0, 20, 85, 85, 60, 0, 75, 70, 70, 35, 0 } },
        { "Dark", "seconds, sevenths and the tritone: crunchy, unsettled", RulePresetKeyKind::any,
          { 25, 100, 90, 30, 10, 10, 50, 5, 10, 20, 90, 100 } },
        { "Ignore other parts", "plays whatever it likes against the others", RulePresetKeyKind::any, all100 (12) },
    };
    return list;
}

const std::vector<Preset>& rhythmPresets()
{
    using K = RulePresetKeyKind;
    // Nine weights, one for each note length, starting with whole, dotted half and half, as "Long
    // and slow" shows with 55, 25 and 20. Quarters are at index 4 and eighths at index 6. A list
    // of any other length would not line up with the rest.
    static const std::vector<Preset> list {
        { "Whole notes only", "one long note at a time: drones and bells", K::any, { 100, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "Slow bells", "mostly whole notes, some halves", K::any, { 70, 0, 30, 0, 0, 0, 0, 0, 0 } },
        { "Long and slow", "whole, dotted-half and half notes: choirs and pads", K::any, { 55, 25, 20, 0, 0, 0, 0, 0, 0 } },
        { "Slow bass", "long low notes with the odd half note", K::any, { 60, 30, 45, 10, 5, 0, 0, 0, 0 } },
        { "Timpani hits", "mostly half notes, with a quarter or a whole now and then", K::any, { 25, 10, 55, 0, 35, 0, 0, 0, 0 } },
        { "Light quarters and eighths", "a gentle, music-box pulse", K::any, { 0, 0, 15, 0, 55, 0, 40, 0, 0 } },
        { "Harp", "steady quarter notes with a few halves and eighths", K::any, { 0, 0, 25, 0, 60, 0, 25, 0, 0 } },
        { "Sparkle", "quarters and eighths with the odd half note", K::any, { 0, 0, 20, 0, 60, 0, 30, 0, 0 } },
        { "Restless eighths", "eighths and triplets: nervous, ghostly", K::any, { 0, 0, 0, 10, 40, 0, 50, 30, 0 } },
    };
    return list;
}

const std::vector<Voice>& voicePresets()
{
    // Each voice keeps weights of its own; they are taken from the table presets once, here.
    static const std::vector<Voice> list = []
    {
        using K = RulePresetKeyKind;
        // Calling the functions builds those lists first if nothing has used them yet, so the
        // order in which callers ask for presets doesn't matter.
        const auto& s = scalePresets();
        const auto& n = nextNotePresets();
        const auto& h = harmonyPresets();
        const auto& r = rhythmPresets();
        // Stands for a table the voice gives no weights for. That differs from all100 (12), which
        // does carry weights, twelve equal ones.
        const std::vector<int> none;
        // The four lists of a voice are in the order scale, next note, harmony, rhythm, the same
        // as the table numbers 0 to 3 in presetsOfTable. "Timpani" thus has scale, next-note and
        // rhythm weights but no harmony ones. "Harp" and "Music box" spell out scale weights of
        // their own, close to "Major pentatonic" but not equal to it: "Harp" has 55 and 80 where
        // the preset has 60 and 75. A later change to that preset won't reach them.
        return std::vector<Voice> {
            { "Dark choir", "slow notes that move by step, in close, crunchy harmony", K::any,
              { none, weightsOf (n, "Close neighbours"), weightsOf (h, "Dark"), weightsOf (r, "Long and slow") } },
            { "Timpani", "slow, strong hits on the root, fourth and fifth", K::minor,
              { weightsOf (s, "Root, fourth and fifth"), weightsOf (n, "Fifth and fourth leaps"), none, weightsOf (r, "Timpani hits") } },
            { "Bass pedal", "a slow bass that repeats and leans on fourths and fifths", K::any,
              { none, weightsOf (n, "Bass line"), none, weightsOf (r, "Slow bass") } },
            { "Bells", "rare, ringing notes on the root and fifth", K::any,
              { weightsOf (s, "Root and fifth"), all100 (12), all100 (12), weightsOf (r, "Slow bells") } },
            { "Harp", "steady pentatonic notes, a few longer and shorter", K::major,
              { { 100, 0, 55, 0, 80, 0, 0, 90, 0, 55, 0, 0 }, none, none, weightsOf (r, "Harp") } },
            { "Celesta", "high, sparkling notes on the root and fifth", K::major,
              { weightsOf (s, "Major pentatonic, bell-like"), none, none, weightsOf (r, "Sparkle") } },
            { "Music box", "a light, waltz-like pulse of pentatonic notes", K::major,
              { { 100, 0, 70, 0, 80, 0, 0, 90, 0, 60, 0, 0 }, none, none, weightsOf (r, "Light quarters and eighths") } },
            { "Ghost voices", "restless minor-pentatonic notes", K::minor,
              { weightsOf (s, "Minor pentatonic"), none, none, weightsOf (r, "Restless eighths") } },
            { "Hollow horns", "empty fourths and fifths for chords", K::minor,
              { weightsOf (s, "Hollow fourths and fifths"), all100 (12), all100 (12), none } },
            { "Key pad", "chords that always sit on the key note", K::any,
              { weightsOf (s, "Key note only"), all100 (12), all100 (12), none } },
        };
    }();
    return list;
}

const std::vector<Preset>& presetsOfTable (int table)
{
    // The numbers follow the order of the lists in a voice; a new table has to be added in both
    // places.
    switch (table)
    {
        case 0: return scalePresets();
        case 1: return nextNotePresets();
        case 2: return harmonyPresets();
        case 3: return rhythmPresets();
        default: break;
    }
    // Any other number gets an empty list, static so that the returned reference stays valid.
    static const std::vector<Preset> none;
    return none;
}

juce::String menuLabel (const juce::String& name, const juce::String& description, RulePresetKeyKind keyKind)
{
    // Works on a copy, because << appends in place. "Minor pentatonic" becomes "Minor pentatonic
    // (minor keys) - five dark, open notes"; a preset for any key gets no bracketed part.
    auto label = name;
    if (keyKind == RulePresetKeyKind::major)
        label << " (major keys)";
    else if (keyKind == RulePresetKeyKind::minor)
        label << " (minor keys)";
    return label + " - " + description;
}
} // namespace BuiltInRulePresets
