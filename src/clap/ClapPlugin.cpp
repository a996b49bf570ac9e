/*
 * Connects a JUCE processor to the CLAP C interface. Callbacks in the function tables recover the
 * instance from plugin_data and forward to a method, answering with zero, false, null or an error
 * when there is none. init builds the processor, parameters and GUI, activate prepares the
 * processor for a rate and block size, process renders, and deactivate releases it again. The
 * initialised, active and processing flags turn away calls that come in the wrong state. Within a
 * block, the transport is updated first, then events are decoded, audio is rendered, and queued
 * parameter edits go back to the host.
 */
#include "clap/ClapPlugin.h"

#include "clap/ClapState.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
ClapPlugin* self (const clap_plugin* p) noexcept { return ClapPlugin::from (p); }

// ---- extensions: each a table of functions that find the instance and call it -----------------
const clap_plugin_audio_ports audioPorts {
    [] (const clap_plugin* p, bool isInput) -> uint32_t { auto* s = self (p); return s != nullptr ? s->audioPortCount (isInput) : 0; },
    [] (const clap_plugin* p, uint32_t index, bool isInput, clap_audio_port_info* info)
    { auto* s = self (p); return s != nullptr && s->audioPortInfo (index, isInput, info); },
};

const clap_plugin_note_ports notePorts {
    [] (const clap_plugin* p, bool isInput) -> uint32_t { auto* s = self (p); return s != nullptr ? s->notePortCount (isInput) : 0; },
    [] (const clap_plugin* p, uint32_t index, bool isInput, clap_note_port_info* info)
    { auto* s = self (p); return s != nullptr && s->notePortInfo (index, isInput, info); },
};

// Returns null both for a missing instance and for one without parameters, so the callbacks below
// need a single test: the count is then 0 and the other queries fail.
ClapParams* paramsOf (const clap_plugin* p) noexcept
{
    auto* s = self (p);
    return s != nullptr ? s->getParams() : nullptr;
}

// The entries are positional and must stay in the order of the CLAP struct. Flush goes to the
// plug-in and not to the parameter object, because it depends on whether processing is running.
const clap_plugin_params parameters {
    [] (const clap_plugin* p) -> uint32_t { auto* params = paramsOf (p); return params != nullptr ? params->count() : 0; },
    [] (const clap_plugin* p, uint32_t index, clap_param_info* info)
    { auto* params = paramsOf (p); return params != nullptr && info != nullptr && params->getInfo (index, *info); },
    [] (const clap_plugin* p, clap_id id, double* value)
    { auto* params = paramsOf (p); return params != nullptr && value != nullptr && params->getValue (id, *value); },
    [] (const clap_plugin* p, clap_id id, double value, char* text, uint32_t capacity)
    { auto* params = paramsOf (p); return params != nullptr && params->valueToText (id, value, text, capacity); },
    [] (const clap_plugin* p, clap_id id, const char* text, double* value)
    { auto* params = paramsOf (p); return params != nullptr && value != nullptr && params->textToValue (id, text, *value); },
    [] (const clap_plugin* p, const clap_input_events* in, const clap_output_events* out)
    { if (auto* s = self (p)) s->flush (in, out); },
};

const clap_plugin_state state {
    [] (const clap_plugin* p, const clap_ostream* stream) { auto* s = self (p); return s != nullptr && s->saveState (stream); },
    [] (const clap_plugin* p, const clap_istream* stream) { auto* s = self (p); return s != nullptr && s->loadState (stream); },
};

// Like paramsOf(), folds a missing instance and a missing GUI into one null, which makes the GUI
// callbacks return false or do nothing.
ClapGui* guiOf (const clap_plugin* p) noexcept
{
    auto* s = self (p);
    return s != nullptr ? s->getGui() : nullptr;
}

const clap_plugin_gui guiExtension {
    [] (const clap_plugin* p, const char* api, bool isFloating) { auto* g = guiOf (p); return g != nullptr && g->isApiSupported (api, isFloating); },
    [] (const clap_plugin* p, const char** api, bool* isFloating)
    {
        // Names X11 embedding as the preferred choice, provided the GUI supports it; otherwise the
        // host's two variables are left untouched.
        auto* g = guiOf (p);
        if (g == nullptr || api == nullptr || isFloating == nullptr || ! g->isApiSupported (CLAP_WINDOW_API_X11, false))
            return false;
        *api = CLAP_WINDOW_API_X11;
        *isFloating = false;
        return true;
    },
    [] (const clap_plugin* p, const char* api, bool isFloating) { auto* g = guiOf (p); return g != nullptr && g->create (api, isFloating); },
    [] (const clap_plugin* p) { if (auto* g = guiOf (p)) g->destroy(); },
    // The window system's own scale applies.
    [] (const clap_plugin*, double) { return false; },
    [] (const clap_plugin* p, uint32_t* w, uint32_t* h) { auto* g = guiOf (p); return g != nullptr && w != nullptr && h != nullptr && g->getSize (*w, *h); },
    [] (const clap_plugin* p) { auto* g = guiOf (p); return g != nullptr && g->canResize(); },
    [] (const clap_plugin* p, clap_gui_resize_hints* hints) { auto* g = guiOf (p); return g != nullptr && hints != nullptr && g->getResizeHints (*hints); },
    [] (const clap_plugin* p, uint32_t* w, uint32_t* h) { auto* g = guiOf (p); return g != nullptr && w != nullptr && h != nullptr && g->adjustSize (*w, *h); },
    [] (const clap_plugin* p, uint32_t w, uint32_t h) { auto* g = guiOf (p); return g != nullptr && g->setSize (w, h); },
    [] (const clap_plugin* p, const clap_window* window) { auto* g = guiOf (p); return g != nullptr && g->setParent (window); },
    // Embedded only: there is no floating window to keep above another.
    [] (const clap_plugin*, const clap_window*) { return false; },
    [] (const clap_plugin*, const char*) {},
    [] (const clap_plugin* p) { auto* g = guiOf (p); return g != nullptr && g->show(); },
    [] (const clap_plugin* p) { auto* g = guiOf (p); return g != nullptr && g->hide(); },
};

// Timer ticks are passed to the GUI, and so are file descriptor events below; without a GUI they
// are dropped.
const clap_plugin_timer_support timerSupport {
    [] (const clap_plugin* p, clap_id timer) { if (auto* g = guiOf (p)) g->onTimer (timer); },
};

const clap_plugin_posix_fd_support fdSupport {
    [] (const clap_plugin* p, int fd, clap_posix_fd_flags_t) { if (auto* g = guiOf (p)) g->onFd (fd); },
};

const clap_plugin_latency latencyExtension {
    [] (const clap_plugin* p) -> uint32_t { auto* s = self (p); return s != nullptr ? s->latency() : 0; },
};

const clap_plugin_tail tailExtension {
    [] (const clap_plugin* p) -> uint32_t { auto* s = self (p); return s != nullptr ? s->tail() : 0; },
};

// The first entry answers whether the plug-in has a hard realtime requirement. False tells the
// host that it may render offline.
const clap_plugin_render render {
    [] (const clap_plugin*) { return false; },
    [] (const clap_plugin* p, clap_plugin_render_mode mode) { auto* s = self (p); return s != nullptr && s->setRenderMode (mode); },
};
} // namespace

//==============================================================================
ClapPlugin::ClapPlugin (const clap_host* h, const clap_plugin_descriptor* descriptor, ProcessorFactory factory)
    : host (h), makeProcessor (std::move (factory))
{
    clap.desc = descriptor;
    // The link that from() follows back from the C struct to this object; the callbacks below
    // depend on it.
    clap.plugin_data = this;
    clap.init = [] (const clap_plugin* p) { auto* s = self (p); return s != nullptr && s->init(); };
    // Deletes the object itself, so the instance has to be allocated with new and the host must
    // not use the pointer afterwards.
    clap.destroy = [] (const clap_plugin* p) { delete self (p); };
    clap.activate = [] (const clap_plugin* p, double rate, uint32_t minFrameCount, uint32_t maxFrameCount)
    { auto* s = self (p); return s != nullptr && s->activate (rate, minFrameCount, maxFrameCount); };
    clap.deactivate = [] (const clap_plugin* p) { if (auto* s = self (p)) s->deactivate(); };
    clap.start_processing = [] (const clap_plugin* p) { auto* s = self (p); return s != nullptr && s->startProcessing(); };
    clap.stop_processing = [] (const clap_plugin* p) { if (auto* s = self (p)) s->stopProcessing(); };
    clap.reset = [] (const clap_plugin* p) { if (auto* s = self (p)) s->reset(); };
    clap.process = [] (const clap_plugin* p, const clap_process* process) -> clap_process_status
    {
        auto* s = self (p);
        return s != nullptr ? s->process (process) : CLAP_PROCESS_ERROR;
    };
    clap.get_extension = [] (const clap_plugin* p, const char* id) -> const void*
    {
        auto* s = self (p);
        return s != nullptr ? s->getExtension (id) : nullptr;
    };
    clap.on_main_thread = [] (const clap_plugin*) {};
}

ClapPlugin::~ClapPlugin()
{
    // A host that destroys an active instance gets the steps it skipped.
    deactivate();
    // The order matters: the GUI and the parameters were built on a reference to the processor,
    // and the parameters' destructor unregisters its listener from it, so the processor goes last.
    gui = nullptr;
    params = nullptr;
    processor = nullptr;
    // From here on from() returns null for this struct.
    clap.plugin_data = nullptr;
}

ClapPlugin* ClapPlugin::from (const clap_plugin* p) noexcept
{
    return p != nullptr ? static_cast<ClapPlugin*> (p->plugin_data) : nullptr;
}

// Does the work that needs the host, which CLAP does not allow a plug-in to call before init. A
// second call after a success is refused, and if the factory yields no processor the instance
// stays uninitialised.
bool ClapPlugin::init()
{
    if (initialised || host == nullptr)
        return false;
    processor = makeProcessor();
    if (processor == nullptr)
        return false;
    processor->setPlayHead (&transport);
    params = std::make_unique<ClapParams> (*processor);
    // The host may lack the parameter extension; a null is passed on then, and edits wait for the
    // next process call without a flush being requested.
    if (host->get_extension != nullptr)
        params->setHostParams (host, static_cast<const clap_host_params*> (host->get_extension (host, CLAP_EXT_PARAMS)));
    gui = std::make_unique<ClapGui> (*host, *processor);
    // Set once everything exists, since flush, the state calls, latency and activate take it as
    // proof that the processor can be used.
    initialised = true;
    return true;
}

bool ClapPlugin::activate (double rate, uint32_t, uint32_t frames)
{
    // The upper limit on frames is there because JUCE takes block sizes as int. An instance that
    // is already active has to be deactivated before it can take a new rate or size.
    if (! initialised || active || ! std::isfinite (rate) || rate <= 0.0 || frames == 0
        || frames > (uint32_t) std::numeric_limits<int>::max())
        return false;
    sampleRate = rate;
    maxFrames = frames;
    // No inputs and two outputs. Layout, rate and render mode are set before prepareToPlay, so the
    // processor can consult them while it prepares.
    processor->setPlayConfigDetails (0, 2, rate, (int) frames);
    processor->setNonRealtime (offline);
    processor->prepareToPlay (rate, (int) frames);
    transport.setSampleRate (rate);
    transport.clear();
    // The MIDI buffer is reserved here, ahead of the process calls that fill it.
    ClapEvents::reserve (midi);
    active = true;
    return true;
}

void ClapPlugin::deactivate()
{
    // Makes repeated calls do nothing, which the destructor relies on: it calls this whether or
    // not the host already has. It also covers an instance that never got a processor, as active
    // is set in activate() after the initialised check.
    if (! active)
        return;
    stopProcessing();
    processor->releaseResources();
    active = false;
}

bool ClapPlugin::startProcessing()
{
    if (! active)
        return false;
    // While this is set, flush() does nothing and leaves parameter traffic to process().
    processing = true;
    return true;
}

void ClapPlugin::stopProcessing()
{
    processing = false;
}

void ClapPlugin::reset()
{
    if (active)
        processor->reset();
}

// Zeroes the channels the host supplied, for calls that cannot be rendered. Missing port arrays,
// ports without 32-bit data and null channels are skipped.
void ClapPlugin::silence (const clap_process& p) noexcept
{
    if (p.audio_outputs == nullptr)
        return;
    for (uint32_t port = 0; port < p.audio_outputs_count; ++port)
    {
        auto& out = p.audio_outputs[port];
        if (out.data32 == nullptr)
            continue;
        for (uint32_t ch = 0; ch < out.channel_count; ++ch)
            if (out.data32[ch] != nullptr)
                std::memset (out.data32[ch], 0, sizeof (float) * p.frames_count);
        // One bit per channel; all bits set tells the host that each channel holds a single value
        // throughout, which is true after the zeroing.
        out.constant_mask = ~uint64_t (0);
    }
}

clap_process_status ClapPlugin::process (const clap_process* p)
{
    if (p == nullptr)
        return CLAP_PROCESS_ERROR;

    const auto frames = p->frames_count;
    auto* out = p->audio_outputs_count >= 1 ? p->audio_outputs : nullptr;
    // The tests run left to right, so each pointer is checked before it is followed. A block
    // longer than maxFrames is refused because the processor was prepared for no more than that.
    const auto usable = active && frames <= maxFrames && out != nullptr && out->data32 != nullptr && out->channel_count >= 2
                        && out->data32[0] != nullptr && out->data32[1] != nullptr;
    if (! usable)
    {
        silence (*p);
        return CLAP_PROCESS_ERROR;
    }

    // Comes before decoding, which is handed the same transport object. Without host transport it
    // is cleared, so the last block's position is not carried on.
    if (p->transport != nullptr)
        transport.set (*p->transport);
    else
        transport.clear();

    // A block without frames still carries parameter events and can take queued edits. It passes
    // no MIDI buffer and returns before any audio is rendered.
    if (frames == 0)
    {
        ClapEvents::decode (p->in_events, 1, nullptr, params.get(), &transport);
        params->sendQueuedEdits (p->out_events);
        return CLAP_PROCESS_CONTINUE;
    }

    // The buffer is a member reused from block to block; without this the previous block's events
    // would play again.
    midi.clear();
    ClapEvents::decode (p->in_events, frames, &midi, params.get(), &transport);

    // Wraps the host's own channel pointers without copying, so the processor writes straight into
    // the output. It is cleared first because there is no input and the memory may hold old
    // samples; a suspended processor therefore yields silence.
    juce::AudioBuffer<float> buffer (out->data32, 2, (int) frames);
    buffer.clear();
    if (! processor->isSuspended())
        processor->processBlock (buffer, midi);
    // The processor fills two channels; any further ones the host supplied are zeroed so they do
    // not keep stale data.
    for (uint32_t ch = 2; ch < out->channel_count; ++ch)
        if (out->data32[ch] != nullptr)
            std::memset (out->data32[ch], 0, sizeof (float) * frames);
    // Zero makes no claim that a channel is constant, which stays correct whatever was rendered.
    out->constant_mask = 0;

    // Sent after rendering, so that changes the processor made to its own parameters during this
    // block leave with it.
    params->sendQueuedEdits (p->out_events);
    return CLAP_PROCESS_CONTINUE;
}

const void* ClapPlugin::getExtension (const char* id) const
{
    if (id == nullptr)
        return nullptr;
    // The tables are constants at namespace scope: the pointers stay valid after this call and are
    // shared by all instances, with the plug-in pointer in each call selecting the right one.
    const std::pair<const char*, const void*> extensions[] {
        { CLAP_EXT_AUDIO_PORTS, &audioPorts },
        { CLAP_EXT_NOTE_PORTS, &notePorts },
        { CLAP_EXT_PARAMS, &parameters },
        { CLAP_EXT_STATE, &state },
        { CLAP_EXT_GUI, &guiExtension },
        { CLAP_EXT_TIMER_SUPPORT, &timerSupport },
        { CLAP_EXT_POSIX_FD_SUPPORT, &fdSupport },
        { CLAP_EXT_LATENCY, &latencyExtension },
        { CLAP_EXT_TAIL, &tailExtension },
        { CLAP_EXT_RENDER, &render },
    };
    for (const auto& [name, extension] : extensions)
        if (std::strcmp (id, name) == 0)
            return extension;
    // Null tells the host that the extension is not supported.
    return nullptr;
}

uint32_t ClapPlugin::audioPortCount (bool isInput) const
{
    return isInput ? 0 : 1;
}

bool ClapPlugin::audioPortInfo (uint32_t index, bool isInput, clap_audio_port_info* info) const
{
    if (isInput || index != 0 || info == nullptr)
        return false;
    *info = {};
    info->id = 0;
    // The struct was zeroed above and the copy stops one byte short, so the name is terminated
    // even if it is made longer.
    std::strncpy (info->name, "Output", sizeof (info->name) - 1);
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = 2;
    info->port_type = CLAP_PORT_STEREO;
    // Says that no input port shares its buffer with this output, as there are no audio inputs.
    info->in_place_pair = CLAP_INVALID_ID;
    return true;
}

uint32_t ClapPlugin::notePortCount (bool isInput) const
{
    return isInput ? 1 : 0;
}

bool ClapPlugin::notePortInfo (uint32_t index, bool isInput, clap_note_port_info* info) const
{
    if (! isInput || index != 0 || info == nullptr)
        return false;
    *info = {};
    info->id = 0;
    // Both dialects are accepted, with CLAP's own note events preferred.
    info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
    info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
    std::strncpy (info->name, "Notes", sizeof (info->name) - 1);
    return true;
}

void ClapPlugin::flush (const clap_input_events* in, const clap_output_events* out)
{
    // During processing, process() already decodes the parameter events and empties the edit
    // queue. Running here as well would put a second reader on a queue built for one.
    if (! initialised || processing)
        return;
    // Decodes with neither a MIDI buffer nor a transport, leaving the parameters as the target.
    ClapEvents::decode (in, 1, nullptr, params.get(), nullptr);
    params->sendQueuedEdits (out);
}

bool ClapPlugin::saveState (const clap_ostream* stream)
{
    if (! initialised)
        return false;
    juce::MemoryBlock data;
    processor->getStateInformation (data);
    return ClapState::writeAll (stream, data.getData(), data.getSize());
}

bool ClapPlugin::loadState (const clap_istream* stream)
{
    juce::MemoryBlock data;
    // The checks run in order, so the stream is not read before init, and the processor keeps its
    // present state if reading fails. The size limit is needed because setStateInformation takes
    // an int.
    if (! initialised || ! ClapState::readAll (stream, data) || data.getSize() > (size_t) std::numeric_limits<int>::max())
        return false;
    processor->setStateInformation (data.getData(), (int) data.getSize());
    return true;
}

uint32_t ClapPlugin::latency() const
{
    // A negative latency would wrap to a huge unsigned number, so it is raised to 0 first.
    return initialised ? (uint32_t) juce::jmax (0, processor->getLatencySamples()) : 0;
}

uint32_t ClapPlugin::tail() const
{
    // As the VST3 reports it: none, endless, or the processor's seconds at the current rate.
    if (! initialised)
        return 0;
    const auto seconds = processor->getTailLengthSeconds();
    // Before activation there is no rate from the host, so the processor's own is used; if that is
    // 0, the tail is reported as none.
    const auto rate = active ? sampleRate : processor->getSampleRate();
    if (seconds <= 0.0 || rate <= 0.0)
        return 0;
    if (std::isinf (seconds))
        return UINT32_MAX;
    // UINT32_MAX stands for an endless tail, so a finite one is capped one below it. A tail of 2.5
    // seconds at 48000 Hz gives 120000 samples.
    return (uint32_t) juce::jmin ((double) (UINT32_MAX - 1), std::round (seconds * rate));
}

bool ClapPlugin::setRenderMode (clap_plugin_render_mode mode)
{
    if (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE)
        return false;
    // Remembered as well as applied: a mode chosen before init reaches the processor when
    // activate() passes it on.
    offline = mode == CLAP_RENDER_OFFLINE;
    if (initialised)
        processor->setNonRealtime (offline);
    return true;
}
