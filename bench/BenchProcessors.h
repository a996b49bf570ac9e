#pragma once

#include "processor/VeskSamplerAudioProcessor.h"

#include <functional>
#include <memory>

// A processor whose empty template got `parts` stock parts, with part 1 selected. `edit`, when
// given, changes the template further inside the same edit scope.
inline std::unique_ptr<VeskSamplerAudioProcessor> benchProcessorWithParts (int parts,
                                                                           std::function<void (GenerativeEngine&)> edit = {})
{
    auto p = std::make_unique<VeskSamplerAudioProcessor>();
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        for (int i = 0; i < parts; ++i)
            p->getEngine().addPart();
        if (edit)
            edit (p->getEngine());
    }
    p->selectPart (0);
    return p;
}
