#pragma once

#include "editor/rules/DrumCallOuts.h"

#include "processor/VeskSamplerAudioProcessor.h"

namespace vesk::rules
{
// The Drum part a call-out opened for. Its choices and edits act only while that part is still the
// selected one: another part selected, a new template or a change of the part list sends a held
// lane number elsewhere.
struct HeldDrumPart
{
    explicit HeldDrumPart (DrumCallOutHost& host)
        : index (host.drumPartIndex()),
          templateGeneration (host.drumProcessor().getTemplateGeneration()),
          layoutGeneration (host.drumProcessor().getPartLayoutGeneration())
    {
    }

    bool isStillSelected (DrumCallOutHost& host) const
    {
        auto& p = host.drumProcessor();
        return index >= 0 && host.drumPartIndex() == index && p.getTemplateGeneration() == templateGeneration
            && p.getPartLayoutGeneration() == layoutGeneration;
    }

    // The key of a lane of the part, -1 for an index that names none.
    static int keyOfLane (DrumCallOutHost& host, int partIndex, int laneIndex)
    {
        auto& p = host.drumProcessor();
        const juce::ScopedLock lock (p.getPartSyncLock());
        const auto& lanes = p.getPartClamped (partIndex).drumLanes;
        return juce::isPositiveAndBelow (laneIndex, (int) lanes.size()) ? lanes[(size_t) laneIndex].key : -1;
    }

    int index;
    juce::uint32 templateGeneration, layoutGeneration;
};
} // namespace vesk::rules
