#pragma once

#include "SamplerSound.h"

#include <map>
#include <mutex>

/*  Decoded audio of instrument-file zones, shared by key. The cache holds only weak references,
    so it never keeps audio alive that no sound uses; entries whose audio has died stay until an
    insertion finds more than pruneThreshold entries, which removes them all.

    One mutex guards the map; lookups and insertions are separate critical sections and decoding
    happens outside them, so two threads building the same zone at once both decode it and the
    later insertion replaces the earlier entry.
*/
class DecodedAudioCache
{
public:
    static constexpr size_t pruneThreshold = 4096;

    /** The one cache every sound of the process uses. */
    static DecodedAudioCache& shared();

    /** The key of a zone stored in an instrument file: the file's full path, its modification
        time in milliseconds since 1970 and its size (both 0 when unreadable), the block's offset
        and length, and "16" for low-memory audio or "full", joined by "|".
    */
    static juce::String keyFor (const Zone& zone, bool lowMemory);

    /** The audio stored under the key, or null when there is none or it has died. */
    std::shared_ptr<const SamplerSound::Audio> find (const juce::String& key) const;

    /** Stores a weak reference under the key, replacing any older entry, then prunes dead entries
        when the map holds more than pruneThreshold.
    */
    void store (const juce::String& key, const std::shared_ptr<const SamplerSound::Audio>& audio);

    /** Entries in the map, dead ones included. */
    size_t size() const;

private:
    mutable std::mutex lock;
    std::map<juce::String, std::weak_ptr<const SamplerSound::Audio>> entries;
};
