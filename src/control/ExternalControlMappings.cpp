/*
 * Keeps the list that ties MIDI controllers and OSC addresses to parameters, applies incoming
 * values through it, and loads, saves and edits it. The message thread prepares new lists outside
 * the spin lock and swaps them in; a value handler tries the lock once and gives up if it is
 * taken. Learning takes three steps: armLearn stores the target and starts the timer, the next
 * source to arrive replaces the clashing entries and raises saveRequested, and the timer then
 * saves and frees the strings held back meanwhile.
 */
#include "control/ExternalControlMappings.h"

#include "control/ExternalControlSettings.h"

#include <algorithm>

namespace
{
// Delay between two looks at saveRequested: a learnt mapping reaches the file about a fifth of a
// second later.
constexpr int saveCheckIntervalMs = 200;

ExternalControlMappings::Mapping controller (int number, const char* paramID)
{
    // Channel 0 and an empty OSC address are left from the struct's defaults.
    ExternalControlMappings::Mapping m;
    m.kind = ExternalControlMappings::midiController;
    m.ccNumber = number;
    m.paramID = paramID;
    return m;
}
} // namespace

bool ExternalControlMappings::Mapping::hasSameSource (const Mapping& other) const noexcept
{
    // The channel plays no part: controller 7 on channel 1 and on channel 10 are one source, so
    // both move the same parameter.
    if (kind != other.kind)
        return false;
    return kind == oscAddressKind ? oscAddress == other.oscAddress : ccNumber == other.ccNumber;
}

//==================================================================================================
ExternalControlMappings::ExternalControlMappings (juce::AudioProcessorValueTreeState& parameters)
    : tree (parameters)
{
    setMappings (defaultMappings());
}

ExternalControlMappings::~ExternalControlMappings()
{
    // Stopped before the members go, so that no callback can run on a half-destroyed object.
    stopTimer();
    // A mapping learnt just before the owner went away is still written.
    if (saveRequested.exchange (false))
        saveIgnoringError();
}

const std::vector<ExternalControlMappings::Mapping>& ExternalControlMappings::defaultMappings()
{
    static const std::vector<Mapping> defaults {
        controller (7, "masterGain"),
        controller (10, "generativePartPan"),
        controller (11, "generativePartGain"),
        controller (73, "attack"),
        controller (80, "decay"),
        controller (79, "sustain"),
        controller (72, "release"),
        controller (71, "generativeFilterResonance"),
        controller (74, "generativeFilterCutoff"),
        controller (91, "generativeReverbMix"),
        controller (93, "generativeChorusMix"),
    };
    return defaults;
}

ExternalControlMappings::Entry ExternalControlMappings::makeEntry (const Mapping& mapping) const
{
    Entry entry;
    entry.mapping = mapping;
    // The search by ID happens once, here, so that handling a message only follows a pointer. An
    // unknown ID gives null, and the entry stays in the list without effect.
    entry.parameter = mapping.paramID.isEmpty() ? nullptr : tree.getParameter (mapping.paramID);
    return entry;
}

void ExternalControlMappings::setMappings (const std::vector<Mapping>& list)
{
    // The entries (and the parameter look-ups) are made before the lock is taken.
    std::vector<Entry> fresh;
    // The spare slot is for a learn that follows while a target is armed: a list of 11 gets room
    // for 12, so the append doesn't reallocate.
    fresh.reserve (list.size() + 1);
    for (const auto& mapping : list)
        fresh.push_back (makeEntry (mapping));

    std::vector<Entry> old;
    {
        const juce::SpinLock::ScopedLockType lock (listLock);
        // Only the buffers change hands, so the lock is held briefly and the spare capacity comes
        // along with the new list.
        std::swap (entries, fresh);
        // A learn would now drop entries of this new list, so its strings must be held as well as
        // those kept when the target was armed.
        if (learnParamID.isNotEmpty())
            keptWhileArmed.insert (keptWhileArmed.end(), entries.begin(), entries.end());
    }
    // The old list is freed here, outside the lock.
}

//==================================================================================================
bool ExternalControlMappings::load (juce::String& error)
{
    auto file = ExternalControlSettings::openFile();
    // No file is the normal state of a first start, so it counts as success.
    if (file == nullptr || ! file->getFile().existsAsFile())
    {
        setMappings (defaultMappings());
        return true;
    }

    const auto xml = file->containsKey ("mappings") ? ExternalControlSettings::parseXml (file->getValue ("mappings")) : nullptr;
    if (xml == nullptr)
    {
        setMappings (defaultMappings());
        return true;
    }

    const auto saved = juce::ValueTree::fromXml (*xml);
    if (! saved.isValid())
    {
        setMappings (defaultMappings());
        error = "Couldn't parse saved MIDI CC mappings - starting from defaults instead.";
        return false;
    }

    // Taken as they are: a mapping with an unknown parameter is kept and moves nothing.
    std::vector<Mapping> list;
    list.reserve ((size_t) saved.getNumChildren());
    for (const auto& child : saved)
    {
        Mapping m;
        // Any text but "osc", a missing one included, is read as a MIDI controller. Missing
        // numbers become 0 and missing texts empty.
        m.kind = child.getProperty ("kind").toString() == "osc" ? oscAddressKind : midiController;
        m.midiChannel = (int) child.getProperty ("midiChannel", 0);
        m.ccNumber = (int) child.getProperty ("ccNumber", 0);
        m.oscAddress = child.getProperty ("oscAddress").toString();
        m.paramID = child.getProperty ("paramID").toString();
        list.push_back (std::move (m));
    }
    setMappings (list);
    return true;
}

bool ExternalControlMappings::save (juce::String& error)
{
    // Works from a copy, so the lock is free again before the XML is built and the disk is
    // touched; otherwise controller messages would be skipped for as long as the write takes.
    const auto list = getMappings();

    juce::ValueTree saved ("ExternalControlMappings");
    for (const auto& m : list)
    {
        juce::ValueTree child ("Mapping");
        child.setProperty ("kind", m.kind == oscAddressKind ? "osc" : "midiCC", nullptr);
        child.setProperty ("midiChannel", m.midiChannel, nullptr);
        child.setProperty ("ccNumber", m.ccNumber, nullptr);
        child.setProperty ("oscAddress", m.oscAddress, nullptr);
        child.setProperty ("paramID", m.paramID, nullptr);
        saved.appendChild (child, nullptr);
    }

    auto file = ExternalControlSettings::openFile();
    if (file != nullptr)
    {
        file->setValue ("mappings", saved.toXmlString());
        if (ExternalControlSettings::save (*file))
            return true;
    }

    // Reached both when there is no file and when writing fails; in the first case the path in the
    // message is empty.
    error = "Couldn't save MIDI CC mappings to " + (file != nullptr ? file->getFile().getFullPathName() : juce::String());
    return false;
}

void ExternalControlMappings::saveIgnoringError()
{
    juce::String ignored;
    save (ignored);
}

void ExternalControlMappings::resetToDefaults()
{
    setMappings (defaultMappings());
    saveIgnoringError();
}

void ExternalControlMappings::clearAll()
{
    setMappings ({});
    saveIgnoringError();
}

void ExternalControlMappings::removeForParameter (const juce::String& paramID)
{
    // The copy is edited and then swapped in whole, which keeps the look-ups outside the lock.
    // Every mapping to this parameter goes, whatever its source, and the file is written even if
    // none matched.
    auto list = getMappings();
    list.erase (std::remove_if (list.begin(), list.end(), [&] (const Mapping& m) { return m.paramID == paramID; }),
                list.end());
    setMappings (list);
    saveIgnoringError();
}

//==================================================================================================
void ExternalControlMappings::setLearnEnabled (bool shouldLearn)
{
    learnEnabled = shouldLearn;
    if (shouldLearn)
        return;

    // Declared outside the locked block, so the strings it receives are freed only after the lock
    // is released.
    std::vector<Entry> released;
    {
        const juce::SpinLock::ScopedLockType lock (listLock);
        learnParamID = {};
        learnParameter = nullptr;
        std::swap (released, keptWhileArmed);
    }
}

void ExternalControlMappings::armLearn (const juce::String& paramID)
{
    if (! learnEnabled)
        return;

    // An empty ID leaves nothing armed, since an empty learnParamID is what marks the disarmed
    // state. An unknown ID does arm: the mapping is learnt and saved but moves nothing.
    auto* parameter = paramID.isEmpty() ? nullptr : tree.getParameter (paramID);
    {
        const juce::SpinLock::ScopedLockType lock (listLock);
        learnParamID = paramID;
        learnParameter = parameter;
        // Learning appends one mapping at most, and drops mappings whose strings the kept copy
        // still holds: the audio thread neither allocates nor frees.
        entries.reserve (entries.size() + 1);
        // Copies of a juce::String share one reference-counted text, so while these copies exist,
        // dropping an entry can't release the last reference.
        keptWhileArmed.insert (keptWhileArmed.end(), entries.begin(), entries.end());
        // Holds the armed ID too, because learning clears learnParamID on the audio thread.
        keptWhileArmed.push_back ({ Mapping { midiController, 0, 0, {}, paramID }, parameter });
    }
    // Started here, on the message thread, because the learn itself does no more than raise a
    // flag.
    startTimer (saveCheckIntervalMs);
}

juce::String ExternalControlMappings::getLearnParamID() const
{
    const juce::SpinLock::ScopedLockType lock (listLock);
    return learnParamID;
}

std::vector<ExternalControlMappings::Mapping> ExternalControlMappings::getMappings() const
{
    std::vector<Mapping> list;
    const juce::SpinLock::ScopedLockType lock (listLock);
    list.reserve (entries.size());
    for (const auto& entry : entries)
        list.push_back (entry.mapping);
    return list;
}

juce::String ExternalControlMappings::findParameterFor (const Mapping& source) const
{
    // The first match wins, as in findLocked; empty when no mapping has this source.
    const juce::SpinLock::ScopedLockType lock (listLock);
    for (const auto& entry : entries)
        if (entry.mapping.hasSameSource (source))
            return entry.mapping.paramID;
    return {};
}

void ExternalControlMappings::timerCallback()
{
    // The flag is cleared before the save, not after: a learn that lands during the save raises it
    // again and is written at the next tick.
    if (saveRequested.exchange (false))
        saveIgnoringError();

    std::vector<Entry> released;
    bool armed = false;
    {
        const juce::SpinLock::ScopedLockType lock (listLock);
        armed = learnParamID.isNotEmpty();
        // While a target is armed the kept strings must stay, because the learn that may drop
        // their entries is still to come.
        if (! armed)
            std::swap (released, keptWhileArmed);
    }
    // The second check covers a learn that finished after the exchange above: nothing is armed any
    // more, but its save is still due, so the timer runs on for another tick.
    if (! armed && ! saveRequested.load())
        stopTimer();
}

//==================================================================================================
juce::RangedAudioParameter* ExternalControlMappings::findLocked (const Mapping& source) const noexcept
{
    // The caller must hold listLock. The first match decides: if it has no parameter the result is
    // null, and later entries with the same source aren't tried.
    for (const auto& entry : entries)
        if (entry.mapping.hasSameSource (source))
            return entry.mapping.paramID.isEmpty() ? nullptr : entry.parameter;
    return nullptr;
}

bool ExternalControlMappings::learnLocked (const Mapping& source)
{
    // The caller must hold listLock, since the list and the armed target change together.
    if (learnParamID.isEmpty())
        return false;

    // Clears both sides of the new pair. With the defaults, learning controller 74 for "attack"
    // drops 74 -> "generativeFilterCutoff" and 73 -> "attack", so 11 entries become 9, then 10
    // after the append.
    entries.erase (std::remove_if (entries.begin(), entries.end(),
                                   [&] (const Entry& e)
                                   { return e.mapping.hasSameSource (source) || e.mapping.paramID == learnParamID; }),
                   entries.end());

    Entry learnt;
    // The source's own paramID is ignored; the target comes from arming.
    learnt.mapping.kind = source.kind;
    learnt.mapping.midiChannel = source.midiChannel;
    learnt.mapping.ccNumber = source.ccNumber;
    learnt.mapping.oscAddress = source.oscAddress;
    learnt.mapping.paramID = learnParamID;
    learnt.parameter = learnParameter;
    entries.push_back (std::move (learnt)); // room was reserved when the target was armed

    // Disarms after one message, so the next one is applied as usual.
    learnParamID = {};
    learnParameter = nullptr;
    saveRequested.store (true);
    return true;
}

bool ExternalControlMappings::learn (const Mapping& source)
{
    const juce::SpinLock::ScopedTryLockType lock (listLock);
    // False also when the lock was taken; the target then stays armed for the next message.
    return lock.isLocked() && learnLocked (source);
}

void ExternalControlMappings::applyValue (const Mapping& source, float value)
{
    juce::RangedAudioParameter* parameter = nullptr;
    {
        const juce::SpinLock::ScopedTryLockType lock (listLock);
        if (! lock.isLocked())
            return;
        // Only the pointer is fetched under the lock. Setting the value runs listeners, which
        // could call back into this class, and a SpinLock can't be taken twice by the same thread.
        parameter = findLocked (source);
    }
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
}

void ExternalControlMappings::handleController (int channel, int ccNumber, int value)
{
    // Both strings stay empty, so building this on the audio thread allocates nothing.
    Mapping source;
    source.kind = midiController;
    source.midiChannel = channel;
    source.ccNumber = ccNumber;

    juce::RangedAudioParameter* parameter = nullptr;
    {
        // One try covers the armed check and the learn or the look-up.
        const juce::SpinLock::ScopedTryLockType lock (listLock);
        if (! lock.isLocked())
            return;
        // The message that teaches a mapping isn't applied as well: the parameter keeps its value
        // until the controller moves again.
        if (learnLocked (source))
            return;
        parameter = findLocked (source);
    }
    // Scales the 7-bit value to the parameter's normalised range: 0 gives 0.0, 64 about 0.504 and
    // 127 exactly 1.0. The limit catches numbers outside 0..127.
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, (float) value / 127.0f));
}
