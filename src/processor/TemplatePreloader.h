#pragma once

#include "processor/TemplatePreloadCache.h"

struct GenerativeTemplate;

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// Decodes every instrument a template file uses ahead of a switch, on the sampler's pool, and
// keeps the result in the preload cache, so that opening the template later installs ready
// sounds. Two preloads that need the same instrument on the same channel share one decode; a
// preload asked for again while it runs is joined, not repeated. Each preload writes a short
// timing report through the log hook.
//
// Message thread only: the sampler posts progress and results there. Every completion checks the
// owner's lifetime token first and does nothing once it is gone.
class TemplatePreloader
{
public:
    struct Hooks
    {
        std::function<void (const juce::String& line, bool clearFirst)> log;
        std::function<void (const juce::String& problem)> reportProblem; // a failed instrument
        std::function<double()> millisecondsNow;
    };

    TemplatePreloader (SamplerEngine& sampler, TemplatePreloadCache& cache, std::weak_ptr<bool> ownerLifetime, Hooks hooks);

    // Empty when the preload finished at once, started or joined a running one; else the error.
    // Either callback may be empty; both are called on the message thread (at once when nothing
    // needs decoding). onProgress never reports 1.0: the last result calls onDone instead.
    juce::String preloadTemplate (const juce::File& templateFile, std::function<void (float)> onProgress,
                                  std::function<void()> onDone);

    // True when a cache entry was removed. A running preload is abandoned: its decodes finish,
    // but nothing is cached and no onDone runs (unless it is asked for again meanwhile).
    bool forgetPreloadedTemplate (const juce::File& templateFile);

    bool isPreloading (const juce::String& templatePath) const { return preloadsInFlight.count (templatePath) > 0; }

    // Adds a callback to the waiters of a running preload without asking for it again. False,
    // keeping nothing, when none runs or the running one was abandoned, whose waiters never run.
    bool addWaiter (const juce::String& templatePath, std::function<void()> onDone);

    // Every running preload is abandoned and every entry leaves the cache.
    void forgetAll();

    // The text a decode is shared under: path|channel|low-high.
    static juce::String decodeKey (const juce::String& path, int channel, int lowNote, int highNote);

private:
    using Sounds = std::shared_ptr<SamplerEngine::PreparedSounds>;
    using Continuation = std::function<void (Sounds, const juce::String&)>;

    struct Waiter
    {
        std::function<void (float)> progress;
        std::function<void()> done;
    };

    struct Item
    {
        juce::String path;
        juce::int64 modificationTime = 0;
        int channel = 1;
        int lowNote = 0, highNote = 127;
        double weight = 1.0;
        AutoMapping::MappingMode folderMode = AutoMapping::melodic; // for a sample folder
    };

    // What a template file held when its instruments were last looked at: a file of the same
    // size and last-write time is taken to hold the same, so a preload asked for again needs no
    // read (nor decipher, nor parse) of it.
    struct KnownTemplate
    {
        juce::int64 size = -1, modificationTime = 0;
        std::vector<std::pair<juce::String, int>> instruments; // path and channel of each part with one
    };

    struct Job
    {
        juce::String key, displayName;
        TemplatePreloadCache::Entry entry;
        int remaining = 0;
        double decodedWeight = 0.0, totalWeight = 0.0;
        double startMs = 0.0;
        KnownTemplate known; // the template as this preload read it
    };

    static KnownTemplate identityOf (const juce::File& templateFile);
    static void listInstruments (const GenerativeTemplate& t, KnownTemplate& known);
    bool allCachedFor (const juce::File& templateFile);
    void remember (const juce::String& key, const KnownTemplate& known);
    void startDecode (const std::shared_ptr<Job>& job, const Item& item);
    void onDecoded (const std::shared_ptr<Job>& job, const Item& item, const juce::String& decodeKeyText, Sounds sounds, const juce::String& error);
    void onInstrumentResult (const std::shared_ptr<Job>& job, const Item& item, Sounds sounds, const juce::String& error);
    juce::String prefix (const Job& job) const;
    juce::int64 elapsedMs (const Job& job) const;

    SamplerEngine& sampler;
    TemplatePreloadCache& cache;
    std::weak_ptr<bool> lifetime;
    Hooks hooks;

    std::set<juce::String> preloadsInFlight;
    std::set<juce::String> cancelledPreloads;
    std::map<juce::String, std::vector<Waiter>> preloadWaiters;
    std::map<juce::String, std::vector<Continuation>> decodesInFlight;
    std::map<juce::String, KnownTemplate> knownTemplates; // of the cached templates only
};
