#pragma once

#include "engine/GenerativePart.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

class GenerativeEngine;
class SamplerEngine;
class TemplateSession;

// Adding, removing, duplicating and reordering the template's parts, and replacing a part's rule
// tables and drum settings. Part i plays on channel i + 1, so every operation keeps the sampler's
// channels, the per-channel instrument paths and the running state ramps in step with the part
// list. Each refusal is a plain false with nothing changed.
//
// Message thread; the caller holds the edit scope, so no block runs meanwhile.
class PartListOperations
{
public:
    struct Hooks
    {
        std::function<int()> selectedPartIndex;
        std::function<float()> selectedPartValue;    // the selected-part parameter as it stands (1-based)
        std::function<void (int index)> selectPart;  // writes the selected-part parameter and shows the part
        std::function<void()> clearUndoHistory;
        // Entry j: the new index of old part j, -1 when it went.
        std::function<void (const std::vector<int>& newIndexOfOld)> renumberRamps;
    };

    PartListOperations (GenerativeEngine& engine, SamplerEngine& sampler, TemplateSession& session,
                        const juce::CriticalSection& partSyncLock, Hooks hooks);

    bool addPart (bool drum);
    bool removePart (int partNumber);    // 1-based
    bool duplicatePart (int partNumber); // 1-based
    bool movePart (int from, int to);    // 1-based positions
    bool applyPartOrder (const std::vector<int>& order); // entry k: the old index of the part at k

    // A folder is Auto-Mapped onto the channel, a file loaded by its extension; synchronous.
    bool loadInstrumentPathOnChannel (const juce::String& path, int channel);

    bool setPartRules (int partIndex, const PartRules& rules);
    void setPartDrumSettings (int partIndex, int steps, int resolution, float swing, int swingUnit);
    void setPartDrumLanes (int partIndex, std::vector<DrumLane>&& lanes);

private:
    int partCount() const;
    void fadeOutAllChannels();

    GenerativeEngine& engine;
    SamplerEngine& sampler;
    TemplateSession& session;
    const juce::CriticalSection& partSyncLock;
    Hooks hooks;
};
