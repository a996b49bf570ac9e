/*
 * Installs or clears the engine's template, rewinds playback and answers questions about parts and
 * the notes queued for them. Installing and clearing follow one order: template, name copy, flags,
 * MIDI sequences, then reset and reservePlayStates. The last two can't be swapped, because reset
 * sizes playStates from the new template and the storage is reserved in those elements. The
 * template is optional, so the queries must also work while there is none.
 */
#include "engine/GenerativeEngine.h"

#include "engine/EngineMath.h"

using juce::int64;

GenerativeEngine::GenerativeEngine()
{
    pendingNoteOffs.reserve (reservedNotes);
    pendingNoteOns.reserve (reservedNotes);
    playStates.reserve ((size_t) flagCount);
    soundingPitchClasses.reserve (reservedNotes * 2);
}

//==================================================================================================
void GenerativeEngine::clearTemplate()
{
    tmpl = GenerativeTemplate();
    templateName.set (tmpl->name);
    clearFlags();
    midiSequences.clear();
    syncImportedMidiPaths();
    reset();
    reservePlayStates();
}

bool GenerativeEngine::loadTemplate (const juce::File& file, juce::String& error)
{
    // Loads into a local first, so a failed load returns false and leaves the current template and
    // play position as they were.
    auto loaded = GenerativeTemplate::loadFromFile (file, error);
    if (! loaded.has_value())
        return false;

    installTemplate (std::move (*loaded));
    return true;
}

void GenerativeEngine::installTemplate (GenerativeTemplate loaded)
{
    tmpl = std::move (loaded);
    templateName.set (tmpl->name);
    clearFlags();

    const auto count = tmpl->parts.size();
    // Parts from flagCount on have no slot in the flag arrays, so their stored mute state is not
    // taken over.
    for (size_t i = 0; i < count && i < (size_t) flagCount; ++i)
        partMuted[i] = tmpl->parts[i].muted;

    midiSequences.clear();
    // Resizing alone would keep the previous template's sequences in the leading slots, hence the
    // clear before it.
    midiSequences.resize (count);
    syncImportedMidiPaths();
    reset();
    reservePlayStates();
}

void GenerativeEngine::setTemplateName (const juce::String& newName)
{
    if (tmpl.has_value())
        tmpl->name = newName;
    templateName.set (newName);
}

juce::String GenerativeEngine::getTemplateName() const
{
    return templateName.get();
}

bool GenerativeEngine::tryGetTemplateName (juce::String& out) const
{
    return templateName.tryGet (out);
}

void GenerativeEngine::reset()
{
    position = 0;
    blockStart = 0;
    pendingNoteOffs.clear();
    pendingNoteOns.clear();
    appliedChangeIndex = -1;
    scheduleEnded = false;
    keyScaleScheduleTime = 0;

    playStates.resize (tmpl.has_value() ? tmpl->parts.size() : 0);
    for (auto& state : playStates)
        state.reset();
}

PartRules GenerativeEngine::stockPartRules() const
{
    return makeStockPartRules (tmpl.has_value() ? tmpl->mode : GenerativeTemplate().mode);
}

void GenerativeEngine::clearFlags()
{
    partMuted.fill (false);
    partSoloed.fill (false);
    partReverbFreeze.fill (false);
}

void GenerativeEngine::reservePlayStates()
{
    for (auto& state : playStates)
        state.reserve();
}

//==================================================================================================
int GenerativeEngine::partCount() const noexcept
{
    if (! tmpl.has_value())
        return 0;
    // The smaller count keeps an index below it valid in both lists, even while their sizes
    // differ.
    return (int) juce::jmin (tmpl->parts.size(), playStates.size());
}

bool GenerativeEngine::isDrumPart (int index) const noexcept
{
    return tmpl.has_value() && index >= 0 && index < (int) tmpl->parts.size()
        && tmpl->parts[(size_t) index].kind == PartKind::Drum;
}

bool GenerativeEngine::informsHarmony (int index) const noexcept
{
    // Without a template isDrumPart is false, so the short circuit returns true before tmpl is
    // dereferenced.
    return ! isDrumPart (index) || tmpl->drumsInformHarmony;
}

bool GenerativeEngine::isFollowing (int part) const noexcept
{
    return isPart (part) && isLookAheadFollower (part) && playStates[(size_t) part].followingThisWindow;
}

//==================================================================================================
int GenerativeEngine::soundingNote (int part, int64 t) const
{
    // Zero means no cap. A drum hit counts as sounding for one step at most: with a step of 6000
    // samples, a hit queued for 0..24000 ends at 6000. The minimum of 1 covers steps that truncate
    // to zero.
    int64 cap = 0;
    if (isDrumPart (part))
        cap = juce::jmax ((int64) 1, EngineMath::truncate (drumStepLength (tmpl->parts[(size_t) part])));

    int best = -1;
    int64 bestStart = 0;

    const auto consider = [&] (int64 start, int64 end, int note)
    {
        const auto e = (cap > 0 && start + cap < end) ? start + cap : end;
        // The end is exclusive. The earliest start wins, then the lowest note, so the result
        // doesn't depend on list order: of 64 and 60 both starting at 1000, 60 is chosen, but a 67
        // from 900 that still sounds beats both.
        if (start <= t && t < e && (best < 0 || start < bestStart || (start == bestStart && note < best)))
        {
            best = note;
            bestStart = start;
        }
    };

    for (const auto& n : pendingNoteOns)
        if (n.part == part)
            consider (n.start, n.end, n.note);
    for (const auto& n : pendingNoteOffs)
        if (n.part == part)
            consider (n.start, n.end, n.note);

    return best;
}

// Moves a note by whole octaves into low..high, rounding the octave count up: 50 into 60..72 needs
// (10 + 11) / 12 = 1 octave and gives 62. A range narrower than an octave may lack the pitch
// class: 61 into 62..65 goes up to 73, back to 61, and yields -1.
int GenerativeEngine::foldIntoRange (int note, int low, int high)
{
    // In 64 bits, so that no pair of ints can overflow.
    int64 n = note;
    const int64 lo = low, hi = high;
    if (n < lo)
        n += 12 * ((lo - n + 11) / 12);
    if (n > hi)
        n -= 12 * ((n - hi + 11) / 12);
    return (n < lo || n > hi) ? -1 : (int) n;
}

void GenerativeEngine::recordSoundingInterval (int part)
{
    if (noteWindowStart < 0 || noteWindowStart >= noteWindowEnd)
        return;
    if (part < 0 || part >= (int) playStates.size())
        return;

    auto& list = playStates[(size_t) part].soundingIntervals;
    const SoundingInterval slot { noteWindowStart, noteWindowEnd };
    // Several notes of one window, such as a chord, share a single slot; only the last entry is
    // compared.
    if (! list.empty() && list.back() == slot)
        return;

    // Slots that ended more than 8 seconds ago can no longer match any query; they are dropped
    // whenever the list's storage is full, so an append costs the same however fast a part plays.
    if (list.size() == list.capacity())
    {
        const auto oldest = position - EngineMath::truncate (sampleRate * 8.0);
        list.erase (std::remove_if (list.begin(), list.end(), [oldest] (const SoundingInterval& s) { return s.end < oldest; }),
                    list.end());
    }
    list.push_back (slot);
}

int GenerativeEngine::randomVelocity (int part)
{
    // A note whose part has been removed meanwhile is drawn from a new part's range, so that the
    // number of draws does not depend on it.
    static const GenerativePart newPart;
    const auto& p = (tmpl.has_value() && part >= 0 && part < (int) tmpl->parts.size()) ? tmpl->parts[(size_t) part] : newPart;

    // Swapped limits are put in order, and the floor of 1 avoids velocity 0, which MIDI treats as
    // a note-off. Limits of 100 and 80 give 80 plus a draw from 0..20.
    const auto lo = juce::jlimit (1, 127, juce::jmin (p.velocityMin, p.velocityMax));
    const auto hi = juce::jlimit (1, 127, juce::jmax (p.velocityMin, p.velocityMax));
    return lo + random.nextInt (hi - lo + 1);
}
