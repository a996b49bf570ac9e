/*
 * Draws the parts' overlays on top of the framework's piano keys and works out which keys need
 * redrawing. On each tick updateLights compares the held notes, fades and part settings with what
 * it stored last time and asks for repaints of the differences. The repaint reaches paint, which
 * fills the cache before the base class calls the per-key drawing methods that read it.
 * collectTriggeredNotes adds the flashes, updateLights removes the finished ones and
 * drawPartStripes turns the rest into fading bands.
 */
#include "ui/widgets/VeskKeyboardComponent.h"

#include "ui/look/Palette.h"

#include <algorithm>

namespace
{
const juce::Colour highlightGreen { 0xff4fd3ac };

juce::uint8 alphaByte (float alpha)
{
    // Written as a negated test so that NaN also gives 0 and never reaches the cast. In between,
    // 0.92 gives 234.6, rounded to 235.
    if (! (alpha > 0.0f))
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return (juce::uint8) juce::roundToInt (alpha * 255.0f);
}
} // namespace

VeskKeyboardComponent::VeskKeyboardComponent (Parts p, juce::MidiKeyboardState& keys, Orientation direction, Clock c)
    : juce::MidiKeyboardComponent (keys, direction), keyboardState (keys), parts (std::move (p)), clock (std::move (c))
{
    // These vectors are cleared and refilled on every paint or tick, so the space reserved here
    // spares them allocating until they outgrow it.
    stripes.reserve (32);
    heldParts.reserve (16);
    cache.colours.reserve (16);
    repainted.reserve (128);
    // updateLights calls this timer's callback by hand, so left running it would do the same check
    // a second time.
    frameworkKeyCheck().stopTimer();
    repaintTimer.startTimer (33);
}

VeskKeyboardComponent::~VeskKeyboardComponent()
{
    repaintTimer.stopTimer();
}

double VeskKeyboardComponent::now() const
{
    return clock ? clock() : juce::Time::getMillisecondCounterHiRes();
}

juce::Colour VeskKeyboardComponent::colourOf (int part) const
{
    // A flash can outlast its part when the part count drops. Its index is then past the cached
    // colours, and the owner is asked instead.
    if (part >= 0 && part < (int) cache.colours.size())
        return cache.colours[(size_t) part];
    return parts.colour ? parts.colour (part) : Palette::dimText;
}

void VeskKeyboardComponent::setHighlightedNote (int note)
{
    if (note == highlightedNote)
        return;
    highlightedNote = note;
    repaint();
}

void VeskKeyboardComponent::collectTriggeredNotes()
{
    const auto count = parts.count ? parts.count() : 0;
    const auto t = now();
    // The state's own lock is private to the framework, so the notes are read and then the state
    // is reset: a note that starts in between is cleared without a flash.
    for (int i = 0; i < count; ++i)
    {
        const auto channel = i + 1;
        for (int note = 0; note < 128; ++note)
        {
            if (! keyboardState.isNoteOn (channel, note))
                continue;
            // A note struck again replaces its earlier flash, so one note and part never have two
            // bands and the fade starts afresh.
            flashes.erase (std::remove_if (flashes.begin(), flashes.end(),
                                           [&] (const KeyFlash& f) { return f.note == note && f.part == i; }),
                           flashes.end());
            // A release of 0.05 s gives 50 ms and is raised to 120, while 0.5 s gives 500. The
            // minimum also keeps the duration above zero, which drawPartStripes divides by.
            const auto release = parts.releaseSeconds ? parts.releaseSeconds (std::min (16, channel)) : 0.0;
            flashes.push_back ({ note, i, t, std::max (release * 1000.0, shortestFlashMs) });
        }
    }
    // Notes left on here would still count as held, and drawPartStripes skips the flash of a part
    // that holds the key.
    keyboardState.reset();
}

void VeskKeyboardComponent::RepaintTimer::timerCallback()
{
    keyboard.updateLights();
}

VeskKeyboardComponent::DrawnLook VeskKeyboardComponent::currentLook() const
{
    DrawnLook look;
    // The stored look starts with this false, so the first updateLights always finds a difference
    // and repaints everything.
    look.known = true;
    look.partCount = parts.count ? std::max (0, parts.count()) : 0;
    look.selected = parts.selected ? parts.selected() : 0;
    look.hasRange = look.partCount > 0 && parts.selectedRange && parts.selectedRange (look.low, look.high);
    // The callback may have written to these before returning false. Fixed values let two looks
    // without a range compare equal.
    if (! look.hasRange)
        look.low = 0, look.high = -1;
    for (int i = 0; i < std::min (look.partCount, (int) look.colours.size()); ++i)
        look.colours[(size_t) i] = (parts.colour ? parts.colour (i) : Palette::dimText).getARGB();
    return look;
}

std::uint32_t VeskKeyboardComponent::heldMask (int note, int partCount) const noexcept
{
    // Bit i stands for part i, so a key held by parts 0 and 2 gives 5.
    std::uint32_t mask = 0;
    for (int i = 0; i < std::min (partCount, 16); ++i)
        if (keyboardState.isNoteOn (i + 1, note))
            mask |= 1u << i;
    return mask;
}

juce::Timer& VeskKeyboardComponent::frameworkKeyCheck() noexcept
{
    // The framework's keyboard is a juce::Timer privately; a C-style cast is the conversion the
    // language allows to such a base.
    return *(juce::Timer*) static_cast<juce::MidiKeyboardComponent*> (this);
}

const std::vector<juce::Rectangle<int>>& VeskKeyboardComponent::updateLights()
{
    frameworkKeyCheck().timerCallback();
    repainted.clear();
    const auto t = now();
    // A flash of 120 ms started at 1000 goes once the clock reaches 1120. Removing it before the
    // fading keys are marked is what lets the comparison below notice that its fade has ended.
    flashes.erase (std::remove_if (flashes.begin(), flashes.end(),
                                   [t] (const KeyFlash& k) { return k.durationMs <= t - k.startMs; }),
                   flashes.end());

    const auto look = currentLook();
    const auto whole = ! (look == drawnLook);
    drawnLook = look;

    std::array<bool, 128> fading {};
    for (const auto& f : flashes)
        if (juce::isPositiveAndBelow (f.note, 128))
            fading[(size_t) f.note] = true;

    for (int note = 0; note < 128; ++note)
    {
        const auto held = heldMask (note, look.partCount);
        // A fading key changes every tick; one that stopped fading is drawn once more without it.
        const auto changed = held != drawnHeld[(size_t) note] || fading[(size_t) note] || drawnFading[(size_t) note];
        // Stored before the skip below, so a key that is out of range or covered by a whole
        // repaint isn't reported as changed again next tick.
        drawnHeld[(size_t) note] = held;
        drawnFading[(size_t) note] = fading[(size_t) note];
        if (! changed || whole || note < getRangeStart() || note > getRangeEnd())
            continue;
        // Key edges can fall between pixels, so the area is rounded outwards. Keys scrolled out of
        // the component end up empty and are left out.
        const auto area = getRectangleForKey (note).getSmallestIntegerContainer().getIntersection (getLocalBounds());
        if (! area.isEmpty())
            repainted.push_back (area);
    }

    if (whole)
        repainted.assign (1, getLocalBounds());
    for (const auto& area : repainted)
        repaint (area);
    return repainted;
}

void VeskKeyboardComponent::paint (juce::Graphics& g)
{
    // The range, the colours and the time are the same for every key of one paint.
    cache.partCount = parts.count ? std::max (0, parts.count()) : 0;
    cache.hasRange = cache.partCount > 0 && parts.selectedRange && parts.selectedRange (cache.low, cache.high);
    cache.nowMs = now();
    cache.colours.clear();
    for (int i = 0; i < cache.partCount; ++i)
        cache.colours.push_back (parts.colour ? parts.colour (i) : Palette::dimText);
    // The colours must be cached by now, since colourOf reads them. A selection outside the parts
    // is clamped: 5 with three parts takes part 2.
    if (cache.hasRange)
        cache.rangeColour = colourOf (juce::jlimit (0, cache.partCount - 1, parts.selected ? parts.selected() : 0));

    juce::MidiKeyboardComponent::paint (g);
}

bool VeskKeyboardComponent::inSelectedRange (int note) const noexcept
{
    return cache.hasRange && cache.low <= note && note <= cache.high;
}

void VeskKeyboardComponent::drawRangeWash (int note, juce::Graphics& g, juce::Rectangle<float> area, float alpha)
{
    if (! inSelectedRange (note))
        return;
    g.setColour (cache.rangeColour.withAlpha (alpha));
    g.fillRect (area);
}

void VeskKeyboardComponent::drawHighlight (int note, juce::Graphics& g, juce::Rectangle<float> area, float alpha)
{
    if (note != highlightedNote)
        return;
    g.setColour (highlightGreen.withAlpha (alpha));
    g.fillRect (area);
    g.setColour (highlightGreen);
    g.drawRect (area, 2.0f);
}

void VeskKeyboardComponent::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                           bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // The framework's key goes first because it would cover the overlays. The highlight goes last
    // so that it stays visible over wash and bands.
    juce::MidiKeyboardComponent::drawWhiteNote (note, g, area, isDown, isOver, lineColour, textColour);
    drawRangeWash (note, g, area, 0.3f);
    drawPartStripes (note, g, area);
    drawHighlight (note, g, area, 0.75f);
}

void VeskKeyboardComponent::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                           bool isOver, juce::Colour fillColour)
{
    juce::MidiKeyboardComponent::drawBlackNote (note, g, area, isDown, isOver, fillColour);
    drawRangeWash (note, g, area, 0.4f);
    drawPartStripes (note, g, area);
    // The outline follows the bands, which fill the full width of the key and would hide it.
    g.setColour (Palette::purpleAccent);
    g.drawRect (area, 0.6f);
    drawHighlight (note, g, area, 0.85f);
}

void VeskKeyboardComponent::drawPartStripes (int note, juce::Graphics& g, juce::Rectangle<float> area)
{
    if (cache.partCount <= 0)
        return;
    stripes.clear();
    heldParts.clear();
    for (int i = 0; i < cache.partCount; ++i)
        if (keyboardState.isNoteOn (i + 1, note))
        {
            heldParts.push_back (i);
            stripes.push_back ({ i, heldStripeAlpha });
        }

    for (const auto& f : flashes)
    {
        // A part that holds the key already has its full band, so its older flash adds none.
        if (f.note != note || std::find (heldParts.begin(), heldParts.end(), f.part) != heldParts.end())
            continue;
        // Halfway through a flash t is 0.5 and the band's alpha 0.46. The clamp covers a paint
        // that comes after the flash has ended but before a tick removes it.
        const auto t = juce::jlimit (0.0, 1.0, (cache.nowMs - f.startMs) / f.durationMs);
        stripes.push_back ({ f.part, (float) (1.0 - t) * heldStripeAlpha });
    }
    if (stripes.empty())
        return;

    // Held parts were added before the flashes, so sorting puts the bands in part order from the
    // top. Three bands on a key 90 high get 30 each.
    std::stable_sort (stripes.begin(), stripes.end(), [] (const Stripe& a, const Stripe& b) { return a.part < b.part; });
    const auto h = std::max (0.0f, area.getHeight() / (float) stripes.size());
    for (size_t k = 0; k < stripes.size(); ++k)
    {
        g.setColour (colourOf (stripes[k].part).withAlpha (alphaByte (stripes[k].alpha)));
        g.fillRect (juce::Rectangle<float> (area.getX(), area.getY() + (float) k * h, area.getWidth(), h));
    }
}
