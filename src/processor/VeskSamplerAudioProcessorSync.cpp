/*
 * Carries values between the plugin's parameters, the template held by the engine, and the
 * sampler's strips. applyParametersToEngine runs the forward path: moved parameters go into the
 * shown part or the master chain, then the parts and the master chain go out to the strips.
 * pushSelectedPartToParameters runs the other way and records what each parameter now shows, so
 * that the forward path can tell a real move from an echo. Both meet at the bindings, whose order
 * must match the field and id tables, so bindParameters comes first. partSyncLock guards the
 * bindings, and pushingParameters halts the forward copy while parameters are being rewritten.
 */
#include "processor/VeskSamplerAudioProcessor.h"

#include "engine/EffectBlockJson.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterSync.h"

#include <cmath>
#include <type_traits>

namespace
{
// A bool field takes v >= 0.5, an int field the value truncated toward zero.
bool toBool (float v) noexcept { return v >= 0.5f; }
int toInt (float v) noexcept { return std::isfinite (v) ? (int) v : 0; }

// What a store function gets to work on. The index and the count matter to the pause target, which
// has to be checked against the other parts; the remaining fields use the part alone.
struct PartContext
{
    GenerativePart& part;
    int index;
    int partCount;
};

// One per-part parameter: the value it shows for a part, and what a new value does to the part.
struct PartField
{
    // A reference, not a copy: the id string must outlive the table, which lives until the program
    // ends.
    const juce::String& id;
    // Plain function pointers, so the lambdas in the table must not capture anything; whatever
    // they need has to come in through the arguments.
    float (*show) (const GenerativePart&);
    void (*store) (PartContext&, float);
};

// The cast to the member's own declared type lets one macro serve members of different numeric
// types.
#define VESK_FLOAT_FIELD(id, member) { id, [] (const GenerativePart& p) { return (float) p.member; }, \
                                           [] (PartContext& c, float v) { c.part.member = (decltype (c.part.member)) v; } }
// Goes through toInt rather than a plain cast, so a non-finite parameter value stores 0.
#define VESK_INT_FIELD(id, member) { id, [] (const GenerativePart& p) { return (float) p.member; }, \
                                         [] (PartContext& c, float v) { c.part.member = toInt (v); } }
// Shown as exactly 0 or 1, which toBool turns back into the same bool.
#define VESK_BOOL_FIELD(id, member) { id, [] (const GenerativePart& p) { return p.member ? 1.0f : 0.0f; }, \
                                          [] (PartContext& c, float v) { c.part.member = toBool (v); } }

// The chance a control should display: 0 while the lane is off or has no points, whatever chance
// the lane still holds.
float laneChance (const GenerativePart& p, AutomationTarget target)
{
    const auto& lane = p.automation[(size_t) target];
    return lane.mode != AutomationLane::off && ! lane.points.empty() ? lane.chance : 0.0f;
}

// Touches the chance alone. A lane that is off stays off and goes on showing 0, even if a chance
// of 0.7 is stored into it.
void storeLaneChance (GenerativePart& p, AutomationTarget target, float v)
{
    p.automation[(size_t) target].chance = juce::jlimit (0.0f, 1.0f, v);
}

// The per-part parameters in the order they are shown and copied. The look-ahead quintet, the
// effects and the freeze are handled apart: they do not map one to one onto part fields.
const std::vector<PartField>& partFields()
{
    // Built on the first call and shared afterwards. Entry i belongs to partBindings[i], because
    // bindParameters fills that list by walking this table; a new field can go anywhere as long as
    // both are walked in the same order.
    static const std::vector<PartField> fields {
        VESK_INT_FIELD (ParamIds::pitchRangeLow, pitchRangeLow),
        VESK_INT_FIELD (ParamIds::pitchRangeHigh, pitchRangeHigh),
        VESK_FLOAT_FIELD (ParamIds::rest, restProbability),
        VESK_INT_FIELD (ParamIds::phraseLength, phraseLength),
        VESK_INT_FIELD (ParamIds::phraseLengthRange, phraseLengthRange),
        VESK_FLOAT_FIELD (ParamIds::runProbability, runProbability),
        VESK_FLOAT_FIELD (ParamIds::articulation, articulation),
        VESK_FLOAT_FIELD (ParamIds::microDelay, microDelayMs),
        { ParamIds::clockDiv,
          [] (const GenerativePart& p) { return (float) ParameterSync::nearestItem (ParameterSync::clockDivisionValues, p.tempoMultiplier); },
          [] (PartContext& c, float v) { c.part.tempoMultiplier = (float) ParameterSync::itemValue (ParameterSync::clockDivisionValues, toInt (v)); } },
        VESK_FLOAT_FIELD (ParamIds::attack, attack),
        VESK_FLOAT_FIELD (ParamIds::decay, decay),
        VESK_FLOAT_FIELD (ParamIds::sustain, sustain),
        VESK_FLOAT_FIELD (ParamIds::release, release),
        VESK_FLOAT_FIELD (ParamIds::partGain, gainDb),
        VESK_FLOAT_FIELD (ParamIds::partPan, pan),
        VESK_FLOAT_FIELD (ParamIds::filterCutoff, filterCutoff),
        VESK_FLOAT_FIELD (ParamIds::filterResonance, filterResonance),
        VESK_INT_FIELD (ParamIds::velocityMin, velocityMin),
        VESK_INT_FIELD (ParamIds::velocityMax, velocityMax),
        VESK_FLOAT_FIELD (ParamIds::glideTimeMs, glideAmount),
        VESK_INT_FIELD (ParamIds::runNoteLength, runNoteLength),
        VESK_BOOL_FIELD (ParamIds::randomizeRunNoteLength, randomizeRunNoteLength),
        VESK_INT_FIELD (ParamIds::runRoundRobinCount, runRoundRobinCount),
        { ParamIds::arrangeEnter, [] (const GenerativePart& p) { return (float) p.arrangeEnterMeasure; },
          [] (PartContext& c, float v) { c.part.arrangeEnterMeasure = std::max (1, toInt (v)); } },
        { ParamIds::arrangeLength, [] (const GenerativePart& p) { return (float) p.arrangeLengthMeasures; },
          [] (PartContext& c, float v) { c.part.arrangeLengthMeasures = std::max (0, toInt (v)); } },
        { ParamIds::arrangeRest, [] (const GenerativePart& p) { return (float) p.arrangeRestMeasures; },
          [] (PartContext& c, float v) { c.part.arrangeRestMeasures = std::max (0, toInt (v)); } },
        { ParamIds::midiPlayPercent, [] (const GenerativePart& p) { return p.midiPlayPercent; },
          [] (PartContext& c, float v) { c.part.midiPlayPercent = juce::jlimit (0.0f, 1.0f, v); } },
        { ParamIds::midiArticulation, [] (const GenerativePart& p) { return p.midiArticulation; },
          [] (PartContext& c, float v) { c.part.midiArticulation = juce::jlimit (0.1f, 4.0f, v); } },
        VESK_INT_FIELD (ParamIds::midiNoteLengthQuantize, midiNoteLengthQuantize),
        VESK_BOOL_FIELD (ParamIds::midiSnapTriplets, midiSnapTriplets),
        VESK_BOOL_FIELD (ParamIds::midiMelodyOnly, midiMelodyOnly),
        VESK_BOOL_FIELD (ParamIds::midiSnapToScale, midiSnapToScale),
        VESK_INT_FIELD (ParamIds::midiOctaveShift, midiOctaveShift),
        VESK_INT_FIELD (ParamIds::midiVelocityMin, midiVelocityMin),
        VESK_INT_FIELD (ParamIds::midiVelocityMax, midiVelocityMax),
        VESK_BOOL_FIELD (ParamIds::chordMode, chordMode),
        // With arpeggio off the control shows 0; the probability is kept for when it comes back.
        { ParamIds::chordArpProbability,
          [] (const GenerativePart& p) { return p.chordArpeggiate ? p.chordArpeggiateProbability : 0.0f; },
          [] (PartContext& c, float v)
          {
              // A value of 0.4 turns the arpeggio on with probability 0.4. A later 0 turns it off
              // but leaves 0.4 stored, and the control then shows 0.
              c.part.chordArpeggiate = v > 0.0f;
              if (v > 0.0f)
                  c.part.chordArpeggiateProbability = v;
          } },
        VESK_INT_FIELD (ParamIds::chordType, chordType),
        VESK_INT_FIELD (ParamIds::arpStyle, arpStyle),
        VESK_INT_FIELD (ParamIds::voicing, voicing),
        { ParamIds::chordRate,
          [] (const GenerativePart& p) { return (float) ParameterSync::nearestItem (ParameterSync::chordRateValues, p.chordRate); },
          [] (PartContext& c, float v) { c.part.chordRate = (float) ParameterSync::itemValue (ParameterSync::chordRateValues, toInt (v)); } },
        { ParamIds::filterCutoffAutomationChance, [] (const GenerativePart& p) { return laneChance (p, AutomationTarget::Cutoff); },
          [] (PartContext& c, float v) { storeLaneChance (c.part, AutomationTarget::Cutoff, v); } },
        { ParamIds::filterResonanceAutomationChance, [] (const GenerativePart& p) { return laneChance (p, AutomationTarget::Resonance); },
          [] (PartContext& c, float v) { storeLaneChance (c.part, AutomationTarget::Resonance, v); } },
        { ParamIds::volumeAutomationChance, [] (const GenerativePart& p) { return laneChance (p, AutomationTarget::Volume); },
          [] (PartContext& c, float v) { storeLaneChance (c.part, AutomationTarget::Volume, v); } },
        { ParamIds::panAutomationChance, [] (const GenerativePart& p) { return laneChance (p, AutomationTarget::Pan); },
          [] (PartContext& c, float v) { storeLaneChance (c.part, AutomationTarget::Pan, v); } },
        { ParamIds::pauseTargetPart, [] (const GenerativePart& p) { return (float) (p.pauseTargetPart + 1); },
          [] (PartContext& c, float v)
          {
              // The parameter counts parts from 1 and uses 0 for no target, while the part stores
              // a zero-based index or -1. With four parts and part index 1 being edited, 3 stores
              // 2; 2 would be the part itself and 5 is past the end, so both store -1.
              const auto target = toInt (v) - 1;
              c.part.pauseTargetPart = target >= 0 && target < c.partCount && target != c.index ? target : -1;
          } },
    };
    return fields;
}

#undef VESK_FLOAT_FIELD
#undef VESK_INT_FIELD
#undef VESK_BOOL_FIELD

// applyPartParameters addresses these by number: 0 probability, 1 watched part, 2 sync, 3 mode, 4
// measures. Reordering them means changing those indices and the array built in
// pushSelectedPartToParameters.
const std::array<const juce::String*, 5>& lookAheadIds()
{
    static const std::array<const juce::String*, 5> ids { &ParamIds::lookAheadProbability, &ParamIds::lookAheadWatchPart,
                                                          &ParamIds::lookAheadSync, &ParamIds::lookAheadMode,
                                                          &ParamIds::lookAheadMeasures };
    return ids;
}

// The 21 effect parameters in the order of the effect block, then the freeze.
const std::vector<const juce::String*>& effectIds()
{
    // Position i must name the member that forEachEffect visits as number i; a mismatch would send
    // one effect's value into another's field. reverbDiagnosticLine also relies on position 2
    // being the room size.
    static const std::vector<const juce::String*> ids {
        &ParamIds::reverbEnabled, &ParamIds::reverbType, &ParamIds::reverbRoomSize, &ParamIds::reverbDamping,
        &ParamIds::reverbMix, &ParamIds::reverbDiffuseSharp, &ParamIds::reverbBeforeDelay,
        &ParamIds::delayEnabled, &ParamIds::delayType, &ParamIds::delayTime, &ParamIds::delayFeedback,
        &ParamIds::delayMix, &ParamIds::delaySyncEnabled, &ParamIds::delaySyncDivision,
        &ParamIds::chorusEnabled, &ParamIds::chorusType, &ParamIds::chorusRate, &ParamIds::chorusDepth,
        &ParamIds::chorusMix, &ParamIds::chorusSyncEnabled, &ParamIds::chorusSyncDivision,
        &ParamIds::reverbFreeze,
    };
    return ids;
}
// Counts the visited effect members, without the freeze. It therefore doubles as the index of the
// freeze binding, the last entry of effectIds(), and must grow together with that list.
constexpr size_t effectCount = 21;

// Turns an effect member into a parameter value. The type is tested at compile time, so one
// visitor can handle bool and numeric members alike.
template <typename Member>
float showMember (const Member& m)
{
    if constexpr (std::is_same_v<Member, bool>)
        return m ? 1.0f : 0.0f;
    else
        return (float) m;
}

// The reverse of showMember: a bool takes the 0.5 threshold, an int is truncated through toInt,
// and other types are cast.
template <typename Member>
void storeMember (Member& m, float v)
{
    if constexpr (std::is_same_v<Member, bool>)
        m = toBool (v);
    else if constexpr (std::is_same_v<Member, int>)
        m = toInt (v);
    else
        m = (Member) v;
}

// Runs f (index, member) over the effect block of a part or of the template's master chain.
template <typename Owner, typename F>
void forEachEffect (Owner& owner, F&& f)
{
    // The index comes from the order of the visits, not from the key, which is ignored along with
    // any extra arguments. Stripping const from the owner's type lets the same walk serve reading
    // from a const part and writing into a mutable one.
    size_t i = 0;
    auto visit = [&] (const char*, auto& member, auto&&...) { f (i++, member); };
    if constexpr (std::is_same_v<std::remove_const_t<Owner>, GenerativeTemplate>)
        EffectBlockJson::visitMaster (owner, visit);
    else
        EffectBlockJson::visitPart (owner, visit);
}

// The meter parameter is an index into this table, so the order is part of its meaning: 2 stands
// for 4/4 and 4 for 6/8.
constexpr std::array<std::pair<int, int>, 7> meterTable { { { 2, 4 }, { 3, 4 }, { 4, 4 }, { 5, 8 }, { 6, 8 }, { 7, 8 }, { 9, 8 } } };

float decibelsToGain (float db) noexcept
{
    // At -100 dB or below the gain is exactly 0, so a value of -100 is true silence rather than a
    // very small gain.
    return juce::Decibels::decibelsToGain (db, -100.0f);
}
} // namespace

//==================================================================================================
void VeskSamplerAudioProcessor::bindParameters()
{
    // Appends to the lists, so it is meant to run once; a second run would make them longer than
    // the tables they mirror. The 0 in lastSeen is a placeholder that pushSelectedPartToParameters
    // replaces with the value really shown.
    for (const auto& field : partFields())
        partBindings.push_back ({ findParameter (field.id), 0.0f });
    for (const auto* id : effectIds())
        effectBindings.push_back ({ findParameter (*id), 0.0f });
    // This list has a fixed size, so it is filled in place; lookAheadIds() must have an entry for
    // each of its slots.
    for (size_t i = 0; i < lookAheadBindings.size(); ++i)
        lookAheadBindings[i] = { findParameter (*lookAheadIds()[i]), 0.0f };

    // These parameters are not tied to a part, so they have no lastSeen value and are read
    // directly where they are needed.
    masterGainParam = findParameter (ParamIds::masterGain);
    keyRootParam = findParameter (ParamIds::keyRoot);
    keyModeParam = findParameter (ParamIds::keyMode);
    tempoParam = findParameter (ParamIds::tempo);
    meterParam = findParameter (ParamIds::meter);
    selectedPartParam = findParameter (ParamIds::selectedPart);
    metronomeEnabledParam = findParameter (ParamIds::metronomeEnabled);
    metronomeGainParam = findParameter (ParamIds::metronomeGain);
    syncToHostParam = findParameter (ParamIds::syncToHostTransport);
}

// Pairs the parameter object, used for writing with notification, with the raw value that can be
// read cheaply in plain units. An unknown id yields null for both.
VeskSamplerAudioProcessor::ParameterRef VeskSamplerAudioProcessor::findParameter (const juce::String& id) const
{
    return { parameters.getParameter (id), parameters.getRawParameterValue (id) };
}

void VeskSamplerAudioProcessor::setParameterValue (const ParameterRef& ref, float plainValue)
{
    // An id the parameter tree does not know makes the write a no-op.
    if (ref.parameter == nullptr)
        return;
    // The host works with values from 0 to 1, so the plain value is first clamped and snapped to
    // the parameter's step, then normalised. What can be read back may thus differ from
    // plainValue. Listeners run inside the notifying call, so no caller should hold partSyncLock
    // here.
    const auto& range = ref.parameter->getNormalisableRange();
    ref.parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
}

//==================================================================================================
int VeskSamplerAudioProcessor::getSelectedPartIndex() const
{
    // The parameter counts from 1 and the result from 0. With three parts, a parameter of 8 gives
    // index 2. Without parts the result is 0, which is no valid index, so callers must check for
    // an empty list before using it.
    const auto count = engine.tmpl.has_value() ? (int) engine.tmpl->parts.size() : 0;
    if (count == 0)
        return 0;
    return juce::jlimit (0, count - 1, juce::roundToInt (selectedPartParam.get()) - 1);
}

int VeskSamplerAudioProcessor::getSelectedPartChannel() const
{
    // Channel 1 is the fallback when there is no part to ask.
    if (! engine.tmpl.has_value() || engine.tmpl->parts.empty())
        return 1;
    return engine.tmpl->parts[(size_t) getSelectedPartIndex()].midiChannel;
}

bool VeskSamplerAudioProcessor::isPartParameter (const juce::String& parameterId) const
{
    // The set grows while pushSelectedPartToParameters shows values, so a lookup needs the same
    // lock. An id that has not been shown yet is not in it.
    const juce::ScopedLock lock (partSyncLock);
    return partParameterIds.count (parameterId) > 0;
}

//==================================================================================================
void VeskSamplerAudioProcessor::applyParametersToEngine()
{
    if (! engine.tmpl.has_value())
        return;
    auto& t = *engine.tmpl;

    // Both gains are handed over as linear factors, converted from decibels here.
    sampler.masterGain.store (decibelsToGain (masterGainParam.get()));
    sampler.templateGain.store (decibelsToGain (t.loudnessTrimDb));

    // Tries the lock instead of waiting, so the audio thread is not held up by a push or a
    // snapshot. Skipping loses nothing: lastSeen stays as it was, so a moved parameter still
    // counts as moved on the next call. Once taken, the lock is kept until this function returns.
    const juce::ScopedTryLock tryLock (partSyncLock);
    if (tryLock.isLocked() && ! pushingParameters.load())
        applyPartParameters (getSelectedPartIndex());

    // With a key schedule running, the schedule decides the key, and the two key parameters must
    // not overwrite it.
    if (! t.keyScaleScheduleEnabled)
        engine.applyKeyScaleParameters (toInt (keyRootParam.get()), toInt (keyModeParam.get()));

    // The host's tempo replaces the parameter while it is in use. Either one is held between 20
    // and 300, so a host at 360 gives 300.
    const auto tempo = juce::jlimit (20.0, 300.0, hostTempoUsed.load() ? hostTempo.load() : (double) tempoParam.get());
    if (t.tempoBpm != tempo)
        t.tempoBpm = tempo;

    // A valid host meter has priority; otherwise the parameter picks a row of meterTable, with its
    // index clamped to the table.
    auto numerator = hostNumerator.load(), denominator = hostDenominator.load();
    if (! hostMeterValid.load())
    {
        const auto& pair = meterTable[(size_t) juce::jlimit (0, 6, toInt (meterParam.get()))];
        numerator = pair.first;
        denominator = pair.second;
    }
    // Neither number may drop below 1, since both are passed on to the glide calculation. A host
    // meter of 0/4 becomes 1/4.
    numerator = std::max (1, numerator);
    denominator = std::max (1, denominator);
    if (t.meterNumerator != numerator || t.meterDenominator != denominator)
    {
        t.meterNumerator = numerator;
        t.meterDenominator = denominator;
    }

    // All parts are sent, not just the selected one, because lanes, tempo and meter can change
    // what any of them should sound like. This must follow the tempo and meter updates above, from
    // which glide and synced effect times are derived.
    for (int i = 0; i < (int) t.parts.size(); ++i)
        applyPartToSampler (i);

    applyMasterStrip();
}

// Only the parameters that moved since the part was last shown are copied: the part keeps what
// the parameters cannot show (a lane's chance while the lane is off, the arpeggio probability
// while arpeggio is off, a tempo multiplier between the five choices), and a part the parameters
// do not show yet is never overwritten with another part's values.
void VeskSamplerAudioProcessor::applyPartParameters (int index)
{
    // Expects a template to be present and partSyncLock to be held by the caller.
    auto& t = *engine.tmpl;
    // After the selection has moved, the parameters still show the old part until a push has
    // finished; copying then would write one part's values into another. For a template without
    // parts, the first test already returns.
    if (index >= (int) t.parts.size() || index != shownPartIndex)
        return;

    auto& part = t.parts[(size_t) index];
    PartContext context { part, index, (int) t.parts.size() };

    const auto& fields = partFields();
    for (size_t i = 0; i < fields.size(); ++i)
    {
        auto& bound = partBindings[i];
        const auto v = bound.ref.get();
        // An exact comparison is right here: lastSeen was itself read from this parameter, so any
        // difference means that it was written since.
        if (v != bound.lastSeen)
        {
            bound.lastSeen = v;
            fields[i].store (context, v);
        }
    }

    // The engine takes the look-ahead settings in a single call, so the five values are read
    // together and one move sends them all.
    bool lookAheadMoved = false;
    std::array<float, 5> lookAhead {};
    for (size_t i = 0; i < lookAheadBindings.size(); ++i)
    {
        lookAhead[i] = lookAheadBindings[i].ref.get();
        lookAheadMoved = lookAheadMoved || lookAhead[i] != lookAheadBindings[i].lastSeen;
    }
    if (lookAheadMoved)
    {
        // Must be worked out before the loop below overwrites lastSeen, after which nothing would
        // look moved.
        const auto measuresMoved = lookAhead[4] != lookAheadBindings[4].lastSeen;
        const auto watchMoved = lookAhead[1] != lookAheadBindings[1].lastSeen;
        for (size_t i = 0; i < lookAheadBindings.size(); ++i)
            lookAheadBindings[i].lastSeen = lookAhead[i];

        // The control can show just the nearest listed choice. If another of the five moved, the
        // part's exact length is passed back unchanged instead of being rounded to that choice.
        const auto measures = measuresMoved ? (float) ParameterSync::itemValue (ParameterSync::lookAheadMeasureValues, toInt (lookAhead[4]))
                                            : part.lookAheadMeasures;
        // A part that watches none shows "Part 1": switching look-ahead on takes what is shown.
        const auto watch = watchMoved || part.lookAheadWatchPart < 0 ? toInt (lookAhead[1]) : part.lookAheadWatchPart;
        // There is no separate on/off parameter: any probability above 0 enables look-ahead, and 0
        // disables it.
        engine.setPartLookAhead (index, lookAhead[0] > 0.0f, watch, toBool (lookAhead[2]), toInt (lookAhead[3]), measures, lookAhead[0]);
    }

    std::array<float, effectCount> effects {};
    std::array<bool, effectCount> moved {};
    bool anyEffectMoved = false;
    for (size_t i = 0; i < effectCount; ++i)
    {
        // Each value is read once and kept, so the comparison, lastSeen and the store below all
        // use the same reading even if the parameter moves meanwhile.
        effects[i] = effectBindings[i].ref.get();
        moved[i] = effects[i] != effectBindings[i].lastSeen;
        effectBindings[i].lastSeen = effects[i];
        anyEffectMoved = anyEffectMoved || moved[i];
    }
    // Uses what the parameters were last filled from, not masterFxEditing. That flag changes
    // before the push has run, and in between the controls still hold the previous owner's values.
    const auto editingMaster = shownMaster;
    if (anyEffectMoved)
    {
        // Just the moved members are written, so turning one knob leaves the other effect fields
        // with their exact values.
        auto store = [&] (size_t i, auto& member) { if (moved[i]) storeMember (member, effects[i]); };
        if (editingMaster)
            forEachEffect (t, store);
        else
            forEachEffect (part, store);
    }

    // The freeze is kept in flags beside the template rather than in an effect member, so the
    // visitor does not reach it and it is handled on its own.
    auto& freeze = effectBindings[effectCount];
    const auto freezeValue = freeze.ref.get();
    if (freezeValue != freeze.lastSeen)
    {
        freeze.lastSeen = freezeValue;
        if (editingMaster)
            masterReverbFreeze.store (toBool (freezeValue));
        else if (index < GenerativeEngine::flagCount)
            engine.partReverbFreeze[(size_t) index] = toBool (freezeValue);
    }
}

void VeskSamplerAudioProcessor::applyPartToSampler (int index)
{
    const auto& t = *engine.tmpl;
    const auto& part = t.parts[(size_t) index];
    const auto channel = part.midiChannel;
    // A part without a valid MIDI channel has no strip to configure.
    if (channel < 1 || channel > 16)
        return;

    sampler.setChannelEnvelope (channel, { part.attack, part.decay, part.sustain, part.release });

    // A lane that drives its target now overrides the part's own value.
    auto laneOr = [&] (AutomationTarget target, float fallback)
    {
        // Starts from the part's own value, which stays in place unless laneValue replaces it
        // through the reference.
        auto value = fallback;
        engine.laneValue (index, (int) target, value);
        return value;
    };
    sampler.setChannelGainPan (channel, laneOr (AutomationTarget::Volume, part.gainDb), laneOr (AutomationTarget::Pan, part.pan));
    sampler.setChannelFilter (channel, laneOr (AutomationTarget::Cutoff, part.filterCutoff),
                              laneOr (AutomationTarget::Resonance, part.filterResonance));
    // A glide amount of 0 switches glide off. The time depends on tempo and meter, so it is worked
    // out anew on each call.
    sampler.setChannelGlide (channel, part.glideAmount > 0.0f,
                             (float) ParameterSync::glideSeconds (part.glideAmount, t.tempoBpm, t.meterNumerator, t.meterDenominator));

    // Synced effects follow the part's own clock: a multiplier of 0.5 at 120 BPM gives 60. The
    // floor of 1 keeps a zero multiplier from producing a tempo of 0 for the delay and rate
    // calculations.
    const auto partTempo = std::max ((double) part.tempoMultiplier * t.tempoBpm, 1.0);
    ChannelStripSettings s;
    s.reverbEnabled = part.reverbEnabled;
    s.reverbType = part.reverbType;
    s.reverbRoomSize = part.reverbRoomSize;
    s.reverbDamping = part.reverbDamping;
    s.reverbMix = part.reverbMix;
    s.reverbDiffuseSharp = part.reverbDiffuseSharp;
    s.reverbBeforeDelay = part.reverbBeforeDelay;
    s.reverbFreeze = index < GenerativeEngine::flagCount && engine.partReverbFreeze[(size_t) index];
    s.delayEnabled = part.delayEnabled;
    s.delayType = part.delayType;
    // With sync on, the stored time is ignored but not changed, so it applies again when sync is
    // switched off.
    s.delayTimeMs = part.delaySyncEnabled ? (float) ParameterSync::syncedDelayMs (part.delaySyncDivision, partTempo) : part.delayTimeMs;
    s.delayFeedback = part.delayFeedback;
    s.delayMix = part.delayMix;
    s.chorusEnabled = part.chorusEnabled;
    s.chorusType = part.chorusType;
    s.chorusRate = part.chorusSyncEnabled ? (float) ParameterSync::syncedRateHz (part.chorusSyncDivision, partTempo) : part.chorusRate;
    s.chorusDepth = part.chorusDepth;
    s.chorusMix = part.chorusMix;
    sampler.setChannelStripParameters (channel, s);

    // Test notes on channel 16 sound through the selected part's effects.
    if (index == getSelectedPartIndex() && channel != 16)
        sampler.setChannelStripParameters (16, s);
}

void VeskSamplerAudioProcessor::applyMasterStrip()
{
    const auto& t = *engine.tmpl;
    // The master chain follows the template tempo directly, with no part multiplier, and has the
    // same floor of 1.
    const auto tempo = std::max (t.tempoBpm.get(), 1.0);
    // Synced rates and delay times are derived here on each call, as for the parts, so they follow
    // a change of tempo without any parameter moving.
    masterStrip.setModulation (t.masterChorusEnabled, t.masterChorusType,
                               t.masterChorusSyncEnabled ? (float) ParameterSync::syncedRateHz (t.masterChorusSyncDivision, tempo) : t.masterChorusRate,
                               t.masterChorusDepth, t.masterChorusMix);
    masterStrip.setDelay (t.masterDelayEnabled, t.masterDelayType,
                          t.masterDelaySyncEnabled ? (float) ParameterSync::syncedDelayMs (t.masterDelaySyncDivision, tempo) : t.masterDelayTimeMs,
                          t.masterDelayFeedback, t.masterDelayMix);
    masterStrip.setReverb (t.masterReverbEnabled, t.masterReverbType, t.masterReverbRoomSize, t.masterReverbDamping,
                           t.masterReverbMix, t.masterReverbDiffuseSharp, masterReverbFreeze.load());
    masterStrip.setReverbBeforeDelay (t.masterReverbBeforeDelay);
}

//==================================================================================================
// The framework's parameter notification takes its own listener locks, and a listener (this
// processor's own, or a host's) may come back for the part-sync lock. So the values are gathered
// under the lock and written after it is released: the part-sync lock is never held while a
// notification runs. The audio thread copies nothing meanwhile, because pushingParameters is set
// (under the lock) before the first write and cleared (under the lock) after the last.
void VeskSamplerAudioProcessor::pushSelectedPartToParameters()
{
    if (! engine.tmpl.has_value())
        return;
    const auto& t = *engine.tmpl;
    // Read once, so the values gathered and the shownMaster recorded at the end agree even if the
    // flag changes during the push.
    const auto master = masterFxEditing.load();
    if (t.parts.empty() && ! master)
        return;

    // One pending parameter write. It points into the binding lists, which must not be resized
    // until the last loop is done.
    struct Write
    {
        Bound* bound;
        float value;
    };
    std::vector<Write> writes;
    // The effect bindings count twice because a push in master mode queues both the part's values
    // and the master's.
    writes.reserve (partBindings.size() + lookAheadBindings.size() + 2 * effectBindings.size());

    bool wasPushing = false;
    int index = 0;
    {
        const juce::ScopedLock lock (partSyncLock);
        // Keeps the previous state of the flag. When selectPart has already set it, this push must
        // leave it set on the way out.
        wasPushing = pushingParameters.exchange (true);

        // Queues a value and notes its id for isPartParameter; nothing is sent to the parameter
        // yet.
        auto show = [this, &writes] (Bound& bound, const juce::String& id, float value)
        {
            partParameterIds.insert (id);
            writes.push_back ({ &bound, value });
        };

        index = getSelectedPartIndex();
        if (! t.parts.empty())
        {
            const auto& part = t.parts[(size_t) index];
            const auto& fields = partFields();
            for (size_t i = 0; i < fields.size(); ++i)
                show (partBindings[i], fields[i].id, fields[i].show (part));

            // Same order as lookAheadIds(). A part that watches none holds -1, which is shown as
            // 0, and the length becomes the index of the nearest choice.
            const std::array<float, 5> lookAhead { part.lookAheadProbability, (float) std::max (0, part.lookAheadWatchPart),
                                                   part.lookAheadSyncEnabled ? 1.0f : 0.0f, (float) part.lookAheadMode,
                                                   (float) ParameterSync::nearestItem (ParameterSync::lookAheadMeasureValues, part.lookAheadMeasures) };
            for (size_t i = 0; i < lookAhead.size(); ++i)
                show (lookAheadBindings[i], *lookAheadIds()[i], lookAhead[i]);

            forEachEffect (part, [&] (size_t i, const auto& member) { show (effectBindings[i], *effectIds()[i], showMember (member)); });
            const auto frozen = index < GenerativeEngine::flagCount && engine.partReverbFreeze[(size_t) index];
            show (effectBindings[effectCount], ParamIds::reverbFreeze, frozen ? 1.0f : 0.0f);
        }

        // Comes after the part on purpose: both use the same effect bindings, and the later write
        // is the one that remains visible.
        if (master)
        {
            forEachEffect (t, [&] (size_t i, const auto& member) { show (effectBindings[i], *effectIds()[i], showMember (member)); });
            show (effectBindings[effectCount], ParamIds::reverbFreeze, masterReverbFreeze.load() ? 1.0f : 0.0f);
        }
    }

    // Runs without the lock, so a listener can take it from inside the notification.
    for (const auto& write : writes)
        setParameterValue (write.bound->ref, write.value);

    const juce::ScopedLock lock (partSyncLock);
    // Reads the parameter back instead of keeping write.value, because the write may have been
    // clamped or snapped. Otherwise the rounding would look like a move and be copied into the
    // part, replacing its exact value.
    for (const auto& write : writes)
        write.bound->lastSeen = write.bound->ref.get();
    // -1 matches no index from getSelectedPartIndex, so nothing is copied while there are no
    // parts. Both markers change in the same locked section that ends the push, so the forward
    // copy sees them together with the new lastSeen values.
    shownPartIndex = t.parts.empty() ? -1 : index;
    shownMaster = master;
    pushingParameters.store (wasPushing);
}

void VeskSamplerAudioProcessor::selectPart (int index)
{
    // The flag is set under the lock, so that no copy into a part is under way when the
    // selection moves; it stays set until the new part is shown.
    bool wasPushing = false;
    {
        const juce::ScopedLock lock (partSyncLock);
        wasPushing = pushingParameters.exchange (true);
    }
    // The parameter counts from 1. Its notification reaches parameterChanged, which ignores it
    // because the flag is set; the push below does that work instead.
    setParameterValue (selectedPartParam, (float) (index + 1));
    pushSelectedPartToParameters();

    const juce::ScopedLock lock (partSyncLock);
    // Puts back the state found on entry rather than clearing the flag, so a caller that had set
    // it is not cut short.
    pushingParameters.store (wasPushing);
}

// Sets a parameter from the program's side. With intoPart the change is left looking like a move,
// so the next applyPartParameters copies it into the shown part. Without it the new value is
// marked as seen, and the part keeps its own.
void VeskSamplerAudioProcessor::writeOwnParameter (const juce::String& id, float plainValue, bool intoPart)
{
    const auto ref = findParameter (id);
    if (ref.parameter == nullptr)
        return;

    // As in selectPart: the flag, set under the lock, tells the automation listener that this is
    // no move of the user's, and keeps the audio thread from copying meanwhile.
    bool wasPushing = false;
    {
        const juce::ScopedLock lock (partSyncLock);
        wasPushing = pushingParameters.exchange (true);
    }
    // Written with the lock released, since the notification may call back into code that takes
    // it.
    setParameterValue (ref, plainValue);

    const juce::ScopedLock lock (partSyncLock);
    if (! intoPart)
        for (auto& bound : partBindings)
            if (bound.ref.parameter == ref.parameter)
                bound.lastSeen = bound.ref.get();
    pushingParameters.store (wasPushing);
}

void VeskSamplerAudioProcessor::setMasterFxEditing (bool shouldEditMaster)
{
    // Stored first because the push reads it to decide whether the effect controls show the part
    // or the master chain.
    masterFxEditing.store (shouldEditMaster);
    pushSelectedPartToParameters();
}

void VeskSamplerAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // Other parameters need no action here: applyParametersToEngine polls them. While the flag is
    // set, the selection was moved by this processor, which does its own push.
    if (parameterID != ParamIds::selectedPart || pushingParameters.load())
        return;
    // A host may move it from its own threads; the parameters are written on the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void VeskSamplerAudioProcessor::handleAsyncUpdate()
{
    bool stale;
    {
        const juce::ScopedLock lock (partSyncLock);
        // Compares under the lock because a push on another thread may be changing shownPartIndex.
        // Several queued notifications, or one for a part already shown, then cause no further
        // push.
        stale = getSelectedPartIndex() != shownPartIndex;
    }
    if (stale)
        pushSelectedPartToParameters();
}

void VeskSamplerAudioProcessor::syncGlobalParametersFromTemplate()
{
    if (! engine.tmpl.has_value())
        return;
    // The reverse of the global half of applyParametersToEngine. After loading a template this has
    // to happen before that function runs, or the old parameter values would overwrite the
    // template's key, tempo and meter.
    const auto& t = *engine.tmpl;
    setParameterValue (keyRootParam, (float) t.key);
    setParameterValue (keyModeParam, (float) t.mode);
    setParameterValue (tempoParam, (float) t.tempoBpm);

    // A meter that is not in the table, such as 12/8, is shown as index 2, which is 4/4.
    int meterIndex = 2;
    for (size_t i = 0; i < meterTable.size(); ++i)
        if (meterTable[i] == std::make_pair (t.meterNumerator.get(), t.meterDenominator.get()))
            meterIndex = (int) i;
    setParameterValue (meterParam, (float) meterIndex);
}

//==================================================================================================
GenerativeTemplate VeskSamplerAudioProcessor::snapshotTemplate() const
{
    // An independent copy to work on: everything after the locked block changes the copy and
    // leaves the running template alone. Without a template the result is a default one.
    GenerativeTemplate copy;
    {
        // Holding the lock keeps the audio thread from copying parameters into the parts meanwhile.
        const juce::ScopedLock lock (partSyncLock);
        if (engine.tmpl.has_value())
            copy = *engine.tmpl;
    }

    // While the host drives the tempo, the live template holds the host's value, so the copy takes
    // the tempo parameter instead.
    if (hostTempoUsed.load())
        copy.tempoBpm = tempoParam.get();

    for (size_t i = 0; i < copy.parts.size(); ++i)
    {
        auto& part = copy.parts[i];
        const auto channel = part.midiChannel;
        // The path list is indexed by the channel number itself, 1 to 16, so the range test must
        // come before the lookup. No channel or no path gives an empty file.
        part.instrument = channel >= 1 && channel <= 16 && channelInstrumentPaths[(size_t) channel].isNotEmpty()
                              ? juce::File (channelInstrumentPaths[(size_t) channel])
                              : juce::File();
        // The live mute state is in the engine's flags, not in the part, and has to be merged in.
        // Parts beyond the flag count come out unmuted.
        part.muted = i < (size_t) GenerativeEngine::flagCount && engine.partMuted[i];
        if (! part.lookAheadEnabled)
            part.lookAheadWatchPart = 0;
    }

    // Parts still on the default scale rule get the one for the copy's mode; a rule chosen for a
    // part is kept. It reads copy.mode when called, so it has to run after the mode is set.
    auto followKey = [&copy]
    {
        for (auto& part : copy.parts)
            if (part.scaleRuleIsDefault)
                part.scaleRule = defaultScaleRule (copy.mode);
    };

    // A running schedule may have moved the live key on, so the copy goes back to the key of the
    // first change.
    if (copy.keyScaleScheduleEnabled && ! copy.keyScaleChanges.empty())
    {
        copy.key = copy.keyScaleChanges.front().root;
        copy.mode = copy.keyScaleChanges.front().mode;
        followKey();
    }

    // The first named state is the template's starting point.
    if (! copy.states.empty())
    {
        // Comes last because a state outranks what was set above, including the tempo and the
        // schedule.
        const auto& state = copy.states.front();
        copy.key = state.key;
        copy.mode = state.mode;
        copy.tempoBpm = state.tempoBpm;
        const auto& a = state.arrangement;
        copy.keyScaleChanges = a.changes;
        copy.keyScaleScheduleEnd = a.end;
        copy.keyScaleScheduleEnabled = a.enabled;
        copy.keyScaleInnerLoopEnabled = a.innerLoop;
        copy.keyScaleLoopBackToMeasure = a.loopBackMeasure;
        copy.keyScaleLoopBackToBeat = a.loopBackBeat;
        copy.keyScaleLoopRepeatCount = a.loopRepeat;
        copy.keyScaleLoopBodyEndMeasure = a.bodyEndMeasure;
        copy.keyScaleLoopBodyEndBeat = a.bodyEndBeat;
        copy.keyScaleLoopFirstPassEndMeasure = a.firstPassEndMeasure;
        copy.keyScaleLoopFirstPassEndBeat = a.firstPassEndBeat;
        copy.keyScaleOuterDurationMeasures = a.outerDuration;
        // Within the state the same rule holds: an enabled schedule's first change overrides the
        // state's own key.
        if (a.enabled && ! a.changes.empty())
        {
            copy.key = a.changes.front().root;
            copy.mode = a.changes.front().mode;
        }

        const auto& fields = GenerativeTemplate::stateFields();
        // Stops at the shorter of the two lists, so parts without an entry in the state keep their
        // values.
        for (size_t i = 0; i < copy.parts.size() && i < state.parts.size(); ++i)
        {
            auto& part = copy.parts[i];
            const auto& entry = state.parts[i];
            for (const auto& field : fields)
            {
                // A field the state does not mention keeps the part's current value.
                const auto found = entry.values.find (field.key);
                if (found != entry.values.end())
                    field.setter (part, found->second);
            }
            // A part muted in the state is given -100 dB, the level decibelsToGain treats as
            // silence; its muted flag is not changed here.
            part.gainDb = entry.muted ? -100.0f : entry.volumeDb;
        }
        // Runs again because the mode may have changed since the first call and the field setters
        // have altered the parts.
        followKey();
    }
    return copy;
}

//==================================================================================================
void VeskSamplerAudioProcessor::setKeyScaleSchedule (KeyScaleList schedule)
{
    // The scope object lives until the function returns, so the whole edit falls inside it.
    const EngineEditScope scope (*this);
    engine.setKeyScaleSchedule (std::move (schedule));
}

void VeskSamplerAudioProcessor::setTemplateGameAudio (bool isGameAudio)
{
    const EngineEditScope scope (*this);
    if (engine.tmpl.has_value())
        engine.tmpl->gameAudio = isGameAudio;
    // Set even when there is no template to store the answer in.
    gameAudioAnswered = true;
}

void VeskSamplerAudioProcessor::setTemplateMoods (const juce::StringArray& moods)
{
    const EngineEditScope scope (*this);
    if (engine.tmpl.has_value())
        engine.tmpl->moods = canonicalMoodOrder (moods);
}

bool VeskSamplerAudioProcessor::holdTemplateTempoIfDifferent()
{
    // Without a valid host tempo there is nothing to compare, and an earlier choice is left as it
    // was.
    if (! hostTempoValid.load())
        return false;
    const auto host = lastHostTempo.load();
    tempoAtChoice.store (host);
    // A difference below 0.5 BPM counts as equal. With the parameter at 120, a host at 120.4 gives
    // false and one at 120.5 gives true. tempoAtChoice records the host's tempo in both cases.
    useTemplateTempo.store (std::abs ((double) tempoParam.get() - host) >= 0.5);
    return useTemplateTempo.load();
}

//==================================================================================================
juce::Colour VeskSamplerAudioProcessor::getPartColour (int index)
{
    // The first four parts have set colours. Later ones are generated on demand and kept in
    // partColours, where entry 0 belongs to part index 4.
    static constexpr juce::uint32 fixed[] = { 0xff5cb85c, 0xffb0336b, 0xffb8860b, 0xff3f6fae };
    index = std::max (0, index);
    if (index < 4)
        return juce::Colour (fixed[index]);

    // One generator for the process, seeded once, so that colours differ between runs but never
    // change for a part while the program runs.
    static juce::Random random (juce::Random::getSystemRandom().nextInt64());

    auto hueDistance = [] (float a, float b)
    {
        // Hue is a circle from 0 to 1, so the shorter way round counts: 0.95 and 0.05 differ by
        // 0.9 directly but are 0.1 apart.
        const auto d = std::abs (a - b);
        return std::min (d, 1.0f - d);
    };

    // Fills every gap up to the requested part. Asking for index 6 first also creates the colours
    // of 4 and 5, so each stays at its own position.
    while ((int) partColours.size() <= index - 4)
    {
        juce::Colour chosen;
        // The number of attempts is bounded because a fit may not exist: at a spacing of 1/12 the
        // circle has room for at most 12 hues. If all attempts fail, the last candidate is used
        // although it is close to another colour.
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const auto hue = std::min (random.nextFloat(), 0.9999999f);
            chosen = juce::Colour::fromHSV (hue, 0.55f, 0.75f, 1.0f);
            bool farEnough = true;
            for (auto argb : fixed)
                farEnough = farEnough && hueDistance (hue, juce::Colour (argb).getHue()) >= 1.0f / 12.0f;
            for (const auto& c : partColours)
                farEnough = farEnough && hueDistance (hue, c.getHue()) >= 1.0f / 12.0f;
            if (farEnough)
                break;
        }
        partColours.push_back (chosen);
    }
    return partColours[(size_t) (index - 4)];
}

juce::String VeskSamplerAudioProcessor::reverbDiagnosticLine() const
{
    // Follows the effect controls: the master strip while that is being edited, otherwise the
    // selected part's. The channel is clamped because a part may hold one outside 1 to 16.
    const auto& strip = masterFxEditing.load() ? masterStrip : sampler.getStrip (juce::jlimit (1, 16, getSelectedPartChannel()));
    const auto& reverb = strip.getReverb();
    // Binding 2 is the room size as the control has it; the figures after it are read from the
    // reverb itself, so the two can be compared.
    return "Rvb dial=" + juce::String (effectBindings[2].ref.get(), 2) + " sm=" + juce::String (reverb.getLastRoomSize(), 3)
         + " fb=" + juce::String (reverb.getLastFeedback(), 3) + " inG=" + juce::String (reverb.getLastInputGain(), 3)
         + " mkG=" + juce::String (reverb.getLastMakeupGain(), 3) + " peak=" + juce::String (reverb.getPeak(), 2)
         + " lim=" + juce::String (limiterGain (0), 2) + "/" + juce::String (limiterGain (1), 2);
}

juce::String VeskSamplerAudioProcessor::nonFiniteReport() const
{
    auto sideName = [] (int side) { return juce::String (side == 0 ? "L" : (side == 1 ? "R" : "?")); };
    // A fault in the synthesis is reported ahead of any strip's, so the strip is not even looked
    // at in that case.
    if (sampler.nonFiniteSeen.load())
        return "NaN/Inf: Synthesis " + sideName (sampler.nonFiniteSide.load());

    const auto& strip = masterFxEditing.load() ? masterStrip : sampler.getStrip (juce::jlimit (1, 16, getSelectedPartChannel()));
    // A negative stage means the strip has recorded nothing, and the empty string tells the caller
    // so. Stages above 2 share the name of stage 2.
    const auto stage = strip.getNonFiniteStage();
    if (stage < 0)
        return {};
    return juce::String ("NaN/Inf: ") + ChannelStrip::nonFiniteStageName (std::min (stage, 2)) + " " + sideName (strip.getNonFiniteChannel());
}
