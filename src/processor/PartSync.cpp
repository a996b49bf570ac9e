/*
 * Carries values both ways between one set of host parameters and the many parts of a template.
 * The parameters show one part at a time: a push writes that part's values into them, and each
 * block copies back only those that moved since, then sends the template on to the sampler and the
 * effect strips. Every binding remembers the value last seen, which is how a move is told from a
 * value that was merely shown. The part-sync lock guards these memories, and pushingParameters
 * stops copying while the parameters are being rewritten. The copying side only tries the lock, so
 * a block skips the copy rather than wait, and finds the same moves next time.
 */
#include "processor/PartSync.h"

#include "engine/EffectBlockJson.h"
#include "engine/GenerativeEngine.h"
#include "processor/HostTransport.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterSync.h"
#include "processor/StripSettingsBuilder.h"
#include "sampler/effects/ChannelStrip.h"
#include "sampler/SamplerEngine.h"

#include <cmath>
#include <type_traits>

namespace
{
// A bool field takes v >= 0.5, an int field the value truncated toward zero.
bool toBool (float v) noexcept { return v >= 0.5f; }
// NaN and infinity give 0, because casting them to int is undefined. 2.9 gives 2 and -0.7 gives 0.
int toInt (float v) noexcept { return std::isfinite (v) ? (int) v : 0; }

// What a store function may need besides the part itself: the pause target is checked against the
// part's own index and the number of parts.
struct PartContext
{
    GenerativePart& part;
    int index;
    int partCount;
};

// One per-part parameter: the value it shows for a part, and what a new value does to the part.
struct PartField
{
    // A reference, not a copy, so the identifier string must outlive the table.
    const juce::String& id;
    // Plain function pointers: the lambdas in the table can capture nothing and work from their
    // arguments alone.
    float (*show) (const GenerativePart&);
    void (*store) (PartContext&, float);
};

// The store side casts to the member's own type, so one macro serves float members and any other
// type that converts from float.
#define VESK_FLOAT_FIELD(id, member) { id, [] (const GenerativePart& p) { return (float) p.member; }, \
                                           [] (PartContext& c, float v) { c.part.member = (decltype (c.part.member)) v; } }
#define VESK_INT_FIELD(id, member) { id, [] (const GenerativePart& p) { return (float) p.member; }, \
                                         [] (PartContext& c, float v) { c.part.member = toInt (v); } }
#define VESK_BOOL_FIELD(id, member) { id, [] (const GenerativePart& p) { return p.member ? 1.0f : 0.0f; }, \
                                          [] (PartContext& c, float v) { c.part.member = toBool (v); } }

// A lane that is off or has no points shows 0 although its stored chance may be higher, so the
// shown value cannot always be written back without loss.
float laneChance (const GenerativePart& p, AutomationTarget target)
{
    const auto& lane = p.automation[(size_t) target];
    return lane.mode != AutomationLane::off && ! lane.points.empty() ? lane.chance : 0.0f;
}

// Changes the chance alone. Mode and points stay, so a chance above 0 does not switch on a lane
// that is off.
void storeLaneChance (GenerativePart& p, AutomationTarget target, float v)
{
    p.automation[(size_t) target].chance = juce::jlimit (0.0f, 1.0f, v);
}

// The per-part parameters in the order they are shown and copied. The look-ahead quintet, the
// effects and the freeze are handled apart: they do not map one to one onto part fields.
const std::vector<PartField>& partFields()
{
    // Built once, on first use. Entry i belongs to partBindings[i], so both sides must be walked
    // in this order.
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
              // Zero switches the arpeggio off and leaves the stored probability: going from 0.6
              // to 0 keeps 0.6 in the part while the control shows 0.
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
              // The parameter is 1-based with 0 for none, the field 0-based with -1 for none. For
              // the part at index 1 of 4, value 3 stores 2, while value 2 names the part itself
              // and value 5 a part that is not there; both store -1.
              const auto target = toInt (v) - 1;
              c.part.pauseTargetPart = target >= 0 && target < c.partCount && target != c.index ? target : -1;
          } },
    };
    return fields;
}

#undef VESK_FLOAT_FIELD
#undef VESK_INT_FIELD
#undef VESK_BOOL_FIELD

// The positions carry meaning: copyMovedPartParameters reads the five values by number, with 0 the
// probability, 1 the watched part and 4 the measures.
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
// Leaves out the freeze, which is the last entry of effectIds() and so sits at index effectCount.
// Loops up to this count touch the effect block alone.
constexpr size_t effectCount = 21;

// Inverse of storeMember. The branch is chosen at compile time from the member's type, so one
// visitor covers switches, choices and continuous values.
template <typename Member>
float showMember (const Member& m)
{
    if constexpr (std::is_same_v<Member, bool>)
        return m ? 1.0f : 0.0f;
    else
        return (float) m;
}

// Applies the same bool and int rules as the part fields; any other type takes a plain cast.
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
    // The index is just the running count of visits, so it matches effectIds() and effectBindings
    // only while the visit order of the block and the order of that list agree.
    size_t i = 0;
    auto visit = [&] (EffectBlockJson::EffectField, const char*, auto& member, auto&&...) { f (i++, member); };
    // const is stripped before the comparison because the push passes const owners and the copy
    // passes mutable ones.
    if constexpr (std::is_same_v<std::remove_const_t<Owner>, GenerativeTemplate>)
        EffectBlockJson::visitMaster (owner, visit);
    else
        EffectBlockJson::visitPart (owner, visit);
}

// The index into this table is the meter parameter's value; entry 2, 4/4, also serves as the
// fallback when a template's meter is not listed.
constexpr std::array<std::pair<int, int>, 7> meterTable { { { 2, 4 }, { 3, 4 }, { 4, 4 }, { 5, 8 }, { 6, 8 }, { 7, 8 }, { 9, 8 } } };

// At -100 dB and below the gain is exactly 0 instead of a very small number.
float decibelsToGain (float db) noexcept
{
    return juce::Decibels::decibelsToGain (db, -100.0f);
}
} // namespace

//==================================================================================================
PartSync::PartSync (juce::AudioProcessorValueTreeState& p, GenerativeEngine& e, SamplerEngine& s, ChannelStrip& master,
                    const HostTransport& t)
    : parameters (p), engine (e), sampler (s), masterStrip (master), transport (t)
{
    // The bindings are filled before the listener is registered, so a notification cannot arrive
    // while they are still empty.
    bindParameters();
    parameters.addParameterListener (ParamIds::selectedPart, this);
}

PartSync::~PartSync()
{
    // The listener goes first: once it is removed no notification can queue a new update behind
    // the cancel.
    parameters.removeParameterListener (ParamIds::selectedPart, this);
    cancelPendingUpdate();
}

void PartSync::bindParameters()
{
    // Each vector gets one entry per table row in the table's order. Pushing keeps pointers to
    // these entries while it writes, so the vectors must not grow after this.
    for (const auto& field : partFields())
        partBindings.push_back ({ findParameter (field.id), 0.0f });
    for (const auto* id : effectIds())
        effectBindings.push_back ({ findParameter (*id), 0.0f });
    for (size_t i = 0; i < lookAheadBindings.size(); ++i)
        lookAheadBindings[i] = { findParameter (*lookAheadIds()[i]), 0.0f };

    masterGainParam = findParameter (ParamIds::masterGain);
    keyRootParam = findParameter (ParamIds::keyRoot);
    keyModeParam = findParameter (ParamIds::keyMode);
    tempoParam = findParameter (ParamIds::tempo);
    meterParam = findParameter (ParamIds::meter);
    selectedPartParam = findParameter (ParamIds::selectedPart);
}

PartSync::ParameterRef PartSync::findParameter (const juce::String& id) const
{
    // The first member is used to write with notification, the second to read the plain value
    // cheaply from either thread.
    return { parameters.getParameter (id), parameters.getRawParameterValue (id) };
}

void PartSync::setParameterValue (const ParameterRef& ref, float plainValue)
{
    if (ref.parameter == nullptr)
        return;
    // The framework takes values normalised to 0..1. Snapping first means the parameter may end up
    // at a nearby legal value instead of the one asked for.
    const auto& range = ref.parameter->getNormalisableRange();
    ref.parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
}

//==================================================================================================
int PartSync::getSelectedPartIndex() const
{
    // Converts the 1-based parameter to an index inside the list: value 5 with three parts gives
    // 2. It also returns 0 for an empty list, so a caller must check for parts before using the
    // result.
    const auto count = engine.tmpl.has_value() ? (int) engine.tmpl->parts.size() : 0;
    if (count == 0)
        return 0;
    return juce::jlimit (0, count - 1, juce::roundToInt (selectedPartParam.get()) - 1);
}

int PartSync::getSelectedPartChannel() const
{
    if (! engine.tmpl.has_value() || engine.tmpl->parts.empty())
        return 1;
    return engine.tmpl->parts[(size_t) getSelectedPartIndex()].midiChannel;
}

bool PartSync::isPartParameter (const juce::String& parameterId) const
{
    // The set is filled while a part is pushed, under this same lock, so an identifier counts as a
    // part parameter only once it has been shown.
    const juce::ScopedLock lock (partSyncLock);
    return partParameterIds.count (parameterId) > 0;
}

//==================================================================================================
void PartSync::applyParametersToEngine()
{
    if (! engine.tmpl.has_value())
        return;
    // The template takes the parameters first, since the sampler and strips are set from the
    // template and not from the parameters.
    applyParametersToTemplate();
    applyTemplateToSamplerAndStrips();
}

// The per-block form of applyParametersToEngine, which leaves out the sampler and strip work when
// a run of quiet blocks has nothing new to apply.
void PartSync::applyParametersInBlock (bool quiet)
{
    if (! engine.tmpl.has_value())
    {
        // Forgetting the quiet state makes the first block with a template apply everything.
        lastBlockQuiet = false;
        return;
    }
    // Runs in quiet blocks too, so that a parameter moved during silence reaches the template.
    applyParametersToTemplate();

    const auto& t = *engine.tmpl;
    // Taken after the parameters were copied, so a tempo or meter that changed in this very block
    // already differs from the stored inputs.
    const BlockInputs inputs { templateRevision.load(), getSelectedPartIndex(), masterReverbFreeze.load(),
                               (double) t.tempoBpm.get(), t.meterNumerator.get(), t.meterDenominator.get() };
    // The first quiet block after a sounding one still applies everything; from the second on,
    // equal inputs let it return here.
    if (quiet && lastBlockQuiet && inputs == lastBlockInputs)
        return;

    applyTemplateToSamplerAndStrips();
    lastBlockInputs = inputs;
    lastBlockQuiet = quiet;
}

bool PartSync::applyParametersToTemplate()
{
    auto& t = *engine.tmpl;

    sampler.masterGain.store (decibelsToGain (masterGainParam.get()));
    sampler.templateGain.store (decibelsToGain (t.loudnessTrimDb));

    bool changed = false;
    {
        // A try-lock, because this runs in the audio block, which must not wait for the message
        // thread. If it fails, or a push is under way, lastSeen stays as it was and the moves are
        // found again in a later block.
        const juce::ScopedTryLock tryLock (partSyncLock);
        if (tryLock.isLocked() && ! pushingParameters.load())
            changed = copyMovedPartParameters (t, getSelectedPartIndex(), true);
    }

    // While the key schedule is enabled it owns key and mode, and the two key parameters are not
    // applied.
    if (! t.keyScaleScheduleEnabled)
    {
        // The old values are kept so that the engine's effect can be detected by comparison
        // afterwards.
        const auto key = t.key, mode = t.mode;
        engine.applyKeyScaleParameters (toInt (keyRootParam.get()), toInt (keyModeParam.get()));
        changed = changed || t.key != key || t.mode != mode;
    }

    // Whichever source is used, the tempo is limited to 20..300 before the comparison. A host at
    // 400 BPM therefore settles at 300 and does not count as a change in each block.
    const auto tempo = juce::jlimit (20.0, 300.0, transport.isHostTempoUsed() ? transport.getHostTempo() : (double) tempoParam.get());
    if (t.tempoBpm != tempo)
    {
        t.tempoBpm = tempo;
        changed = true;
    }

    const auto [numerator, denominator] = meterToApply();
    if (t.meterNumerator != numerator || t.meterDenominator != denominator)
    {
        t.meterNumerator = numerator;
        t.meterDenominator = denominator;
        changed = true;
    }

    // One notice covers all the changes gathered above; a block in which nothing moved gives none.
    if (changed)
        noteTemplateChanged();
    return changed;
}

void PartSync::applyTemplateToSamplerAndStrips()
{
    for (int i = 0; i < (int) engine.tmpl->parts.size(); ++i)
        applyPartToSampler (i);

    applyMasterStrip();
}

std::pair<int, int> PartSync::meterToApply() const
{
    // The host's meter is used only while it is marked valid, otherwise the parameter picks a
    // table row. Both numbers are raised to at least 1, as later code divides by the denominator.
    auto numerator = transport.getHostNumerator(), denominator = transport.getHostDenominator();
    if (! transport.isHostMeterValid())
    {
        const auto& pair = meterTable[(size_t) juce::jlimit (0, 6, toInt (meterParam.get()))];
        numerator = pair.first;
        denominator = pair.second;
    }
    return { std::max (1, numerator), std::max (1, denominator) };
}

// A host that holds processing off (or a standalone without a device) runs no block, so what the
// parameters took since the last one is in no part yet; the copy takes it as the next block would.
// The engine's template is left to that block: this runs on the message thread, and the audio
// thread reads the parts while it plays.
GenerativeTemplate PartSync::templateWithParameters()
{
    GenerativeTemplate copy;
    // Held until the copy is complete: a block's try-lock fails meanwhile, so the shown part and
    // the lastSeen values it is compared with cannot change halfway.
    const juce::ScopedLock lock (partSyncLock);
    if (! engine.tmpl.has_value())
        return copy;
    copy = *engine.tmpl;

    // With commit false the moves stay pending, so the next block still copies them into the
    // engine's own template.
    if (! pushingParameters.load())
        copyMovedPartParameters (copy, getSelectedPartIndex(), false);

    // The key goes into the copy only if the engine reports these parameter values as new.
    // Otherwise the copy keeps the key it has, which may differ from what the parameters show.
    const auto root = toInt (keyRootParam.get()), mode = toInt (keyModeParam.get());
    if (! copy.keyScaleScheduleEnabled && engine.isNewKeyParameters (root, mode))
        GenerativeEngine::writeKeyScale (copy, root, mode);

    // A host's tempo drives the engine, but the template keeps its own, which the parameter shows.
    if (transport.isHostTempoUsed())
        copy.tempoBpm = tempoParam.get();
    else if ((float) copy.tempoBpm != tempoParam.get())
        copy.tempoBpm = juce::jlimit (20.0, 300.0, (double) tempoParam.get());

    const auto [numerator, denominator] = meterToApply();
    copy.meterNumerator = numerator;
    copy.meterDenominator = denominator;
    return copy;
}

// Only the parameters that moved since the part was last shown are copied: the part keeps what
// the parameters cannot show (a lane's chance while the lane is off, the arpeggio probability
// while arpeggio is off, a tempo multiplier between the five choices), and a part the parameters
// do not show yet is never overwritten with another part's values. Into the engine's template
// (commit) the moves count as copied; into a copy they stay to be copied by the next block.
bool PartSync::copyMovedPartParameters (GenerativeTemplate& t, int index, bool commit)
{
    // shownPartIndex is -1 while no part is shown, which no index matches. After the selection
    // moves, this also holds back copying until the new part has been pushed. With an empty list,
    // index 0 fails the first test.
    if (index >= (int) t.parts.size() || index != shownPartIndex)
        return false;
    bool copied = false;

    auto& part = t.parts[(size_t) index];
    PartContext context { part, index, (int) t.parts.size() };

    const auto& fields = partFields();
    for (size_t i = 0; i < fields.size(); ++i)
    {
        auto& bound = partBindings[i];
        // Read once, because a host may move the parameter at any time: the value compared,
        // remembered and stored must be the same one.
        const auto v = bound.ref.get();
        if (v != bound.lastSeen)
        {
            // Remembering the value uses up the move; without commit it is left to be found again.
            if (commit)
                bound.lastSeen = v;
            fields[i].store (context, v);
            copied = true;
        }
    }

    // The five are gathered before anything is stored, because setPartLookAhead takes them as a
    // set and one move means passing all of them.
    bool lookAheadMoved = false;
    std::array<float, 5> lookAhead {};
    for (size_t i = 0; i < lookAheadBindings.size(); ++i)
    {
        lookAhead[i] = lookAheadBindings[i].ref.get();
        lookAheadMoved = lookAheadMoved || lookAhead[i] != lookAheadBindings[i].lastSeen;
    }
    if (lookAheadMoved)
    {
        copied = true;
        // Both tests must come before the loop that updates lastSeen, or they would find nothing
        // moved.
        const auto measuresMoved = lookAhead[4] != lookAheadBindings[4].lastSeen;
        const auto watchMoved = lookAhead[1] != lookAheadBindings[1].lastSeen;
        if (commit)
            for (size_t i = 0; i < lookAheadBindings.size(); ++i)
                lookAheadBindings[i].lastSeen = lookAhead[i];

        // An unmoved measures control must not round the part's own length. A part with 3 measures
        // shows the item for 2, as the smaller item wins the tie; moving just the probability
        // keeps 3.
        const auto measures = measuresMoved ? (float) ParameterSync::itemValue (ParameterSync::lookAheadMeasureValues, toInt (lookAhead[4]))
                                            : part.lookAheadMeasures;
        // A part that watches none shows "Part 1": switching look-ahead on takes what is shown.
        const auto watch = watchMoved || part.lookAheadWatchPart < 0 ? toInt (lookAhead[1]) : part.lookAheadWatchPart;
        // There is no separate switch among the parameters: a probability above 0 turns look-ahead
        // on and 0 turns it off.
        GenerativeEngine::setPartLookAhead (t, index, lookAhead[0] > 0.0f, watch, toBool (lookAhead[2]), toInt (lookAhead[3]),
                                            measures, lookAhead[0]);
    }

    // The moves are noted for each effect first, since lastSeen is overwritten in the same loop
    // when committing.
    std::array<float, effectCount> effects {};
    std::array<bool, effectCount> moved {};
    bool anyEffectMoved = false;
    for (size_t i = 0; i < effectCount; ++i)
    {
        effects[i] = effectBindings[i].ref.get();
        moved[i] = effects[i] != effectBindings[i].lastSeen;
        if (commit)
            effectBindings[i].lastSeen = effects[i];
        anyEffectMoved = anyEffectMoved || moved[i];
    }
    // The owner is the one the parameters were last filled from, not the one now requested in
    // masterFxEditing. Between a switch and its push the values on show still belong to the
    // former.
    const auto editingMaster = shownMaster;
    if (anyEffectMoved)
    {
        copied = true;
        // Skips members whose parameter did not move, so a value the parameter cannot show exactly
        // stays as it is in the block.
        auto store = [&] (size_t i, auto& member) { if (moved[i]) storeMember (member, effects[i]); };
        if (editingMaster)
            forEachEffect (t, store);
        else
            forEachEffect (part, store);
    }

    // The freezes are the engine's and this object's, no template's.
    auto& freeze = effectBindings[effectCount];
    const auto freezeValue = freeze.ref.get();
    // Applies only when committing: a template copy has nowhere to keep a freeze, so there the
    // move stays pending. A part index beyond the engine's flags is used up without effect.
    if (commit && freezeValue != freeze.lastSeen)
    {
        freeze.lastSeen = freezeValue;
        copied = true;
        if (editingMaster)
            masterReverbFreeze.store (toBool (freezeValue));
        else if (index < GenerativeEngine::flagCount)
            engine.partReverbFreeze[(size_t) index] = toBool (freezeValue);
    }
    return copied;
}

// Sends one part's sound settings to its channel. A part whose channel lies outside 1..16 is
// skipped, so the calls below can rely on a valid channel.
void PartSync::applyPartToSampler (int index)
{
    const auto& t = *engine.tmpl;
    const auto& part = t.parts[(size_t) index];
    const auto channel = part.midiChannel;
    if (channel < 1 || channel > 16)
        return;

    sampler.setChannelEnvelope (channel, { part.attack, part.decay, part.sustain, part.release });

    // A lane that drives its target now overrides the part's own value.
    auto laneOr = [&] (AutomationTarget target, float fallback)
    {
        // Starts as the part's own setting, so that setting goes to the sampler whenever laneValue
        // leaves it alone; its return value is not needed.
        auto value = fallback;
        engine.laneValue (index, (int) target, value);
        return value;
    };
    sampler.setChannelGainPan (channel, laneOr (AutomationTarget::Volume, part.gainDb), laneOr (AutomationTarget::Pan, part.pan));
    sampler.setChannelFilter (channel, laneOr (AutomationTarget::Cutoff, part.filterCutoff),
                              laneOr (AutomationTarget::Resonance, part.filterResonance));
    // Amount 0 turns glide off. Amount 50 is one measure, which at 120 BPM in 4/4 gives 2 seconds.
    sampler.setChannelGlide (channel, part.glideAmount > 0.0f,
                             (float) ParameterSync::glideSeconds (part.glideAmount, t.tempoBpm, t.meterNumerator, t.meterDenominator));

    // Synced effects follow the part's own clock: a multiplier of 0.25 at 120 BPM gives 30. The
    // floor of 1 keeps later divisions by the tempo sound.
    const auto partTempo = std::max ((double) part.tempoMultiplier * t.tempoBpm, 1.0);
    const auto s = StripSettingsBuilder::fromPart (part, partTempo,
                                                   index < GenerativeEngine::flagCount && engine.partReverbFreeze[(size_t) index]);
    sampler.setChannelStripParameters (channel, s);

    // Test notes on channel 16 sound through the selected part's effects.
    if (index == getSelectedPartIndex() && channel != 16)
        sampler.setChannelStripParameters (16, s);
}

void PartSync::applyMasterStrip()
{
    const auto& t = *engine.tmpl;
    // The master chain uses the template's tempo without any part's multiplier.
    const auto tempo = std::max (t.tempoBpm.get(), 1.0);
    masterStrip.apply (StripSettingsBuilder::fromMaster (t, tempo, masterReverbFreeze.load()));
}

//==================================================================================================
// The framework's parameter notification takes its own listener locks, and a listener (this
// processor's own, or a host's) may come back for the part-sync lock. So the values are gathered
// under the lock and written after it is released: the part-sync lock is never held while a
// notification runs. The audio thread copies nothing meanwhile, because pushingParameters is set
// (under the lock) before the first write and cleared (under the lock) after the last.
void PartSync::pushSelectedPartToParameters()
{
    if (! engine.tmpl.has_value())
        return;
    const auto& t = *engine.tmpl;
    // Read once, so that the whole push works for the same owner even if the flag changes
    // meanwhile. With master editing on, an empty part list still has something to show.
    const auto master = masterFxEditing.load();
    if (t.parts.empty() && ! master)
        return;

    if (beforeShowingAnotherPart)
    {
        // The hook is told before any parameter is overwritten, while they still hold the former
        // part's values, and it is called with the lock released because it may need the lock
        // itself.
        bool another = false;
        {
            const juce::ScopedLock lock (partSyncLock);
            another = (t.parts.empty() ? -1 : getSelectedPartIndex()) != shownPartIndex || master != shownMaster;
        }
        if (another)
            beforeShowingAnotherPart();
    }

    struct Write
    {
        Bound* bound;
        float value;
    };
    std::vector<Write> writes;
    // Room for the effects twice, since the selected part's and the master's may both be gathered.
    writes.reserve (partBindings.size() + lookAheadBindings.size() + 2 * effectBindings.size());

    bool wasPushing = false;
    int index = 0;
    {
        const juce::ScopedLock lock (partSyncLock);
        // The earlier state is kept and put back at the end. When selectPart calls this with the
        // flag already set, the flag stays set until selectPart is done.
        wasPushing = pushingParameters.exchange (true);

        // Notes the identifier and the value without touching the parameter, so nothing notifies
        // while the lock is held.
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

            // A part that watches none holds -1, which is shown as 0. Measures become the index of
            // the nearest choice.
            const std::array<float, 5> lookAhead { part.lookAheadProbability, (float) std::max (0, part.lookAheadWatchPart),
                                                   part.lookAheadSyncEnabled ? 1.0f : 0.0f, (float) part.lookAheadMode,
                                                   (float) ParameterSync::nearestItem (ParameterSync::lookAheadMeasureValues, part.lookAheadMeasures) };
            for (size_t i = 0; i < lookAhead.size(); ++i)
                show (lookAheadBindings[i], *lookAheadIds()[i], lookAhead[i]);

            forEachEffect (part, [&] (size_t i, const auto& member) { show (effectBindings[i], *effectIds()[i], showMember (member)); });
            const auto frozen = index < GenerativeEngine::flagCount && engine.partReverbFreeze[(size_t) index];
            show (effectBindings[effectCount], ParamIds::reverbFreeze, frozen ? 1.0f : 0.0f);
        }

        // Queued after the part's effects for the same parameters. The writes run in order, so the
        // master's values are the ones left showing.
        if (master)
        {
            forEachEffect (t, [&] (size_t i, const auto& member) { show (effectBindings[i], *effectIds()[i], showMember (member)); });
            show (effectBindings[effectCount], ParamIds::reverbFreeze, masterReverbFreeze.load() ? 1.0f : 0.0f);
        }
    }

    for (const auto& write : writes)
        setParameterValue (write.bound->ref, write.value);

    // The lock is taken again only now, after the last notification; memories, shown owner and
    // flag then change together, so a block sees either all of it or none.
    const juce::ScopedLock lock (partSyncLock);
    // The value is read back instead of taken from write.value: snapping and the trip through 0..1
    // can change it slightly, and that difference would look like a move and overwrite the part.
    // It also gives parameters written twice their final value.
    for (const auto& write : writes)
        write.bound->lastSeen = write.bound->ref.get();
    // Set together with the memories it belongs to, so a later copy compares the parameters with
    // the part they were filled from.
    shownPartIndex = t.parts.empty() ? -1 : index;
    shownMaster = master;
    pushingParameters.store (wasPushing);
}

void PartSync::selectPart (int index)
{
    // The flag is set under the lock, so that no copy into a part is under way when the
    // selection moves; it stays set until the new part is shown.
    bool wasPushing = false;
    {
        const juce::ScopedLock lock (partSyncLock);
        wasPushing = pushingParameters.exchange (true);
    }
    // The parameter is 1-based. With the flag set parameterChanged ignores this write, and the
    // push that follows shows the part directly.
    setParameterValue (selectedPartParam, (float) (index + 1));
    pushSelectedPartToParameters();

    // The push has put back the set flag it found, so it is here that an outermost call lets
    // blocks copy again.
    const juce::ScopedLock lock (partSyncLock);
    pushingParameters.store (wasPushing);
}

// Writes a single parameter without its being taken for a user's move. With intoPart the new value
// is left looking moved, so the next block copies it into the shown part; without it the value
// counts as seen and the part keeps its own. The search covers the plain part fields, not the
// look-ahead or effect bindings.
void PartSync::writeOwnParameter (const juce::String& id, float plainValue, bool intoPart)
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
    setParameterValue (ref, plainValue);

    // The memory is updated before the flag goes down, within one lock, so no block can copy the
    // value in between.
    const juce::ScopedLock lock (partSyncLock);
    if (! intoPart)
        for (auto& bound : partBindings)
            if (bound.ref.parameter == ref.parameter)
                bound.lastSeen = bound.ref.get();
    pushingParameters.store (wasPushing);
}

void PartSync::setMasterFxEditing (bool shouldEditMaster)
{
    // Set before the push, which reads the flag to decide whose effects to show and records the
    // result in shownMaster.
    masterFxEditing.store (shouldEditMaster);
    pushSelectedPartToParameters();
}

void PartSync::parameterChanged (const juce::String& parameterID, float)
{
    // A set flag means the selection is being written from here, and the writer shows the part
    // itself.
    if (parameterID != ParamIds::selectedPart || pushingParameters.load())
        return;
    // A host may move it from its own threads; the parameters are written on the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

// Checks again on arrival, since the part may have been shown after the update was queued; a
// second push would rewrite the parameters for nothing.
void PartSync::handleAsyncUpdate()
{
    bool stale;
    {
        const juce::ScopedLock lock (partSyncLock);
        stale = getSelectedPartIndex() != shownPartIndex;
    }
    if (stale)
        pushSelectedPartToParameters();
}

// Brings key, tempo and meter parameters in line with the template. They have no lastSeen memory:
// blocks read them afresh, so they need to match the template before the next block applies them.
void PartSync::syncGlobalParametersFromTemplate()
{
    if (! engine.tmpl.has_value())
        return;
    const auto& t = *engine.tmpl;
    setParameterValue (keyRootParam, (float) t.key);
    setParameterValue (keyModeParam, (float) t.mode);
    setParameterValue (tempoParam, (float) t.tempoBpm);

    // A meter outside the table, such as 12/8, shows as entry 2, 4/4.
    int meterIndex = 2;
    for (size_t i = 0; i < meterTable.size(); ++i)
        if (meterTable[i] == std::make_pair (t.meterNumerator.get(), t.meterDenominator.get()))
            meterIndex = (int) i;
    setParameterValue (meterParam, (float) meterIndex);
}

void PartSync::setKey (int root, int mode)
{
    // Both parameters are checked before either is written, so a missing one cannot leave the key
    // half changed. The template takes the new key when the parameters are next applied.
    if (keyRootParam.parameter == nullptr || keyModeParam.parameter == nullptr)
        return;
    setParameterValue (keyRootParam, (float) root);
    setParameterValue (keyModeParam, (float) mode);
}
