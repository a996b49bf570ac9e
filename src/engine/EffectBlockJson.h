#pragma once

#include "engine/GenerativeTemplate.h"
#include "common/JsonValues.h"

// The reverb, delay and modulation block that every part carries and the template repeats for
// its master chain. One list of its 21 members serves both owners, so that the part's keys and
// the master keys ("master" + the part's key) can never drift apart.
namespace EffectBlockJson
{
// Which member a visitor is given, so that code filling something else from the block can tell
// the members apart without comparing the key texts.
enum class EffectField
{
    reverbEnabled,
    reverbType,
    reverbRoomSize,
    reverbDamping,
    reverbMix,
    reverbDiffuseSharp,
    reverbBeforeDelay,
    delayEnabled,
    delayType,
    delayTimeMs,
    delayFeedback,
    delayMix,
    delaySyncEnabled,
    delaySyncDivision,
    chorusEnabled,
    chorusType,
    chorusRate,
    chorusDepth,
    chorusMix,
    chorusSyncEnabled,
    chorusSyncDivision
};

// A choice member and the function that gives the names it is written as (called only by the
// visitors that need the names, so the others never touch the tables); `olderNames` accepts the
// modulation type's retired names when reading.
struct Choice
{
    const juce::StringArray& (*names)();
    bool olderNames = false;
};

// Calls v (field, key, member) for each member of a part's block, with a fourth argument, the
// Choice, for the members that hold a choice index.
template <typename Part, typename Visitor>
void visitPart (Part& p, Visitor&& v)
{
    v (EffectField::reverbEnabled, "reverbEnabled", p.reverbEnabled);
    v (EffectField::reverbType, "reverbType", p.reverbType, Choice { PartNames::reverbTypes });
    v (EffectField::reverbRoomSize, "reverbRoomSize", p.reverbRoomSize);
    v (EffectField::reverbDamping, "reverbDamping", p.reverbDamping);
    v (EffectField::reverbMix, "reverbMix", p.reverbMix);
    v (EffectField::reverbDiffuseSharp, "reverbDiffuseSharp", p.reverbDiffuseSharp);
    v (EffectField::reverbBeforeDelay, "reverbBeforeDelay", p.reverbBeforeDelay);
    v (EffectField::delayEnabled, "delayEnabled", p.delayEnabled);
    v (EffectField::delayType, "delayType", p.delayType, Choice { PartNames::delayTypes });
    v (EffectField::delayTimeMs, "delayTimeMs", p.delayTimeMs);
    v (EffectField::delayFeedback, "delayFeedback", p.delayFeedback);
    v (EffectField::delayMix, "delayMix", p.delayMix);
    v (EffectField::delaySyncEnabled, "delaySyncEnabled", p.delaySyncEnabled);
    v (EffectField::delaySyncDivision, "delaySyncDivision", p.delaySyncDivision, Choice { PartNames::syncDivisions });
    v (EffectField::chorusEnabled, "chorusEnabled", p.chorusEnabled);
    v (EffectField::chorusType, "chorusType", p.chorusType, Choice { PartNames::chorusTypes, true });
    v (EffectField::chorusRate, "chorusRate", p.chorusRate);
    v (EffectField::chorusDepth, "chorusDepth", p.chorusDepth);
    v (EffectField::chorusMix, "chorusMix", p.chorusMix);
    v (EffectField::chorusSyncEnabled, "chorusSyncEnabled", p.chorusSyncEnabled);
    v (EffectField::chorusSyncDivision, "chorusSyncDivision", p.chorusSyncDivision, Choice { PartNames::syncDivisions });
}

// The same block on the template, under the part's key names.
template <typename Template, typename Visitor>
void visitMaster (Template& t, Visitor&& v)
{
    v (EffectField::reverbEnabled, "reverbEnabled", t.masterReverbEnabled);
    v (EffectField::reverbType, "reverbType", t.masterReverbType, Choice { PartNames::reverbTypes });
    v (EffectField::reverbRoomSize, "reverbRoomSize", t.masterReverbRoomSize);
    v (EffectField::reverbDamping, "reverbDamping", t.masterReverbDamping);
    v (EffectField::reverbMix, "reverbMix", t.masterReverbMix);
    v (EffectField::reverbDiffuseSharp, "reverbDiffuseSharp", t.masterReverbDiffuseSharp);
    v (EffectField::reverbBeforeDelay, "reverbBeforeDelay", t.masterReverbBeforeDelay);
    v (EffectField::delayEnabled, "delayEnabled", t.masterDelayEnabled);
    v (EffectField::delayType, "delayType", t.masterDelayType, Choice { PartNames::delayTypes });
    v (EffectField::delayTimeMs, "delayTimeMs", t.masterDelayTimeMs);
    v (EffectField::delayFeedback, "delayFeedback", t.masterDelayFeedback);
    v (EffectField::delayMix, "delayMix", t.masterDelayMix);
    v (EffectField::delaySyncEnabled, "delaySyncEnabled", t.masterDelaySyncEnabled);
    v (EffectField::delaySyncDivision, "delaySyncDivision", t.masterDelaySyncDivision, Choice { PartNames::syncDivisions });
    v (EffectField::chorusEnabled, "chorusEnabled", t.masterChorusEnabled);
    v (EffectField::chorusType, "chorusType", t.masterChorusType, Choice { PartNames::chorusTypes, true });
    v (EffectField::chorusRate, "chorusRate", t.masterChorusRate);
    v (EffectField::chorusDepth, "chorusDepth", t.masterChorusDepth);
    v (EffectField::chorusMix, "chorusMix", t.masterChorusMix);
    v (EffectField::chorusSyncEnabled, "chorusSyncEnabled", t.masterChorusSyncEnabled);
    v (EffectField::chorusSyncDivision, "chorusSyncDivision", t.masterChorusSyncDivision, Choice { PartNames::syncDivisions });
}

// "master" + the key with its first letter raised, or the key itself without a prefix.
inline juce::String keyWithPrefix (const char* key, bool master)
{
    const juce::String k (key);
    return master ? "master" + k.substring (0, 1).toUpperCase() + k.substring (1) : k;
}

// Writes each member under its key; choices as names after clamping into their table.
struct Writer
{
    juce::DynamicObject& object;
    bool master;

    void operator() (EffectField, const char* key, bool value) const { object.setProperty (keyWithPrefix (key, master), value); }
    void operator() (EffectField, const char* key, float value) const { object.setProperty (keyWithPrefix (key, master), (double) value); }
    void operator() (EffectField, const char* key, int index, Choice choice) const
    {
        object.setProperty (keyWithPrefix (key, master), PartNames::nameAt (choice.names(), index));
    }
};

// Reads each member that is present; the master chain also takes the older plain key names,
// the "master" one winning when both stand. Unknown choice names keep the member as it was.
struct Reader
{
    const juce::var& object;
    bool master;

    const juce::var* find (const char* key) const
    {
        auto* o = object.getDynamicObject();
        if (o == nullptr)
            return nullptr;
        if (auto* v = o->getProperties().getVarPointer (keyWithPrefix (key, master)))
            return v;
        return master ? o->getProperties().getVarPointer (key) : nullptr;
    }

    void operator() (EffectField, const char* key, bool& member) const
    {
        if (auto* v = find (key))
            member = (bool) *v;
    }

    void operator() (EffectField, const char* key, float& member) const
    {
        if (auto* v = find (key))
            member = JsonValues::finiteOr (JsonValues::toDouble (*v), member);
    }

    void operator() (EffectField, const char* key, int& member, Choice choice) const
    {
        if (auto* v = find (key))
        {
            const auto index = choice.olderNames ? PartNames::chorusTypeIndex (v->toString())
                                                 : PartNames::indexOf (choice.names(), v->toString());
            if (index >= 0)
                member = index;
        }
    }
};
} // namespace EffectBlockJson
