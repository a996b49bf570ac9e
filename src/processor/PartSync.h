#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <set>
#include <utility>
#include <vector>

class ChannelStrip;
class GenerativeEngine;
struct GenerativeTemplate;
class HostTransport;
class SamplerEngine;

// Keeps the host parameters and the template in step: the per-part parameters show the selected
// part (or, for the effect parameters, the master effects), and what moves in them is copied into
// that part; the global parameters drive the key, tempo, meter and gains; every part's settings
// reach the sampler and its strips.
//
// Threads: applyParametersInBlock runs on the audio thread every block, applyParametersToEngine on
// the message thread before the template is read; both only try the part-sync lock and copy
// nothing into a part while the lock is held or the parameters are being pushed. Everything else
// runs on the message thread, except that a host may move the selected-part parameter from any
// thread.
class PartSync : private juce::AudioProcessorValueTreeState::Listener,
                 private juce::AsyncUpdater
{
public:
    // Binds the parameters of the layout and follows the selected-part parameter.
    PartSync (juce::AudioProcessorValueTreeState& parameters, GenerativeEngine& engine, SamplerEngine& sampler,
              ChannelStrip& masterStrip, const HostTransport& transport);
    ~PartSync() override;

    // Copies the parameters into the selected part (only what moved since it was last shown, and
    // only when the part-sync lock is free at once), the template's tempo, meter and key, and
    // every part's settings into the sampler and the strips.
    void applyParametersToEngine();

    // The block's form of the above. In a quiet block (the transport stopped and the last block's
    // output silent) the sampler and the strips keep what the last quiet block gave them when
    // nothing they are made from moved since: no parameter, no edit of the template, not the
    // selected part, the master freeze, the tempo or the meter. The first quiet block after a
    // sounding or playing one gives them everything.
    void applyParametersInBlock (bool quiet);

    // Counts the changes of the engine's template: those the parameters make here (on either
    // thread) and those the owner reports (its edits, which hold processing off). Any thread.
    void noteTemplateChanged() noexcept { templateRevision.fetch_add (1); }
    juce::uint32 getTemplateRevision() const noexcept { return templateRevision.load(); }

    // A copy of the template holding what the parameters say, as the next block would copy it
    // into the engine's template (which this leaves alone). Message thread.
    GenerativeTemplate templateWithParameters();

    // Shows the selected part (or the master effects) in the parameters.
    void pushSelectedPartToParameters();

    void selectPart (int index);
    int getSelectedPartIndex() const;

    // Called on the message thread just before the parameters show another part (or turn between
    // a part's effects and the master effects), while they still hold what they showed.
    void setBeforeShowingAnotherPart (std::function<void()> callback) { beforeShowingAnotherPart = std::move (callback); }
    int getSelectedPartChannel() const;

    // Shows the template's key, mode, tempo and meter in the global parameters.
    void syncGlobalParametersFromTemplate();

    void setMasterFxEditing (bool shouldEditMaster);
    bool isMasterFxEditing() const noexcept { return masterFxEditing.load(); }

    // The master reverb's freeze switch, which the parameter shows only in master-FX mode.
    void setMasterReverbFreeze (bool frozen) noexcept { masterReverbFreeze.store (frozen); }
    bool isMasterReverbFrozen() const noexcept { return masterReverbFreeze.load(); }

    // A parameter that shows the selected part (or the master effects) once it was first shown.
    bool isPartParameter (const juce::String& parameterId) const;

    // Held by the message thread while it copies between the selected part and the parameters;
    // the audio thread only tries it.
    const juce::CriticalSection& getPartSyncLock() const noexcept { return partSyncLock; }

    // Writes the key parameters; nothing when the layout has none.
    void setKey (int root, int mode);

    // A parameter write of the processor's own: neither recorded as automation nor taken as the
    // user's override of a lane. With intoPart false the next copy into the part skips it too.
    void writeOwnParameter (const juce::String& id, float plainValue, bool intoPart);

    // While the parameters show a part (or take the processor's own writes), their moves are no
    // user's.
    bool isPushingParameters() const noexcept { return pushingParameters.load(); }

    // A parameter's real value by id; 0 for an id the layout lacks.
    float parameterValue (const juce::String& id) const { return findParameter (id).get(); }

    // The tempo parameter's value: the template's own tempo, whatever the host's.
    float getTempoParameter() const noexcept { return tempoParam.get(); }

private:
    // One parameter, found once: its object and its real value.
    struct ParameterRef
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* value = nullptr;

        float get() const noexcept { return value != nullptr ? value->load() : 0.0f; }
    };

    ParameterRef findParameter (const juce::String& id) const;

    // Writes a plain value through the parameter's range and tells the host and every listener.
    static void setParameterValue (const ParameterRef& ref, float plainValue);

    void bindParameters();
    // Copies what moved into the template (the lock tried) and reports whether the template changed.
    bool applyParametersToTemplate();
    void applyTemplateToSamplerAndStrips();
    // Whether anything was copied.
    bool copyMovedPartParameters (GenerativeTemplate& t, int index, bool commit);
    std::pair<int, int> meterToApply() const;
    void applyPartToSampler (int index);
    void applyMasterStrip();

    // The selected-part parameter moved without selectPart: show the new part.
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;

    juce::AudioProcessorValueTreeState& parameters;
    GenerativeEngine& engine;
    SamplerEngine& sampler;
    ChannelStrip& masterStrip;
    const HostTransport& transport;

    juce::CriticalSection partSyncLock;
    std::atomic<bool> pushingParameters { false };
    std::set<juce::String> partParameterIds;
    std::atomic<bool> masterFxEditing { false };
    std::atomic<bool> masterReverbFreeze { false };

    struct Bound
    {
        ParameterRef ref;
        float lastSeen = 0.0f; // the value the parameter had when the part was last shown or read
    };
    std::vector<Bound> partBindings;   // the per-part table, in table order
    std::vector<Bound> effectBindings; // the 21 effect parameters and the freeze
    std::array<Bound, 5> lookAheadBindings;
    int shownPartIndex = -1;  // the part the parameters show; guarded by partSyncLock
    bool shownMaster = false; // the effect parameters show the master effects

    std::function<void()> beforeShowingAnotherPart;

    std::atomic<juce::uint32> templateRevision { 0 };

    // What the sampler and the strips were last given from in a block. Audio thread only.
    struct BlockInputs
    {
        juce::uint32 revision = 0;
        int selectedPart = -1;
        bool masterFreeze = false;
        double tempo = 0.0;
        int meterNumerator = 0, meterDenominator = 0;

        bool operator== (const BlockInputs& o) const noexcept
        {
            return revision == o.revision && selectedPart == o.selectedPart && masterFreeze == o.masterFreeze
                   && tempo == o.tempo && meterNumerator == o.meterNumerator && meterDenominator == o.meterDenominator;
        }
    };
    BlockInputs lastBlockInputs;
    bool lastBlockQuiet = false; // the last block was quiet and gave the sampler and strips everything

    ParameterRef masterGainParam, keyRootParam, keyModeParam, tempoParam, meterParam, selectedPartParam;

    JUCE_DECLARE_NON_COPYABLE (PartSync)
};
