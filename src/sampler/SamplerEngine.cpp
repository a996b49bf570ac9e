/*
 * Sets up the sample player, takes its live channel settings and answers questions about what the
 * channels hold. The constructor registers the formats, adds the voices and fills the per-channel
 * tables; prepareToPlay then passes on the sample rate and sizes the strips and channel buffers. A
 * sound setter stores its values in the synthesiser's tables under the synthesiser's lock, and all
 * but the glide setter also pass them to the channel's playing voices. The queries read the stored
 * channel data or walk the one sound list shared by the channels, picking sounds by MIDI channel.
 */
#include "SamplerEngine.h"

#include "SampleFormats.h"

#include <algorithm>
#include <cmath>
#include <set>

// A missing file or a folder gives the empty identity, and two empty identities match each other,
// so a match alone doesn't prove that a file exists.
SamplerEngine::FileIdentity SamplerEngine::FileIdentity::of (const juce::File& file)
{
    FileIdentity identity;

    if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
    {
        identity.path = file.getFullPathName();
        identity.modificationTimeMs = file.getLastModificationTime().toMilliseconds();
        identity.size = file.getSize();
    }

    return identity;
}

SamplerEngine::SamplerEngine()
{
    SampleFormats::registerAll (formatManager);

    for (int i = 0; i < numVoices; ++i)
        synth.addSamplerVoice (new SamplerVoice());

    // -1 marks a channel without a stated key range; getChannelKeyRange then works the range out
    // from the zones.
    channelRangeLow.fill (-1);
    channelRangeHigh.fill (-1);
    requestedRange.fill ({ 0, 127 });
    decodedRange.fill ({ 0, 127 });

    // The tables start zeroed, so these defaults are what a note gets before any setter has run;
    // without them the cutoff, Q and sustain would be 0.
    for (size_t c = 1; c <= 16; ++c)
    {
        synth.channelEnvelope[c] = { 0.01f, 0.1f, 0.8f, 0.3f };
        synth.channelCutoff[c] = 20000.0f;
        synth.channelQ[c] = 0.7071f;
    }
}

SamplerEngine::~SamplerEngine()
{
    // Loading jobs use the members below, so none may outlive them; results still on their way to
    // the message thread find the lifetime token gone and do nothing.
    shuttingDown = true;
    // The -1 waits without a time limit, so no job is still running when the members are
    // destroyed.
    pool.removeAllJobs (true, -1);
    lifetime.reset();
}

void SamplerEngine::prepareToPlay (double newSampleRate, int samplesPerBlock, int numChannels)
{
    synth.setCurrentPlaybackSampleRate (newSampleRate);
    sampleRate = newSampleRate;

    // Negative sizes are held to 0 before the cast, as -1 would turn into 4294967295.
    const juce::dsp::ProcessSpec spec { newSampleRate, (juce::uint32) std::max (samplesPerBlock, 0),
                                        (juce::uint32) std::max (numChannels, 0) };

    for (size_t c = 1; c <= 16; ++c)
    {
        strips[c].prepare (spec);

        auto& buffer = synth.channelBuffers[c];

        // A buffer that already has the right shape is left alone, so preparing again with the
        // same sizes allocates nothing here.
        if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != samplesPerBlock)
        {
            buffer.setSize (numChannels, samplesPerBlock, false, true, false);
            buffer.clear();
        }
    }
}

void SamplerEngine::prepareChannelStrips (const juce::dsp::ProcessSpec& spec)
{
    for (size_t c = 1; c <= 16; ++c)
        strips[c].prepare (spec);
}

void SamplerEngine::setChannelStripParameters (int channel, const ChannelStripSettings& s)
{
    if (! isChannel (channel))
        return;

    strips[(size_t) channel].apply (s);
}

// Takes no lock itself: the callers hold the synthesiser's lock, which keeps the voices from
// changing channel during the walk.
template <typename Function>
void SamplerEngine::forVoicesOnChannel (int channel, Function&& f)
{
    for (auto* voice : synth.getSamplerVoices())
        if (voice->isPlayingChannel (channel))
            f (*voice);
}

// The live setters run for every part on every block, mostly with what they were given before.
// The synthesiser's tables hold the last values given and the channel's voices already have them
// (from note-on or from the last change), so an unchanged value needs no walk over the voices.

void SamplerEngine::setChannelEnvelope (int channel, const juce::ADSR::Parameters& p)
{
    if (! isChannel (channel))
        return;

    // Held over the comparison, the store and the walk, so a note-on can't fall between the
    // table's change and the voices'.
    const juce::ScopedLock sl (synth.getLock());
    auto& stored = synth.channelEnvelope[(size_t) channel];

    if (stored.attack == p.attack && stored.decay == p.decay && stored.sustain == p.sustain && stored.release == p.release)
        return;

    stored = p;
    forVoicesOnChannel (channel, [&p] (SamplerVoice& v) { v.setEnvelope (p); });
}

void SamplerEngine::setChannelGainPan (int channel, float gainDb, float pan)
{
    if (! isChannel (channel))
        return;

    const juce::ScopedLock sl (synth.getLock());

    if (synth.channelGainDb[(size_t) channel] == gainDb && synth.channelPan[(size_t) channel] == pan)
        return;

    synth.channelGainDb[(size_t) channel] = gainDb;
    synth.channelPan[(size_t) channel] = pan;

    // -100 dB and below become a gain of exactly 0; 0 dB gives 1 and -20 dB gives 0.1.
    const auto gain = juce::Decibels::decibelsToGain (gainDb, -100.0f);
    // Panning only lowers the side turned away from: pan 0 leaves both at 1, pan 0.5 gives left
    // 0.5 and right 1, pan -1 gives left 1 and right 0.
    const auto left = std::min (1.0f - pan, 1.0f);
    const auto right = std::min (1.0f + pan, 1.0f);

    forVoicesOnChannel (channel, [=] (SamplerVoice& v)
    {
        v.channelGainTarget = gain;
        v.channelPanLeftTarget = left;
        v.channelPanRightTarget = right;
    });
}

void SamplerEngine::setChannelFilter (int channel, float cutoffHz, float q)
{
    if (! isChannel (channel))
        return;

    const juce::ScopedLock sl (synth.getLock());

    if (synth.channelCutoff[(size_t) channel] == cutoffHz && synth.channelQ[(size_t) channel] == q)
        return;

    synth.channelCutoff[(size_t) channel] = cutoffHz;
    synth.channelQ[(size_t) channel] = q;
    forVoicesOnChannel (channel, [=] (SamplerVoice& v) { v.setFilter (cutoffHz, q); });
}

// Voices already sounding are not touched; only the tables change.
void SamplerEngine::setChannelGlide (int channel, bool on, float seconds)
{
    if (! isChannel (channel))
        return;

    const juce::ScopedLock sl (synth.getLock());
    synth.channelGlideOn[(size_t) channel] = on;
    synth.channelGlideSeconds[(size_t) channel] = seconds;
}

void SamplerEngine::fadeOutChannelVoices (int channel)
{
    if (! isChannel (channel))
        return;

    const juce::ScopedLock sl (synth.getLock());

    forVoicesOnChannel (channel, [] (SamplerVoice& v)
    {
        if (v.currentSound == nullptr || ! v.isEnvelopeActive())
            return;

        // 5 ms in samples, cut to a whole number: 220 at 44100 Hz. At least 1, so a very low rate
        // can't give a fade of no length.
        const auto length = std::max (1, (int) (v.getSampleRate() * 0.005));
        v.fadeOutLength = length;
        v.fadeOutRemaining = length;
    });
}

juce::String SamplerEngine::getChannelName (int channel) const
{
    // Unlike the setters, the getters accept entry 0, which is a valid index; anything outside
    // 0..16 gives an empty result.
    return channel >= 0 && channel <= 16 ? channelName[(size_t) channel] : juce::String();
}

juce::String SamplerEngine::getChannelAbout (int channel) const
{
    return channel >= 0 && channel <= 16 ? channelAbout[(size_t) channel] : juce::String();
}

bool SamplerEngine::hasChannelInstrument (int channel) const
{
    return channel >= 0 && channel <= 16 && channelLoaded[(size_t) channel];
}

// A range stored for a loaded channel wins over the zones. When the result is false, low and high
// keep the caller's values.
bool SamplerEngine::getChannelKeyRange (int channel, int& low, int& high) const
{
    if (channel > 16)
        return false;

    if (channel >= 0 && channelRangeLow[(size_t) channel] >= 0 && channelLoaded[(size_t) channel])
    {
        low = channelRangeLow[(size_t) channel];
        high = channelRangeHigh[(size_t) channel];
        return true;
    }

    // Starting inverted lets the first zone set both ends. Zones 36-47 and 60-72 give 36-72, so
    // the range may include notes that no zone answers.
    auto lo = 127, hi = 0;
    auto found = false;

    for (int i = 0; i < synth.getNumSoundsInList(); ++i)
    {
        if (auto* s = synth.getSamplerSound (i); s != nullptr && s->midiChannel == channel)
        {
            lo = std::min (lo, s->zone.loNote);
            hi = std::max (hi, s->zone.hiNote);
            found = true;
        }
    }

    if (found)
    {
        low = lo;
        high = hi;
    }

    return found;
}

// Tests the zones themselves, so a gap inside the channel's key range gives false. Velocity plays
// no part.
bool SamplerEngine::hasSoundFor (int channel, int note) const
{
    for (int i = 0; i < synth.getNumSoundsInList(); ++i)
        if (auto* s = synth.getSamplerSound (i); s != nullptr && s->midiChannel == channel && s->zone.answersNote (note))
            return true;

    return false;
}

// With overlapping zones the first in list order that has a name decides; unnamed ones are passed
// over.
juce::String SamplerEngine::getZoneNameFor (int channel, int note) const
{
    for (int i = 0; i < synth.getNumSoundsInList(); ++i)
        if (auto* s = synth.getSamplerSound (i);
            s != nullptr && s->midiChannel == channel && s->zone.answersNote (note) && s->zone.name.isNotEmpty())
            return s->zone.name;

    return {};
}

SamplerEngine::InstrumentStats SamplerEngine::getChannelStats (int channel) const
{
    InstrumentStats stats;
    std::set<std::pair<int, int>> layers;

    for (int i = 0; i < synth.getNumSoundsInList(); ++i)
    {
        auto* s = synth.getSamplerSound (i);

        if (s == nullptr || s->midiChannel != channel)
            continue;

        const auto& z = s->zone;
        // The first sound sets both roots, since the initial 0 would otherwise stay the lowest.
        // This relies on sampleCount being raised only afterwards.
        stats.lowestRoot = stats.sampleCount == 0 ? z.rootNote : std::min (stats.lowestRoot, z.rootNote);
        stats.highestRoot = stats.sampleCount == 0 ? z.rootNote : std::max (stats.highestRoot, z.rootNote);
        ++stats.sampleCount;
        // Layers are distinct velocity ranges: zones with 0-63, 64-127 and 0-63 again count as 2,
        // while overlapping ranges with different ends count separately.
        layers.insert ({ z.loVelocity, z.hiVelocity });
        stats.maxChannels = std::max (stats.maxChannels, s->numChannels);
        stats.maxSampleRate = std::max (stats.maxSampleRate, s->sampleRate);
        stats.hasLoops = stats.hasLoops || z.loopEnabled;
        stats.hasRoundRobins = stats.hasRoundRobins || z.roundRobin > 0;

        // Guards the division; 88200 frames at 44100 Hz give 2 seconds.
        if (s->sampleRate > 0.0)
            stats.longestSeconds = std::max (stats.longestSeconds, (double) s->numFrames / s->sampleRate);
    }

    stats.velocityLayers = (int) layers.size();
    return stats;
}
