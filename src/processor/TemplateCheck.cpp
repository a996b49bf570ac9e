/*
 * Inspects the loaded template and returns a list of findings in plain text, problems before
 * hints. It first expands the template into scenes, the live one and one per named state, each
 * with its own key, part values and audibility. Then it walks the parts: instrument and
 * empty-measure findings go straight into the result, while those that depend on a scene pass
 * through record, which merges equal ones and gathers the names of the scenes they occur in. After
 * the walk the merged findings are appended, then the suggestions to use a master effect, and a
 * stable partition sets the final order.
 */
#include "processor/TemplateCheck.h"

#include "processor/EmptyMeasureReport.h"

#include <algorithm>
#include <cmath>

namespace
{
// A part counts as silent at or below this volume.
constexpr double silentDb = -99.5;
// Lets a value sit a rounding error outside its knob's range: with an end of 1, 1.0000005 passes
// and 1.00001 is reported.
constexpr double knobTolerance = 0.000001;

// Ties a stored part value to the parameter whose range it must fit. The getter returns double, so
// fields of different number types go through one comparison in run.
struct Knob
{
    const char* name;
    const char* parameterId;
    double (*value) (const GenerativePart&);
};

// The knobs that show a part's stored values, in the order the report lists them.
const std::vector<Knob>& templateCheckKnobs()
{
    // Built once, on the first call. An entry whose parameterId gets no range from knobRange is
    // skipped by run, so a wrong id silently turns its check off.
    static const std::vector<Knob> knobs {
        { "Pitch Range Low", "generativePitchRangeLow", [] (const GenerativePart& p) { return (double) p.pitchRangeLow; } },
        { "Pitch Range High", "generativePitchRangeHigh", [] (const GenerativePart& p) { return (double) p.pitchRangeHigh; } },
        { "Rest", "generativeRest", [] (const GenerativePart& p) { return (double) p.restProbability; } },
        { "Phrase Length", "generativePhraseLength", [] (const GenerativePart& p) { return (double) p.phraseLength; } },
        { "Run %", "generativeRunProbability", [] (const GenerativePart& p) { return (double) p.runProbability; } },
        { "Articulation", "generativeArticulation", [] (const GenerativePart& p) { return (double) p.articulation; } },
        { "Micro Delay", "generativeMicroDelay", [] (const GenerativePart& p) { return (double) p.microDelayMs; } },
        { "Attack", "attack", [] (const GenerativePart& p) { return (double) p.attack; } },
        { "Decay", "decay", [] (const GenerativePart& p) { return (double) p.decay; } },
        { "Sustain", "sustain", [] (const GenerativePart& p) { return (double) p.sustain; } },
        { "Release", "release", [] (const GenerativePart& p) { return (double) p.release; } },
        { "Volume (dB)", "generativePartGain", [] (const GenerativePart& p) { return (double) p.gainDb; } },
        { "Pan", "generativePartPan", [] (const GenerativePart& p) { return (double) p.pan; } },
        { "Velocity Min", "generativeVelocityMin", [] (const GenerativePart& p) { return (double) p.velocityMin; } },
        { "Velocity Max", "generativeVelocityMax", [] (const GenerativePart& p) { return (double) p.velocityMax; } },
        { "Cutoff (Hz)", "generativeFilterCutoff", [] (const GenerativePart& p) { return (double) p.filterCutoff; } },
        { "Resonance", "generativeFilterResonance", [] (const GenerativePart& p) { return (double) p.filterResonance; } },
        { "Glide", "glideTimeMs", [] (const GenerativePart& p) { return (double) p.glideAmount; } },
        { "Arrange: Enter At (measure)", "generativeArrangeEnter", [] (const GenerativePart& p) { return (double) p.arrangeEnterMeasure; } },
        { "Arrange: Play For (measures)", "generativeArrangeLength", [] (const GenerativePart& p) { return (double) p.arrangeLengthMeasures; } },
        { "Arrange: Rest For (measures)", "generativeArrangeRest", [] (const GenerativePart& p) { return (double) p.arrangeRestMeasures; } },
        { "MIDI Play %", "generativeMidiPlayPercent", [] (const GenerativePart& p) { return (double) p.midiPlayPercent; } },
        { "MIDI Articulation", "generativeMidiArticulation", [] (const GenerativePart& p) { return (double) p.midiArticulation; } },
        { "MIDI Velocity Min", "generativeMidiVelocityMin", [] (const GenerativePart& p) { return (double) p.midiVelocityMin; } },
        { "MIDI Velocity Max", "generativeMidiVelocityMax", [] (const GenerativePart& p) { return (double) p.midiVelocityMax; } },
        { "MIDI Octave Shift", "generativeMidiOctaveShift", [] (const GenerativePart& p) { return (double) p.midiOctaveShift; } },
        { "Look Ahead %", "generativeLookAheadProbability", [] (const GenerativePart& p) { return (double) p.lookAheadProbability; } },
        { "Reverb Room Size", "generativeReverbRoomSize", [] (const GenerativePart& p) { return (double) p.reverbRoomSize; } },
        { "Reverb Damping", "generativeReverbDamping", [] (const GenerativePart& p) { return (double) p.reverbDamping; } },
        { "Reverb Mix", "generativeReverbMix", [] (const GenerativePart& p) { return (double) p.reverbMix; } },
        { "Delay Time (ms)", "generativeDelayTime", [] (const GenerativePart& p) { return (double) p.delayTimeMs; } },
        { "Delay Feedback", "generativeDelayFeedback", [] (const GenerativePart& p) { return (double) p.delayFeedback; } },
        { "Delay Mix", "generativeDelayMix", [] (const GenerativePart& p) { return (double) p.delayMix; } },
        { "Chorus Rate", "generativeChorusRate", [] (const GenerativePart& p) { return (double) p.chorusRate; } },
        { "Chorus Depth", "generativeChorusDepth", [] (const GenerativePart& p) { return (double) p.chorusDepth; } },
        { "Chorus Mix", "generativeChorusMix", [] (const GenerativePart& p) { return (double) p.chorusMix; } },
    };
    return knobs;
}

// One way the template can sound: the live one, or one named state's.
struct Scene
{
    // Empty when there is neither a current state name nor a state to borrow one from; findings
    // then carry no scene name.
    juce::String name;
    int keyRoot = 0;
    int mode = 0;
    // A copy of the template's parts in the same order, with the state's stored values written
    // over it.
    std::vector<GenerativePart> parts;
    // One flag per part. run reads it by part index without a bounds check, so buildScenes must
    // push exactly one flag for each part on every path.
    std::vector<bool> audible;
};

// Dereferences the template, so the caller must have checked that there is one. The live scene
// comes first and the states follow in order: three states give four scenes.
std::vector<Scene> buildScenes (const TemplateCheck::Inputs& in)
{
    const auto& t = *in.engine.tmpl;
    const auto hasStates = ! t.states.empty();
    std::vector<Scene> scenes;

    Scene live;
    // The live scene goes under the name of the current state, or else the first one. As record
    // adds a name once, a fault found both live and in that state lists it a single time.
    live.name = in.currentStateName.isNotEmpty() ? in.currentStateName : (hasStates ? t.states.front().name : juce::String());
    // An enabled, non-empty schedule overrides the template's own key and mode, and its first
    // entry stands for the whole scene.
    const auto scheduled = t.keyScaleScheduleEnabled && ! t.keyScaleChanges.empty();
    live.keyRoot = scheduled ? t.keyScaleChanges.front().root : t.key.get();
    live.mode = scheduled ? t.keyScaleChanges.front().mode : t.mode.get();
    live.parts = t.parts;
    for (size_t i = 0; i < t.parts.size(); ++i)
    {
        // The index is tested first so that partMuted is not read past its flags; a part beyond
        // flagCount counts as unmuted.
        const auto unmuted = i >= (size_t) GenerativeEngine::flagCount || ! in.engine.partMuted[i].get();
        // Without states a part counts as audible even when it is muted or turned down, so its
        // faults are still reported in full.
        live.audible.push_back (! hasStates || (unmuted && t.parts[i].gainDb > silentDb));
    }
    scenes.push_back (std::move (live));

    for (const auto& state : t.states)
    {
        Scene scene;
        scene.name = state.name;
        // As with the live schedule, the first change of an enabled arrangement takes the place of
        // the state's own key and mode.
        const auto arranged = state.arrangement.enabled && ! state.arrangement.changes.empty();
        scene.keyRoot = arranged ? state.arrangement.changes.front().root : state.key;
        scene.mode = arranged ? state.arrangement.changes.front().mode : state.mode;
        // Starting from the live parts means that a field the state does not store keeps the
        // template's value.
        scene.parts = t.parts;

        for (size_t i = 0; i < scene.parts.size(); ++i)
        {
            // A state may hold fewer entries than the template has parts. With two entries and
            // three parts, the third keeps its live values and counts as audible.
            if (i >= state.parts.size())
            {
                scene.audible.push_back (true);
                continue;
            }

            const auto& entry = state.parts[i];
            auto& part = scene.parts[i];
            // Copies over just the fields this entry has a value for.
            for (const auto& field : GenerativeTemplate::stateFields())
                if (const auto stored = entry.values.find (field.key); stored != entry.values.end())
                    field.setter (part, stored->second);
            // The volume has its own member in the entry and is written after the fields, so it
            // wins over a gain set by one of them.
            part.gainDb = entry.volumeDb;
            // The comparison is strict: a volume of exactly -99.5 dB is silent.
            scene.audible.push_back (! entry.muted && entry.volumeDb > silentDb);
        }
        scenes.push_back (std::move (scene));
    }
    return scenes;
}

// Findings of the per-scene checks, merged over the scenes they occur in.
struct Finding
{
    TemplateCheckItem item;
    // Names without duplicates, in the order the scenes were checked; run uses their number to
    // decide whether to print them.
    juce::StringArray scenes;
};

void record (std::vector<Finding>& findings, bool problem, const juce::String& where, const juce::String& text,
             const juce::String& sceneName)
{
    for (auto& f : findings)
    {
        if (f.item.where == where && f.item.text == text)
        {
            if (sceneName.isNotEmpty())
                f.scenes.addIfNotAlreadyThere (sceneName);
            return;
        }
    }

    Finding f { { problem, where, text }, {} };
    if (sceneName.isNotEmpty())
        f.scenes.add (sceneName);
    findings.push_back (std::move (f));
}

// The mode is clamped to the list of names, so an index outside it shows the nearest end instead
// of reading past the list.
juce::String keyText (int root, int mode)
{
    const auto& modes = TemplateNames::modes();
    return TemplateCheck::pitchName (root) + " " + modes[juce::jlimit (0, modes.size() - 1, mode)];
}

// numberText would not do for comparing: it turns both 0.30001 and 0.30002 into 0.3, and parts
// with different settings would look alike.
juce::String numberWhole (double v)
{
    // Exact text of a stored number: two values compare equal only when they are identical.
    return juce::String::formatted ("%.17g", v);
}
} // namespace

// Takes the index counted from 0 and shows it counted from 1. An automatic name is left out, as it
// would add nothing to the number.
juce::String TemplateCheck::partLabel (const GenerativePart& part, int index)
{
    auto label = "Part " + juce::String (index + 1);
    if (! isAutomaticPartName (part.name))
        label << " (" << part.name << ")";
    return label;
}

// Rounds to three decimals and drops what is not needed: 0.5 passes through 0.500 back to 0.5.
// Zeros and the point are trimmed in two steps, so 100.000 becomes 100 and keeps its own zeros. A
// tiny negative such as -0.0001 would end as -0 and is shown as 0.
juce::String TemplateCheck::numberText (double value)
{
    auto text = juce::String (value, 3);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text == "-0" ? juce::String ("0") : text;
}

// The remainder of a negative number is negative in C++, so 12 is added and the remainder taken
// again: -1 gives 11, which is B.
juce::String TemplateCheck::pitchName (int pitchClass)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names[((pitchClass % 12) + 12) % 12];
}

// Octaves are numbered so that note 60 is C4 (60 / 12 - 1) and note 0 is C-1. Rounding down rather
// than towards zero keeps notes below 0 in the right octave.
juce::String TemplateCheck::noteText (int note)
{
    return pitchName (note) + juce::String ((int) std::floor (note / 12.0) - 1);
}

// Adds at most one hint, and only if there are several parts, the master effect is off and every
// part has the effect on with identical settings. It looks at the live parts, not at the states.
void TemplateCheck::suggestMasterEffect (Effect effect, const GenerativeTemplate& t, std::vector<TemplateCheckItem>& items)
{
    const auto partCount = (int) t.parts.size();
    const auto masterOn = effect == Effect::reverb ? t.masterReverbEnabled
                        : effect == Effect::delay  ? t.masterDelayEnabled
                                                   : t.masterChorusEnabled;
    if (partCount <= 1 || masterOn)
        return;

    auto isOn = [effect] (const GenerativePart& p)
    {
        return effect == Effect::reverb ? p.reverbEnabled : effect == Effect::delay ? p.delayEnabled : p.chorusEnabled;
    };
    // Joins the effect's stored fields into one text for comparison. The separator keeps
    // neighbouring fields apart, so 1 and 23 differ from 12 and 3. A synced delay still compares
    // its stored time, so parts that differ there do not match.
    auto settings = [effect] (const GenerativePart& p)
    {
        juce::StringArray f;
        if (effect == Effect::reverb)
            f = { juce::String (p.reverbType), numberWhole (p.reverbRoomSize), numberWhole (p.reverbDamping),
                  numberWhole (p.reverbMix), juce::String ((int) p.reverbDiffuseSharp), juce::String ((int) p.reverbBeforeDelay) };
        else if (effect == Effect::delay)
            f = { juce::String (p.delayType), numberWhole (p.delayTimeMs), numberWhole (p.delayFeedback),
                  numberWhole (p.delayMix), juce::String ((int) p.delaySyncEnabled), juce::String (p.delaySyncDivision) };
        else
            f = { juce::String (p.chorusType), numberWhole (p.chorusRate), numberWhole (p.chorusDepth),
                  numberWhole (p.chorusMix), juce::String ((int) p.chorusSyncEnabled), juce::String (p.chorusSyncDivision) };
        return f.joinIntoString ("|");
    };

    const auto first = settings (t.parts.front());
    // The first part goes through the loop too, since its own switch has not been checked yet.
    for (const auto& p : t.parts)
        if (! isOn (p) || settings (p) != first)
            return;

    const juce::String word = effect == Effect::reverb ? "reverb" : effect == Effect::delay ? "delay" : "chorus";
    items.push_back ({ false, "Whole template",
                       "All " + juce::String (partCount) + " parts have the same " + word + " settings. The master " + word
                           + " (Master FX) can do it once for all of them instead: it sounds the same and uses less processing." });
}

// Returns an empty list when there is no template or it has no parts. Reads the engine and sampler
// through the inputs and changes neither the template nor its states.
std::vector<TemplateCheckItem> TemplateCheck::run (const Inputs& in)
{
    std::vector<TemplateCheckItem> items;
    if (! in.engine.tmpl.has_value() || in.engine.tmpl->parts.empty())
        return items;

    const auto& engine = in.engine;
    const auto& t = *engine.tmpl;
    const auto scenes = buildScenes (in);
    const auto stateCount = (int) t.states.size();
    const auto measure = measureBeatsOf (t.meterNumerator.get(), t.meterDenominator.get());
    // Kept apart from items until all parts are done, because a finding can still gain scene names
    // from later scenes.
    std::vector<Finding> findings;

    for (int i = 0; i < (int) t.parts.size(); ++i)
    {
        const auto& live = t.parts[(size_t) i];
        const auto label = partLabel (live, i);
        // The channel follows from the part's position: index 0 asks the sampler about channel 1.
        const auto channel = i + 1;
        // Clamped for the lookup of the missing path, so that a template with more parts than
        // channel slots stays within the last slot.
        const auto channelSlot = (size_t) juce::jlimit (0, SamplerEngine::numChannelSlots - 1, channel);

        // True if at least one scene lets the part sound. It decides whether an instrument fault
        // counts as a problem or just as a hint.
        bool audibleSomewhere = false;
        for (const auto& s : scenes)
            audibleSomewhere = audibleSomewhere || s.audible[(size_t) i];
        // Can be non-empty only when the template has states, because without them the live scene
        // counts every part as audible.
        const juce::String muteSuffix = audibleSomewhere ? "" : " It is muted in every state, so you would not hear the difference.";

        // The instrument.
        const auto& missing = in.missingInstrumentPaths[channelSlot];
        // A missing file is reported ahead of an empty channel, so a part gets one instrument
        // message at most.
        const auto loaded = in.sampler.hasChannelInstrument (channel);
        if (missing.isNotEmpty())
            items.push_back ({ audibleSomewhere, label,
                               "Its instrument could not be found (" + juce::File (missing).getFileName() + "), so the part is silent." + muteSuffix });
        else if (! loaded)
            items.push_back ({ audibleSomewhere, label, "It has no instrument loaded, so it is silent." + muteSuffix });
        // A recorded missing path counts as no instrument even if the channel has one loaded. The
        // key range and the note checks below depend on this.
        const auto instrumentPresent = missing.isEmpty() && loaded;

        // The MIDI file's empty measures.
        if (live.kind == PartKind::Midi && audibleSomewhere && (size_t) i < engine.midiSequences.size())
        {
            const auto run = longestEmptyMeasureRun (engine.midiSequences[(size_t) i], measure);
            // Two empty measures at the start give Enter At 3, which keeps the first note where it
            // was.
            if (run.leadingEmptyMeasures >= 1)
                items.push_back ({ true, label,
                                   "Its MIDI file starts with " + emptyMeasuresText (run.leadingEmptyMeasures)
                                       + ". Cut them off in your MIDI editor and set Arrange > Enter At to measure "
                                       + juce::String (run.leadingEmptyMeasures + 1)
                                       + " (plus wherever the part should come in): a MIDI file should start on its first note." + muteSuffix });
            if (run.trailingEmptyMeasures >= 1)
                items.push_back ({ true, label,
                                   "Its MIDI file ends with " + emptyMeasuresText (run.trailingEmptyMeasures)
                                       + ". Cut them off in your MIDI editor and use Arrange > Rest For for the pause: a MIDI file should end where its last note ends."
                                       + muteSuffix });
            // A single empty measure inside the file is accepted as a pause; from two on it is a
            // hint, not a problem.
            if (run.longestInnerRun >= 2)
                items.push_back ({ false, label,
                                   "Its MIDI file has " + juce::String (run.longestInnerRun) + " empty measures in a row from measure "
                                       + juce::String (run.longestInnerRunStart)
                                       + ". If that is two themes in one file, export each theme as its own MIDI file and use Arrange to place them."
                                       + muteSuffix });
        }

        // The defaults span the MIDI notes, but they are used only when rangeKnown says that the
        // sampler filled them in.
        int lo = 0, hi = 127;
        const auto rangeKnown = instrumentPresent && in.sampler.getChannelKeyRange (channel, lo, hi);

        for (const auto& scene : scenes)
        {
            const auto& p = scene.parts[(size_t) i];

            // Done before the audibility test below, so a muted part is checked too: its knobs
            // would move just the same when it is selected.
            for (const auto& knob : templateCheckKnobs())
            {
                // Without a range function, or when it returns false for this id, there is nothing
                // to compare with and the knob is passed over.
                double start = 0.0, end = 0.0;
                if (! in.knobRange || ! in.knobRange (knob.parameterId, start, end))
                    continue;
                const auto v = knob.value (p);
                // A value of 1.2 on a knob from 0 to 1 is reported with the 1 it would be moved
                // to.
                if (v < start - knobTolerance || v > end + knobTolerance)
                    record (findings, true, label,
                            juce::String (knob.name) + " is " + numberText (v) + ", but its knob only goes from " + numberText (start)
                                + " to " + numberText (end) + ". Selecting this part moves it to "
                                + numberText (juce::jlimit (start, end, v)) + ", which changes how the part plays and marks the template unsaved.",
                            scene.name);
            }

            // What follows concerns what is heard, so it needs an instrument and a part that
            // sounds in this scene.
            if (! instrumentPresent || ! scene.audible[(size_t) i])
                continue;

            // One end outside is enough: a range of 36 to 72 on samples from 48 to 84 is reported
            // for its low end.
            if (p.kind == PartKind::Generative && rangeKnown && (p.pitchRangeLow < lo || p.pitchRangeHigh > hi))
                record (findings, false, label,
                        "Its pitch range is " + noteText (p.pitchRangeLow) + " to " + noteText (p.pitchRangeHigh)
                            + ", but the instrument only has samples from " + noteText (lo) + " to " + noteText (hi)
                            + ". Notes outside that are silent.",
                        scene.name);

            if (p.kind == PartKind::Midi)
            {
                // Uses the scene's key root and octave shift, so the counts can differ between
                // states; their texts then differ as well and stay separate findings.
                const auto notes = engine.transposedPartNotes (i, scene.keyRoot, p.midiOctaveShift);
                const auto total = (int) notes.size();
                if (total == 0)
                    continue;

                const auto rule = defaultScaleRule (scene.mode);
                int outside = 0, offScale = 0;
                for (auto n : notes)
                {
                    // A note can count both here and as off the scale; the two findings are
                    // independent.
                    if (rangeKnown && (n < lo || n > hi))
                        ++outside;
                    // The rule is indexed by semitones above the root, wrapped into 0 to 11: with
                    // root 2, note 61 looks up entry 11 and note 0 entry 10. An entry below 1
                    // marks a note outside the scale.
                    if (rule[(size_t) (((n - scene.keyRoot) % 12 + 12) % 12)] < 1)
                        ++offScale;
                }

                if (outside >= 1)
                    record (findings, false, label,
                            juce::String (outside) + " of its " + juce::String (total) + " MIDI notes are outside the instrument's samples ("
                                + noteText (lo) + " to " + noteText (hi) + ") and are silent. Try the Octave Shift.",
                            scene.name);
                // With snapping on, off-scale notes are still counted but not reported.
                if (offScale >= 1 && ! p.midiSnapToScale)
                    record (findings, false, label,
                            juce::String (offScale) + " of its " + juce::String (total) + " MIDI notes are not in "
                                + keyText (scene.keyRoot, scene.mode) + " and Snap To Scale is off.",
                            scene.name);
            }
        }
    }

    for (auto& f : findings)
    {
        const auto k = f.scenes.size();
        // Names are added only if the finding is limited to some of the states. With three states,
        // one found in two of them lists both names, while one found in all three lists none. The
        // live scene usually shares a state's name, hence the comparison with stateCount as well.
        if (stateCount > 0 && k > 0 && k < (int) scenes.size() && k < stateCount)
            f.item.text << " (In state " << f.scenes.joinIntoString (", ") << ".)";
        items.push_back (std::move (f.item));
    }

    // These run once, after the findings, and add to the end of the list.
    suggestMasterEffect (Effect::reverb, t, items);
    suggestMasterEffect (Effect::delay, t, items);
    suggestMasterEffect (Effect::chorus, t, items);

    // Brings the problems to the front. The partition must be stable so that both groups keep the
    // order in which they were added, by part and then by scene.
    std::stable_partition (items.begin(), items.end(), [] (const TemplateCheckItem& item) { return item.problem; });
    return items;
}
