/*
 * Translates between JUCE's normalised 0 to 1 parameters and the plain values a CLAP host works
 * with, in both directions. A host value is found by its hashed id, clamped, normalised and set on
 * the parameter. Changes that start in the processor or its editor arrive through listener
 * callbacks, become plain values and wait in a FIFO until the host supplies an output event list.
 * The constructor fills the lookup tables and nothing here alters them later, so threads read them
 * without a lock. The FIFO needs one writer at a time, which a spin lock ensures, and one reader
 * at a time.
 */
#include "clap/ClapParams.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Set while a value from the host is being applied, so that the change the processor reports
// back is not sent to the host as an edit of its own.
thread_local bool applyingHostValue = false;

// Copies at most capacity - 1 bytes and then a terminator, so the destination is a valid C string
// unless capacity is 0, when nothing is written.
void copyText (char* destination, size_t capacity, const juce::String& text)
{
    if (capacity == 0)
        return;
    const auto utf8 = text.toRawUTF8();
    auto length = std::strlen (utf8);
    if (length >= capacity)
    {
        // Cut at a character boundary, not inside a multi-byte character.
        length = capacity - 1;
        // utf8[length] is the first byte left out. If it continues a character, the loop backs up
        // to that character's lead byte, which is left out too. With capacity 4 and the bytes 61
        // 62 C3 A9, length goes from 3 to 2 and "ab" is copied.
        while (length > 0 && (((unsigned char) utf8[length]) & 0xc0) == 0x80)
            --length;
    }
    std::memcpy (destination, utf8, length);
    destination[length] = 0;
}

bool isEnum (const juce::RangedAudioParameter& p)
{
    return dynamic_cast<const juce::AudioParameterChoice*> (&p) != nullptr
        || dynamic_cast<const juce::AudioParameterBool*> (&p) != nullptr;
}
} // namespace

clap_id ClapParams::idFor (const juce::String& parameterId) noexcept
{
    uint32_t hash = 2166136261u;
    for (auto c = parameterId.toRawUTF8(); *c != 0; ++c)
    {
        // Without the cast, a signed char above 127 would be sign-extended and change the upper
        // bits too, giving different ids on platforms where char is unsigned.
        hash ^= (uint8_t) *c;
        hash *= 16777619u;
    }
    return hash == CLAP_INVALID_ID ? 0 : hash;
}

ClapParams::ClapParams (juce::AudioProcessor& p) : processor (p)
{
    const auto& all = processor.getParameters();
    // Indexed by the processor's own parameter index; the -1 stays for parameters that are not
    // ranged, and queue() drops their changes.
    entryOfProcessorIndex.assign ((size_t) all.size(), -1);
    for (int i = 0; i < all.size(); ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (all[i]))
        {
            entryOfProcessorIndex[(size_t) i] = (int) entries.size();
            entries.push_back ({ idFor (ranged->getParameterID()), ranged, i });
        }

    for (int i = 0; i < (int) entries.size(); ++i)
        byId.emplace_back (entries[(size_t) i].id, i);
    // Pairs sort by id first, which the binary search in find() relies on.
    std::sort (byId.begin(), byId.end());
    // Two ID strings with one hash would make a host's automation move the wrong parameter.
    jassert (std::adjacent_find (byId.begin(), byId.end(), [] (auto& a, auto& b) { return a.first == b.first; }) == byId.end());

    // Registered last, so that a callback arriving at once finds the tables complete.
    processor.addListener (this);
}

ClapParams::~ClapParams()
{
    processor.removeListener (this);
}

const ClapParams::Entry* ClapParams::find (clap_id id) const noexcept
{
    // Stored indices start at 0, so a pair with -1 sorts before any entry with the same id, and
    // lower_bound lands on that entry if there is one. The end iterator or a different id means
    // the id is unknown.
    const auto it = std::lower_bound (byId.begin(), byId.end(), std::pair<clap_id, int> { id, -1 });
    return it != byId.end() && it->first == id ? &entries[(size_t) it->second] : nullptr;
}

double ClapParams::plainValue (const Entry& entry, float normalised) const noexcept
{
    return (double) entry.parameter->convertFrom0to1 (normalised);
}

bool ClapParams::getInfo (uint32_t index, clap_param_info& info) const
{
    if (index >= entries.size())
        return false;
    const auto& entry = entries[index];
    auto& p = *entry.parameter;
    const auto& range = p.getNormalisableRange();

    info = {};
    info.id = entry.id;
    info.flags = 0;
    if (p.isAutomatable())
        info.flags |= CLAP_PARAM_IS_AUTOMATABLE;
    // Stepped as the VST3 counts steps: any parameter with fewer than the framework's default
    // number of steps (integers, choices, switches and floats with an interval).
    const auto steps = p.getNumSteps();
    if (steps > 0 && steps < juce::AudioProcessor::getDefaultNumParameterSteps())
        info.flags |= CLAP_PARAM_IS_STEPPED;
    // Choices and switches have a name for each step; a stepped integer or float does not get this
    // flag.
    if (isEnum (p))
        info.flags |= CLAP_PARAM_IS_ENUM;
    info.cookie = nullptr;
    // getName limits characters while the field is limited in bytes, so copyText still has to cut
    // names with multi-byte characters.
    copyText (info.name, sizeof (info.name), p.getName (CLAP_NAME_SIZE - 1));
    info.module[0] = 0;
    info.min_value = (double) range.start;
    info.max_value = (double) range.end;
    // JUCE keeps the default normalised, whereas the host expects it in the same plain units as
    // the minimum and maximum above.
    info.default_value = plainValue (entry, p.getDefaultValue());
    return true;
}

bool ClapParams::getValue (clap_id id, double& value) const
{
    const auto* entry = find (id);
    if (entry == nullptr)
        return false;
    value = plainValue (*entry, entry->parameter->getValue());
    return true;
}

juce::String ClapParams::textFor (const Entry& entry, double plain) const
{
    auto& p = *entry.parameter;
    const auto& range = p.getNormalisableRange();
    // The clamp is done in double, before the narrowing to float, so a huge host value cannot turn
    // into infinity on the way.
    const auto normalised = p.convertTo0to1 ((float) juce::jlimit ((double) range.start, (double) range.end, plain));
    auto text = p.getText (normalised, 200);
    const auto label = p.getLabel();
    // A text of "3.0" with the label "dB" becomes "3.0 dB"; textToValue() takes the label off
    // again.
    return label.isEmpty() ? text : text + " " + label;
}

bool ClapParams::valueToText (clap_id id, double value, char* text, uint32_t capacity) const
{
    const auto* entry = find (id);
    if (entry == nullptr || text == nullptr || capacity == 0 || ! std::isfinite (value))
        return false;
    copyText (text, capacity, textFor (*entry, value));
    return true;
}

bool ClapParams::textToValue (clap_id id, const char* text, double& value) const
{
    const auto* entry = find (id);
    if (entry == nullptr || text == nullptr)
        return false;
    auto& p = *entry->parameter;
    auto typed = juce::String::fromUTF8 (text).trim();
    const auto label = p.getLabel();
    // Accepts the text with or without its unit, in either case: "3.0 dB" loses two characters and
    // then the trailing space, leaving "3.0" for the parameter to parse.
    if (label.isNotEmpty() && typed.endsWithIgnoreCase (label))
        typed = typed.dropLastCharacters (label.length()).trimEnd();
    const auto normalised = p.getValueForText (typed);
    if (! std::isfinite (normalised))
        return false;
    // The parsed result is normalised and may lie outside 0 to 1, so it is clamped before being
    // converted to the plain value the host asked for.
    value = plainValue (*entry, juce::jlimit (0.0f, 1.0f, normalised));
    return std::isfinite (value);
}

void ClapParams::setParameterFromHost (clap_id id, double value)
{
    const auto* entry = find (id);
    if (entry == nullptr || ! std::isfinite (value))
        return;
    auto& p = *entry->parameter;
    const auto& range = p.getNormalisableRange();
    // On a linear range of 0 to 10, a host value of 12 is clamped to 10 and becomes 1.0.
    const auto normalised = p.convertTo0to1 ((float) juce::jlimit ((double) range.start, (double) range.end, value));
    // An unchanged value stops here, so repeated events do not notify the listeners again.
    if (p.getValue() == normalised)
        return;
    // The call below notifies listeners on this same thread, which leads back into queue(); the
    // flag makes it return early. Being thread-local, it does not suppress an edit that another
    // thread makes at the same moment.
    applyingHostValue = true;
    p.setValueNotifyingHost (normalised);
    applyingHostValue = false;
}

void ClapParams::setHostParams (const clap_host* h, const clap_host_params* params) noexcept
{
    // Either pointer may be null. queue() then skips the flush request and the edit waits for the
    // next process or flush call.
    host = h;
    hostParams = params;
}

// Stores one edit for the host. The processor's index is mapped to an entry first, and a value is
// converted to plain units here, so the reader has no conversion left to do. Gestures carry 0.0,
// which is not sent.
void ClapParams::queue (Edit::Kind kind, int processorIndex, float normalised)
{
    if (applyingHostValue || processorIndex < 0 || processorIndex >= (int) entryOfProcessorIndex.size())
        return;
    const auto entry = entryOfProcessorIndex[(size_t) processorIndex];
    if (entry < 0)
        return;

    // One writer at a time. The message thread waits for its turn; any other thread (the audio
    // thread, when the processor moves a parameter itself while it renders) only tries, and its
    // edit is dropped while the message thread holds the queue.
    const auto onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    if (onMessageThread)
        writers.enter();
    else if (! writers.tryEnter())
        return;
    {
        // A full queue means the host has not taken edits for a long while; this one is lost.
        const auto scope = editFifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 > 0)
            edits[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] =
                { kind, entry, kind == Edit::valueChange ? plainValue (entries[(size_t) entry], normalised) : 0.0 };
    }
    // The inner block has to close first: the scope's destructor is what makes the slot visible to
    // the reader, and that must happen while the lock still keeps other writers out. The lock is
    // also free again before the host is called.
    writers.exit();

    // The host takes the edits in its next process call, or in a flush it is asked for here.
    if (onMessageThread)
        if (auto* h = host.load(); h != nullptr)
            if (auto* params = hostParams.load(); params != nullptr && params->request_flush != nullptr)
                params->request_flush (h);
}

void ClapParams::sendQueuedEdits (const clap_output_events* out) noexcept
{
    // With nowhere to send them, the edits stay queued for a later call.
    if (out == nullptr || out->try_push == nullptr)
        return;
    const auto ready = editFifo.getNumReady();
    if (ready == 0)
        return;

    // Takes the number that was ready above; edits added meanwhile wait for the next call. The
    // slots are given back when scope is destroyed, after the loop has read them.
    const auto scope = editFifo.read (ready);
    scope.forEach ([&] (int index)
    {
        const auto& edit = edits[(size_t) index];
        const auto id = entries[(size_t) edit.entry].id;
        if (edit.kind == Edit::valueChange)
        {
            clap_event_param_value event {};
            event.header = { (uint32_t) sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = id;
            // In CLAP, -1 in these four fields is a wildcard, so the value applies to the whole
            // parameter and not to a single note.
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = edit.value;
            out->try_push (out, &event.header);
        }
        else
        {
            clap_event_param_gesture event {};
            event.header = { (uint32_t) sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID,
                             (uint16_t) (edit.kind == Edit::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END), 0 };
            event.param_id = id;
            out->try_push (out, &event.header);
        }
    });
}

void ClapParams::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    // newValue is normalised, as JUCE reports it; queue() converts it.
    queue (Edit::valueChange, parameterIndex, newValue);
}

void ClapParams::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    queue (Edit::gestureBegin, parameterIndex, 0.0f);
}

void ClapParams::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    queue (Edit::gestureEnd, parameterIndex, 0.0f);
}
