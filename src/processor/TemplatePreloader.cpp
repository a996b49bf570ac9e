/*
 * Turns a template file into a cache entry of decoded instruments. preloadTemplate reads the file,
 * takes what the cache already holds and hands the rest to startDecode. The sampler's answer goes
 * through onDecoded to onInstrumentResult of each job waiting for that decode, and the last result
 * of a job stores the entry and runs its waiters. A job lives in a shared pointer held by those
 * callbacks, while the maps keyed by template path or decode key tell what is running and who
 * waits.
 */
#include "processor/TemplatePreloader.h"

#include "engine/GenerativeTemplate.h"
#include "processor/StoredFolderMapping.h"
#include "processor/TemplateFolderSave.h"
#include "sampler/SamplerSound.h"

#include <algorithm>

// The sampler and the cache are held by reference and must outlive this object; the token only
// guards the callbacks that arrive later.
TemplatePreloader::TemplatePreloader (SamplerEngine& s, TemplatePreloadCache& c, std::weak_ptr<bool> ownerLifetime, Hooks h)
    : sampler (s), cache (c), lifetime (std::move (ownerLifetime)), hooks (std::move (h))
{
}

juce::String TemplatePreloader::decodeKey (const juce::String& path, int channel, int lowNote, int highNote)
{
    // The note range is part of the key because sounds decoded for fewer notes can't stand in for
    // the full range. "/kits/a" on channel 2 gives "/kits/a|2|0-127".
    return path + "|" + juce::String (channel) + "|" + juce::String (lowNote) + "-" + juce::String (highNote);
}

juce::String TemplatePreloader::prefix (const Job& job) const
{
    return "VESK preload \"" + job.displayName + "\": ";
}

juce::int64 TemplatePreloader::elapsedMs (const Job& job) const
{
    return (juce::int64) (hooks.millisecondsNow() - job.startMs);
}

TemplatePreloader::KnownTemplate TemplatePreloader::identityOf (const juce::File& templateFile)
{
    KnownTemplate known;
    // A missing file keeps size -1, which allCachedFor takes as changed.
    if (templateFile.existsAsFile())
    {
        known.size = templateFile.getSize();
        known.modificationTime = templateFile.getLastModificationTime().toMilliseconds();
    }
    return known;
}

void TemplatePreloader::listInstruments (const GenerativeTemplate& t, KnownTemplate& known)
{
    known.instruments.clear();
    for (const auto& part : t.parts)
        if (const auto path = part.instrument.getFullPathName(); path.isNotEmpty())
            known.instruments.emplace_back (path, part.midiChannel);
}

// Call it after cache.insert: the sweep below drops each key the cache doesn't hold, which would
// include the one just stored.
void TemplatePreloader::remember (const juce::String& key, const KnownTemplate& known)
{
    knownTemplates[key] = known;
    // What the cache evicted is forgotten with it.
    for (auto i = knownTemplates.begin(); i != knownTemplates.end();)
        i = cache.indexOf (i->first) < 0 ? knownTemplates.erase (i) : std::next (i);
}

// Expects the template to have a cache entry, as preloadTemplate checks first; otherwise remember
// would drop the list that the loop at the end reads. A changed template is read again here, and
// its new list is compared with the cache.
bool TemplatePreloader::allCachedFor (const juce::File& templateFile)
{
    const auto key = templateFile.getFullPathName();
    auto identity = identityOf (templateFile);
    const auto known = knownTemplates.find (key);
    const auto unchanged = known != knownTemplates.end() && identity.size >= 0 && known->second.size == identity.size
                           && known->second.modificationTime == identity.modificationTime;
    if (! unchanged)
    {
        juce::String error;
        const auto t = GenerativeTemplate::loadFromFile (templateFile, error);
        if (! t.has_value() || t->parts.empty())
            return true; // the entry stands for what could be read before
        listInstruments (*t, identity);
        remember (key, identity);
    }

    // find also compares the instrument's last-write time, so an instrument saved since its decode
    // makes this false. So does one that failed to load, as it never entered the cache, and the
    // next request tries it again.
    for (const auto& [path, channel] : knownTemplates[key].instruments)
        if (cache.find (path, channel) == nullptr)
            return false;
    return true;
}

juce::String TemplatePreloader::preloadTemplate (const juce::File& templateFile, std::function<void (float)> onProgress,
                                                 std::function<void()> onDone)
{
    const auto key = templateFile.getFullPathName();

    // Joining keeps the job as it is, with the template as it was read when the job began.
    // Callbacks given before it was abandoned are still in the list and run too.
    if (preloadsInFlight.count (key) > 0)
    {
        cancelledPreloads.erase (key); // asked for again: it completes normally
        if (onProgress || onDone)
            preloadWaiters[key].push_back ({ std::move (onProgress), std::move (onDone) });
        return {};
    }

    if (cache.indexOf (key) >= 0 && allCachedFor (templateFile))
    {
        cache.touch (key);
        if (onDone)
            onDone();
        return {};
    }

    // Taken before the read, so that a file saved while it is read counts as changed next time.
    auto known = identityOf (templateFile);
    juce::String error;
    const auto t = GenerativeTemplate::loadFromFile (templateFile, error);
    if (! t.has_value())
        return "the template could not be read: " + error;

    auto job = std::make_shared<Job>();
    job->key = key;
    listInstruments (*t, known);
    job->known = std::move (known);
    job->displayName = templateFile.getFileNameWithoutExtension();
    job->entry.name = key;

    std::vector<Item> items;
    // Read once, so that the cache checks below and the log line speak of the same mode.
    const auto lowMemory = sampler.lowMemoryMode.load();
    for (const auto& part : t->parts)
    {
        const auto path = part.instrument.getFullPathName();
        const auto channel = part.midiChannel;
        if (path.isEmpty())
            continue;

        // Several parts may play one instrument on one channel; it is decoded once, with the
        // folder mode of the first such part.
        const auto same = [&] (const auto& other) { return other.channel == channel && other.path == path; };
        if (std::any_of (job->entry.instruments.begin(), job->entry.instruments.end(), same)
            || std::any_of (items.begin(), items.end(), same))
            continue;

        // Sounds from another template are reused only if they cover all notes 0 to 127 and were
        // prepared in the present memory mode; otherwise the instrument is decoded again.
        if (const auto shared = cache.find (path, channel);
            shared != nullptr && shared->lowNote <= 0 && shared->highNote >= 127 && shared->lowMemory == lowMemory)
        {
            job->entry.instruments.push_back ({ path, TemplatePreloadCache::lastWriteTimeOf (path), channel, shared });
            continue;
        }

        Item item;
        item.path = path;
        item.modificationTime = TemplatePreloadCache::lastWriteTimeOf (path);
        item.channel = channel;
        item.folderMode = StoredFolderMapping::modeFor (part);
        const auto size = juce::File::isAbsolutePath (path) ? juce::File (path).getSize() : 0;
        // At least 1, so that the total the progress is divided by is never zero, even for an
        // instrument without a readable size.
        item.weight = size < 2 ? 1.0 : (double) size;
        items.push_back (item);
    }

    // Nothing to decode: either no part has an instrument or the cache had them all. The job ends
    // here without ever being in flight.
    if (items.empty())
    {
        cache.insert (std::move (job->entry));
        remember (key, job->known);
        if (onDone)
            onDone();
        return {};
    }

    // The job is registered and its count and total weight are complete before the first decode
    // starts, since onInstrumentResult ends the job when the count reaches zero.
    preloadsInFlight.insert (key);
    if (onProgress || onDone)
        preloadWaiters[key].push_back ({ std::move (onProgress), std::move (onDone) });
    job->remaining = (int) items.size();
    for (const auto& item : items)
        job->totalWeight += item.weight;
    job->startMs = hooks.millisecondsNow();

    hooks.log (prefix (*job) + juce::String ((int) items.size()) + " instruments to decode, low memory "
                   + (lowMemory ? "on" : "off"),
               true);
    SamplerSound::resetLoadStats();

    for (const auto& item : items)
        startDecode (job, item);
    return {};
}

void TemplatePreloader::startDecode (const std::shared_ptr<Job>& job, const Item& item)
{
    const auto keyText = decodeKey (item.path, item.channel, item.lowNote, item.highNote);
    auto continuation = [this, weak = lifetime, job, item] (Sounds sounds, const juce::String& error)
    {
        // Tested before any member is touched, because this object may be gone by the time the
        // sampler answers.
        if (! weak.expired())
            onInstrumentResult (job, item, std::move (sounds), error);
    };

    const auto running = decodesInFlight.find (keyText);
    if (running != decodesInFlight.end())
    {
        // The job gets the result of the running decode, but no fractions from it: the progress
        // callback belongs to the job that started it. Here the item's weight counts only once it
        // is finished.
        running->second.push_back (std::move (continuation));
        return;
    }
    decodesInFlight[keyText].push_back (std::move (continuation));

    auto progress = [this, weak = lifetime, job, item] (float fraction)
    {
        if (weak.expired())
            return;
        // With weights 30 and 10 and the first finished, half of the second gives (0.5 * 10 + 30)
        // / 40 = 0.875. Other items still decoding add nothing yet. The cap keeps a last fraction
        // of 1 from reading as finished.
        const auto overall = std::min (0.999, ((double) fraction * item.weight + job->decodedWeight) / job->totalWeight);
        const auto found = preloadWaiters.find (job->key);
        if (found == preloadWaiters.end())
            return;
        // Runs over a copy, as a callback may add a waiter to this template or forget it, which
        // would change the list during the loop.
        for (const auto& waiter : std::vector<Waiter> (found->second))
            if (waiter.progress)
                waiter.progress ((float) overall);
    };

    auto done = [this, weak = lifetime, job, item, keyText] (Sounds sounds, const juce::String& error)
    {
        if (! weak.expired())
            onDecoded (job, item, keyText, std::move (sounds), error);
    };

    // A path that isn't absolute goes in as an empty File, so it isn't resolved against the
    // working directory.
    sampler.prepareSoundsAsync (item.channel, juce::File::isAbsolutePath (item.path) ? juce::File (item.path) : juce::File(),
                                std::move (done), item.lowNote, item.highNote, std::move (progress), item.folderMode);
}

void TemplatePreloader::onDecoded (const std::shared_ptr<Job>& job, const Item& item, const juce::String& keyText,
                                   Sounds sounds, const juce::String& error)
{
    // The line names the job that started the decode, even when others share it. A weight of 1
    // shows as 0 MB.
    hooks.log (prefix (*job) + TemplateFolderSave::fileNameOf (item.path) + " ("
                   + juce::String ((juce::int64) (item.weight / 1048576.0)) + " MB on disk) "
                   + (sounds != nullptr ? "decoded" : "FAILED") + " after " + juce::String (elapsedMs (*job)) + " ms",
               false);

    std::vector<Continuation> waiting;
    if (const auto found = decodesInFlight.find (keyText); found != decodesInFlight.end())
    {
        // Taken out and erased before the calls, since a continuation can finish a job whose
        // callback starts another preload. That one must not join a decode that is already over.
        waiting = std::move (found->second);
        decodesInFlight.erase (found);
    }
    for (auto& continuation : waiting)
        continuation (sounds, error);
}

void TemplatePreloader::onInstrumentResult (const std::shared_ptr<Job>& job, const Item& item, Sounds sounds, const juce::String& error)
{
    if (sounds != nullptr)
    {
        // Recorded with the last-write time the decode itself read, so that an instrument saved
        // while it decoded is never cached under its new time with the old sounds. A sample folder
        // has no file identity; its time was read before its decode started.
        const auto time = sounds->file.path.isEmpty() ? item.modificationTime : sounds->file.modificationTimeMs;
        job->entry.instruments.push_back ({ item.path, time, item.channel, sounds });
    }
    else
    {
        // A failed instrument doesn't stop the job: it still counts below, and the template is
        // cached without it.
        hooks.reportProblem ("/vesk/template/preload: \"" + job->displayName + "\" uses " + TemplateFolderSave::fileNameOf (item.path)
                             + ", which could not be loaded (" + error + ")");
    }

    --job->remaining;
    job->decodedWeight += item.weight;

    // Some weight is still outstanding here, so the fraction stays below 1. With weights 30 and
    // 10, finishing the first reports 0.75.
    if (job->remaining > 0)
    {
        const auto found = preloadWaiters.find (job->key);
        if (found != preloadWaiters.end())
            for (const auto& waiter : std::vector<Waiter> (found->second))
                if (waiter.progress)
                    waiter.progress ((float) (job->decodedWeight / job->totalWeight));
        return;
    }

    hooks.log (prefix (*job) + "all decoded after " + juce::String (elapsedMs (*job)) + " ms", false);
    const auto stats = SamplerSound::getLoadStats();
    // Whole milliseconds: 1999 microseconds show as 1.
    hooks.log (prefix (*job) + "stages in ms: read " + juce::String (stats.readMicros / 1000) + ", decrypt "
                   + juce::String (stats.decryptMicros / 1000) + ", decode " + juce::String (stats.decodeMicros / 1000)
                   + ", convert " + juce::String (stats.convertMicros / 1000) + "; zones decoded "
                   + juce::String (stats.zonesDecoded) + ", shared " + juce::String (stats.cacheHits),
               false);

    // Leaves the running set before the callbacks, so that an onDone asking for the same template
    // finds the cache entry instead of joining a finished job.
    preloadsInFlight.erase (job->key);
    // Erasing also clears the mark, so a later preload of this template doesn't start out
    // abandoned.
    const auto cancelled = cancelledPreloads.erase (job->key) > 0;
    if (! cancelled)
    {
        cache.insert (std::move (job->entry));
        remember (job->key, job->known);
    }

    std::vector<Waiter> waiters;
    if (const auto found = preloadWaiters.find (job->key); found != preloadWaiters.end())
    {
        // Moved out first, so the callbacks may register new waiters. Those of an abandoned job
        // are dropped here without being called.
        waiters = std::move (found->second);
        preloadWaiters.erase (found);
    }
    if (! cancelled)
        for (auto& waiter : waiters)
            if (waiter.done)
                waiter.done();
}

bool TemplatePreloader::forgetPreloadedTemplate (const juce::File& templateFile)
{
    const auto key = templateFile.getFullPathName();
    // The mark is read when the last decode returns; until then the template still counts as
    // preloading.
    if (preloadsInFlight.count (key) > 0)
        cancelledPreloads.insert (key);
    knownTemplates.erase (key);

    const auto index = cache.indexOf (key);
    if (index < 0)
        return false;
    cache.erase (index);
    return true;
}

bool TemplatePreloader::addWaiter (const juce::String& templatePath, std::function<void()> onDone)
{
    if (preloadsInFlight.count (templatePath) == 0 || cancelledPreloads.count (templatePath) > 0)
        return false;
    preloadWaiters[templatePath].push_back ({ {}, std::move (onDone) });
    return true;
}

void TemplatePreloader::forgetAll()
{
    // The jobs stay in flight until their decodes return, so asking for one of them again revives
    // it.
    cancelledPreloads.insert (preloadsInFlight.begin(), preloadsInFlight.end());
    knownTemplates.clear();
    // From the back, so that no remaining entry has to move.
    while (cache.size() > 0)
        cache.erase (cache.size() - 1);
}
