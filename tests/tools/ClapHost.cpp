// A small CLAP host for the tests, written on the project's own declaration of the interface: it
// loads a built plug-in file with dlopen, as a host does, runs one scenario and prints what it saw
// as one JSON object. Scenarios:
//   describe              the entry, the descriptor, the extensions, ports and every parameter
//                         (id, name, range, default, flags, texts), activation at 44100 and 48000 Hz
//   play STATE            a saved project restored, then silence, CLAP notes, their note-offs and
//                         MIDI notes, each as an RMS
//   params                parameter value events, in a block and in a flush, known and unknown
//   state STATE           state saved from one instance, after automation, through short writes
//                         and loaded into a fresh one through short reads; streams that fail or
//                         give nothing
//   two STATE             two instances of one host, notes sent to the first only
//   threads STATE         one thread processes while another changes parameters through the host's
//                         event queue and reads values and texts
//   bad                   calls out of order and malformed events
//   gui [IMAGE.ppm]       the editor embedded in an X11 window, driven by the host's fd and timer
//                         loop; with IMAGE, the window's picture is written there
//   scan-gui              the editor asked about by a host that offers no fd or timer support yet,
//                         then created once it offers them
#include "clap/ClapInterface.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// ---- JSON output ------------------------------------------------------------------------------
std::string quote (const std::string& s)
{
    std::string out = "\"";
    for (char ch : s)
    {
        // The cast makes bytes from 0x80 up count as large values. As a signed char, the first
        // byte of a UTF-8 "é", 0xC3, would be -61 and pass for a control character below 0x20; as
        // 195 it is copied through unchanged.
        const auto c = (unsigned char) ch;
        if (c == '"' || c == '\\')
            out += '\\', out += (char) c;
        else if (c < 0x20)
        {
            char buf[8];
            std::snprintf (buf, sizeof (buf), "\\u%04x", c);
            out += buf;
        }
        else
            out += (char) c;
    }
    return out + "\"";
}

std::string number (double v)
{
    // JSON has no literal for NaN or infinity, so such a value is written as a quoted string such
    // as "nan". Whoever reads the output must expect either a number or a string under these keys.
    if (! std::isfinite (v))
        return quote (std::to_string (v));
    char buf[64];
    // Seventeen significant digits bring a double back exactly when it is read again: 0.1 prints
    // as 0.10000000000000001, while 3.0 prints as plain 3.
    std::snprintf (buf, sizeof (buf), "%.17g", v);
    return buf;
}

// An object built field by field. The values are held as finished JSON text in the order they were
// added, so an object or array nests by passing its text to add. Keys are not checked for
// duplicates: adding one twice writes it twice.
class Json
{
public:
    // The value goes into the output as it stands, so it must already be valid JSON; plain strings
    // have to go through text, which quotes them. Returning the object lets calls be chained.
    Json& add (const std::string& key, const std::string& rawValue)
    {
        fields.emplace_back (key, rawValue);
        return *this;
    }
    Json& text (const std::string& key, const std::string& v) { return add (key, quote (v)); }
    Json& num (const std::string& key, double v) { return add (key, number (v)); }
    Json& flag (const std::string& key, bool v) { return add (key, v ? "true" : "false"); }
    // Leaves the fields untouched, so a scenario can return early with whatever it has gathered up
    // to that point.
    std::string str() const
    {
        std::string out = "{";
        for (size_t i = 0; i < fields.size(); ++i)
            out += (i > 0 ? "," : "") + quote (fields[i].first) + ":" + fields[i].second;
        return out + "}";
    }

private:
    std::vector<std::pair<std::string, std::string>> fields;
};

// The items are joined unquoted: strings must have been through quote before, objects through str.
std::string array (const std::vector<std::string>& items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i > 0 ? "," : "") + items[i];
    return out + "]";
}

// ---- the host object: its extensions and its fd and timer loop ---------------------------------
struct Host;

struct Timer
{
    clap_id id;
    uint32_t periodMs;
    std::chrono::steady_clock::time_point next;
};

// The host that the plug-in talks to. The constructor stores this object's own address in
// host_data, and the callbacks find their way back through it, so a Host must stay where it was
// constructed; a copy would still lead the callbacks to the first one.
struct Host
{
    clap_host clap {};
    // Stays null until an Instance sets it. With no plug-in, pump still lets the time pass but
    // calls nobody.
    const clap_plugin* plugin = nullptr;
    // The descriptors the plug-in has registered, one entry for each, with the events it wants to
    // hear of. The plug-in's callbacks change this map and the timers while pump is running.
    std::map<int, clap_posix_fd_flags_t> fds;
    std::vector<Timer> timers;
    clap_id nextTimer = 1;
    bool offersEventLoop = true; // false: no file descriptor or timer support, as hosts scan
    int flushRequests = 0;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;

    static Host& of (const clap_host* h) { return *static_cast<Host*> (h->host_data); }

    Host()
    {
        clap.clap_version = { 1, 2, 10 };
        clap.host_data = this;
        clap.name = "VESK test host";
        clap.vendor = "VESK";
        clap.url = "";
        clap.version = "1.0";
        // The interface takes plain function pointers, so the lambdas capture nothing and reach
        // the host's state through host_data. The flag is read at each query, not once at
        // construction, so a scenario can switch the event loop support on later and a new query
        // sees it.
        clap.get_extension = [] (const clap_host* h, const char* id) -> const void*
        {
            if (id == nullptr)
                return nullptr;
            if (std::strcmp (id, CLAP_EXT_POSIX_FD_SUPPORT) == 0)
                return of (h).offersEventLoop ? &fdSupport : nullptr;
            if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
                return of (h).offersEventLoop ? &timerSupport : nullptr;
            if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
                return &params;
            if (std::strcmp (id, CLAP_EXT_GUI) == 0)
                return &gui;
            return nullptr;
        };
        // These requests are accepted and dropped: the scenarios decide for themselves when to
        // activate and process.
        clap.request_restart = [] (const clap_host*) {};
        clap.request_process = [] (const clap_host*) {};
        clap.request_callback = [] (const clap_host*) {};
    }

    static const clap_host_posix_fd_support fdSupport;
    static const clap_host_timer_support timerSupport;
    static const clap_host_params params;
    static const clap_host_gui gui;

    // Runs the loop for a while: ready descriptors and due timers call the plug-in back.
    void pump (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        // The plug-in's side of both extensions is looked up once for the whole run. Either may be
        // missing, and its events are then left undelivered while the timers still move on.
        const auto* fdExt = plugin != nullptr ? static_cast<const clap_plugin_posix_fd_support*> (plugin->get_extension (plugin, CLAP_EXT_POSIX_FD_SUPPORT)) : nullptr;
        const auto* timerExt = plugin != nullptr ? static_cast<const clap_plugin_timer_support*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT)) : nullptr;
        while (std::chrono::steady_clock::now() < end)
        {
            // The list is built anew each round because the callbacks below may register or remove
            // descriptors. The poll waits at most 5 ms, which bounds how late a timer or the end
            // of the loop is noticed; with no descriptors it is simply a 5 ms sleep.
            std::vector<pollfd> pfds;
            for (auto& [fd, flags] : fds)
                pfds.push_back ({ fd, (short) (((flags & CLAP_POSIX_FD_READ) ? POLLIN : 0) | ((flags & CLAP_POSIX_FD_WRITE) ? POLLOUT : 0)), 0 });
            ::poll (pfds.data(), pfds.size(), 5);
            // A callback earlier in this round may have unregistered a descriptor that was polled,
            // so the map is asked again before the plug-in is called about it. Walking the polled
            // copy also keeps the loop valid while the map changes.
            for (auto& p : pfds)
                if (p.revents != 0 && fdExt != nullptr && fds.count (p.fd) > 0)
                {
                    uint32_t flags = 0;
                    if ((p.revents & POLLIN) != 0)
                        flags |= CLAP_POSIX_FD_READ;
                    if ((p.revents & POLLOUT) != 0)
                        flags |= CLAP_POSIX_FD_WRITE;
                    // poll reports errors and hang-ups whether or not they were asked for, so they
                    // are passed on even for a descriptor registered for reading alone.
                    if ((p.revents & (POLLERR | POLLHUP)) != 0)
                        flags |= CLAP_POSIX_FD_ERROR;
                    fdExt->on_fd (plugin, p.fd, flags);
                }
            const auto now = std::chrono::steady_clock::now();
            // An index, not an iterator, because on_timer may register or unregister timers and so
            // move the vector's elements. The size is read again at each step for the same reason.
            for (size_t i = 0; i < timers.size(); ++i)
                if (timers[i].next <= now)
                {
                    // The next due time is set before the call, as the callback may remove this
                    // very timer and leave the index pointing at another one or past the end. It
                    // counts from now, so a timer that was held up fires once and does not catch
                    // up on missed periods.
                    timers[i].next = now + std::chrono::milliseconds (timers[i].periodMs);
                    if (timerExt != nullptr)
                        timerExt->on_timer (plugin, timers[i].id);
                }
        }
    }
};

// The functions stand in the order of the interface's struct: register, modify, unregister.
// Registering a descriptor that is already there returns false and keeps its old flags, since
// emplace does not overwrite.
const clap_host_posix_fd_support Host::fdSupport {
    [] (const clap_host* h, int fd, clap_posix_fd_flags_t flags) { return of (h).fds.emplace (fd, flags).second; },
    [] (const clap_host* h, int fd, clap_posix_fd_flags_t flags)
    {
        auto& host = of (h);
        // The check has to come first, because indexing the map would otherwise create an entry
        // for a descriptor that was never registered.
        if (host.fds.count (fd) == 0)
            return false;
        host.fds[fd] = flags;
        return true;
    },
    [] (const clap_host* h, int fd) { return of (h).fds.erase (fd) > 0; },
};

const clap_host_timer_support Host::timerSupport {
    [] (const clap_host* h, uint32_t period, clap_id* id)
    {
        auto& host = of (h);
        *id = host.nextTimer++;
        // A period of 0 is raised to 1 ms. The first call is due at once, in the next round of
        // pump, and not after a full period.
        host.timers.push_back ({ *id, std::max (1u, period), std::chrono::steady_clock::now() });
        return true;
    },
    [] (const clap_host* h, clap_id id)
    {
        auto& t = of (h).timers;
        // Comparing the sizes before and after tells whether the id was known, which is the answer
        // the caller gets.
        const auto before = t.size();
        t.erase (std::remove_if (t.begin(), t.end(), [id] (const Timer& x) { return x.id == id; }), t.end());
        return t.size() < before;
    },
};

const clap_host_params Host::params {
    [] (const clap_host*, clap_param_rescan_flags) {},
    [] (const clap_host*, clap_id, clap_param_clear_flags) {},
    [] (const clap_host* h) { ++of (h).flushRequests; },
};

const clap_host_gui Host::gui {
    [] (const clap_host*) {},
    [] (const clap_host* h, uint32_t w, uint32_t hh) { of (h).resizeRequests.emplace_back (w, hh); return true; },
    [] (const clap_host*) { return true; },
    [] (const clap_host*) { return true; },
    [] (const clap_host*, bool) {},
};

// ---- event lists and streams -----------------------------------------------------------------
struct EventList
{
    // The events waiting for the plug-in, each in a byte buffer of its own because their types
    // differ in size. A header pointer given to the plug-in points into such a buffer and holds
    // until the queue is emptied, which block does after processing.
    std::vector<std::vector<uint8_t>> events;
    clap_input_events in {};
    std::vector<std::vector<uint8_t>> pushed;
    clap_output_events out {};

    EventList()
    {
        // Both lists carry this object's address as their context, so an EventList, and an
        // Instance holding one, must not be copied or moved once built.
        in.ctx = this;
        in.size = [] (const clap_input_events* l) { return (uint32_t) static_cast<EventList*> (l->ctx)->events.size(); };
        in.get = [] (const clap_input_events* l, uint32_t i) -> const clap_event_header*
        {
            auto& e = static_cast<EventList*> (l->ctx)->events;
            return i < e.size() ? reinterpret_cast<const clap_event_header*> (e[i].data()) : nullptr;
        };
        out.ctx = this;
        out.try_push = [] (const clap_output_events* l, const clap_event_header* h)
        {
            auto* bytes = reinterpret_cast<const uint8_t*> (h);
            // The event is copied by the size in its header, so the plug-in may reuse its own
            // memory as soon as the call returns. The list is never full and accepts what it is
            // given.
            static_cast<EventList*> (l->ctx)->pushed.emplace_back (bytes, bytes + h->size);
            return true;
        };
    }

    template <typename Event>
    void add (const Event& e, size_t storage = sizeof (Event))
    {
        // A larger storage puts zeroed memory behind an event whose header claims more than its
        // type holds, so that reading up to the claimed size stays inside the buffer. It never
        // goes below the event's real size.
        std::vector<uint8_t> bytes (std::max (storage, sizeof (Event)));
        std::memcpy (bytes.data(), &e, sizeof (Event));
        events.push_back (std::move (bytes));
    }

    // Appends without sorting, so a caller who wants a well-formed list must queue its events by
    // rising time. The time is a frame offset within the block that carries them.
    void note (uint16_t type, int16_t key, uint32_t time = 0, int16_t channel = 0, double velocity = 0.8, int16_t port = 0)
    {
        clap_event_note n {};
        n.header = { sizeof (n), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
        // No note id is given, so a later note-off finds its note by port, channel and key.
        n.note_id = -1;
        n.port_index = port;
        n.channel = channel;
        n.key = key;
        n.velocity = velocity;
        add (n);
    }

    void midi (uint8_t status, uint8_t d1, uint8_t d2, uint32_t time = 0)
    {
        clap_event_midi m {};
        m.header = { sizeof (m), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
        m.port_index = 0;
        m.data[0] = status;
        m.data[1] = d1;
        m.data[2] = d2;
        add (m);
    }

    void param (clap_id id, double value, uint32_t time = 0)
    {
        clap_event_param_value p {};
        p.header = { sizeof (p), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        p.param_id = id;
        // The four -1s are wildcards: the value is meant for the parameter as a whole and not for
        // a single note, key or channel.
        p.note_id = -1;
        p.port_index = -1;
        p.channel = -1;
        p.key = -1;
        p.value = value;
        add (p);
    }

    void clear()
    {
        events.clear();
        pushed.clear();
    }
};

// An output stream that takes at most `chunk` bytes a call.
struct OutStream
{
    std::vector<uint8_t> bytes;
    // Small on purpose, so that the plug-in has to go on writing from where the last call stopped.
    // An offer of 20 bytes takes three calls: 7, 7 and 6.
    size_t chunk = 7;
    clap_ostream clap { this, [] (const clap_ostream* s, const void* data, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<OutStream*> (s->ctx);
        const auto n = (size_t) std::min<uint64_t> (size, self.chunk);
        self.bytes.insert (self.bytes.end(), (const uint8_t*) data, (const uint8_t*) data + n);
        return (int64_t) n;
    } };
};

// An input stream that gives at most `chunk` bytes a call, or fails after `failAfter` bytes.
struct InStream
{
    std::vector<uint8_t> bytes;
    size_t position = 0, chunk = 5, failAfter = SIZE_MAX;
    clap_istream clap { this, [] (const clap_istream* s, void* data, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<InStream*> (s->ctx);
        // The limit is tested when a call begins, so the failure comes at the first chunk boundary
        // at or past failAfter. With chunks of 64 and a limit of 100, a long enough stream gives
        // 64 and 64 bytes, and the third call returns -1.
        if (self.position >= self.failAfter)
            return -1;
        // At the end of the data the smallest of the three is 0, which tells the reader that the
        // stream is finished; -1 is kept for failure.
        const auto n = (size_t) std::min<uint64_t> ({ size, self.chunk, self.bytes.size() - self.position });
        std::memcpy (data, self.bytes.data() + self.position, n);
        self.position += n;
        return (int64_t) n;
    } };
};

std::vector<uint8_t> readFile (const std::string& path)
{
    // A file that cannot be opened gives an empty vector, the same as an empty file. main treats
    // both as unreadable.
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), {} };
}

// ---- the loaded module and its instances -------------------------------------------------------
struct Module
{
    // The three pointers are filled in turn, and a step that fails leaves the later ones null, so
    // a caller needs to test the factory alone. Instances call into the loaded code and must be
    // gone before their Module is.
    void* handle = nullptr;
    const clap_plugin_entry* entry = nullptr;
    const clap_plugin_factory* factory = nullptr;

    explicit Module (const char* path)
    {
        // RTLD_NOW resolves the plug-in's functions at once, so a missing one is reported here and
        // does not end the process in the middle of a scenario. RTLD_LOCAL keeps its symbols from
        // serving libraries loaded later.
        handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
        {
            std::cerr << "dlopen: " << dlerror() << "\n";
            return;
        }
        entry = static_cast<const clap_plugin_entry*> (dlsym (handle, "clap_entry"));
        if (entry == nullptr || ! entry->init (path))
        {
            // Forgetting the entry keeps the destructor from calling deinit after an init that did
            // not succeed.
            entry = nullptr;
            return;
        }
        factory = static_cast<const clap_plugin_factory*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    }

    ~Module()
    {
        // deinit is code inside the library, so it has to run before dlclose takes that code away.
        if (entry != nullptr)
            entry->deinit();
        if (handle != nullptr)
            dlclose (handle);
    }
};

// One plug-in instance with its own host, event queue and buffers. The host is a member, so it
// outlives the destructor's body, and the plug-in can still unregister timers and descriptors
// while it is being destroyed. The plug-in keeps pointers into this object, which must therefore
// not be copied or moved.
struct Instance
{
    Host host;
    const clap_plugin* plugin = nullptr;
    const clap_plugin_params* params = nullptr;
    const clap_plugin_state* state = nullptr;
    std::vector<float> left, right;
    float* channels[2] {};
    clap_audio_buffer output {};
    EventList events;
    uint32_t maxFrames = 512;
    bool orderlyEnd = true; // false: destroyed as it is, even while active and processing

    explicit Instance (const Module& module, bool offersEventLoop = true)
    {
        host.offersEventLoop = offersEventLoop;
        plugin = module.factory->create_plugin (module.factory, &host.clap, "com.vesk.sampler");
        host.plugin = plugin;
        // A plug-in whose init fails is destroyed at once and the pointer cleared, so that the
        // destructor leaves it alone and a scenario can tell by the null.
        if (plugin != nullptr && ! plugin->init (plugin))
        {
            plugin->destroy (plugin);
            plugin = nullptr;
        }
        if (plugin != nullptr)
        {
            // The extensions are fetched after init, which is when the plug-in is ready to be
            // asked for them.
            params = static_cast<const clap_plugin_params*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
            state = static_cast<const clap_plugin_state*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
        }
    }

    ~Instance()
    {
        if (plugin != nullptr)
        {
            if (orderlyEnd)
            {
                // Processing stops before deactivation, and deactivation comes before destruction,
                // as the interface orders it. Both calls are also made for an instance that was
                // never started or has been stopped already.
                plugin->stop_processing (plugin);
                plugin->deactivate (plugin);
            }
            plugin->destroy (plugin);
        }
    }

    bool start (double rate = 48000.0, uint32_t frames = 512)
    {
        maxFrames = frames;
        // Four times the announced maximum leaves room for blocks larger than the plug-in was told
        // to expect: with 512 frames, up to 2048.
        left.assign (frames * 4, 0.0f);
        right.assign (frames * 4, 0.0f);
        // start_processing is reached only when the activation succeeded.
        return plugin->activate (plugin, rate, 1, frames) && plugin->start_processing (plugin);
    }

    clap_process_status block (uint32_t frames, const clap_event_transport* transport = nullptr)
    {
        // The pointers are taken anew for each block, since assigning the buffers may have moved
        // them and the plug-in may have changed the array it was handed.
        channels[0] = left.data();
        channels[1] = right.data();
        output = {};
        output.data32 = channels;
        output.channel_count = 2;
        clap_process p {};
        // The value -1 says that no steady time is available. A null transport likewise tells the
        // plug-in that the host has no timeline to offer.
        p.steady_time = -1;
        p.frames_count = frames;
        p.transport = transport;
        p.audio_outputs = &output;
        p.audio_outputs_count = 1;
        p.in_events = &events.in;
        p.out_events = &events.out;
        const auto status = plugin->process (plugin, &p);
        // The queued events belong to this one block and would be played again in the next if they
        // stayed. What the plug-in pushed is kept, so that a scenario can count it over several
        // blocks.
        events.events.clear();
        return status;
    }

    // Renders `seconds` of audio in blocks; the first block carries the queued events.
    double render (double seconds, double rate = 48000.0, bool* finite = nullptr)
    {
        // Rounded up to whole blocks: one second at 48000 Hz in blocks of 512 is 93.75 blocks, so
        // 94 are rendered, 48128 frames in all. The length must be above zero, as the mean at the
        // end divides by the number of blocks.
        const auto blocks = (int) std::ceil (seconds * rate / maxFrames);
        double sum = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            // The buffers are filled with ones before each block, so a plug-in that leaves them
            // unwritten shows up with an RMS of 1 and is not mistaken for a silent one.
            std::fill (left.begin(), left.end(), 1.0f);
            std::fill (right.begin(), right.end(), 1.0f);
            block (maxFrames);
            for (uint32_t i = 0; i < maxFrames; ++i)
            {
                // The flag is only ever lowered. A caller sets it to true once and can pass it
                // through several renders to learn whether all of them stayed finite.
                if (finite != nullptr && ! (std::isfinite (left[i]) && std::isfinite (right[i])))
                    *finite = false;
                sum += (double) left[i] * left[i] + (double) right[i] * right[i];
            }
        }
        // One RMS over both channels together, hence the 2 in the number of samples.
        return std::sqrt (sum / (2.0 * blocks * maxFrames));
    }

    std::vector<clap_param_info> infos() const
    {
        std::vector<clap_param_info> result;
        // Without the parameter extension the loop ends before it starts and the list is empty.
        for (uint32_t i = 0; params != nullptr && i < params->count (plugin); ++i)
        {
            clap_param_info info {};
            if (params->get_info (plugin, i, &info))
                result.push_back (info);
        }
        return result;
    }

    std::vector<double> values() const
    {
        std::vector<double> result;
        for (auto& info : infos())
        {
            // NaN stays in place when the plug-in gives no value. The result keeps the order and
            // length of infos, so the two can be walked by one index.
            double v = NAN;
            params->get_value (plugin, info.id, &v);
            result.push_back (v);
        }
        return result;
    }

    clap_id idOf (const std::string& name) const
    {
        for (auto& info : infos())
            if (name == info.name)
                return info.id;
        // No parameter of exactly this name was found. Event scenarios would then send their
        // values to an id that names no parameter.
        return CLAP_INVALID_ID;
    }

    double value (clap_id id) const
    {
        double v = NAN;
        params->get_value (plugin, id, &v);
        return v;
    }

    bool load (const std::vector<uint8_t>& bytes, size_t chunk = 5, size_t failAfter = SIZE_MAX)
    {
        // The stream lives for this one call, so each load starts again at the first byte.
        InStream in;
        in.bytes = bytes;
        in.chunk = chunk;
        in.failAfter = failAfter;
        return state->load (plugin, &in.clap);
    }

    std::vector<uint8_t> save (size_t chunk = 7)
    {
        OutStream out;
        out.chunk = chunk;
        // A refused save comes back as an empty vector, which reads the same as a save that wrote
        // nothing.
        if (! state->save (plugin, &out.clap))
            return {};
        return out.bytes;
    }

    std::string text (clap_id id, double v) const
    {
        char buf[256] = {};
        // The marker tells a refusal apart from a text that is really empty.
        return params->value_to_text (plugin, id, v, buf, sizeof (buf)) ? std::string (buf) : std::string ("<none>");
    }
};

// ---- scenarios ---------------------------------------------------------------------------------
std::string describe (const Module& module)
{
    Json j;
    j.num ("major", module.entry->clap_version.major).num ("minor", module.entry->clap_version.minor);
    j.flag ("unknownFactoryIsNull", module.entry->get_factory ("clap.no-such-factory") == nullptr && module.entry->get_factory (nullptr) == nullptr);
    j.num ("pluginCount", module.factory->get_plugin_count (module.factory));
    const auto* d = module.factory->get_plugin_descriptor (module.factory, 0);
    j.flag ("secondDescriptorIsNull", module.factory->get_plugin_descriptor (module.factory, 1) == nullptr);
    std::vector<std::string> features;
    for (auto f = d->features; f != nullptr && *f != nullptr; ++f)
        features.push_back (quote (*f));
    j.text ("id", d->id).text ("name", d->name).text ("vendor", d->vendor).text ("version", d->version).add ("features", array (features));
    j.num ("descriptorMajor", d->clap_version.major);
    // The unknown id is tried on the factory directly, with a bare host, because an Instance asks
    // for the one fixed id and initialises what it gets.
    Host nobody;
    j.flag ("unknownIdCreatesNothing", module.factory->create_plugin (module.factory, &nobody.clap, "com.example.other") == nullptr);

    Instance inst (module);
    if (inst.plugin == nullptr)
        return j.flag ("created", false).str();
    j.flag ("created", true);
    auto* p = inst.plugin;

    std::vector<std::string> present;
    for (const char* ext : { CLAP_EXT_AUDIO_PORTS, CLAP_EXT_NOTE_PORTS, CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_GUI,
                             CLAP_EXT_LATENCY, CLAP_EXT_TAIL, CLAP_EXT_RENDER, CLAP_EXT_TIMER_SUPPORT, CLAP_EXT_POSIX_FD_SUPPORT })
        if (p->get_extension (p, ext) != nullptr)
            present.push_back (quote (ext));
    j.add ("extensions", array (present));
    j.flag ("nullExtensionIsNull", p->get_extension (p, nullptr) == nullptr);
    j.flag ("unknownExtensionIsNull", p->get_extension (p, "clap.no-such-extension") == nullptr);

    auto* audio = static_cast<const clap_plugin_audio_ports*> (p->get_extension (p, CLAP_EXT_AUDIO_PORTS));
    clap_audio_port_info port {};
    j.num ("audioInputs", audio->count (p, true)).num ("audioOutputs", audio->count (p, false));
    if (audio->get (p, 0, false, &port))
        j.num ("outputChannels", port.channel_count).text ("outputType", port.port_type != nullptr ? port.port_type : "")
            .flag ("outputIsMain", (port.flags & CLAP_AUDIO_PORT_IS_MAIN) != 0);
    auto* notes = static_cast<const clap_plugin_note_ports*> (p->get_extension (p, CLAP_EXT_NOTE_PORTS));
    clap_note_port_info noteInfo {};
    j.num ("noteInputs", notes->count (p, true)).num ("noteOutputs", notes->count (p, false));
    if (notes->get (p, 0, true, &noteInfo))
        j.num ("dialects", noteInfo.supported_dialects);

    std::vector<std::string> parameters;
    for (auto& info : inst.infos())
    {
        Json o;
        double v = NAN, fromText = NAN;
        inst.params->get_value (p, info.id, &v);
        const auto defaultText = inst.text (info.id, info.default_value);
        // The default goes to text and back, so a reader can compare the result with the default
        // itself and see what the text loses. A refusal is reported as NaN.
        const auto backFromText = inst.params->text_to_value (p, info.id, defaultText.c_str(), &fromText);
        o.num ("id", info.id).text ("name", info.name).num ("min", info.min_value).num ("max", info.max_value)
            .num ("default", info.default_value).num ("value", v)
            .flag ("stepped", (info.flags & CLAP_PARAM_IS_STEPPED) != 0).flag ("enum", (info.flags & CLAP_PARAM_IS_ENUM) != 0)
            .flag ("automatable", (info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0)
            .text ("textMin", inst.text (info.id, info.min_value)).text ("textMax", inst.text (info.id, info.max_value))
            .text ("textDefault", defaultText).num ("defaultFromText", backFromText ? fromText : NAN);
        parameters.push_back (o.str());
    }
    j.add ("parameters", array (parameters));

    auto* render = static_cast<const clap_plugin_render*> (p->get_extension (p, CLAP_EXT_RENDER));
    // The chained calls run in the order written, as C++17 evaluates them from left to right.
    // Realtime comes last, so the activations below are made in that mode, whatever the plug-in
    // did with the unknown mode 7.
    j.flag ("hardRealtime", render->has_hard_realtime_requirement (p))
        .flag ("offlineAccepted", render->set (p, CLAP_RENDER_OFFLINE))
        .flag ("unknownModeAccepted", render->set (p, 7))
        .flag ("realtimeAccepted", render->set (p, CLAP_RENDER_REALTIME));

    auto* latency = static_cast<const clap_plugin_latency*> (p->get_extension (p, CLAP_EXT_LATENCY));
    auto* tail = static_cast<const clap_plugin_tail*> (p->get_extension (p, CLAP_EXT_TAIL));
    std::vector<std::string> activations;
    for (double rate : { 44100.0, 48000.0 })
    {
        Json a;
        bool finite = true;
        const auto activated = inst.start (rate, 512);
        a.num ("rate", rate).flag ("activated", activated);
        if (activated)
        {
            // The status comes from one block of 512 frames and the RMS from a further fifth of a
            // second, with no notes sent. Latency and tail are asked for while the plug-in is
            // still active at this rate.
            a.num ("status", inst.block (512)).num ("rms", inst.render (0.2, rate, &finite)).flag ("finite", finite);
            a.num ("latency", latency->get (p)).num ("tail", tail->get (p));
        }
        // The sample rate is given at activation, so the instance has to be inactive again before
        // the next round can activate it at the other one.
        p->stop_processing (p);
        p->deactivate (p);
        activations.push_back (a.str());
    }
    j.add ("activations", array (activations));
    return j.str();
}

std::string play (const Module& module, const std::vector<uint8_t>& project)
{
    Json j;
    Instance inst (module);
    j.flag ("loaded", inst.load (project));
    j.flag ("started", inst.start());
    bool finite = true;
    j.num ("silent", inst.render (1.0, 48000.0, &finite));
    // The three notes start at frames 0, 40 and 70 of the first block, in rising time and inside
    // its 512 frames.
    for (int16_t key : { 60, 64, 67 })
        inst.events.note (CLAP_EVENT_NOTE_ON, key, (uint32_t) (key - 60) * 10);
    j.num ("notes", inst.render (1.0, 48000.0, &finite));
    for (int16_t key : { 60, 64, 67 })
        inst.events.note (CLAP_EVENT_NOTE_OFF, key);
    // Three seconds are rendered and their level thrown away, so that releases and effects can die
    // down. The half second after them is the measurement; the finite check covers both.
    inst.render (3.0, 48000.0, &finite);
    j.num ("afterNoteOffs", inst.render (0.5, 48000.0, &finite));
    // The status 0x90 is a note-on for the first MIDI channel. These notes get no MIDI note-off:
    // the CLAP note-off with wildcards further down is what has to end them.
    for (uint8_t key : { 60, 64, 67 })
        inst.events.midi (0x90, key, 100);
    j.num ("midiNotes", inst.render (1.0, 48000.0, &finite));
    // Every key of every channel, with the interface's wildcards.
    inst.events.note (CLAP_EVENT_NOTE_OFF, -1, 0, -1);
    inst.render (3.0, 48000.0, &finite);
    j.num ("afterWildcardOff", inst.render (0.5, 48000.0, &finite));
    j.flag ("finite", finite);
    return j.str();
}

std::string parameterEvents (const Module& module)
{
    Json j;
    Instance inst (module);
    const auto gain = inst.idOf ("Master Gain");
    const auto attack = inst.idOf ("Attack");
    const auto before = inst.values();

    // Inactive: through a flush.
    EventList flushed;
    // A list of its own, so these events are not carried again by the first block. The two unknown
    // ids go along to show that they neither stop the known one nor move another parameter.
    flushed.param (gain, -6.0);
    flushed.param (CLAP_INVALID_ID, 1.0);
    flushed.param (12345, 1.0);
    inst.params->flush (inst.plugin, &flushed.in, &flushed.out);
    j.num ("gainAfterFlush", inst.value (gain));

    // Active: in a block, with values out of range and not finite.
    inst.start();
    inst.events.param (gain, -12.0, 100);
    inst.events.param (attack, 2.5, 200);
    inst.block (512);
    j.num ("gainAfterBlock", inst.value (gain)).num ("attackAfterBlock", inst.value (attack));
    // A value far above the range, then one that is no number. What the parameters read afterwards
    // is reported as it is and judged by whoever reads the output.
    inst.events.param (gain, 1.0e9);
    inst.events.param (attack, NAN);
    inst.block (512);
    j.num ("gainAfterHugeValue", inst.value (gain)).num ("attackAfterNaN", inst.value (attack));

    // Nothing else moved.
    const auto after = inst.values();
    const auto infos = inst.infos();
    int othersMoved = 0;
    // Values are matched by index, which relies on the plug-in listing its parameters in the same
    // order before and after. The two that were changed on purpose are left out by id.
    for (size_t i = 0; i < infos.size(); ++i)
        if (infos[i].id != gain && infos[i].id != attack && after[i] != before[i])
            ++othersMoved;
    j.num ("othersMoved", othersMoved);
    j.num ("eventsSentBack", (double) inst.events.pushed.size());
    return j.str();
}

std::string stateRoundTrip (const Module& module, const std::vector<uint8_t>& project)
{
    Json j;
    Instance first (module);
    j.flag ("projectLoaded", first.load (project, 4096));
    // Automation while playing: the processor takes part and template settings in its blocks.
    first.start();
    first.events.param (first.idOf ("Master Gain"), -9.0);
    first.events.param (first.idOf ("Release"), 1.25);
    first.events.param (first.idOf ("Gen. Key Root"), 5.0);
    first.block (512);
    first.block (512);
    // Saved while the instance is still active and processing, seven bytes a call.
    const auto saved = first.save (7);
    j.num ("savedBytes", (double) saved.size());

    Instance second (module);
    const auto fresh = second.values();
    // A stream that fails part-way and one that gives nothing: the load fails, nothing changes.
    j.flag ("failingStreamLoads", second.load (saved, 64, saved.size() / 2));
    // The very first read returns 0 here, the end of the stream, where the load before it met an
    // error half-way.
    j.flag ("emptyStreamLoads", second.load ({}));
    j.flag ("unchangedAfterFailedLoads", second.values() == fresh);

    j.flag ("loaded", second.load (saved, 5));
    j.flag ("sameParameters", second.values() == first.values());
    std::vector<std::string> differing;
    const auto a = first.values(), b = second.values();
    const auto infos = first.infos();
    // Bounded by all three lengths, so that lists that differ in size can still be compared as far
    // as they go.
    for (size_t i = 0; i < infos.size() && i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            differing.push_back (quote (std::string (infos[i].name) + ": " + std::to_string (a[i]) + " / " + std::to_string (b[i])));
    j.add ("differing", array (differing));
    // The state is compared byte for byte. The second save is made in large chunks and the first
    // in small ones, so equality also shows that the chunk size leaves no trace.
    j.flag ("sameState", second.save (4096) == saved);
    second.start();
    for (int16_t key : { 60, 64, 67 })
        second.events.note (CLAP_EVENT_NOTE_ON, key);
    j.num ("rms", second.render (1.0));
    return j.str();
}

std::string twoInstances (const Module& module, const std::vector<uint8_t>& project)
{
    Json j;
    Instance a (module), b (module);
    j.flag ("loaded", a.load (project, 4096) && b.load (project, 4096));
    a.start();
    b.start();
    double sumA = 0.0, sumB = 0.0;
    for (int16_t key : { 60, 64, 67 })
        a.events.note (CLAP_EVENT_NOTE_ON, key);
    // The two instances take turns, a tenth of a second each, so their blocks interleave within
    // one process. The results are the means of ten RMS values; a level in the second would mean
    // that notes sent to the first had reached it.
    for (int i = 0; i < 10; ++i)
    {
        sumA += a.render (0.1);
        sumB += b.render (0.1);
    }
    j.num ("rmsA", sumA / 10).num ("rmsB", sumB / 10);
    return j.str();
}

std::string threads (const Module& module, const std::vector<uint8_t>& project)
{
    Json j;
    Instance inst (module);
    inst.load (project, 4096);
    const auto infos = inst.infos();
    inst.start();

    // The host's queue from its main thread to its audio thread: one writer, one reader.
    struct Change { clap_id id; double value; };
    constexpr size_t capacity = 256;
    std::vector<Change> ring (capacity);
    // Both counters only grow, and the slot is the counter modulo 256. Equal counters mean an
    // empty queue and a difference of 256 a full one, so all slots can be used without a separate
    // flag.
    std::atomic<size_t> written { 0 }, read { 0 };
    std::atomic<bool> done { false };

    // While this thread runs, the instance's event list and buffers belong to it alone. The other
    // thread hands its changes over through the ring and otherwise makes only the calls for values
    // and texts.
    std::thread audio ([&]
    {
        for (int b = 0; b < 1500; ++b)
        {
            // The acquire pairs with the writer's release, so a slot counted as written is seen
            // with its contents complete.
            for (auto r = read.load (std::memory_order_relaxed); r != written.load (std::memory_order_acquire); ++r)
            {
                inst.events.param (ring[r % capacity].id, ring[r % capacity].value);
                // Released after the slot has been copied out; any earlier and the writer could
                // overwrite a change that is still being read.
                read.store (r + 1, std::memory_order_release);
            }
            // A new note every 50 blocks keeps voices sounding through the run: key 48 at block 0,
            // 50 at block 50, 52 at block 100. The keys stay between 48 and 71.
            if (b % 50 == 0)
                inst.events.note (CLAP_EVENT_NOTE_ON, (int16_t) (48 + b % 24));
            inst.block (512);
            // Nobody reads what the plug-in sends back here, and over 1500 blocks it would pile
            // up.
            inst.events.pushed.clear();
        }
        done = true;
    });

    int changes = 0, reads = 0;
    while (! done)
    {
        // The count moves on only when a change was queued, so with a full ring the same parameter
        // is tried again in the next round. The list must not be empty, as its size is the
        // divisor.
        const auto& info = infos[(size_t) changes % infos.size()];
        if (written.load (std::memory_order_relaxed) - read.load (std::memory_order_acquire) < capacity)
        {
            // Steps of 37 modulo 100 jump about the range and touch each hundredth once in a
            // hundred changes: for a range of 0 to 10 the values go 0, 3.7, 7.4, 1.1. The maximum
            // itself is not sent.
            const auto v = info.min_value + (info.max_value - info.min_value) * ((changes * 37) % 100) / 100.0;
            ring[written.load (std::memory_order_relaxed) % capacity] = { info.id, v };
            written.fetch_add (1, std::memory_order_release);
            ++changes;
        }
        // All parameters are read after each attempt to send a change, so that reads of values and
        // texts keep overlapping with the blocks being processed.
        for (auto& i : infos)
        {
            double v;
            inst.params->get_value (inst.plugin, i.id, &v);
            inst.text (i.id, v);
            ++reads;
        }
    }
    // The thread must have ended before the instance and the ring it uses go out of scope.
    audio.join();
    j.num ("changes", changes).num ("reads", reads);
    return j.str();
}

std::string badInput (const Module& module)
{
    Json j;
    {
        Instance inst (module);
        auto* p = inst.plugin;
        // Set by hand, since start would activate the plug-in and this part needs it inactive. The
        // ones make it visible whether a refused block was silenced, and 2048 samples hold the
        // oversized block below.
        inst.left.assign (2048, 1.0f);
        inst.right.assign (2048, 1.0f);
        inst.maxFrames = 512;
        j.num ("processBeforeActivate", inst.block (256));
        j.flag ("silentBeforeActivate", inst.left[0] == 0.0f && inst.right[255] == 0.0f);
        j.flag ("startBeforeActivate", p->start_processing (p));
        j.flag ("activateZeroFrames", p->activate (p, 48000.0, 1, 0));
        // True if either rate is accepted. The negative rate is tried only once NaN has been
        // refused, so no second activation follows a first that went through.
        j.flag ("activateBadRate", p->activate (p, NAN, 1, 512) || p->activate (p, -1.0, 1, 512));
        j.flag ("activated", p->activate (p, 48000.0, 1, 512));
        j.flag ("activateTwice", p->activate (p, 48000.0, 1, 512));
        p->start_processing (p);

        std::fill (inst.left.begin(), inst.left.end(), 1.0f);
        // Twice the 512 frames given at activation, though within the test's own buffers. The
        // check after it looks at the left channel, which was refilled just before.
        j.num ("tooManyFrames", inst.block (1024));
        j.flag ("silentWithTooManyFrames", std::all_of (inst.left.begin(), inst.left.begin() + 1024, [] (float s) { return s == 0.0f; }));

        // Malformed events: none may reach the processor as a note, and none may crash.
        clap_event_note foreign {};
        // A complete note, but in event space 7 and not the core space, so its type number must
        // not be read as a core note-on.
        foreign.header = { sizeof (foreign), 0, 7, CLAP_EVENT_NOTE_ON, 0 };
        foreign.key = 60;
        foreign.velocity = 1.0;
        inst.events.add (foreign);
        clap_event_note shortNote {};
        // The header claims 20 bytes, fewer than a note event has, though the whole struct is
        // stored. The next event goes further and claims 4, less than the header itself.
        shortNote.header = { 20, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0 };
        shortNote.key = 62;
        shortNote.velocity = 1.0;
        inst.events.add (shortNote);
        clap_event_header tiny { 4, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        inst.events.add (tiny);
        // From here on the sizes are right and the contents are not: keys beyond 0 to 127,
        // channels beyond 0 to 15, a port other than the first, a velocity that is no number, a
        // note-on with wildcards, and a time far past the block's 512 frames.
        inst.events.note (CLAP_EVENT_NOTE_ON, 128);
        inst.events.note (CLAP_EVENT_NOTE_ON, -2);
        inst.events.note (CLAP_EVENT_NOTE_ON, 60, 0, 16);
        inst.events.note (CLAP_EVENT_NOTE_ON, 60, 0, -5);
        inst.events.note (CLAP_EVENT_NOTE_ON, 60, 0, 0, 0.8, 3);
        inst.events.note (CLAP_EVENT_NOTE_ON, 60, 0, 0, NAN);
        inst.events.note (CLAP_EVENT_NOTE_ON, -1, 0, -1);
        inst.events.note (CLAP_EVENT_NOTE_ON, 61, 99999);
        inst.events.note (CLAP_EVENT_NOTE_OFF, 300, 0, 40);
        // A data byte above 127, then a status byte without its top bit, then the start of a
        // system exclusive message inside a three-byte event.
        inst.events.midi (0x90, 200, 100);
        inst.events.midi (0x45, 60, 100);
        inst.events.midi (0xf0, 60, 100);
        inst.events.param (0xdeadbeef, 1.0);
        clap_event_param_value wideParam {};
        // The claimed 4096 bytes are backed by the same amount of storage, so this event is longer
        // than its type but honest about its memory.
        wideParam.header = { 4096, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        wideParam.param_id = 12;
        inst.events.add (wideParam, 4096);
        clap_event_header unknownType { sizeof (clap_event_header), 0, CLAP_CORE_EVENT_SPACE_ID, 999, 0 };
        inst.events.add (unknownType);
        j.num ("malformedStatus", inst.block (512));
        clap_event_transport transport {};
        transport.header = { sizeof (transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
        // Every low flag is set, so the transport claims that its fields are valid while the tempo
        // is no number, the time signature has a denominator of 0 and the position is the lowest a
        // 64-bit integer holds.
        transport.flags = 0xff;
        transport.tempo = NAN;
        transport.tsig_denom = 0;
        transport.song_pos_beats = INT64_MIN;
        j.num ("strangeTransportStatus", inst.block (512, &transport));

        // All zero: no frames, no output buffers and null event lists. The null pointer in place
        // of the whole struct comes after it.
        clap_process nothing {};
        j.num ("emptyProcess", p->process (p, &nothing));
        j.num ("nullProcess", p->process (p, nullptr));
        j.num ("zeroFrames", inst.block (0));
        auto* state = inst.state;
        j.flag ("nullStreamLoads", state->load (p, nullptr));
        j.flag ("nullStreamSaves", state->save (p, nullptr));
        auto* params = inst.params;
        double v = 0.0;
        char text[4];
        j.flag ("unknownIdHasValue", params->get_value (p, 0xdeadbeef, &v));
        j.flag ("unknownIdHasInfo", [&] { clap_param_info info; return params->get_info (p, 9999, &info); }());
        // A text for -100 is unlikely to fit into four bytes. The length is looked at only if the
        // call succeeded, and a length below 4 shows that the text was cut off with its terminator
        // in place.
        j.flag ("shortTextBuffer", params->value_to_text (p, inst.idOf ("Master Gain"), -100.0, text, sizeof (text)) && std::strlen (text) < sizeof (text));
        j.flag ("nonFiniteText", params->text_to_value (p, inst.idOf ("Master Gain"), "nan", &v));
        p->reset (p);
        inst.orderlyEnd = false; // destroyed while active and processing

    }
    {
        // The plug-in is asked for its processor only once it is initialised.
        Host host;
        // Created by hand, because an Instance would call init straight away. It has to be
        // destroyed by hand as well.
        auto* p = module.factory->create_plugin (module.factory, &host.clap, "com.vesk.sampler");
        auto* params = static_cast<const clap_plugin_params*> (p->get_extension (p, CLAP_EXT_PARAMS));
        j.num ("parametersBeforeInit", params->count (p));
        j.flag ("activateBeforeInit", p->activate (p, 48000.0, 1, 512));
        p->destroy (p);
    }
    // The output is printed once the scenario has returned, so a crash at any step leaves no JSON
    // at all and this flag is missing along with the rest.
    j.flag ("survived", true);
    return j.str();
}

// X errors are counted, as hosts log them, instead of ending the process as Xlib's default does:
// the framework leaves the handling of errors to the host when it runs as a plug-in.
int xErrors = 0;
int countXError (Display*, XErrorEvent* e)
{
    // All errors are counted but only the first three are printed, which keeps a repeating error
    // from flooding the log.
    if (++xErrors <= 3)
        std::cerr << "X error " << (int) e->error_code << " from request " << (int) e->request_code << "." << (int) e->minor_code << "\n";
    return 0;
}

// The embedded editor: an X11 window of the host's with the plug-in's editor inside.
std::string gui (const Module& module, const char* imagePath)
{
    Json j;
    // Installed before the display is opened, and it applies to the whole process, so errors on
    // the plug-in's own connection are counted too.
    XSetErrorHandler (countXError);
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return j.flag ("display", false).str();
    j.flag ("display", true);

    Instance inst (module);
    auto* p = inst.plugin;
    auto* g = static_cast<const clap_plugin_gui*> (p->get_extension (p, CLAP_EXT_GUI));
    j.flag ("x11", g->is_api_supported (p, CLAP_WINDOW_API_X11, false));
    j.flag ("floating", g->is_api_supported (p, CLAP_WINDOW_API_X11, true));
    j.flag ("wayland", g->is_api_supported (p, "wayland", false));
    const char* api = nullptr;
    // Starts as the opposite of the wanted answer, so a plug-in that does not write it fails the
    // check. The name is compared only after it is known not to be null.
    bool floating = true;
    j.flag ("preferred", g->get_preferred_api (p, &api, &floating) && api != nullptr && std::strcmp (api, "x11") == 0 && ! floating);
    const auto created = g->create (p, CLAP_WINDOW_API_X11, false);
    j.flag ("created", created).flag ("createdTwice", g->create (p, CLAP_WINDOW_API_X11, false));
    if (! created)
        return j.str();
    uint32_t width = 0, height = 0;
    // The size is asked for before any window exists, because the host's window is made to fit it.
    // The same two variables later set the area that is captured.
    j.flag ("size", g->get_size (p, &width, &height));
    j.num ("width", width).num ("height", height).num ("registeredFds", (double) inst.host.fds.size())
        .num ("timers", (double) inst.host.timers.size());

    const auto screen = DefaultScreen (display);
    const Window parent = XCreateSimpleWindow (display, RootWindow (display, screen), 0, 0, width, height, 0, 0, 0);
    XMapWindow (display, parent);
    // A round trip, not a flush: the plug-in makes its window inside this one through its own
    // connection, which the server may serve first; a parent it does not know yet fails there, and
    // on a busy machine the editor's window never appeared.
    XSync (display, False);
    clap_window window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;
    j.flag ("parented", g->set_parent (p, &window));
    j.flag ("shown", g->show (p));

    // The window's picture: how many different colours it shows (up to `limit`), written to `path` when given.
    const auto countColours = [&] (size_t limit, const char* path)
    {
        // The server gives no picture of a window it cannot show yet. The count is then 0, and the
        // loop below simply tries again.
        XImage* image = XGetImage (display, parent, 0, 0, width, height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        std::vector<unsigned long> colours;
        std::ofstream ppm;
        if (path != nullptr)
        {
            ppm.open (path, std::ios::binary);
            ppm << "P6\n" << width << " " << height << "\n255\n";
        }
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
            {
                const auto pixel = XGetPixel (image, (int) x, (int) y);
                // Colours beyond the limit are no longer collected, which keeps this linear search
                // short. With a limit of 17, a result above 16 means at least 17 different
                // colours.
                if (colours.size() < limit && std::find (colours.begin(), colours.end(), pixel) == colours.end())
                    colours.push_back (pixel);
                if (ppm.is_open())
                {
                    // The pixel is taken as red, green and blue from the high byte down: 0x336699
                    // becomes the bytes 0x33, 0x66 and 0x99.
                    const char rgb[3] { (char) ((pixel >> 16) & 0xff), (char) ((pixel >> 8) & 0xff), (char) (pixel & 0xff) };
                    ppm.write (rgb, 3);
                }
            }
        XDestroyImage (image);
        return (int) colours.size();
    };

    // The editor's window arrives through the loop, is mapped and paints its controls; on a loaded
    // machine that can take a while, so the loop runs until it has (a minute only catches a hang).
    Window root = 0, parentOfParent = 0, *children = nullptr;
    unsigned int count = 0;
    XWindowAttributes attributes {};
    for (int waited = 0; waited < 60000; waited += 100)
    {
        inst.host.pump (100);
        XQueryTree (display, parent, &root, &parentOfParent, &children, &count);
        if (count > 0)
            XGetWindowAttributes (display, children[0], &attributes);
        // Xlib allocates a new list of children for each query, so it is freed in every round.
        // Setting the pointer to null afterwards keeps an old list from being freed twice.
        if (children != nullptr)
            XFree (children);
        children = nullptr;
        // The picture is fetched only once the child is viewable, as it is the costly part. More
        // than 16 colours is taken as the sign that controls have been painted and not just a
        // plain background.
        if (count > 0 && attributes.map_state == IsViewable && countColours (17, nullptr) > 16)
            break;
    }
    j.num ("childWindows", count);
    if (count > 0)
        j.num ("childWidth", attributes.width).num ("childHeight", attributes.height).flag ("childMapped", attributes.map_state == IsViewable);
    j.num ("colours", countColours (4096, imagePath));

    // The host makes its window larger; a resizable editor follows.
    const auto canResize = g->can_resize (p);
    j.flag ("canResize", canResize);
    if (canResize)
    {
        uint32_t w = 800, h = 700;
        // The plug-in may change the wished 800 by 700 to a size it can take. Both the host's
        // window and the editor are then given that adjusted size, not the first wish.
        j.flag ("adjusted", g->adjust_size (p, &w, &h));
        XResizeWindow (display, parent, w, h);
        j.flag ("resized", g->set_size (p, w, h));
        inst.host.pump (300);
        uint32_t nowW = 0, nowH = 0;
        g->get_size (p, &nowW, &nowH);
        XQueryTree (display, parent, &root, &parentOfParent, &children, &count);
        // Cleared so that, if the child has gone, the size measured earlier cannot pass for the
        // new one.
        attributes = {};
        if (count > 0)
            XGetWindowAttributes (display, children[0], &attributes);
        if (children != nullptr)
            XFree (children);
        // The editor's own answer and the size the X server reports for its window must both
        // match.
        j.flag ("resizedToAdjusted", nowW == w && nowH == h && attributes.width == (int) w && attributes.height == (int) h);
    }

    j.flag ("hidden", g->hide (p));
    g->destroy (p);
    // The loop runs on after the destruction so that work still waiting on descriptors or timers
    // can finish before the leftovers are counted. Windows, descriptors or timers that remain
    // would show in the next numbers.
    inst.host.pump (300);
    XSync (display, False);
    children = nullptr;
    count = 0;
    XQueryTree (display, parent, &root, &parentOfParent, &children, &count);
    j.num ("childWindowsAfterDestroy", count);
    if (children != nullptr)
        XFree (children);
    j.num ("fdsAfterDestroy", (double) inst.host.fds.size()).num ("timersAfterDestroy", (double) inst.host.timers.size());
    j.flag ("sizeAfterDestroy", g->get_size (p, &width, &height));

    // A second editor after the first, on the same instance.
    const auto again = g->create (p, CLAP_WINDOW_API_X11, false);
    j.flag ("createdAgain", again);
    if (again)
    {
        g->set_parent (p, &window);
        inst.host.pump (300);
        g->destroy (p);
    }
    // The host's window goes only after the editor inside it has been destroyed. Closing the
    // display waits for the server's outstanding replies, so errors from the last requests are
    // still in the count read after it.
    XDestroyWindow (display, parent);
    XCloseDisplay (display);
    j.num ("xErrors", xErrors);
    return j.str();
}
// The editor asked about by a host that scans: its host object offers no file descriptor or timer
// support, as hosts' stand-ins for a scan do. Later the same host offers both, as it does when it
// opens an editor.
std::string scanGui (const Module& module)
{
    Json j;
    // The support is switched off before the plug-in is created, so it is absent already when the
    // plug-in looks for it during creation or init.
    Instance inst (module, false);
    auto* p = inst.plugin;
    auto* g = static_cast<const clap_plugin_gui*> (p->get_extension (p, CLAP_EXT_GUI));
    j.flag ("x11", g->is_api_supported (p, CLAP_WINDOW_API_X11, false));
    j.flag ("floating", g->is_api_supported (p, CLAP_WINDOW_API_X11, true));
    const char* api = nullptr;
    bool floating = true;
    j.flag ("preferred", g->get_preferred_api (p, &api, &floating) && api != nullptr && std::strcmp (api, "x11") == 0 && ! floating);
    j.flag ("createdWithoutLoop", g->create (p, CLAP_WINDOW_API_X11, false));
    j.num ("fdsWithoutLoop", (double) inst.host.fds.size()).num ("timersWithoutLoop", (double) inst.host.timers.size());
    uint32_t width = 0, height = 0;
    j.flag ("sizeWithoutLoop", g->get_size (p, &width, &height));
    // Called whether or not the editor could be created, so the second attempt below begins
    // without one.
    g->destroy (p);
    // Checks that the instance still starts and processes a block of audio although the host
    // offers no event loop.
    j.flag ("processes", inst.start() && inst.block (inst.maxFrames) == CLAP_PROCESS_CONTINUE);

    // The same host object answers differently from now on. The plug-in sees it only if it asks
    // for the extensions again and has not kept the earlier null.
    inst.host.offersEventLoop = true;
    const auto created = g->create (p, CLAP_WINDOW_API_X11, false);
    j.flag ("createdWithLoop", created);
    j.num ("timersWithLoop", (double) inst.host.timers.size());
    if (created)
    {
        inst.host.pump (100);
        g->destroy (p);
    }
    j.num ("fdsAfterDestroy", (double) inst.host.fds.size()).num ("timersAfterDestroy", (double) inst.host.timers.size());
    return j.str();
}
} // namespace

// The exit code is 2 for wrong usage or an unknown scenario, 1 when the file or the plug-in cannot
// be loaded, and 0 once a scenario has returned. It says nothing about the flags in the JSON,
// which the caller has to judge.
int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: vesk_clap_host PLUGIN.clap describe|play|params|state|two|threads|bad|gui|scan-gui [FILE]\n";
        return 2;
    }
    const std::string command = argv[2];
    const char* file = argc > 3 ? argv[3] : nullptr;
    const auto project = file != nullptr ? readFile (file) : std::vector<uint8_t>();
    // For gui the file is the picture to be written, so it may well not exist yet; for the other
    // scenarios it is an input.
    if (file != nullptr && project.empty() && command != "gui")
    {
        std::cerr << "could not read " << file << "\n";
        return 1;
    }

    std::string out;
    {
        // The inner block unloads the plug-in before the result is printed, so a crash in deinit
        // or dlclose also leaves the output empty.
        Module module (argv[1]);
        if (module.factory == nullptr)
        {
            std::cerr << "no plug-in factory in " << argv[1] << "\n";
            return 1;
        }
        if (command == "describe")
            out = describe (module);
        else if (command == "play")
            out = play (module, project);
        else if (command == "params")
            out = parameterEvents (module);
        else if (command == "state")
            out = stateRoundTrip (module, project);
        else if (command == "two")
            out = twoInstances (module, project);
        else if (command == "threads")
            out = threads (module, project);
        else if (command == "bad")
            out = badInput (module);
        else if (command == "gui")
            out = gui (module, file);
        else if (command == "scan-gui")
            out = scanGui (module);
        else
        {
            std::cerr << "unknown scenario " << command << "\n";
            return 2;
        }
    }
    std::cout << out << std::endl;
    return 0;
}
