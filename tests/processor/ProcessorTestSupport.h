#pragma once

#include "processor/ParameterIds.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <memory>

namespace ProcessorTest
{
// Sets a host parameter to a plain value, as a host or the editor would.
inline void setPlain (VeskSamplerAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.parameters.getParameter (id);
    if (parameter == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float plain (const VeskSamplerAudioProcessor& p, const juce::String& id)
{
    return p.parameters.getRawParameterValue (id)->load();
}

// A processor whose empty template got `parts` stock parts, with part 1 shown.
inline std::unique_ptr<VeskSamplerAudioProcessor> withParts (int parts)
{
    auto p = std::make_unique<VeskSamplerAudioProcessor>();
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        for (int i = 0; i < parts; ++i)
            p->getEngine().addPart();
    }
    p->selectPart (0);
    p->syncGlobalParametersFromTemplate();
    return p;
}

inline GenerativePart& part (VeskSamplerAudioProcessor& p, int index)
{
    return p.getEngine().tmpl->parts[(size_t) index];
}
} // namespace ProcessorTest
