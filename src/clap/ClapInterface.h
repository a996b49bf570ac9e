/*
 * Declares the structs, constants and function tables through which a host and the plug-in call
 * each other as C. clap_plugin holds the calls into the plug-in and clap_host the calls into the
 * host; both give out further tables through get_extension, by a string id and as an untyped
 * pointer, so the id and the type it is cast to have to match. The event structs share one header,
 * which is read first to choose the full struct. The assertions at the end fix sizes and offsets,
 * so a changed field needs its pins worked out anew.
 */
#pragma once

// The plug-in interface's C declarations, as far as this wrapper and its test host use them. Every
// struct is pinned to the size and field offsets the interface has on x86-64 Linux, so that a slip
// in a layout stops the build instead of crashing a host.
#include <cstddef>
#include <cstdint>

// C linkage covers the function types inside the structs too, since the code on the other side may
// be plain C.
extern "C"
{
// These names are aliases and not types of their own, so the compiler does not object when a
// clap_id is passed where a set of flags belongs.
typedef uint32_t clap_id;
// Signed fixed point with 31 fraction bits, which leaves 32 bits for whole beats or seconds. A
// position before zero can be expressed.
typedef int64_t clap_beattime;
typedef int64_t clap_sectime;
typedef int32_t clap_process_status;
typedef int32_t clap_log_severity;
typedef int32_t clap_plugin_render_mode;
typedef uint32_t clap_param_info_flags;
typedef uint32_t clap_param_rescan_flags;
typedef uint32_t clap_param_clear_flags;
typedef uint32_t clap_posix_fd_flags_t;

// The largest value marks "no id", which leaves 0 free as a real one. ClapGui keeps it in its
// timer field while no timer is registered.
static constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;
// The cast comes before the shift because 1 << 31 does not fit in a 32-bit int. One beat is
// 2147483648, half a beat 1073741824.
static constexpr int64_t CLAP_BEATTIME_FACTOR = int64_t (1) << 31;
static constexpr int64_t CLAP_SECTIME_FACTOR = int64_t (1) << 31;
// Both are lengths of arrays inside structs, so a change moves the fields behind them: min_value
// in clap_param_info sits at 16 + 256 + 1024 = 1296.
enum { CLAP_NAME_SIZE = 256, CLAP_PATH_SIZE = 1024 };

// Ids are matched by their text. Each source file that includes this header has its own copy of
// the pointers, and the other side has its own strings, so comparing addresses would fail.
static constexpr const char* CLAP_PLUGIN_FACTORY_ID = "clap.plugin-factory";
static constexpr const char* CLAP_EXT_AUDIO_PORTS = "clap.audio-ports";
static constexpr const char* CLAP_EXT_NOTE_PORTS = "clap.note-ports";
static constexpr const char* CLAP_EXT_PARAMS = "clap.params";
static constexpr const char* CLAP_EXT_STATE = "clap.state";
static constexpr const char* CLAP_EXT_GUI = "clap.gui";
static constexpr const char* CLAP_EXT_LATENCY = "clap.latency";
static constexpr const char* CLAP_EXT_TAIL = "clap.tail";
static constexpr const char* CLAP_EXT_TIMER_SUPPORT = "clap.timer-support";
static constexpr const char* CLAP_EXT_POSIX_FD_SUPPORT = "clap.posix-fd-support";
static constexpr const char* CLAP_EXT_RENDER = "clap.render";
static constexpr const char* CLAP_PORT_STEREO = "stereo";
// Compared with strcmp in ClapGui, both for the api a host asks about and for the window it hands
// over.
static constexpr const char* CLAP_WINDOW_API_X11 = "x11";

// One unnamed enum holds several separate groups, so numbers recur: 0 is the core space, a
// note-on, a process error, the debug level and real-time rendering. A constant means something
// only next to the field of its own group.
enum
{
    CLAP_CORE_EVENT_SPACE_ID = 0,

    // Values of the header's type field: running numbers, not bits. decode acts on the three note
    // types it names, parameter values, transport and MIDI, and skips the others.
    CLAP_EVENT_NOTE_ON = 0,
    CLAP_EVENT_NOTE_OFF = 1,
    CLAP_EVENT_NOTE_CHOKE = 2,
    CLAP_EVENT_NOTE_END = 3,
    CLAP_EVENT_NOTE_EXPRESSION = 4,
    CLAP_EVENT_PARAM_VALUE = 5,
    CLAP_EVENT_PARAM_MOD = 6,
    CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
    CLAP_EVENT_PARAM_GESTURE_END = 8,
    CLAP_EVENT_TRANSPORT = 9,
    CLAP_EVENT_MIDI = 10,
    CLAP_EVENT_MIDI_SYSEX = 11,
    CLAP_EVENT_MIDI2 = 12,

    // Bits for the flags in the event header, not for the transport's own flags, whose first bits
    // have the same values.
    CLAP_EVENT_IS_LIVE = 1 << 0,
    CLAP_EVENT_DONT_RECORD = 1 << 1,

    // Bits of clap_event_transport::flags. The HAS bits tell which fields may be read, the IS bits
    // describe the state. Playing with a tempo and a beats timeline is 1 + 2 + 16 = 19.
    CLAP_TRANSPORT_HAS_TEMPO = 1 << 0,
    CLAP_TRANSPORT_HAS_BEATS_TIMELINE = 1 << 1,
    CLAP_TRANSPORT_HAS_SECONDS_TIMELINE = 1 << 2,
    CLAP_TRANSPORT_HAS_TIME_SIGNATURE = 1 << 3,
    CLAP_TRANSPORT_IS_PLAYING = 1 << 4,
    CLAP_TRANSPORT_IS_RECORDING = 1 << 5,
    CLAP_TRANSPORT_IS_LOOP_ACTIVE = 1 << 6,
    CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL = 1 << 7,

    // The error is 0 here, so a result cannot be tested as in C functions that return 0 for
    // success.
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,

    // Bits of clap_param_info::flags: a stepped parameter that can be automated has 1 + 32 = 33.
    // The bits between 5 and 15 are not declared here, so a further flag needs its number from the
    // interface and not the next one that looks free.
    CLAP_PARAM_IS_STEPPED = 1 << 0,
    CLAP_PARAM_IS_PERIODIC = 1 << 1,
    CLAP_PARAM_IS_HIDDEN = 1 << 2,
    CLAP_PARAM_IS_READONLY = 1 << 3,
    CLAP_PARAM_IS_BYPASS = 1 << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
    CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
    CLAP_PARAM_IS_ENUM = 1 << 16,

    // Bits for the flags argument of clap_host_params::rescan; they can be combined in one call.
    CLAP_PARAM_RESCAN_VALUES = 1 << 0,
    CLAP_PARAM_RESCAN_TEXT = 1 << 1,
    CLAP_PARAM_RESCAN_INFO = 1 << 2,
    CLAP_PARAM_RESCAN_ALL = 1 << 3,

    CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,

    // Bits, so that a note port can name several dialects at once: the interface's own notes plus
    // MIDI is 1 + 2 = 3. preferred_dialect takes one of them.
    CLAP_NOTE_DIALECT_CLAP = 1 << 0,
    CLAP_NOTE_DIALECT_MIDI = 1 << 1,
    CLAP_NOTE_DIALECT_MIDI_MPE = 1 << 2,
    CLAP_NOTE_DIALECT_MIDI2 = 1 << 3,

    // ClapGui registers its descriptors with read and error, 1 + 4 = 5, and does not ask about
    // writing.
    CLAP_POSIX_FD_READ = 1 << 0,
    CLAP_POSIX_FD_WRITE = 1 << 1,
    CLAP_POSIX_FD_ERROR = 1 << 2,

    CLAP_LOG_DEBUG = 0,
    CLAP_LOG_INFO = 1,
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_ERROR = 3,

    // Running numbers for the mode argument of clap_plugin_render::set, not bits.
    CLAP_RENDER_REALTIME = 0,
    CLAP_RENDER_OFFLINE = 1,
};

// Three 4-byte numbers make 12 bytes, so in the structs that start with a version the pointer
// behind it begins at 16, after 4 bytes of padding.
struct clap_version
{
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};

// The tables refer to each other by pointer, so the names have to be known before the structs are
// complete: clap_plugin_factory takes a clap_host that is defined further down.
struct clap_host;
struct clap_plugin;
struct clap_plugin_descriptor;
struct clap_event_header;
struct clap_event_transport;

// The first thing a host reaches in the module. get_factory returns an untyped pointer chosen by
// id, such as CLAP_PLUGIN_FACTORY_ID for clap_plugin_factory.
struct clap_plugin_entry
{
    // The member has the same name as its type, and the struct keyword makes plain that the type
    // is meant.
    struct clap_version clap_version;
    bool (*init) (const char* plugin_path);
    void (*deinit) (void);
    const void* (*get_factory) (const char* factory_id);
};

// Descriptors are listed by index, from 0 to one below the count, but an instance is created by
// the descriptor's id and not by its index.
struct clap_plugin_factory
{
    uint32_t (*get_plugin_count) (const clap_plugin_factory* factory);
    const clap_plugin_descriptor* (*get_plugin_descriptor) (const clap_plugin_factory* factory, uint32_t index);
    const clap_plugin* (*create_plugin) (const clap_plugin_factory* factory, const clap_host* host, const char* plugin_id);
};

struct clap_plugin_descriptor
{
    struct clap_version clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    // An array of strings without a count beside it; a null pointer ends it, so a list without one
    // would be read past its end.
    const char* const* features;
};

// data32 and data64 point to one pointer per channel, for float and double samples. constant_mask
// has one bit per channel, which marks a channel that holds a single value throughout the block.
struct clap_audio_buffer
{
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    uint64_t constant_mask;
};

// A list seen only through two functions. Each takes the list itself as its first argument, as in
// events->size (events), so that the owner can find its data through ctx.
struct clap_input_events
{
    void* ctx;
    uint32_t (*size) (const clap_input_events* list);
    const clap_event_header* (*get) (const clap_input_events* list, uint32_t index);
};

// try_push can refuse an event by returning false. It receives only a pointer to the header, so
// the header's size has to state the length of the full struct behind it.
struct clap_output_events
{
    void* ctx;
    bool (*try_push) (const clap_output_events* list, const clap_event_header* event);
};

// One block of work. frames_count is the length of the audio buffers and the bound for event
// times. The transport is a pointer and may be null when the host has none. The sample rate is not
// in here: it comes once, with activate.
struct clap_process
{
    int64_t steady_time;
    uint32_t frames_count;
    const clap_event_transport* transport;
    const clap_audio_buffer* audio_inputs;
    clap_audio_buffer* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events* in_events;
    const clap_output_events* out_events;
};

// The instance as the host sees it. Each function gets the clap_plugin pointer back, and
// plugin_data is where the plug-in can keep the object that belongs to it.
struct clap_plugin
{
    const clap_plugin_descriptor* desc;
    void* plugin_data;
    bool (*init) (const clap_plugin* plugin);
    void (*destroy) (const clap_plugin* plugin);
    // The sample rate and the largest block size arrive here and are not repeated in process, so
    // whatever depends on them has to be prepared in this call.
    bool (*activate) (const clap_plugin* plugin, double sample_rate, uint32_t min_frames_count, uint32_t max_frames_count);
    void (*deactivate) (const clap_plugin* plugin);
    bool (*start_processing) (const clap_plugin* plugin);
    void (*stop_processing) (const clap_plugin* plugin);
    void (*reset) (const clap_plugin* plugin);
    clap_process_status (*process) (const clap_plugin* plugin, const clap_process* process);
    const void* (*get_extension) (const clap_plugin* plugin, const char* id);
    void (*on_main_thread) (const clap_plugin* plugin);
};

// The host's counterpart of clap_plugin. The request functions return nothing: they ask for
// something to happen later and give no answer. ClapGui keeps a reference to this struct, so it
// has to outlive the editor object.
struct clap_host
{
    struct clap_version clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    // Returns null for an extension the host lacks. ClapGui checks this pointer, the table it
    // returns and the functions it needs from the table.
    const void* (*get_extension) (const clap_host* host, const char* extension_id);
    void (*request_restart) (const clap_host* host);
    void (*request_process) (const clap_host* host);
    void (*request_callback) (const clap_host* host);
};

// ---- events ----------------------------------------------------------------------------------
struct clap_event_header
{
    // The size of the whole event including this header, not of the header alone. The reader
    // compares it with the struct it expects before it casts.
    uint32_t size;
    // Offset in samples from the start of the block, not a position in the song.
    uint32_t time;
    // Says whose numbering type follows; only space 0 uses the constants above.
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};

// port_index, channel and key are signed so that -1 can stand for "any". The struct serves
// note-on, note-off and choke alike, and only the header's type tells them apart.
struct clap_event_note
{
    clap_event_header header;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double velocity;
};

// The fields from note_id to key can narrow a value to single notes. decode reads only param_id
// and value, and so treats each value as meant for the whole parameter.
struct clap_event_param_value
{
    clap_event_header header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
};

// Begin and end of a gesture share this struct; the header's type tells which one it is.
struct clap_event_param_gesture
{
    clap_event_header header;
    clap_id param_id;
};

// Positions come in beats and in seconds, each valid only when its HAS bit is set in the flags
// below.
struct clap_event_transport
{
    clap_event_header header;
    // Separate from header.flags: the CLAP_TRANSPORT bits are in this field.
    uint32_t flags;
    clap_beattime song_pos_beats;
    clap_sectime song_pos_seconds;
    double tempo;
    double tempo_inc;
    clap_beattime loop_start_beats;
    clap_beattime loop_end_beats;
    clap_sectime loop_start_seconds;
    clap_sectime loop_end_seconds;
    clap_beattime bar_start;
    int32_t bar_number;
    // A time signature of 6/8 has tsig_num 6 and tsig_denom 8. Transport::set takes the pair only
    // if both are above 0.
    uint16_t tsig_num;
    uint16_t tsig_denom;
};

struct clap_event_midi
{
    clap_event_header header;
    uint16_t port_index;
    // Room for a status byte and two data bytes. Shorter messages leave the rest unused, and the
    // status byte tells how many count.
    uint8_t data[3];
};

// ---- extensions ------------------------------------------------------------------------------
struct clap_audio_port_info
{
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    clap_id in_place_pair;
};

// is_input chooses between two lists, so index 0 names one port among the inputs and another among
// the outputs.
struct clap_plugin_audio_ports
{
    uint32_t (*count) (const clap_plugin* plugin, bool is_input);
    bool (*get) (const clap_plugin* plugin, uint32_t index, bool is_input, clap_audio_port_info* info);
};

// supported_dialects is a set of CLAP_NOTE_DIALECT bits, preferred_dialect a single one out of
// that set.
struct clap_note_port_info
{
    clap_id id;
    uint32_t supported_dialects;
    uint32_t preferred_dialect;
    char name[CLAP_NAME_SIZE];
};

struct clap_plugin_note_ports
{
    uint32_t (*count) (const clap_plugin* plugin, bool is_input);
    bool (*get) (const clap_plugin* plugin, uint32_t index, bool is_input, clap_note_port_info* info);
};

// name and module are copied into the struct, like the port names. The range and the default are
// doubles in the same units as the value of a parameter event.
struct clap_param_info
{
    clap_id id;
    clap_param_info_flags flags;
    void* cookie;
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
};

// get_info takes an index, which only counts through the list; the other functions that single out
// a parameter take its id.
struct clap_plugin_params
{
    uint32_t (*count) (const clap_plugin* plugin);
    bool (*get_info) (const clap_plugin* plugin, uint32_t param_index, clap_param_info* param_info);
    bool (*get_value) (const clap_plugin* plugin, clap_id param_id, double* out_value);
    // The text goes into the caller's buffer, so no more than out_buffer_capacity bytes may be
    // written, end mark included.
    bool (*value_to_text) (const clap_plugin* plugin, clap_id param_id, double value, char* out_buffer, uint32_t out_buffer_capacity);
    bool (*text_to_value) (const clap_plugin* plugin, clap_id param_id, const char* param_value_text, double* out_value);
    // Moves parameter events without a block of audio, so there is no frame count. decode returns
    // at once for 0 frames, so a caller that decodes this list has to pass at least 1.
    void (*flush) (const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
};

// The plug-in's way to tell the host about parameter changes; the flags of rescan say what has to
// be read again.
struct clap_host_params
{
    void (*rescan) (const clap_host* host, clap_param_rescan_flags flags);
    void (*clear) (const clap_host* host, clap_id param_id, clap_param_clear_flags flags);
    void (*request_flush) (const clap_host* host);
};

// read returns how many bytes it delivered, 0 at the end and a negative number on an error. It may
// deliver fewer than asked for, so a reader has to loop until the end.
struct clap_istream
{
    void* ctx;
    int64_t (*read) (const clap_istream* stream, void* buffer, uint64_t size);
};

// write may also take fewer bytes than offered, so the writer goes on from where it stopped.
struct clap_ostream
{
    void* ctx;
    int64_t (*write) (const clap_ostream* stream, const void* buffer, uint64_t size);
};

struct clap_plugin_state
{
    bool (*save) (const clap_plugin* plugin, const clap_ostream* stream);
    bool (*load) (const clap_plugin* plugin, const clap_istream* stream);
};

struct clap_host_state
{
    void (*mark_dirty) (const clap_host* host);
};

// api tells which member of the union is meant, so it has to be compared first, as
// ClapGui::setParent does before it reads x11.
struct clap_window
{
    const char* api;
    union
    {
        void* cocoa;
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

// The ratio is given as two whole numbers and counts only when preserve_aspect_ratio is set.
struct clap_gui_resize_hints
{
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

// Most of these calls have a method of matching name in ClapGui. create has to succeed before the
// calls that need an editor, such as set_parent, set_size and show; destroy ends that stretch,
// after which create can be called again.
struct clap_plugin_gui
{
    bool (*is_api_supported) (const clap_plugin* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api) (const clap_plugin* plugin, const char** api, bool* is_floating);
    bool (*create) (const clap_plugin* plugin, const char* api, bool is_floating);
    void (*destroy) (const clap_plugin* plugin);
    bool (*set_scale) (const clap_plugin* plugin, double scale);
    bool (*get_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize) (const clap_plugin* plugin);
    bool (*get_resize_hints) (const clap_plugin* plugin, clap_gui_resize_hints* hints);
    // width and height go both ways: the host puts in the size it would like and reads back one
    // the editor accepts. In get_size they are only results.
    bool (*adjust_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size) (const clap_plugin* plugin, uint32_t width, uint32_t height);
    bool (*set_parent) (const clap_plugin* plugin, const clap_window* window);
    bool (*set_transient) (const clap_plugin* plugin, const clap_window* window);
    void (*suggest_title) (const clap_plugin* plugin, const char* title);
    bool (*show) (const clap_plugin* plugin);
    bool (*hide) (const clap_plugin* plugin);
};

// request_resize is how ClapGui makes the host's window follow an editor that has changed its own
// size.
struct clap_host_gui
{
    void (*resize_hints_changed) (const clap_host* host);
    bool (*request_resize) (const clap_host* host, uint32_t width, uint32_t height);
    bool (*request_show) (const clap_host* host);
    bool (*request_hide) (const clap_host* host);
    void (*closed) (const clap_host* host, bool was_destroyed);
};

// The host's half of the timer pair calls this with the id it gave out, so one plug-in can tell
// several timers apart.
struct clap_plugin_timer_support
{
    void (*on_timer) (const clap_plugin* plugin, clap_id timer_id);
};

// register_timer writes the new id through timer_id. The same id comes back in on_timer and is
// needed for unregister_timer.
struct clap_host_timer_support
{
    bool (*register_timer) (const clap_host* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer) (const clap_host* host, clap_id timer_id);
};

// The host calls on_fd when a registered descriptor is ready; flags tells for what.
struct clap_plugin_posix_fd_support
{
    void (*on_fd) (const clap_plugin* plugin, int fd, clap_posix_fd_flags_t flags);
};

// A descriptor is its own key here: there is no separate id, and unregister_fd takes the same
// number as register_fd.
struct clap_host_posix_fd_support
{
    bool (*register_fd) (const clap_host* host, int fd, clap_posix_fd_flags_t flags);
    bool (*modify_fd) (const clap_host* host, int fd, clap_posix_fd_flags_t flags);
    bool (*unregister_fd) (const clap_host* host, int fd);
};

struct clap_plugin_latency
{
    uint32_t (*get) (const clap_plugin* plugin);
};

struct clap_plugin_tail
{
    uint32_t (*get) (const clap_plugin* plugin);
};

// mode is one of the two CLAP_RENDER values, and set can refuse it by returning false.
struct clap_plugin_render
{
    bool (*has_hard_realtime_requirement) (const clap_plugin* plugin);
    bool (*set) (const clap_plugin* plugin, clap_plugin_render_mode mode);
};
} // extern "C"

// ---- the layouts, pinned ----------------------------------------------------------------------
#define VESK_CLAP_LAYOUT(type, size_) static_assert (sizeof (type) == (size_), #type " has the wrong size")
// Evaluated while compiling, so the pins cost nothing at run time. The # operator puts the names
// into the message: a slip in the note's key reads "clap_event_note.key is at the wrong offset".
// Both macros are undefined at the end, so files that include this header do not see them.
#define VESK_CLAP_FIELD(type, field, offset_) static_assert (offsetof (type, field) == (offset_), #type "." #field " is at the wrong offset")

VESK_CLAP_LAYOUT (clap_version, 12);
VESK_CLAP_FIELD (clap_version, major, 0);
VESK_CLAP_FIELD (clap_version, minor, 4);
VESK_CLAP_FIELD (clap_version, revision, 8);

// The version's 12 bytes are padded to 16, and three pointers of 8 bytes make 40.
VESK_CLAP_LAYOUT (clap_plugin_entry, 40);
VESK_CLAP_FIELD (clap_plugin_entry, clap_version, 0);
VESK_CLAP_FIELD (clap_plugin_entry, init, 16);
VESK_CLAP_FIELD (clap_plugin_entry, deinit, 24);
VESK_CLAP_FIELD (clap_plugin_entry, get_factory, 32);

VESK_CLAP_LAYOUT (clap_plugin_factory, 24);
VESK_CLAP_FIELD (clap_plugin_factory, get_plugin_count, 0);
VESK_CLAP_FIELD (clap_plugin_factory, get_plugin_descriptor, 8);
VESK_CLAP_FIELD (clap_plugin_factory, create_plugin, 16);

// 16 bytes for the padded version and nine pointers: 16 + 9 * 8 = 88.
VESK_CLAP_LAYOUT (clap_plugin_descriptor, 88);
VESK_CLAP_FIELD (clap_plugin_descriptor, clap_version, 0);
VESK_CLAP_FIELD (clap_plugin_descriptor, id, 16);
VESK_CLAP_FIELD (clap_plugin_descriptor, name, 24);
VESK_CLAP_FIELD (clap_plugin_descriptor, vendor, 32);
VESK_CLAP_FIELD (clap_plugin_descriptor, url, 40);
VESK_CLAP_FIELD (clap_plugin_descriptor, manual_url, 48);
VESK_CLAP_FIELD (clap_plugin_descriptor, support_url, 56);
VESK_CLAP_FIELD (clap_plugin_descriptor, version, 64);
VESK_CLAP_FIELD (clap_plugin_descriptor, description, 72);
VESK_CLAP_FIELD (clap_plugin_descriptor, features, 80);

// Twelve pointers without padding: 12 * 8 = 96. Two functions of the same type could change places
// without changing the size, which is why each field is pinned as well.
VESK_CLAP_LAYOUT (clap_plugin, 96);
VESK_CLAP_FIELD (clap_plugin, desc, 0);
VESK_CLAP_FIELD (clap_plugin, plugin_data, 8);
VESK_CLAP_FIELD (clap_plugin, init, 16);
VESK_CLAP_FIELD (clap_plugin, destroy, 24);
VESK_CLAP_FIELD (clap_plugin, activate, 32);
VESK_CLAP_FIELD (clap_plugin, deactivate, 40);
VESK_CLAP_FIELD (clap_plugin, start_processing, 48);
VESK_CLAP_FIELD (clap_plugin, stop_processing, 56);
VESK_CLAP_FIELD (clap_plugin, reset, 64);
VESK_CLAP_FIELD (clap_plugin, process, 72);
VESK_CLAP_FIELD (clap_plugin, get_extension, 80);
VESK_CLAP_FIELD (clap_plugin, on_main_thread, 88);

// The padded version and nine pointers, 16 + 9 * 8 = 88.
VESK_CLAP_LAYOUT (clap_host, 88);
VESK_CLAP_FIELD (clap_host, clap_version, 0);
VESK_CLAP_FIELD (clap_host, host_data, 16);
VESK_CLAP_FIELD (clap_host, name, 24);
VESK_CLAP_FIELD (clap_host, vendor, 32);
VESK_CLAP_FIELD (clap_host, url, 40);
VESK_CLAP_FIELD (clap_host, version, 48);
VESK_CLAP_FIELD (clap_host, get_extension, 56);
VESK_CLAP_FIELD (clap_host, request_restart, 64);
VESK_CLAP_FIELD (clap_host, request_process, 72);
VESK_CLAP_FIELD (clap_host, request_callback, 80);

// frames_count ends at 12 and the pointer behind it needs a multiple of 8, so it starts at 16. The
// two counts at 40 and 44 share one such slot and need no padding.
VESK_CLAP_LAYOUT (clap_process, 64);
VESK_CLAP_FIELD (clap_process, steady_time, 0);
VESK_CLAP_FIELD (clap_process, frames_count, 8);
VESK_CLAP_FIELD (clap_process, transport, 16);
VESK_CLAP_FIELD (clap_process, audio_inputs, 24);
VESK_CLAP_FIELD (clap_process, audio_outputs, 32);
VESK_CLAP_FIELD (clap_process, audio_inputs_count, 40);
VESK_CLAP_FIELD (clap_process, audio_outputs_count, 44);
VESK_CLAP_FIELD (clap_process, in_events, 48);
VESK_CLAP_FIELD (clap_process, out_events, 56);

VESK_CLAP_LAYOUT (clap_audio_buffer, 32);
VESK_CLAP_FIELD (clap_audio_buffer, data32, 0);
VESK_CLAP_FIELD (clap_audio_buffer, data64, 8);
VESK_CLAP_FIELD (clap_audio_buffer, channel_count, 16);
VESK_CLAP_FIELD (clap_audio_buffer, latency, 20);
VESK_CLAP_FIELD (clap_audio_buffer, constant_mask, 24);

// 4 + 4 + 2 + 2 + 4 = 16 with no gaps, so the first field of each event struct follows directly at
// 16.
VESK_CLAP_LAYOUT (clap_event_header, 16);
VESK_CLAP_FIELD (clap_event_header, size, 0);
VESK_CLAP_FIELD (clap_event_header, time, 4);
VESK_CLAP_FIELD (clap_event_header, space_id, 8);
VESK_CLAP_FIELD (clap_event_header, type, 10);
VESK_CLAP_FIELD (clap_event_header, flags, 12);

// key ends at 26 and velocity needs a multiple of 8, which leaves 6 unused bytes before 32.
VESK_CLAP_LAYOUT (clap_event_note, 40);
VESK_CLAP_FIELD (clap_event_note, header, 0);
VESK_CLAP_FIELD (clap_event_note, note_id, 16);
VESK_CLAP_FIELD (clap_event_note, port_index, 20);
VESK_CLAP_FIELD (clap_event_note, channel, 22);
VESK_CLAP_FIELD (clap_event_note, key, 24);
VESK_CLAP_FIELD (clap_event_note, velocity, 32);

// There are two gaps: 4 bytes before the cookie pointer at 24, and 6 between the end of key at 42
// and value at 48.
VESK_CLAP_LAYOUT (clap_event_param_value, 56);
VESK_CLAP_FIELD (clap_event_param_value, header, 0);
VESK_CLAP_FIELD (clap_event_param_value, param_id, 16);
VESK_CLAP_FIELD (clap_event_param_value, cookie, 24);
VESK_CLAP_FIELD (clap_event_param_value, note_id, 32);
VESK_CLAP_FIELD (clap_event_param_value, port_index, 36);
VESK_CLAP_FIELD (clap_event_param_value, channel, 38);
VESK_CLAP_FIELD (clap_event_param_value, key, 40);
VESK_CLAP_FIELD (clap_event_param_value, value, 48);

// Nothing in here needs more than 4-byte alignment, so the size stays at 16 + 4 = 20.
VESK_CLAP_LAYOUT (clap_event_param_gesture, 20);
VESK_CLAP_FIELD (clap_event_param_gesture, header, 0);
VESK_CLAP_FIELD (clap_event_param_gesture, param_id, 16);

// flags ends at 20 and is padded to 24. Nine 8-byte fields reach 96, and 4 + 2 + 2 bytes more make
// 104.
VESK_CLAP_LAYOUT (clap_event_transport, 104);
VESK_CLAP_FIELD (clap_event_transport, header, 0);
VESK_CLAP_FIELD (clap_event_transport, flags, 16);
VESK_CLAP_FIELD (clap_event_transport, song_pos_beats, 24);
VESK_CLAP_FIELD (clap_event_transport, song_pos_seconds, 32);
VESK_CLAP_FIELD (clap_event_transport, tempo, 40);
VESK_CLAP_FIELD (clap_event_transport, tempo_inc, 48);
VESK_CLAP_FIELD (clap_event_transport, loop_start_beats, 56);
VESK_CLAP_FIELD (clap_event_transport, loop_end_beats, 64);
VESK_CLAP_FIELD (clap_event_transport, loop_start_seconds, 72);
VESK_CLAP_FIELD (clap_event_transport, loop_end_seconds, 80);
VESK_CLAP_FIELD (clap_event_transport, bar_start, 88);
VESK_CLAP_FIELD (clap_event_transport, bar_number, 96);
VESK_CLAP_FIELD (clap_event_transport, tsig_num, 100);
VESK_CLAP_FIELD (clap_event_transport, tsig_denom, 102);

// The data ends at 21, and the size is rounded up to 24, a multiple of the header's 4-byte
// alignment.
VESK_CLAP_LAYOUT (clap_event_midi, 24);
VESK_CLAP_FIELD (clap_event_midi, header, 0);
VESK_CLAP_FIELD (clap_event_midi, port_index, 16);
VESK_CLAP_FIELD (clap_event_midi, data, 18);

VESK_CLAP_LAYOUT (clap_input_events, 24);
VESK_CLAP_FIELD (clap_input_events, ctx, 0);
VESK_CLAP_FIELD (clap_input_events, size, 8);
VESK_CLAP_FIELD (clap_input_events, get, 16);

VESK_CLAP_LAYOUT (clap_output_events, 16);
VESK_CLAP_FIELD (clap_output_events, ctx, 0);
VESK_CLAP_FIELD (clap_output_events, try_push, 8);

VESK_CLAP_LAYOUT (clap_plugin_audio_ports, 16);
VESK_CLAP_FIELD (clap_plugin_audio_ports, count, 0);
VESK_CLAP_FIELD (clap_plugin_audio_ports, get, 8);

// The numbers and the name fill 268 bytes, and the pointer moves on to 272. in_place_pair ends at
// 284, and the tail is padded to 288 for the pointer's alignment.
VESK_CLAP_LAYOUT (clap_audio_port_info, 288);
VESK_CLAP_FIELD (clap_audio_port_info, id, 0);
VESK_CLAP_FIELD (clap_audio_port_info, name, 4);
VESK_CLAP_FIELD (clap_audio_port_info, flags, 260);
VESK_CLAP_FIELD (clap_audio_port_info, channel_count, 264);
VESK_CLAP_FIELD (clap_audio_port_info, port_type, 272);
VESK_CLAP_FIELD (clap_audio_port_info, in_place_pair, 280);

VESK_CLAP_LAYOUT (clap_plugin_note_ports, 16);
VESK_CLAP_FIELD (clap_plugin_note_ports, count, 0);
VESK_CLAP_FIELD (clap_plugin_note_ports, get, 8);

// 3 * 4 + 256 = 268, with no padding at the end because there is no 8-byte field.
VESK_CLAP_LAYOUT (clap_note_port_info, 268);
VESK_CLAP_FIELD (clap_note_port_info, id, 0);
VESK_CLAP_FIELD (clap_note_port_info, supported_dialects, 4);
VESK_CLAP_FIELD (clap_note_port_info, preferred_dialect, 8);
VESK_CLAP_FIELD (clap_note_port_info, name, 12);

VESK_CLAP_LAYOUT (clap_plugin_params, 48);
VESK_CLAP_FIELD (clap_plugin_params, count, 0);
VESK_CLAP_FIELD (clap_plugin_params, get_info, 8);
VESK_CLAP_FIELD (clap_plugin_params, get_value, 16);
VESK_CLAP_FIELD (clap_plugin_params, value_to_text, 24);
VESK_CLAP_FIELD (clap_plugin_params, text_to_value, 32);
VESK_CLAP_FIELD (clap_plugin_params, flush, 40);

// The two arrays end at 1296, already a multiple of 8, and three doubles make 1320.
VESK_CLAP_LAYOUT (clap_param_info, 1320);
VESK_CLAP_FIELD (clap_param_info, id, 0);
VESK_CLAP_FIELD (clap_param_info, flags, 4);
VESK_CLAP_FIELD (clap_param_info, cookie, 8);
VESK_CLAP_FIELD (clap_param_info, name, 16);
VESK_CLAP_FIELD (clap_param_info, module, 272);
VESK_CLAP_FIELD (clap_param_info, min_value, 1296);
VESK_CLAP_FIELD (clap_param_info, max_value, 1304);
VESK_CLAP_FIELD (clap_param_info, default_value, 1312);

VESK_CLAP_LAYOUT (clap_host_params, 24);
VESK_CLAP_FIELD (clap_host_params, rescan, 0);
VESK_CLAP_FIELD (clap_host_params, clear, 8);
VESK_CLAP_FIELD (clap_host_params, request_flush, 16);

VESK_CLAP_LAYOUT (clap_plugin_state, 16);
VESK_CLAP_FIELD (clap_plugin_state, save, 0);
VESK_CLAP_FIELD (clap_plugin_state, load, 8);

VESK_CLAP_LAYOUT (clap_host_state, 8);
VESK_CLAP_FIELD (clap_host_state, mark_dirty, 0);

VESK_CLAP_LAYOUT (clap_istream, 16);
VESK_CLAP_FIELD (clap_istream, ctx, 0);
VESK_CLAP_FIELD (clap_istream, read, 8);

VESK_CLAP_LAYOUT (clap_ostream, 16);
VESK_CLAP_FIELD (clap_ostream, ctx, 0);
VESK_CLAP_FIELD (clap_ostream, write, 8);

// Fifteen function pointers, 15 * 8 = 120.
VESK_CLAP_LAYOUT (clap_plugin_gui, 120);
VESK_CLAP_FIELD (clap_plugin_gui, is_api_supported, 0);
VESK_CLAP_FIELD (clap_plugin_gui, get_preferred_api, 8);
VESK_CLAP_FIELD (clap_plugin_gui, create, 16);
VESK_CLAP_FIELD (clap_plugin_gui, destroy, 24);
VESK_CLAP_FIELD (clap_plugin_gui, set_scale, 32);
VESK_CLAP_FIELD (clap_plugin_gui, get_size, 40);
VESK_CLAP_FIELD (clap_plugin_gui, can_resize, 48);
VESK_CLAP_FIELD (clap_plugin_gui, get_resize_hints, 56);
VESK_CLAP_FIELD (clap_plugin_gui, adjust_size, 64);
VESK_CLAP_FIELD (clap_plugin_gui, set_size, 72);
VESK_CLAP_FIELD (clap_plugin_gui, set_parent, 80);
VESK_CLAP_FIELD (clap_plugin_gui, set_transient, 88);
VESK_CLAP_FIELD (clap_plugin_gui, suggest_title, 96);
VESK_CLAP_FIELD (clap_plugin_gui, show, 104);
VESK_CLAP_FIELD (clap_plugin_gui, hide, 112);

// The members of the union share offset 8, so pinning x11 covers the others too.
VESK_CLAP_LAYOUT (clap_window, 16);
VESK_CLAP_FIELD (clap_window, api, 0);
VESK_CLAP_FIELD (clap_window, x11, 8);

// Three bools take bytes 0 to 2, and one byte of padding brings the first 32-bit number to 4.
VESK_CLAP_LAYOUT (clap_gui_resize_hints, 12);
VESK_CLAP_FIELD (clap_gui_resize_hints, can_resize_horizontally, 0);
VESK_CLAP_FIELD (clap_gui_resize_hints, can_resize_vertically, 1);
VESK_CLAP_FIELD (clap_gui_resize_hints, preserve_aspect_ratio, 2);
VESK_CLAP_FIELD (clap_gui_resize_hints, aspect_ratio_width, 4);
VESK_CLAP_FIELD (clap_gui_resize_hints, aspect_ratio_height, 8);

VESK_CLAP_LAYOUT (clap_host_gui, 40);
VESK_CLAP_FIELD (clap_host_gui, resize_hints_changed, 0);
VESK_CLAP_FIELD (clap_host_gui, request_resize, 8);
VESK_CLAP_FIELD (clap_host_gui, request_show, 16);
VESK_CLAP_FIELD (clap_host_gui, request_hide, 24);
VESK_CLAP_FIELD (clap_host_gui, closed, 32);

VESK_CLAP_LAYOUT (clap_plugin_timer_support, 8);
VESK_CLAP_FIELD (clap_plugin_timer_support, on_timer, 0);
VESK_CLAP_LAYOUT (clap_host_timer_support, 16);
VESK_CLAP_FIELD (clap_host_timer_support, register_timer, 0);
VESK_CLAP_FIELD (clap_host_timer_support, unregister_timer, 8);

VESK_CLAP_LAYOUT (clap_plugin_posix_fd_support, 8);
VESK_CLAP_FIELD (clap_plugin_posix_fd_support, on_fd, 0);
// modify_fd is not called by ClapGui, but it has to stay in the table: without it unregister_fd
// would move from 16 to 8 and the wrong function would be called.
VESK_CLAP_LAYOUT (clap_host_posix_fd_support, 24);
VESK_CLAP_FIELD (clap_host_posix_fd_support, register_fd, 0);
VESK_CLAP_FIELD (clap_host_posix_fd_support, modify_fd, 8);
VESK_CLAP_FIELD (clap_host_posix_fd_support, unregister_fd, 16);

VESK_CLAP_LAYOUT (clap_plugin_latency, 8);
VESK_CLAP_FIELD (clap_plugin_latency, get, 0);
VESK_CLAP_LAYOUT (clap_plugin_tail, 8);
VESK_CLAP_FIELD (clap_plugin_tail, get, 0);

VESK_CLAP_LAYOUT (clap_plugin_render, 16);
VESK_CLAP_FIELD (clap_plugin_render, has_hard_realtime_requirement, 0);
VESK_CLAP_FIELD (clap_plugin_render, set, 8);

#undef VESK_CLAP_LAYOUT
#undef VESK_CLAP_FIELD
