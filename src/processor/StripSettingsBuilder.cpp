#include "processor/StripSettingsBuilder.h"

#include "engine/EffectBlockJson.h"
#include "processor/ParameterSync.h"

#include <type_traits>

namespace
{
using EffectBlockJson::EffectField;

// Stores a member of the block where it goes. Each field comes with its own member, so the
// types always match; the other pairings are never reached.
template <typename Target, typename Value>
void take (Target& target, const Value& value) noexcept
{
    if constexpr (std::is_same_v<Target, Value>)
        target = value;
    else
        jassertfalse;
}

// Takes each member of an effect block into the settings; the sync switches and divisions,
// which the strip has no place for, wait aside for the conversions. The field is a constant at
// every call, so the switch folds away.
struct Collector
{
    ChannelStripSettings s;
    bool delaySync = false, chorusSync = false;
    int delayDivision = 0, chorusDivision = 0;

    template <typename Value, typename... ChoiceNames>
    void operator() (EffectField field, const char*, const Value& value, const ChoiceNames&...) noexcept
    {
        switch (field)
        {
            case EffectField::reverbEnabled:      take (s.reverbEnabled, value); break;
            case EffectField::reverbType:         take (s.reverbType, value); break;
            case EffectField::reverbRoomSize:     take (s.reverbRoomSize, value); break;
            case EffectField::reverbDamping:      take (s.reverbDamping, value); break;
            case EffectField::reverbMix:          take (s.reverbMix, value); break;
            case EffectField::reverbDiffuseSharp: take (s.reverbDiffuseSharp, value); break;
            case EffectField::reverbBeforeDelay:  take (s.reverbBeforeDelay, value); break;
            case EffectField::delayEnabled:       take (s.delayEnabled, value); break;
            case EffectField::delayType:          take (s.delayType, value); break;
            case EffectField::delayTimeMs:        take (s.delayTimeMs, value); break;
            case EffectField::delayFeedback:      take (s.delayFeedback, value); break;
            case EffectField::delayMix:           take (s.delayMix, value); break;
            case EffectField::delaySyncEnabled:   take (delaySync, value); break;
            case EffectField::delaySyncDivision:  take (delayDivision, value); break;
            case EffectField::chorusEnabled:      take (s.chorusEnabled, value); break;
            case EffectField::chorusType:         take (s.chorusType, value); break;
            case EffectField::chorusRate:         take (s.chorusRate, value); break;
            case EffectField::chorusDepth:        take (s.chorusDepth, value); break;
            case EffectField::chorusMix:          take (s.chorusMix, value); break;
            case EffectField::chorusSyncEnabled:  take (chorusSync, value); break;
            case EffectField::chorusSyncDivision: take (chorusDivision, value); break;
        }
    }

    ChannelStripSettings finish (double tempoBpm, bool freeze) const noexcept
    {
        auto out = s;
        out.reverbFreeze = freeze;
        if (delaySync)
            out.delayTimeMs = (float) ParameterSync::syncedDelayMs (delayDivision, tempoBpm);
        if (chorusSync)
            out.chorusRate = (float) ParameterSync::syncedRateHz (chorusDivision, tempoBpm);
        return out;
    }
};
} // namespace

namespace StripSettingsBuilder
{
ChannelStripSettings fromPart (const GenerativePart& part, double tempoBpm, bool freeze) noexcept
{
    Collector c;
    EffectBlockJson::visitPart (part, c);
    return c.finish (tempoBpm, freeze);
}

ChannelStripSettings fromMaster (const GenerativeTemplate& t, double tempoBpm, bool freeze) noexcept
{
    Collector c;
    EffectBlockJson::visitMaster (t, c);
    return c.finish (tempoBpm, freeze);
}
} // namespace StripSettingsBuilder
