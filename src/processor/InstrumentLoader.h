#pragma once

#include "engine/GenerativePart.h"
#include "sampler/AutoMapping.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

class GenerativeEngine;
class SamplerEngine;
class TemplateSession;
class UndoHistory;

/*  Putting instruments on parts: a file or an Auto-Mapped folder loaded on the pool onto a part's
    channel, the kit restores that undo and redo a change of drum kit, and the part following its
    new instrument (its pitch range, a Drum part's lanes).

    A load acts, when it completes, on the part and channel it was started for. Whatever replaces
    or moves the parts supersedes the loads under way (SamplerEngine::supersedeLoads), so a
    completion never lands on a part that is no longer the one it was meant for.

    Message thread only.
*/
class InstrumentLoader
{
public:
    using LoadCallback = std::function<void (bool, const juce::StringArray&, const juce::StringArray&, const juce::String&)>;

    struct Hooks
    {
        std::function<bool()> addPart;                  // a new part, which becomes the selected one
        std::function<int()> selectedPartIndex;         // clamped to the parts
        std::function<void (int partIndex, std::vector<DrumLane>&&)> setPartDrumLanes;
        std::function<void (int partIndex, int low, int high)> setPartPitchRange;
        std::function<void()> stateChanged;             // an open editor refreshes
    };

    InstrumentLoader (GenerativeEngine& engine, SamplerEngine& sampler, TemplateSession& session, UndoHistory& undo,
                      Hooks hooks);

    void loadInstrumentAsync (const juce::File& file, LoadCallback onDone);
    void loadInstrumentFromFolderAsync (const juce::File& folder, AutoMapping::PitchSource pitchSource,
                                        AutoMapping::MappingMode mode, LoadCallback onDone);
    void restoreDrumKit (int partIndex, int channel, const juce::File& kit, std::vector<DrumLane> lanes);

    void applyInstrumentRangeToPart (int partIndex);

    /** True only when existing lanes were replaced by different ones. */
    bool fitDrumLanesToKit (int partIndex);

    void cancelAutoMapImport();
    void unloadSelectedInstrument();

    /** The path the Auto-Mapped channel held when the last Auto-Map started. */
    const juce::String& getInstrumentPathBeforeAutoMap() const noexcept { return instrumentPathBeforeAutoMap; }

    /** The lanes a Drum part with none gets for a kit: one per key, three with a starter pattern. */
    static std::vector<DrumLane> starterLanes (const std::vector<int>& keys);

private:
    int partCount() const;
    int channelOf (int partIndex) const;

    // The selected part's index, clamped to the parts; targetPart first adds a part when there is none.
    int selectedIndex() const;
    int targetPart();

    GenerativeEngine& engine;
    SamplerEngine& sampler;
    TemplateSession& session;
    UndoHistory& undo;
    Hooks hooks;
    juce::String instrumentPathBeforeAutoMap;
};
