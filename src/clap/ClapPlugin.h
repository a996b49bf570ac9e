#pragma once

#include "clap/ClapEvents.h"
#include "clap/ClapGui.h"
#include "clap/ClapInterface.h"
#include "clap/ClapParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// One plug-in instance: the interface's plug-in object around one audio processor, made by the
// given function when the host initialises the instance. The host's calls come in through the
// function tables in ClapPlugin.cpp; calls out of order (processing before activation, a second
// activation, destruction while active) are refused or put in order, never trusted.
class ClapPlugin final
{
public:
    using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

    ClapPlugin (const clap_host* host, const clap_plugin_descriptor* descriptor, ProcessorFactory makeProcessor);
    ~ClapPlugin();

    // What the host holds; destroying it through the table deletes this object.
    const clap_plugin* plugin() const noexcept { return &clap; }
    static ClapPlugin* from (const clap_plugin* plugin) noexcept;

    // The processor, once the instance is initialised (for the benchmarks).
    juce::AudioProcessor* getProcessor() const noexcept { return processor.get(); }

    // The interface's calls, one for one.
    bool init();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap_process_status process (const clap_process* process);
    const void* getExtension (const char* id) const;

    uint32_t audioPortCount (bool isInput) const;
    bool audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info* info) const;
    uint32_t notePortCount (bool isInput) const;
    bool notePortInfo (uint32_t index, bool isInput, clap_note_port_info* info) const;
    ClapParams* getParams() const noexcept { return params.get(); }
    void flush (const clap_input_events* in, const clap_output_events* out);
    bool saveState (const clap_ostream* stream);
    bool loadState (const clap_istream* stream);
    ClapGui* getGui() const noexcept { return gui.get(); }
    uint32_t latency() const;
    uint32_t tail() const;
    bool setRenderMode (clap_plugin_render_mode mode);

private:
    static void silence (const clap_process& process) noexcept;

    clap_plugin clap {};
    const clap_host* host;
    ProcessorFactory makeProcessor;

    juce::ScopedJuceInitialiser_GUI framework;
    juce::SharedResourcePointer<ClapMessageThread> messageThread;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ClapParams> params;
    std::unique_ptr<ClapGui> gui;

    ClapEvents::Transport transport;
    juce::MidiBuffer midi;
    bool initialised = false, active = false, processing = false, offline = false;
    uint32_t maxFrames = 0;
    double sampleRate = 0.0;
};
