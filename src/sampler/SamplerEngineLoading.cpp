// Loading instruments onto channels: the synchronous loads, installs, clears and moves of
// channels, and the test for an instrument that is already in place.

#include "SamplerEngine.h"
#include "SamplerEngineReaders.h"

#include <algorithm>

// Puts decoded sounds onto channels and keeps the per-channel records in step with them. A
// synchronous load reads the file, decodes the requested keys and installs the sounds, while
// prepared sounds skip straight to the install. The records of file identity, decoded range and
// memory mode are what isSameInstrumentLoaded later compares to decide whether a reload can be
// saved. installSounds resets some of them to defaults, so callers with more exact values write
// them afterwards.
bool SamplerEngine::loadInstrumentForChannel (int channel, const juce::File& file, juce::String& error)
{
    error.clear();

    if (! isChannel (channel))
    {
        error = "Invalid channel.";
        return false;
    }

    const auto identity = FileIdentity::of (file);
    auto instrument = SamplerEngineReaders::read (file, error, instrumentReaders);

    if (instrument == nullptr)
        return false;

    if (! installInstrument (channel, std::move (instrument)))
    {
        error = SamplerEngineReaders::noPlayableSamples (file);
        return false;
    }

    channelFile[(size_t) channel] = identity;
    return true;
}

bool SamplerEngine::installInstrument (int channel, std::unique_ptr<Instrument> instrument)
{
    if (! isChannel (channel) || instrument == nullptr)
        return false;

    auto [lo, hi] = requestedRange[(size_t) channel];
    const auto lowMemory = lowMemoryMode.load();
    auto sounds = decodeZones (*instrument, channel, lowMemory, lo, hi, {});

    // When the requested keys hold no playable sound, the whole keyboard is decoded instead, and
    // lo and hi then describe that wider range for the record below.
    if (sounds.empty() && (lo != 0 || hi != 127))
    {
        lo = 0;
        hi = 127;
        sounds = decodeZones (*instrument, channel, lowMemory, lo, hi, {});
    }

    // Installing nothing would silently take the channel's instrument away.
    if (sounds.empty())
        return false;

    installSounds (channel, instrument->name, instrument->about, instrument->rangeLow, instrument->rangeHigh, sounds);
    // installSounds has just set the range to 0 to 127, so the range really decoded has to be
    // written after it.
    decodedRange[(size_t) channel] = { lo, hi };
    return true;
}

void SamplerEngine::replaceChannelSounds (int channel, const SoundList& sounds)
{
    // The loop counts down because removal moves later entries forward. The lock is taken for one
    // sound at a time, so it is free between two steps and a channel can briefly hold only part of
    // its sounds.
    for (int i = synth.getNumSoundsInList(); --i >= 0;)
    {
        if (auto* s = synth.getSamplerSound (i); s != nullptr && s->midiChannel == channel)
        {
            const juce::ScopedLock sl (synth.getLock());
            synth.removeSound (i);
        }
    }

    for (const auto& sound : sounds)
    {
        const juce::ScopedLock sl (synth.getLock());
        synth.addSound (sound.get());
    }

    synth.reserveNoteOnStorage();
}

void SamplerEngine::installSounds (int channel, const juce::String& name, const juce::String& about,
                                   int rangeLow, int rangeHigh, const SoundList& sounds)
{
    const auto c = (size_t) channel;

    // Whatever else comes onto the channel replaces the auto-mapped instrument under review.
    if (channel == autoMappedChannel)
        forgetAutoMapped();

    decodedRange[c] = { 0, 127 };
    // The mode is recorded as it is now, and a later change of the setting makes
    // isSameInstrumentLoaded return false for this channel.
    channelLowMemory[c] = lowMemoryMode.load();
    replaceChannelSounds (channel, sounds);

    channelName[c] = name;
    channelAbout[c] = about;
    channelRangeLow[c] = rangeLow;
    channelRangeHigh[c] = rangeHigh;
    channelLoaded[c] = true;
    channelFile[c] = {};
}

// Range, memory mode and identity come from the prepared data, not from the current settings,
// because they describe how these sounds were decoded. If the settings have changed since,
// isSameInstrumentLoaded reports a mismatch.
void SamplerEngine::installPreparedSounds (const PreparedSounds& p)
{
    if (! isChannel (p.channel))
        return;

    const auto c = (size_t) p.channel;
    replaceChannelSounds (p.channel, p.sounds);

    channelName[c] = p.name;
    decodedRange[c] = { p.lowNote, p.highNote };
    channelLowMemory[c] = p.lowMemory;
    channelAbout[c] = p.about;
    channelRangeLow[c] = p.rangeLow;
    channelRangeHigh[c] = p.rangeHigh;
    channelLoaded[c] = true;
    channelFile[c] = p.file;
}

void SamplerEngine::clearChannel (int channel)
{
    if (! isChannel (channel))
        return;

    const auto c = (size_t) channel;
    replaceChannelSounds (channel, {});

    if (channel == autoMappedChannel)
        forgetAutoMapped();

    channelName[c] = {};
    channelAbout[c] = {};
    channelRangeLow[c] = -1;
    channelRangeHigh[c] = -1;
    // With this flag off, isSameInstrumentLoaded returns false before it looks at the decoded
    // range or memory mode, which keep their old values here.
    channelLoaded[c] = false;
    channelFile[c] = {};
}

void SamplerEngine::remapChannels (const int mapping[numChannelSlots])
{
    {
        const juce::ScopedLock sl (synth.getLock());

        // Each sound is visited once, so one moved from 1 to 2 isn't moved again by the entry for
        // 2.
        for (int i = 0; i < synth.getNumSoundsInList(); ++i)
            if (auto* s = synth.getSamplerSound (i); s != nullptr && s->midiChannel >= 0 && s->midiChannel <= 16)
                s->midiChannel = mapping[s->midiChannel];
    }

    // The copies let channels swap. With 1 going to 2 and 2 to 1, writing slot 2 directly would
    // destroy its values before they were read for slot 1.
    const auto names = channelName;
    const auto abouts = channelAbout;
    const auto lows = channelRangeLow;
    const auto highs = channelRangeHigh;
    const auto loaded = channelLoaded;
    const auto files = channelFile;
    const auto decoded = decodedRange;
    const auto lowMemory = channelLowMemory;

    // The entries of mapping are new channels, indexed by the old one. If two old channels share a
    // target, the higher one's records remain. requestedRange isn't moved and stays with its
    // channel number.
    for (size_t c = 1; c <= 16; ++c)
    {
        const auto d = (size_t) juce::jlimit (1, 16, mapping[c]);
        channelName[d] = names[c];
        channelAbout[d] = abouts[c];
        channelRangeLow[d] = lows[c];
        channelRangeHigh[d] = highs[c];
        channelLoaded[d] = loaded[c];
        channelFile[d] = files[c];
        decodedRange[d] = decoded[c];
        channelLowMemory[d] = lowMemory[c];
    }

    if (autoMappedChannel >= 0 && autoMappedChannel <= 16)
        autoMappedChannel = mapping[autoMappedChannel];
}

bool SamplerEngine::isSameInstrumentLoaded (int channel, const juce::File& file) const
{
    if (! isChannel (channel))
        return false;

    const auto c = (size_t) channel;
    const auto& stored = channelFile[c];

    // An empty path means that no file identity was recorded, as after a folder was installed, so
    // there is nothing to compare.
    if (! channelLoaded[c] || stored.path.isEmpty() || file.isDirectory())
        return false;

    if (file.getFullPathName() != stored.path || ! file.existsAsFile())
        return false;

    if (file.getLastModificationTime().toMilliseconds() != stored.modificationTimeMs || file.getSize() != stored.size)
        return false;

    const auto& decoded = decodedRange[c];
    const auto& requested = requestedRange[c];

    // The decoded keys must contain the requested ones. Decoded 36 to 96 serves a request for 48
    // to 72, but not one for 24 to 72.
    return decoded.first <= requested.first && decoded.second >= requested.second
        && channelLowMemory[c] == lowMemoryMode.load();
}
