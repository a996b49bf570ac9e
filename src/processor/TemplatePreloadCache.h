#pragma once

#include "sampler/SamplerEngine.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// The templates whose instruments were decoded ahead of a switch: at most maxEntries templates
// and maxSampleBytes of decoded audio, the least recently used going first. Paths compare exactly,
// as the file system does. Message thread only; the audio thread never sees it.
class TemplatePreloadCache
{
public:
    static constexpr int maxEntries = 8;
    static constexpr juce::int64 maxSampleBytes = 3221225472; // 3 GiB

    struct CachedInstrument
    {
        juce::String path;
        juce::int64 modificationTime = 0; // the file's last-write time when it was decoded, ms since 1970
        int channel = 1;
        std::shared_ptr<SamplerEngine::PreparedSounds> sounds;
    };

    struct Entry
    {
        juce::String name; // the template file's full path
        std::vector<CachedInstrument> instruments;
        juce::int64 lastUse = 0;
    };

    // Index of the entry of that template, or -1.
    int indexOf (const juce::String& templatePath) const;

    // The sounds of the first instrument of any entry with that path and channel, while the file
    // still has the last-write time it was decoded with; null otherwise.
    std::shared_ptr<SamplerEngine::PreparedSounds> find (const juce::String& instrumentPath, int channel) const;

    // The template's entry becomes the most recently used one.
    void touch (const juce::String& templatePath);

    // Replaces an entry of the same name, then evicts others until the limits hold again; the
    // entry just inserted is never evicted, so a single entry may exceed the memory limit.
    void insert (Entry entry);

    void erase (int index);

    // The decoded sample bytes of all distinct prepared sounds; one shared by several entries
    // counts once.
    juce::int64 sumSampleMemory() const;

    int size() const noexcept { return (int) entries.size(); }
    const Entry& operator[] (int index) const { return entries[(size_t) index]; }

    // The last-write time the cache compares with, ms since 1970; 0 when the file can't be examined.
    static juce::int64 lastWriteTimeOf (const juce::String& path);

private:
    void evictKeeping (const juce::String& protectedName);

    std::vector<Entry> entries;
    juce::int64 useCounter = 0;
};
