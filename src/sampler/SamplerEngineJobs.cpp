// The loading jobs on the engine's pool: asynchronous loads with their tickets, and the prepare
// job that decodes one instrument on up to four threads.

#include "SamplerEngine.h"
#include "SamplerEngineReaders.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <thread>

// Runs loads on the pool and hands their results to the message thread, where channels are changed
// and callbacks are called. A job reads or maps its source, decodes the zones into a sound list,
// and gives up without a callback if the engine is shutting down. The loads that install carry a
// ticket, and a result whose ticket is no longer the latest is dropped. The prepare job has no
// ticket and installs nothing: it passes finished sounds to its caller. Posted work is skipped
// once the engine's lifetime token has expired, since most of it captures the engine.
void SamplerEngine::postToMessageThread (std::function<void()> f) const
{
    std::weak_ptr<int> alive = lifetime;

    juce::MessageManager::callAsync ([alive, f = std::move (f)]
    {
        if (alive.lock() != nullptr)
            f();
    });
}

SamplerEngine::SoundList SamplerEngine::decodeAllZones (const Instrument& instrument, int channel, bool lowMemory)
{
    SoundList sounds;

    for (const auto& zone : instrument.zones)
    {
        // Shutdown ends the loop early and returns a partial list. The pool jobs test shuttingDown
        // again after decoding, so they never post such a list.
        if (shuttingDown.load())
            break;

        juce::ReferenceCountedObjectPtr<SamplerSound> sound (new SamplerSound (zone, formatManager, channel, lowMemory));

        if (sound->numFrames > 0)
            sounds.push_back (sound);
    }

    return sounds;
}

// Decodes the zones that overlap the keys low to high, sharing the work between the calling thread
// and extra threads. It returns only when all of them have finished.
SamplerEngine::SoundList SamplerEngine::decodeZones (const Instrument& instrument, int channel, bool lowMemory,
                                                     int low, int high, const std::function<void (float)>& onProgress)
{
    std::vector<const Zone*> zones;

    for (const auto& zone : instrument.zones)
        if (zone.hiNote >= low && zone.loNote <= high)
            zones.push_back (&zone);

    const auto n = (int) zones.size();

    if (n == 0)
        return {};

    // The slots are sized in advance and each index is claimed once through next, so threads write
    // to different elements and need no lock. The list also keeps the order of the zones,
    // whichever thread finishes first.
    std::vector<juce::ReferenceCountedObjectPtr<SamplerSound>> slots ((size_t) n);
    std::atomic<int> next { 0 }, done { 0 }, lastReported { 0 };

    auto work = [&]
    {
        for (;;)
        {
            const auto i = next.fetch_add (1);

            if (i >= n || shuttingDown.load())
                return;

            slots[(size_t) i] = new SamplerSound (*zones[(size_t) i], formatManager, channel, lowMemory);

            if (onProgress)
            {
                const auto d = done.fetch_add (1) + 1;
                // Progress is counted in thousandths, with 64-bit arithmetic so the product can't
                // overflow. With 200 zones, the fourth finished one gives 4 * 1000 / 200 = 20,
                // which is the first step reported, as 0.02.
                const auto p = (int) ((juce::int64) d * 1000 / n);
                auto reported = lastReported.load();

                // Steps of at least 2 %, never 100 %: the result itself says "finished".
                if (p - reported >= 20 && p < 1000 && lastReported.compare_exchange_strong (reported, p))
                {
                    auto report = onProgress;
                    postToMessageThread ([report, p] { report ((float) p / 1000.0f); });
                }
            }
        }
    };

    const auto limit = juce::jlimit (1, maxDecoderThreads, decoderThreadLimit.load());
    // The calling thread counts as a worker, so the loop below starts at 1. Four workers mean
    // three extra threads, and a single zone starts none.
    const auto workers = juce::jlimit (1, limit, std::min (n, juce::SystemStats::getNumCpus()));
    std::vector<std::thread> extra;

    for (int w = 1; w < workers; ++w)
        extra.emplace_back (work);

    work();

    // The workers hold references to this function's local variables, so they must be joined
    // before it returns.
    for (auto& t : extra)
        t.join();

    SoundList sounds;

    // A slot is still null if shutdown stopped the workers before it was filled. Sounds without
    // frames are left out as well.
    for (auto& sound : slots)
        if (sound != nullptr && sound->numFrames > 0)
            sounds.push_back (sound);

    return sounds;
}

void SamplerEngine::supersedeLoadsOnChannel (int channel) noexcept
{
    // Just the channel of the most recently started load counts. A call for another channel does
    // nothing.
    if (channel == latestLoadChannel)
        supersedeLoads();
}

void SamplerEngine::loadInstrumentForChannelAsync (int channel, const juce::File& file, LoadCallback onDone)
{
    if (! isChannel (channel))
    {
        if (onDone)
            onDone (false, {}, {}, "Invalid channel.");

        return;
    }

    // The ticket is shared by all channels, so a newer load on any channel makes this one stale. A
    // stale load ends without calling onDone.
    const auto ticket = ++loadTicket;
    latestLoadChannel = channel;

    pool.addJob ([this, channel, file, onDone, ticket]
    {
        // The identity is taken before the file is read. If the file changes during the load, the
        // stored identity is the older one and isSameInstrumentLoaded will notice the difference.
        const auto identity = FileIdentity::of (file);
        juce::String error;
        auto instrument = SamplerEngineReaders::read (file, error, instrumentReaders);
        SoundList sounds;

        if (instrument != nullptr)
        {
            sounds = decodeAllZones (*instrument, channel, lowMemoryMode.load());

            // Installing nothing would silently take the channel's instrument away.
            if (sounds.empty())
                error = SamplerEngineReaders::noPlayableSamples (file);
        }

        if (shuttingDown.load())
            return;

        // std::function needs a callable that can be copied, which a captured unique_ptr would
        // prevent. The shared pointer lets the posted lambda own the instrument.
        std::shared_ptr<Instrument> read (std::move (instrument));

        postToMessageThread ([this, channel, onDone, ticket, identity, error, read, sounds]
        {
            if (loadTicket.load() != ticket)
                return;

            if (read != nullptr && ! sounds.empty())
            {
                installSounds (channel, read->name, read->about, read->rangeLow, read->rangeHigh, sounds);
                // This must follow installSounds, which resets the channel's file identity.
                channelFile[(size_t) channel] = identity;

                if (onDone)
                    onDone (true, {}, {}, {});
            }
            else if (onDone)
            {
                onDone (false, {}, {}, error);
            }
        });
    });
}

namespace
{
juce::String noMapperMessage (const juce::File& folder)
{
    return "Auto-Map isn't available for " + folder.getFullPathName();
}
} // namespace

bool SamplerEngine::loadFolderForChannel (int channel, const juce::File& folder, juce::StringArray& leftOut,
                                          juce::StringArray& corrected, juce::String& error, AutoMapping::MappingMode mode)
{
    leftOut.clear();
    corrected.clear();
    error.clear();

    if (! isChannel (channel))
    {
        error = "Invalid channel.";
        return false;
    }

    if (! autoMappingRules.mapFolder)
    {
        error = noMapperMessage (folder);
        return false;
    }

    auto instrument = autoMappingRules.mapFolder (folder, formatManager, AutoMapping::fileName, mode, leftOut, corrected,
                                                  error, [this] { return shuttingDown.load(); });
    if (instrument == nullptr)
        return false;

    // The result list is empty, so the per-file edits return false for this instrument.
    // Transposing and renaming still work.
    return installAutoMapped (channel, std::move (instrument), {});
}

void SamplerEngine::loadInstrumentFromFolderForChannelAsync (int channel, const juce::File& folder, AutoMapping::PitchSource pitchSource,
                                                             AutoMapping::MappingMode mode, LoadCallback onDone)
{
    if (! isChannel (channel))
    {
        if (onDone)
            onDone (false, {}, {}, "Invalid channel.");
        return;
    }

    const auto ticket = ++loadTicket;
    latestLoadChannel = channel;

    // The mapper is a copy of the rules made when the job is queued, so later changes to
    // autoMappingRules don't affect a job that is waiting or running.
    pool.addJob ([this, channel, folder, pitchSource, mode, onDone, ticket, mapper = autoMappingRules]
    {
        const auto stop = [this] { return shuttingDown.load(); };
        juce::StringArray leftOut, notes;
        juce::String error;
        std::unique_ptr<Instrument> instrument;
        std::vector<AutoMapping::FileResult> results;

        if (! mapper.mapFolder || ! mapper.analyseMelodicFolder || ! mapper.melodicReport || ! mapper.buildInstrument)
        {
            error = noMapperMessage (folder);
        }
        else if (mode == AutoMapping::drumKit)
        {
            instrument = mapper.mapFolder (folder, formatManager, pitchSource, mode, leftOut, notes, error, stop);
        }
        else
        {
            results = mapper.analyseMelodicFolder (folder, formatManager, pitchSource, error, stop);

            if (! results.empty())
            {
                mapper.melodicReport (results, leftOut, notes);
                instrument = mapper.buildInstrument (folder.getFileName(), results);

                // Nothing placed: the files can still be placed by hand.
                if (instrument == nullptr)
                {
                    // Such an instrument has no zones and yields no sounds, yet the load counts as
                    // a success. Unlike a file load, it empties the channel, and the kept results
                    // let rebuildAutoMapped add sounds later.
                    instrument = std::make_unique<Instrument>();
                    instrument->name = folder.getFileName();
                }
            }
        }

        SoundList sounds;
        if (instrument != nullptr && ! shuttingDown.load())
            sounds = decodeAllZones (*instrument, channel, lowMemoryMode.load());

        if (shuttingDown.load())
            return;

        std::shared_ptr<Instrument> made (std::move (instrument));

        postToMessageThread ([this, channel, onDone, ticket, made, results, sounds, leftOut, notes, error]
        {
            if (loadTicket.load() != ticket)
                return;

            if (made == nullptr)
            {
                if (onDone)
                    onDone (false, leftOut, notes, error);
                return;
            }

            // takeAutoMapped wants sole ownership, so it gets a copy of the shared instrument. The
            // sounds are reference-counted and are not decoded or duplicated again.
            takeAutoMapped (channel, std::make_unique<Instrument> (*made), results, sounds);

            if (onDone)
                onDone (true, leftOut, notes, {});
        });
    });
}

void SamplerEngine::prepareSoundsAsync (int channel, const juce::File& file, PrepareCallback onDone,
                                        int lowNote, int highNote, std::function<void (float)> onProgress,
                                        AutoMapping::MappingMode folderMode)
{
    if (! isChannel (channel))
    {
        if (onDone)
            onDone (nullptr, "Invalid channel.");

        return;
    }

    pool.addJob ([this, channel, file, onDone, lowNote, highNote, onProgress, folderMode, mapper = autoMappingRules]
    {
        // The setting is read once, so both decoding passes and the recorded flag agree even if it
        // changes meanwhile.
        const auto lowMemory = lowMemoryMode.load();
        const auto identity = file.isDirectory() ? FileIdentity() : FileIdentity::of (file);
        juce::String error;
        std::unique_ptr<Instrument> instrument;

        if (! file.isDirectory())
        {
            instrument = SamplerEngineReaders::read (file, error, instrumentReaders);
        }
        else if (mapper.mapFolder)
        {
            juce::StringArray leftOut, notes;
            instrument = mapper.mapFolder (file, formatManager, AutoMapping::fileName, folderMode, leftOut, notes, error,
                                           [this] { return shuttingDown.load(); });
        }
        else
        {
            error = noMapperMessage (file);
        }
        std::shared_ptr<PreparedSounds> prepared;

        if (instrument != nullptr)
        {
            prepared = std::make_shared<PreparedSounds>();
            prepared->channel = channel;
            prepared->file = identity;
            prepared->name = instrument->name;
            prepared->about = instrument->about;
            prepared->rangeLow = instrument->rangeLow;
            prepared->rangeHigh = instrument->rangeHigh;
            prepared->lowMemory = lowMemory;

            auto low = lowNote, high = highNote;
            prepared->sounds = decodeZones (*instrument, channel, lowMemory, low, high, onProgress);

            // If the wanted keys give no sound, the full range is tried. A request for 60 to 72 on
            // an instrument that has only zones below 60 ends as 0 to 127, and that wider range is
            // what gets recorded. The second pass counts its progress from zero again.
            if (prepared->sounds.empty() && (low != 0 || high != 127))
            {
                low = 0;
                high = 127;
                prepared->sounds = decodeZones (*instrument, channel, lowMemory, low, high, onProgress);
            }

            prepared->lowNote = low;
            prepared->highNote = high;

            for (const auto& s : prepared->sounds)
                prepared->totalBytes += (juce::int64) (s->is24Bit ? 3 : 2) * s->numChannels * s->numFrames;

            if (prepared->sounds.empty())
            {
                // The caller recognises failure by the null pointer, so an empty result is not
                // handed over.
                prepared.reset();
                error = SamplerEngineReaders::noPlayableSamples (file);
            }
        }

        if (shuttingDown.load())
            return;

        postToMessageThread ([onDone, prepared, error]
        {
            if (onDone)
                onDone (prepared, prepared != nullptr ? juce::String() : error);
        });
    });
}
