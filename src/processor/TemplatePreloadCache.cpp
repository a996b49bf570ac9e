/*
 * Holds decoded instruments per template in a plain vector, searched from the front. A counter
 * that rises on insert and touch stamps the entries, so the smallest stamp marks the one used
 * longest ago. An insert removes the entry of the same name, appends the new one and then evicts
 * by stamp; find doesn't change a stamp, so callers use touch to keep an entry.
 */
#include "processor/TemplatePreloadCache.h"

#include <set>

int TemplatePreloadCache::indexOf (const juce::String& templatePath) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == templatePath)
            return (int) i;
    return -1;
}

juce::int64 TemplatePreloadCache::lastWriteTimeOf (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return 0;
    const juce::File file (path);
    // exists() also accepts a directory, so a sample folder gets a time of its own.
    return file.exists() ? file.getLastModificationTime().toMilliseconds() : 0;
}

std::shared_ptr<SamplerEngine::PreparedSounds> TemplatePreloadCache::find (const juce::String& instrumentPath, int channel) const
{
    for (const auto& entry : entries)
    {
        for (const auto& instrument : entry.instruments)
        {
            if (instrument.channel != channel || instrument.path != instrumentPath)
                continue;

            // The first match decides: a later entry with the same file is no fresher.
            if (lastWriteTimeOf (instrumentPath) == instrument.modificationTime)
                return instrument.sounds;
            return nullptr;
        }
    }
    return nullptr;
}

void TemplatePreloadCache::touch (const juce::String& templatePath)
{
    const auto index = indexOf (templatePath);
    if (index >= 0)
        entries[(size_t) index].lastUse = ++useCounter;
}

void TemplatePreloadCache::insert (Entry entry)
{
    const auto existing = indexOf (entry.name);
    if (existing >= 0)
        erase (existing);

    entry.lastUse = ++useCounter;
    // Copied before the move below empties the entry; evictKeeping needs it to know which one to
    // spare.
    const auto name = entry.name;
    entries.push_back (std::move (entry));
    evictKeeping (name);
}

void TemplatePreloadCache::erase (int index)
{
    if (juce::isPositiveAndBelow (index, (int) entries.size()))
        entries.erase (entries.begin() + index);
}

juce::int64 TemplatePreloadCache::sumSampleMemory() const
{
    // Distinct by pointer: 500 MB of sounds held by two entries adds 500 MB, not 1000.
    std::set<const SamplerEngine::PreparedSounds*> counted;
    juce::int64 total = 0;
    for (const auto& entry : entries)
        for (const auto& instrument : entry.instruments)
            if (instrument.sounds != nullptr && counted.insert (instrument.sounds.get()).second)
                total += instrument.sounds->totalBytes;
    return total;
}

void TemplatePreloadCache::evictKeeping (const juce::String& protectedName)
{
    while (entries.size() >= 2)
    {
        // Summed anew on each pass, because evicting an entry lowers the total only by sounds no
        // other entry holds. Two entries of 2 GiB each, sharing nothing, exceed the 3 GiB limit,
        // so the older one goes.
        if ((int) entries.size() <= maxEntries && sumSampleMemory() <= maxSampleBytes)
            return;

        int oldest = -1;
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name != protectedName && (oldest < 0 || entries[i].lastUse < entries[(size_t) oldest].lastUse))
                oldest = (int) i;

        if (oldest < 0)
            return;
        erase (oldest);
    }
}
