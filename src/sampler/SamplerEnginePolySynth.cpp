/*
 * Decides which sounds a note-on starts, which voice plays each, and which buffer that voice
 * renders into. A note-on filters the sounds, keeps one member of each round-robin group, stops
 * voices already on the note and starts a voice for each sound left, set up with the channel's
 * values. Rendering leaves the buffer it is given untouched and uses one buffer per MIDI channel,
 * which the engine clears beforehand and mixes afterwards. The note-on lists keep their storage,
 * so reserveNoteOnStorage has to follow growth of the sound list.
 */
#include "SamplerEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
// Note-ons reuse these lists; they only grow past this when an instrument has more sounds.
constexpr size_t initialNoteOnCapacity = 512;
constexpr size_t initialGroupCapacity = 1024;

float gainFromDb (float db) noexcept
{
    return juce::Decibels::decibelsToGain (db, -100.0f);
}
} // namespace

SamplerEngine::PolySynth::PolySynth()
{
    setNoteStealingEnabled (true);
    candidates.reserve (initialNoteOnCapacity);
    chosen.reserve (initialNoteOnCapacity);
    roundRobinCounters.reserve (initialGroupCapacity);
    stealable.reserve (256);
}

void SamplerEngine::PolySynth::reserveNoteOnStorage()
{
    const juce::ScopedLock sl (lock);
    const auto needed = (size_t) sounds.size();

    if (candidates.capacity() < needed)
        candidates.reserve (needed);

    if (chosen.capacity() < needed)
        chosen.reserve (needed);

    // Every sound could start a group of its own.
    if (roundRobinCounters.capacity() < roundRobinCounters.size() + needed)
        roundRobinCounters.reserve (roundRobinCounters.size() + needed);
}

void SamplerEngine::PolySynth::addSamplerVoice (SamplerVoice* voice)
{
    // addVoice takes this lock again, which JUCE's re-entrant lock allows. Holding it across both
    // additions keeps the two lists matched index for index, as renderVoices expects.
    const juce::ScopedLock sl (lock);
    samplerVoices.push_back (voice);
    addVoice (voice);
    // renderVoices fills this list only up to its capacity, so the room is made here.
    playing.reserve (samplerVoices.size());
}

// Null for an index out of range or a sound of another type. The pointer holds no reference.
SamplerSound* SamplerEngine::PolySynth::getSamplerSound (int index) const noexcept
{
    return dynamic_cast<SamplerSound*> (sounds[index].get());
}

// Binary search in a list kept sorted by key; a new group is inserted in place with 0. An
// insertion can move entries, so the reference is valid only until the next call.
int& SamplerEngine::PolySynth::counterFor (const GroupKey& key)
{
    auto it = std::lower_bound (roundRobinCounters.begin(), roundRobinCounters.end(), key,
                                [] (const std::pair<GroupKey, int>& entry, const GroupKey& k) { return entry.first < k; });

    // The lower bound may be a larger key, so equality is tested separately.
    if (it == roundRobinCounters.end() || ! (it->first == key))
        it = roundRobinCounters.insert (it, { key, 0 });

    return it->second;
}

// Gives the running count of picks, not reduced to the group size, or -1 for a group without a
// counter.
int SamplerEngine::PolySynth::getRoundRobinCounter (int channel, int loNote, int hiNote, int loVelocity, int hiVelocity) const
{
    const juce::ScopedLock sl (lock);
    const GroupKey key { channel, loNote, hiNote, loVelocity, hiVelocity };

    for (const auto& entry : roundRobinCounters)
        if (entry.first == key)
            return entry.second;

    return -1;
}

void SamplerEngine::PolySynth::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);

    const auto c = (size_t) juce::jlimit (0, 16, midiChannel);
    // Zones match whole velocities: 0.5 gives 63.5, rounded to 64. The voice still gets the
    // unrounded value.
    const auto v = juce::jlimit (0, 127, (int) std::nearbyint (velocity * 127.0f));

    const auto gainDb = channelGainDb[c];
    const auto pan = channelPan[c];
    const auto cutoff = channelCutoff[c];
    const auto q = channelQ[c];
    const auto glideOn = channelGlideOn[c];
    const auto glideSeconds = channelGlideSeconds[c];
    // Worked out before the channel's last note is overwritten below, or each note would glide
    // from itself. A channel's first note has nothing to glide from.
    const auto glide = glideOn && channelHasLastNote[c];
    const auto from = channelLastNote[c];
    channelLastNote[c] = (double) midiNoteNumber;
    channelHasLastNote[c] = true;

    candidates.clear();
    chosen.clear();

    for (int index = 0; index < sounds.size(); ++index)
    {
        auto* sound = dynamic_cast<SamplerSound*> (sounds.getUnchecked (index).get());

        if (sound == nullptr || ! sound->appliesToNote (midiNoteNumber) || ! sound->appliesToChannel (midiChannel)
            || ! sound->appliesToVelocity (v))
            continue;

        const auto& z = sound->zone;
        // A group is the zones that share channel, note range and velocity range exactly.
        const Candidate candidate { sound, index, z.roundRobin, { midiChannel, z.loNote, z.hiNote, z.loVelocity, z.hiVelocity } };

        if (z.roundRobin <= 0)
            chosen.push_back (candidate);
        else
            candidates.push_back (candidate);
    }

    // Round-robin members ordered by group, then by take number: each group is one run.
    std::sort (candidates.begin(), candidates.end(), [] (const Candidate& a, const Candidate& b)
    {
        if (a.key < b.key) return true;
        if (b.key < a.key) return false;
        return a.roundRobin < b.roundRobin;
    });

    for (size_t first = 0; first < candidates.size();)
    {
        auto end = first + 1;

        while (end < candidates.size() && candidates[end].key == candidates[first].key)
            ++end;

        auto& counter = counterFor (candidates[first].key);
        const auto groupSize = (int) (end - first);
        // Picks by position in the run, so gaps in the take numbers do not matter: takes 1, 2 and
        // 5 with counter 4 give 4 % 3 = 1, which is take 2. The second remainder brings a negative
        // counter into range: -1 gives 2.
        chosen.push_back (candidates[first + (size_t) (((counter % groupSize) + groupSize) % groupSize)]);
        ++counter;
        first = end;
    }

    std::sort (chosen.begin(), chosen.end(), [] (const Candidate& a, const Candidate& b) { return a.listIndex < b.listIndex; });

    // Has to run before the loop that starts voices, or it would stop the ones just started for
    // this note.
    for (auto* voice : voices)
        if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->isPlayingChannel (midiChannel))
            stopVoice (voice, 1.0f, true);

    const auto gain = gainFromDb (gainDb);
    // Only the side panned away from gets quieter: 0.25 gives 0.75 left and 1 right.
    const auto panLeft = std::min (1.0f - pan, 1.0f);
    const auto panRight = std::min (1.0f + pan, 1.0f);

    for (const auto& candidate : chosen)
    {
        // Null when no voice can play the sound; the cast then fails and startVoice does nothing.
        auto* voice = findFreeVoice (candidate.sound, midiChannel, midiNoteNumber, isNoteStealingEnabled());

        if (auto* samplerVoice = dynamic_cast<SamplerVoice*> (voice))
        {
            samplerVoice->setEnvelope (channelEnvelope[c]);
            // Value and target are set together, so no difference is left over from the voice's
            // earlier note.
            samplerVoice->channelGainTarget = samplerVoice->channelGain = gain;
            samplerVoice->channelPanLeftTarget = samplerVoice->channelPanLeft = panLeft;
            samplerVoice->channelPanRightTarget = samplerVoice->channelPanRight = panRight;
            samplerVoice->setFilter (cutoff, q);
            samplerVoice->glideEnabled = glideOn;
            samplerVoice->glideTime = glideSeconds > 0.0f ? std::max (glideSeconds, 0.001f) : 0.001f;

            if (glide)
            {
                samplerVoice->glidePending = true;
                samplerVoice->glideFromNote = from;
            }
        }

        startVoice (voice, candidate.sound, midiChannel, midiNoteNumber, velocity);
    }
}

void SamplerEngine::PolySynth::renderVoices (juce::AudioBuffer<float>&, int startSample, int numSamples)
{
    playing.clear();

    for (int i = 0; i < voices.size(); ++i)
    {
        auto* voice = voices.getUnchecked (i);

        if (! voice->isVoiceActive())
            continue;

        auto channel = 0;
        auto* samplerVoice = (size_t) i < samplerVoices.size() ? samplerVoices[(size_t) i] : nullptr;

        // The remembered channel is confirmed with the voice first; the search through all 16 is
        // the fallback.
        if (samplerVoice == voice && voice->isPlayingChannel (samplerVoice->playingChannel))
        {
            channel = samplerVoice->playingChannel;
        }
        else
        {
            for (int c = 1; c <= 16 && channel == 0; ++c)
                if (voice->isPlayingChannel (c))
                    channel = c;
        }

        if (channel < 1 || channel > 16)
            continue;

        // The sampler voices render together, several at a time where they can.
        if (samplerVoice == voice && playing.size() < playing.capacity())
            playing.push_back ({ samplerVoice, &channelBuffers[(size_t) channel] });
        else
            voice->renderNextBlock (channelBuffers[(size_t) channel], startSample, numSamples);
    }

    SamplerVoiceGroup::render (playing.data(), (int) playing.size(), startSample, numSamples);
}

// Tries, oldest first, a voice on the same note, then released ones, then those held only by a
// pedal, then the rest. The protected highest note goes next and the lowest last. Null only when
// no voice can play the sound.
juce::SynthesiserVoice* SamplerEngine::PolySynth::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int, int midiNoteNumber) const
{
    // Protected from stealing unless there is no other choice: the lowest and the highest note
    // still held (not released).
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    stealable.clear();

    for (auto* voice : voices)
    {
        if (! voice->canPlaySound (soundToPlay))
            continue;

        stealable.push_back (voice);

        if (! voice->isPlayingButReleased())
        {
            const auto note = voice->getCurrentlyPlayingNote();

            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;

            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    // Oldest first.
    std::sort (stealable.begin(), stealable.end(),
               [] (const juce::SynthesiserVoice* a, const juce::SynthesiserVoice* b) { return a->wasStartedBefore (*b); });

    if (top == low)
        top = nullptr;

    for (auto* voice : stealable)
        if (voice->getCurrentlyPlayingNote() == midiNoteNumber)
            return voice;

    for (auto* voice : stealable)
        if (voice != low && voice != top && voice->isPlayingButReleased())
            return voice;

    for (auto* voice : stealable)
        if (voice != low && voice != top && ! voice->isKeyDown())
            return voice;

    for (auto* voice : stealable)
        if (voice != low && voice != top)
            return voice;

    if (top != nullptr)
        return top;

    return low;
}
