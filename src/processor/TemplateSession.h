#pragma once

#include "common/SharedText.h"
#include "sampler/SamplerEngine.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

class GenerativeEngine;
class TemplatePreloadCache;
struct GenerativeTemplate;

// The template as the user works on it: the file it came from, the saved form that tells whether
// it was modified, the recent templates and instruments, and which instrument each MIDI channel
// holds (or could not load, with the report of what went missing). Message thread only.
class TemplateSession
{
public:
    TemplateSession (GenerativeEngine& engine, SamplerEngine& sampler);

    static constexpr int maxRecentItems = 10;
    static void keepRecentLimit (juce::StringArray& list);

    //==============================================================================================
    // Safe to read on any thread (a host may ask for its state off the message thread).
    juce::File getCurrentFile() const;
    void setCurrentFile (const juce::File& file) { currentTemplateFile.set (file.getFullPathName()); }

    // The form the template was committed in (empty before the first commit).
    const juce::String& getSavedText() const noexcept { return savedTemplateText; }

    // snapshot, the template as it would be saved, becomes the form isModified compares with.
    void commit (const GenerativeTemplate& snapshot);

    // The form a fresh session starts in, which counts as unchanged before the first commit.
    void setStartingForm (const GenerativeTemplate& snapshot);

    // Whether snapshot differs from the committed form (before the first commit: the starting
    // form) in more than the last digits of a number.
    bool isModified (const GenerativeTemplate& snapshot) const;
    // Moves with each commit, starting form and channel instrument: what isModified compares
    // besides the template.
    juce::uint32 getRevision() const noexcept { return revision; }

    // Whether the dirty-diff log has had its entry since the last commit.
    bool isDirtyDiffLogged() const noexcept { return dirtyDiffLogged; }
    void markDirtyDiffLogged() noexcept { dirtyDiffLogged = true; }

    // Turns a copy of the live template into the form it is saved in: each part names the
    // instrument its channel holds and keeps its mute; the first named state is the starting point.
    void toSavedForm (GenerativeTemplate& copy) const;

    // The template's game-audio question was answered (by the user, or by opening a template).
    void markGameAudioAnswered() noexcept { gameAudioAnswered = true; }
    void setGameAudioAnswered (bool answered) noexcept { gameAudioAnswered = answered; }
    bool isGameAudioAnswered() const noexcept { return gameAudioAnswered; }

    //==============================================================================================
    // Newest first, at most maxRecentItems each.
    const juce::StringArray& getRecentTemplates() const noexcept { return recentTemplates; }
    void addRecentTemplate (const juce::File& file);
    void clearRecentTemplates() { recentTemplates.clear(); }
    const juce::StringArray& getRecentInstruments() const noexcept { return recentInstruments; }
    void addRecentInstrument (const juce::String& path);

    // Replace a list, as a restored state does: empty lines go, and the list keeps its limit.
    void setRecentTemplates (juce::StringArray paths);
    void setRecentInstruments (juce::StringArray paths);

    //==============================================================================================
    // Index = MIDI channel 1..16; entry 0 unused.
    using ChannelPaths = std::array<juce::String, SamplerEngine::numChannelSlots>;

    // The instrument file (or sample folder) each channel holds.
    const ChannelPaths& getChannelInstrumentPaths() const noexcept { return channelInstrumentPaths; }
    void setChannelInstrumentPath (int channel, const juce::String& path);

    // The instrument a part asked for that could not be loaded, per channel.
    const ChannelPaths& getMissingInstrumentPaths() const noexcept { return missingInstrumentPaths; }
    void setMissingInstrumentPath (int channel, const juce::String& path);

    // One line per part whose instrument or MIDI file could not be loaded, since the last clear.
    const juce::StringArray& getMissingInstrumentReport() const noexcept { return missingInstrumentReport; }

    // The files that the Auto-Maps of sample folders in the last loads left out; cleared with the
    // report above.
    const juce::StringArray& getSkippedAutoMapFiles() const noexcept { return skippedAutoMapFiles; }
    void clearMissingInstrumentReport()
    {
        missingInstrumentReport.clear();
        skippedAutoMapFiles.clear();
    }

    // Loads every part's instrument onto its channel and every MIDI part's file; a channel no part
    // uses is emptied. What fails is listed in the report. The caller holds the edit scope.
    // Sounds the preload cache holds for a part's file and channel (decoded over the whole key
    // range with the sampler's low-memory setting) are installed without decoding.
    void loadPartInstruments (const TemplatePreloadCache* cache = nullptr);

    // Asked before each part's instrument is loaded; true leaves the remaining parts unloaded.
    // The loudness measurement stops its own instance's load this way when it is cancelled.
    void setLoadInterruption (std::function<bool()> shouldStop) { loadShouldStop = std::move (shouldStop); }

private:
    GenerativeEngine& engine;
    SamplerEngine& sampler;

    SharedText currentTemplateFile; // the full path, or empty
    juce::String savedTemplateText;
    juce::String startingTemplateText;
    bool dirtyDiffLogged = false;
    juce::uint32 revision = 0;
    bool gameAudioAnswered = false;

    juce::StringArray recentTemplates;
    juce::StringArray recentInstruments;

    ChannelPaths channelInstrumentPaths;
    ChannelPaths missingInstrumentPaths;
    juce::StringArray missingInstrumentReport;
    juce::StringArray skippedAutoMapFiles;
    std::function<bool()> loadShouldStop;

    JUCE_DECLARE_NON_COPYABLE (TemplateSession)
};
