#pragma once

#include "engine/GenerativeTemplate.h"
#include "common/JsonValues.h"

// The reverb, delay and modulation block that every part carries and the template repeats for
// its master chain. One list of its 21 members serves both owners, so that the part's keys and
// the master keys ("master" + the part's key) can never drift apart.
namespace EffectBlockJson
{
// A choice member and the names it is written as; `olderNames` accepts the modulation type's
// retired names when reading.
struct Choice
{
    const juce::StringArray& names;
    bool olderNames = false;
};

template <typename Part, typename Visitor>
void visitPart (Part& p, Visitor&& v)
{
    v ("reverbEnabled", p.reverbEnabled);
    v ("reverbType", p.reverbType, Choice { PartNames::reverbTypes() });
    v ("reverbRoomSize", p.reverbRoomSize);
    v ("reverbDamping", p.reverbDamping);
    v ("reverbMix", p.reverbMix);
    v ("reverbDiffuseSharp", p.reverbDiffuseSharp);
    v ("reverbBeforeDelay", p.reverbBeforeDelay);
    v ("delayEnabled", p.delayEnabled);
    v ("delayType", p.delayType, Choice { PartNames::delayTypes() });
    v ("delayTimeMs", p.delayTimeMs);
    v ("delayFeedback", p.delayFeedback);
    v ("delayMix", p.delayMix);
    v ("delaySyncEnabled", p.delaySyncEnabled);
    v ("delaySyncDivision", p.delaySyncDivision, Choice { PartNames::syncDivisions() });
    v ("chorusEnabled", p.chorusEnabled);
    v ("chorusType", p.chorusType, Choice { PartNames::chorusTypes(), true });
    v ("chorusRate", p.chorusRate);
    v ("chorusDepth", p.chorusDepth);
    v ("chorusMix", p.chorusMix);
    v ("chorusSyncEnabled", p.chorusSyncEnabled);
    v ("chorusSyncDivision", p.chorusSyncDivision, Choice { PartNames::syncDivisions() });
}

// The same block on the template, under the part's key names.
template <typename Template, typename Visitor>
void visitMaster (Template& t, Visitor&& v)
{
    v ("reverbEnabled", t.masterReverbEnabled);
    v ("reverbType", t.masterReverbType, Choice { PartNames::reverbTypes() });
    v ("reverbRoomSize", t.masterReverbRoomSize);
    v ("reverbDamping", t.masterReverbDamping);
    v ("reverbMix", t.masterReverbMix);
    v ("reverbDiffuseSharp", t.masterReverbDiffuseSharp);
    v ("reverbBeforeDelay", t.masterReverbBeforeDelay);
    v ("delayEnabled", t.masterDelayEnabled);
    v ("delayType", t.masterDelayType, Choice { PartNames::delayTypes() });
    v ("delayTimeMs", t.masterDelayTimeMs);
    v ("delayFeedback", t.masterDelayFeedback);
    v ("delayMix", t.masterDelayMix);
    v ("delaySyncEnabled", t.masterDelaySyncEnabled);
    v ("delaySyncDivision", t.masterDelaySyncDivision, Choice { PartNames::syncDivisions() });
    v ("chorusEnabled", t.masterChorusEnabled);
    v ("chorusType", t.masterChorusType, Choice { PartNames::chorusTypes(), true });
    v ("chorusRate", t.masterChorusRate);
    v ("chorusDepth", t.masterChorusDepth);
    v ("chorusMix", t.masterChorusMix);
    v ("chorusSyncEnabled", t.masterChorusSyncEnabled);
    v ("chorusSyncDivision", t.masterChorusSyncDivision, Choice { PartNames::syncDivisions() });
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

    void operator() (const char* key, bool value) const { object.setProperty (keyWithPrefix (key, master), value); }
    void operator() (const char* key, float value) const { object.setProperty (keyWithPrefix (key, master), (double) value); }
    void operator() (const char* key, int index, Choice choice) const
    {
        object.setProperty (keyWithPrefix (key, master), PartNames::nameAt (choice.names, index));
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

    void operator() (const char* key, bool& member) const
    {
        if (auto* v = find (key))
            member = (bool) *v;
    }

    void operator() (const char* key, float& member) const
    {
        if (auto* v = find (key))
            member = JsonValues::toFloat (*v);
    }

    void operator() (const char* key, int& member, Choice choice) const
    {
        if (auto* v = find (key))
        {
            const auto index = choice.olderNames ? PartNames::chorusTypeIndex (v->toString())
                                                 : PartNames::indexOf (choice.names, v->toString());
            if (index >= 0)
                member = index;
        }
    }
};
} // namespace EffectBlockJson
