#pragma once

#include "processor/TemplateSession.h"
#include "processor/VeskSamplerAudioProcessor.h"

// Which effects run: the full load, and the same with stages taken away, so that the difference
// between two rows is what those stages cost.
enum Effects
{
    allEffects,
    noPartReverb,
    noPartEffects,
    noEffects
};

// The demo template grown to 15 parts (copies of its bell, pad, drums and bass, each with its
// instrument on its own channel), every part through its reverb, delay and chorus, the master
// reverb and delay on (fewer effects for the comparison rows). False, with the reason in error,
// when the demo does not load.
inline bool loadFullDemo (VeskSamplerAudioProcessor& p, Effects effects, juce::String& error)
{
    if (! p.openTemplateFile (juce::File (VESK_DEMO_DIR).getChildFile ("VESK Demo.vtp"), error, false))
        return false;
    p.getEngine().random.setSeed (42);

    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (p);
        auto& engine = p.getEngine();
        const auto demoParts = (int) engine.tmpl->parts.size();
        if (demoParts == 0)
        {
            error = "the demo has no parts";
            return false;
        }

        while ((int) engine.tmpl->parts.size() < 15)
        {
            const auto source = (int) engine.tmpl->parts.size() % demoParts;
            if (! engine.duplicatePart (source))
            {
                error = "could not add part " + juce::String (engine.tmpl->parts.size() + 1);
                return false;
            }

            auto& copy = engine.tmpl->parts.back();
            const auto channel = copy.midiChannel;
            if (! p.getSampler().loadInstrumentForChannel (channel, copy.instrument, error))
                return false;
            p.getTemplateSession().setChannelInstrumentPath (channel, copy.instrument.getFullPathName());
        }

        for (auto& part : engine.tmpl->parts)
        {
            part.reverbEnabled = effects == allEffects;
            part.delayEnabled = effects <= noPartReverb;
            part.chorusEnabled = effects <= noPartReverb;
            part.gainDb = -12.0f;
        }

        engine.tmpl->masterReverbEnabled = effects != noEffects;
        engine.tmpl->masterDelayEnabled = effects != noEffects;
    }

    p.pushSelectedPartToParameters();
    return true;
}
