/*
 * Provides the comparisons, lookups, name tables and key-range calculation behind the template
 * data. Equality is built in layers: a template compares its states and parts, a state compares
 * its part entries and arrangement, and an arrangement compares its changes. These comparisons are
 * exact, while valuesEqual is a separate, tolerant one for JSON trees. In the name tables an
 * entry's position is its number, so reordering a table changes what existing numbers mean.
 */
#include "engine/GenerativeTemplate.h"

#include "common/JsonValues.h"

#include <algorithm>

// Assigning a fresh object restores measure 1, beat 1.0 and zeros elsewhere. The values come from
// the member initialisers, so a new member with an initialiser is covered without a change here.
void KeyScaleChange::init (KeyScaleChange& change)
{
    change = KeyScaleChange {};
}

bool KeyScaleChange::operator== (const KeyScaleChange& o) const
{
    return measure == o.measure && beat == o.beat && root == o.root && mode == o.mode && section == o.section
        && sectionNumber == o.sectionNumber;
}

void sortKeyScaleChanges (std::vector<KeyScaleChange>& changes)
{
    // Beats count only within the same measure: (2, 1.0), (2, 3.5), (3, 1.0) is sorted. The
    // comparison needs beats that are not NaN, as those would break the ordering the sort relies
    // on.
    std::stable_sort (changes.begin(), changes.end(), [] (const KeyScaleChange& a, const KeyScaleChange& b)
    {
        if (a.measure != b.measure)
            return a.measure < b.measure;
        return a.beat < b.beat;
    });
}

// Every member takes part, so a member added to the struct must be added here too, or lists that
// differ only in it will count as equal.
bool KeyScaleList::operator== (const KeyScaleList& o) const
{
    return changes == o.changes && end == o.end && enabled == o.enabled && innerLoop == o.innerLoop
        && loopBackMeasure == o.loopBackMeasure && loopBackBeat == o.loopBackBeat && loopRepeat == o.loopRepeat
        && bodyEndMeasure == o.bodyEndMeasure && bodyEndBeat == o.bodyEndBeat
        && firstPassEndMeasure == o.firstPassEndMeasure && firstPassEndBeat == o.firstPassEndBeat
        && outerDuration == o.outerDuration;
}

bool TemplateState::PartEntry::operator== (const PartEntry& o) const
{
    return muted == o.muted && volumeDb == o.volumeDb && values == o.values;
}

bool TemplateState::operator== (const TemplateState& o) const
{
    return name == o.name && key == o.key && mode == o.mode && tempoBpm == o.tempoBpm && parts == o.parts
        && restartAtMeasure == o.restartAtMeasure && arrangement == o.arrangement;
}

// Compares the whole template, down to each state and part. The atomic members are read one after
// another, so during playback the values compared need not belong to a single moment.
bool GenerativeTemplate::operator== (const GenerativeTemplate& o) const
{
    return name == o.name && key == o.key && mode == o.mode && tempoBpm == o.tempoBpm
        && meterNumerator == o.meterNumerator && meterDenominator == o.meterDenominator && keyScaleInnerLoopEnabled == o.keyScaleInnerLoopEnabled && keyScaleLoopBackToMeasure == o.keyScaleLoopBackToMeasure
        && keyScaleLoopBackToBeat == o.keyScaleLoopBackToBeat && keyScaleLoopRepeatCount == o.keyScaleLoopRepeatCount && keyScaleLoopBodyEndMeasure == o.keyScaleLoopBodyEndMeasure && keyScaleLoopBodyEndBeat == o.keyScaleLoopBodyEndBeat
        && keyScaleLoopFirstPassEndMeasure == o.keyScaleLoopFirstPassEndMeasure && keyScaleLoopFirstPassEndBeat == o.keyScaleLoopFirstPassEndBeat && keyScaleChanges == o.keyScaleChanges && keyScaleScheduleEnd == o.keyScaleScheduleEnd
        && keyScaleOuterDurationMeasures == o.keyScaleOuterDurationMeasures && keyScaleScheduleEnabled == o.keyScaleScheduleEnabled && drumsInformHarmony == o.drumsInformHarmony && gameAudio == o.gameAudio
        && loudnessTrimDb == o.loudnessTrimDb && moods == o.moods && states == o.states && masterReverbEnabled == o.masterReverbEnabled
        && masterReverbType == o.masterReverbType && masterReverbRoomSize == o.masterReverbRoomSize && masterReverbDamping == o.masterReverbDamping && masterReverbMix == o.masterReverbMix
        && masterReverbDiffuseSharp == o.masterReverbDiffuseSharp && masterReverbBeforeDelay == o.masterReverbBeforeDelay && masterDelayEnabled == o.masterDelayEnabled && masterDelayType == o.masterDelayType
        && masterDelayTimeMs == o.masterDelayTimeMs && masterDelayFeedback == o.masterDelayFeedback && masterDelayMix == o.masterDelayMix && masterDelaySyncEnabled == o.masterDelaySyncEnabled
        && masterDelaySyncDivision == o.masterDelaySyncDivision && masterChorusEnabled == o.masterChorusEnabled && masterChorusType == o.masterChorusType && masterChorusRate == o.masterChorusRate
        && masterChorusDepth == o.masterChorusDepth && masterChorusMix == o.masterChorusMix && masterChorusSyncEnabled == o.masterChorusSyncEnabled && masterChorusSyncDivision == o.masterChorusSyncDivision
        && parts == o.parts;
}

// Returns a pointer into the states vector, or null if there is no match. Adding or removing
// states can invalidate it, so don't hold on to it across such changes.
const TemplateState* GenerativeTemplate::findState (const juce::String& stateName) const
{
    const auto wanted = stateName.trim();
    for (const auto& s : states)
        if (s.name.equalsIgnoreCase (wanted))
            return &s;
    return nullptr;
}

TemplateState* GenerativeTemplate::findState (const juce::String& stateName)
{
    // Reuses the const search so the matching rule exists once. Casting const away is valid
    // because this overload runs only on a non-const template.
    return const_cast<TemplateState*> (static_cast<const GenerativeTemplate&> (*this).findState (stateName));
}

std::pair<int, int> GenerativeTemplate::pitchRangeForPart (int partIndex, int marginSemitones) const
{
    // Without a valid generative part there is no range to narrow to, so the full MIDI note range
    // is returned.
    if (partIndex < 0 || partIndex >= (int) parts.size() || parts[(size_t) partIndex].kind != PartKind::Generative)
        return { 0, 127 };

    const auto& part = parts[(size_t) partIndex];
    // The sums are done in 64 bits so that adding or subtracting the margin cannot overflow before
    // the final limit to 0..127.
    auto low = (juce::int64) part.pitchRangeLow;
    auto high = (juce::int64) part.pitchRangeHigh;

    // States can only widen the range. For a part at 48..72, a state with low 40 and high 80 gives
    // 40..80, and a margin of 2 makes it 38..82. A state with low 60 changes nothing, since 48 is
    // already lower.
    for (const auto& state : states)
    {
        // A state may hold fewer entries than the template has parts; it then says nothing about
        // this one.
        if (partIndex >= (int) state.parts.size())
            continue;

        const auto& values = state.parts[(size_t) partIndex].values;
        if (auto it = values.find ("pitchRangeLow"); it != values.end())
            low = std::min (low, (juce::int64) JsonValues::truncateToInt (it->second));
        if (auto it = values.find ("pitchRangeHigh"); it != values.end())
            high = std::max (high, (juce::int64) JsonValues::truncateToInt (it->second));
    }

    const auto margin = (juce::int64) marginSemitones;
    return { (int) juce::jlimit<juce::int64> (0, 127, low - margin),
             (int) juce::jlimit<juce::int64> (0, 127, high + margin) };
}

//==================================================================================================
namespace TemplateNames
{
// The position is the pitch class in semitones above C, so the template's default key of 9 is "A".
// The table is built on first use and lives until the program ends, which keeps the returned
// reference valid.
const juce::StringArray& pitchClasses()
{
    static const juce::StringArray t { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return t;
}

// modeFromName returns positions in this list, so add new modes at the end; inserting one earlier
// would shift the numbers after it.
const juce::StringArray& modes()
{
    static const juce::StringArray t {
        "Major", "Minor", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Locrian", "Harmonic Minor",
        "Melodic Minor", "Dorian b2", "Lydian Dominant", "Altered Scale", "Phrygian Dominant",
        "Double Harmonic", "Lydian Augmented", "Mixolydian b6", "Half-Diminished", "Locrian Natural 6",
        "Ionian Augmented", "Ukrainian Dorian", "Lydian Sharp 2", "Ultra Locrian", "Harmonic Major",
        "Hungarian Minor", "Whole Tone", "Whole-Half Diminished", "Half-Whole Diminished",
        "Major Pentatonic", "Minor Pentatonic", "Blues Scale", "Hirajoshi", "In Sen"
    };
    return t;
}

const juce::StringArray& sections()
{
    static const juce::StringArray t { "None", "Intro", "Verse", "Chorus", "Bridge", "Outro", "Coda" };
    return t;
}

const juce::StringArray& scheduleEnds()
{
    static const juce::StringArray t { "hold", "loop", "end" };
    return t;
}

const juce::StringArray& moods()
{
    static const juce::StringArray t { "Fantasy", "Calm", "Tense", "Action", "Horror", "Ambient" };
    return t;
}

// Reads a letter in either case plus an optional accidental right after it. '#' and 's' raise the
// note, and only a lowercase 'b' lowers it. Later characters are ignored, so "C#4" gives 1.
int pitchClassFromName (const juce::String& name)
{
    const auto text = name.trim();
    if (text.isEmpty())
        return -1;

    int pc = -1;
    switch (juce::CharacterFunctions::toUpperCase (text[0]))
    {
        case 'C': pc = 0; break;
        case 'D': pc = 2; break;
        case 'E': pc = 4; break;
        case 'F': pc = 5; break;
        case 'G': pc = 7; break;
        case 'A': pc = 9; break;
        case 'B': pc = 11; break;
        default: return -1;
    }

    if (text.length() > 1)
    {
        const auto accidental = text[1];
        if (accidental == '#' || accidental == 's')
            ++pc;
        else if (accidental == 'b')
            --pc;
    }
    // Wraps steps across the octave: "Cb" is -1 and becomes 11, "B#" is 12 and becomes 0. Adding
    // 12 first is needed because % keeps the sign of a negative number in C++.
    return (pc + 12) % 12;
}

juce::String pitchClassName (int pitchClass)
{
    return PartNames::nameAt (pitchClasses(), pitchClass);
}

int modeFromName (const juce::String& name)        { return PartNames::indexOf (modes(), name); }
int sectionFromName (const juce::String& name)     { return PartNames::indexOf (sections(), name); }
int scheduleEndFromName (const juce::String& name) { return PartNames::indexOf (scheduleEnds(), name); }
} // namespace TemplateNames

//==================================================================================================
namespace TemplateJson
{
bool valuesEqual (const juce::var& a, const juce::var& b)
{
    if (JsonValues::isNumber (a) && JsonValues::isNumber (b))
    {
        const auto x = JsonValues::toDouble (a);
        const auto y = JsonValues::toDouble (b);
        // The allowance is relative plus a small absolute part, which still works near zero. For
        // 1000 and 1000.05 it is about 0.1, so they match; 1 and 1.001 do not. NaN equals nothing
        // here, not even itself.
        return std::abs (x - y) <= std::max (std::abs (x), std::abs (y)) * 0.0001 + 0.000001;
    }

    if (a.isArray())
    {
        const auto* xa = a.getArray();
        const auto* xb = b.getArray();
        // The pointer is null when b is not an array. Checking sizes first also keeps the indexing
        // below in range.
        if (xb == nullptr || xa->size() != xb->size())
            return false;

        for (int i = 0; i < xa->size(); ++i)
            if (! valuesEqual (xa->getReference (i), xb->getReference (i)))
                return false;
        return true;
    }

    // The framework counts arrays as objects too, so arrays are told apart first.
    if (auto* oa = a.getDynamicObject())
    {
        auto* ob = b.getDynamicObject();
        if (ob == nullptr)
            return false;

        const auto& pa = oa->getProperties();
        const auto& pb = ob->getProperties();
        // Equal counts plus every name of a found in b mean the same set of names, so property
        // order plays no part.
        if (pa.size() != pb.size())
            return false;

        for (int i = 0; i < pa.size(); ++i)
        {
            const auto name = pa.getName (i);
            const auto* other = pb.getVarPointer (name);
            if (other == nullptr || ! valuesEqual (pa.getValueAt (i), *other))
                return false;
        }
        return true;
    }

    // Reached by what is neither a pair of numbers, an array nor an object on the left, such as
    // strings and booleans.
    return a == b;
}
} // namespace TemplateJson

juce::StringArray canonicalMoodOrder (const juce::StringArray& moods)
{
    juce::StringArray result;
    // The outer loop over the canonical list fixes the order, and the break stops repeats from
    // adding a mood twice. The input "tense", "Calm", "TENSE", "Foo" gives "Calm", "Tense"; the
    // unknown name is dropped.
    for (const auto& canonical : TemplateNames::moods())
        for (const auto& m : moods)
            if (m.equalsIgnoreCase (canonical))
            {
                result.add (canonical);
                break;
            }
    return result;
}

bool isAutomaticPartName (const juce::String& partName)
{
    if (partName.isEmpty())
        return true;
    if (! partName.startsWith ("Part "))
        return false;

    const auto rest = partName.substring (5);
    // The emptiness test is needed because containsOnly holds for empty text, which would let
    // "Part " through. "Part 12" passes, "Part 3b" does not, and "part 3" already failed the
    // case-sensitive prefix test.
    return rest.isNotEmpty() && rest.containsOnly ("0123456789");
}
