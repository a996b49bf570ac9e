#pragma once

#include "clap/ClapEvents.h"
#include "clap/ClapInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

// The processor's host parameters as the plug-in interface shows them: plain values over each
// parameter's own range (a choice's index, a switch's 0 or 1), ids worked out from the parameter
// ID strings so that a saved project's automation finds its parameter in every build, and the
// value texts the VST3 shows. Edits made in the editor are queued here and reach the host as
// gesture and value events from the next process or flush.
class ClapParams final : public ClapEvents::ParameterTarget,
                         private juce::AudioProcessorListener
{
public:
    explicit ClapParams (juce::AudioProcessor& processor);
    ~ClapParams() override;

    // The id of a parameter ID string: its 32-bit FNV-1a hash, moved off the invalid id.
    static clap_id idFor (const juce::String& parameterId) noexcept;

    uint32_t count() const noexcept { return (uint32_t) entries.size(); }
    bool getInfo (uint32_t index, clap_param_info& info) const;
    bool getValue (clap_id id, double& value) const;
    bool valueToText (clap_id id, double value, char* text, uint32_t capacity) const;
    bool textToValue (clap_id id, const char* text, double& value) const;

    // A value event from the host: unknown ids and values that are not finite are ignored, values
    // outside the range are clamped. Runs on the audio thread (or the main thread in a flush).
    void setParameterFromHost (clap_id id, double value) override;

    // Sends the editor's queued gestures and values to the host's output list.
    void sendQueuedEdits (const clap_output_events* out) noexcept;
    // Called with the host's parameter extension so that edits made while the host is not
    // processing ask for a flush.
    void setHostParams (const clap_host* host, const clap_host_params* params) noexcept;

private:
    struct Entry
    {
        clap_id id;
        juce::RangedAudioParameter* parameter;
        int processorIndex;
    };

    struct Edit
    {
        enum Kind : uint16_t { gestureBegin, valueChange, gestureEnd } kind;
        int entry;
        double value;
    };

    const Entry* find (clap_id id) const noexcept;
    double plainValue (const Entry& entry, float normalised) const noexcept;
    juce::String textFor (const Entry& entry, double plain) const;
    void queue (Edit::Kind kind, int processorIndex, float normalised);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    std::vector<Entry> entries;            // in host order
    std::vector<int> entryOfProcessorIndex; // -1 for a processor parameter the host does not see
    std::vector<std::pair<clap_id, int>> byId; // sorted by id

    static constexpr int editCapacity = 1024;
    juce::SpinLock writers;
    juce::AbstractFifo editFifo { editCapacity };
    std::array<Edit, editCapacity> edits {};

    std::atomic<const clap_host*> host { nullptr };
    std::atomic<const clap_host_params*> hostParams { nullptr };
};
