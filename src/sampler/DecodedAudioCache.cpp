/*
 * Builds a text key from a zone's place in its file and looks decoded audio up under it. A caller
 * tries find() first and, on null, decodes and hands the result to store().
 */
#include "DecodedAudioCache.h"

DecodedAudioCache& DecodedAudioCache::shared()
{
    static DecodedAudioCache cache;
    return cache;
}

juce::String DecodedAudioCache::keyFor (const Zone& zone, bool lowMemory)
{
    const auto& file = zone.containerFile;
    const auto exists = file.existsAsFile();
    const auto modified = exists ? file.getLastModificationTime().toMilliseconds() : (juce::int64) 0;
    const auto size = exists ? file.getSize() : (juce::int64) 0;

    // A file saved again gets another time or size, so audio decoded from its earlier contents is
    // no longer found.
    return file.getFullPathName() + "|" + juce::String (modified) + "|" + juce::String (size) + "|"
           + juce::String (zone.containerOffset) + "|" + juce::String (zone.containerLength) + "|"
           + (lowMemory ? "16" : "full");
}

std::shared_ptr<const SamplerSound::Audio> DecodedAudioCache::find (const juce::String& key) const
{
    std::lock_guard<std::mutex> guard (lock);
    const auto it = entries.find (key);
    // Locking the weak reference gives the caller shared ownership, so the audio can't die between
    // lookup and use.
    return it != entries.end() ? it->second.lock() : nullptr;
}

void DecodedAudioCache::store (const juce::String& key, const std::shared_ptr<const SamplerSound::Audio>& audio)
{
    std::lock_guard<std::mutex> guard (lock);
    entries[key] = audio;

    if (entries.size() > pruneThreshold)
        for (auto it = entries.begin(); it != entries.end();)
            it = it->second.expired() ? entries.erase (it) : std::next (it);
}

size_t DecodedAudioCache::size() const
{
    std::lock_guard<std::mutex> guard (lock);
    return entries.size();
}
