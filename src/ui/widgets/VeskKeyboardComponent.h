#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

/*  The piano keyboard along the bottom of the editor: the framework's keyboard on the processor's
    keyboard state (so clicks play notes as usual), with three overlays on every key: the selected
    part's pitch range as a faint wash in its colour, a band per part that holds the key (part
    index i is MIDI channel i + 1 of the state; notes held when playback stopped keep their band
    for a moment and fade out), and one highlighted key in green.

    The keyboard knows the parts only through the functions its owner hands it. Message thread only.
*/
class VeskKeyboardComponent : public juce::MidiKeyboardComponent
{
public:
    struct Parts
    {
        std::function<int()> count;
        std::function<juce::Colour (int index)> colour;
        std::function<int()> selected;
        // The selected part's pitch range; false when there is none to wash.
        std::function<bool (int& low, int& high)> selectedRange;
        // The release time in seconds of a sampler channel's envelope (1..16).
        std::function<double (int channel)> releaseSeconds;
    };

    struct KeyFlash
    {
        int note = 0;
        int part = 0;
        double startMs = 0.0;
        double durationMs = 0.0;
    };

    // The millisecond clock of flashes; the framework's high-resolution counter unless given.
    using Clock = std::function<double()>;

    static constexpr double shortestFlashMs = 120.0;
    static constexpr float heldStripeAlpha = 0.92f;

    VeskKeyboardComponent (Parts parts, juce::MidiKeyboardState& state, Orientation orientation, Clock clock = {});
    ~VeskKeyboardComponent() override;

    // −1 for none; repaints only when the value changes.
    void setHighlightedNote (int note);
    int getHighlightedNote() const noexcept { return highlightedNote; }

    // Turns the notes the keyboard state holds now into fading flashes and clears the state.
    void collectTriggeredNotes();

    const std::vector<KeyFlash>& getFlashes() const noexcept { return flashes; }

    // Drops finished flashes and repaints what changed since the last call: the keys whose held
    // parts changed, the keys that fade (and once more when their fade ends), and the whole keyboard
    // when the parts' count, colours, selection or range changed. Returns the areas it repainted;
    // nothing while nothing lights or changes. The timer calls it every 33 ms.
    const std::vector<juce::Rectangle<int>>& updateLights();

    // Stops the keyboard's own 33 ms timer: its owner calls updateLights from a tick of its own,
    // so that one wake-up a frame serves all the owner's widgets.
    void takeTicksFromOwner() { repaintTimer.stopTimer(); }

    // The framework's keyboard runs a 50 ms timer of its own to redraw the keys its state turned on
    // or off; updateLights runs that check instead, so the keyboard wakes nothing by itself.
    juce::Timer& frameworkKeyCheck() noexcept;

    // Calls updateLights.
    class RepaintTimer : public juce::Timer
    {
    public:
        explicit RepaintTimer (VeskKeyboardComponent& k) : keyboard (k) {}
        void timerCallback() override;

    private:
        VeskKeyboardComponent& keyboard;
    };

    void paint (juce::Graphics& g) override;

protected:
    void drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour fillColour) override;

private:
    struct Stripe
    {
        int part;
        float alpha;
    };

    double now() const;
    bool inSelectedRange (int note) const noexcept;
    void drawRangeWash (int note, juce::Graphics& g, juce::Rectangle<float> area, float alpha);
    void drawPartStripes (int note, juce::Graphics& g, juce::Rectangle<float> area);
    void drawHighlight (int note, juce::Graphics& g, juce::Rectangle<float> area, float alpha);
    juce::Colour colourOf (int part) const;

    int highlightedNote = -1;
    std::vector<KeyFlash> flashes;
    RepaintTimer repaintTimer { *this };
    juce::MidiKeyboardState& keyboardState;
    Parts parts;
    Clock clock;

    // What one paint works out once for all its keys.
    struct PaintCache
    {
        int partCount = 0;
        bool hasRange = false;
        int low = 0, high = -1;
        juce::Colour rangeColour;
        double nowMs = 0.0;
        std::vector<juce::Colour> colours;
    } cache;
    std::vector<Stripe> stripes;
    std::vector<int> heldParts;

    // What the last updateLights saw drawn: the parts holding each key, the keys that fade and
    // everything that is the same for all keys.
    struct DrawnLook
    {
        bool known = false;
        int partCount = 0, selected = 0;
        bool hasRange = false;
        int low = 0, high = -1;
        std::array<juce::uint32, 16> colours {};

        bool operator== (const DrawnLook& o) const noexcept
        {
            return known == o.known && partCount == o.partCount && selected == o.selected && hasRange == o.hasRange
                && low == o.low && high == o.high && colours == o.colours;
        }
    };
    DrawnLook currentLook() const;
    std::uint32_t heldMask (int note, int partCount) const noexcept;

    DrawnLook drawnLook;
    std::array<std::uint32_t, 128> drawnHeld {};
    std::array<bool, 128> drawnFading {};
    std::vector<juce::Rectangle<int>> repainted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskKeyboardComponent)
};
