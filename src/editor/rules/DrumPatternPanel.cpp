/*
 * Runs the drum panel's controls, edits, timing and hit testing around one gate, selectedPart,
 * which is null unless a Drum part is selected. Data comes in through the timer: each tick hashes
 * the part, and a changed hash makes refreshFromPart reload the controls. Changes go out through
 * applySettings or editLanes, which compare old with new, write to the processor and then record
 * an undo and redo pair. Drags open a transaction first and must close it again, so hiding or
 * destroying the panel closes whatever is still open. The page and scroll offset are shared by hit
 * testing, the pop-ups and the refresh.
 */
#include "editor/rules/DrumPatternPanel.h"
#include "editor/rules/DrumNames.h"

#include "processor/DrumLanes.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterSync.h"
#include "processor/UndoHistory.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "ui/look/Palette.h"

#include <array>
#include <cmath>
#include <cstring>

namespace vesk::rules
{
namespace
{
constexpr int timerMilliseconds = 33;

// Gives the exact bit pattern, so signatureOf notices a change of any size in a float. The copy
// through memcpy is well defined, where reading the float through an integer pointer would not be.
std::uint32_t bitsOf (float value)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

// A lane's volume in dB as its bar and tooltip show it: floored at -12, silence below.
double volumeDb (float volume)
{
    // The test for a positive volume keeps log10 away from zero and below. A volume of 0.5 gives
    // about -6.0 dB, while 0.1 gives -20 dB and is raised to -12.
    return volume > 0.0f ? std::max (20.0 * std::log10 ((double) volume), -12.0) : -12.0;
}

// Undoes the sRGB curve for one 0 to 255 channel, as the luminance sum in setAccentColour needs
// linear light.
double channelLinear (std::uint8_t channel)
{
    const auto c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
}
} // namespace

//==================================================================================================
int DrumPatternPanel::Grid::visibleRows() const
{
    // Counts whole rows only: a height of 110 leaves 84 pixels under the settings, which is 4
    // rows. The result is at least 1, even when the panel is shorter than its settings row.
    return std::max (1, std::max (0, height - rowsTop) / rowPitch);
}

// Rounds each edge from the fractional width, so rounding errors don't add up across the page. At
// a width of 300 a cell is 13.375 wide, and cells 1, 2 and 3 start at 99, 113 and 126.
int DrumPatternPanel::Grid::cellLeft (int i) const
{
    return juce::roundToInt ((float) cellsLeft + (float) i * cellWidth());
}

int DrumPatternPanel::Grid::cellHitWidth() const
{
    return juce::roundToInt (cellWidth());
}

//==================================================================================================
DrumPatternPanel::DrumPatternPanel (VeskSamplerAudioProcessor& p, DialogSeam& seam) : processor (p), dialogs (seam)
{
    auto setUpBar = [this] (juce::Slider& s, double top, const juce::String& suffix, const juce::String& tip)
    {
        s.setSliderStyle (juce::Slider::LinearBar);
        s.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 22);
        // The top value tells the two bars apart: steps start from 1, since a pattern needs at
        // least one step, and swing starts from 0.
        s.setRange (top == 32.0 ? 1.0 : 0.0, top, 1.0);
        s.setTextValueSuffix (suffix);
        s.setTooltip (tip);
        s.onValueChange = [this] { applySettings(); };
        addAndMakeVisible (s);
    };
    setUpBar (stepsSlider, 32.0, " steps", "Steps: how long the pattern is before it loops, from 1 to 32.");
    setUpBar (swingSlider, 100.0, "% swing", "Swing: pushes every second step later for a shuffled feel. 0 is straight.");
    // A drag calls applySettings on every value change, and each call records its own undo pair.
    // The transaction opened here and closed at the drag's end encloses them all.
    stepsSlider.onDragStart = [this] { openGestureTransaction (stepsTransaction, "Drum Steps"); };
    stepsSlider.onDragEnd = [this] { closeGestureTransaction (stepsTransaction); };
    swingSlider.onDragStart = [this] { openGestureTransaction (swingTransaction, "Swing"); };
    swingSlider.onDragEnd = [this] { closeGestureTransaction (swingTransaction); };

    // Ids start at 1 because a combo box uses 0 for no selection. The resolution is therefore the
    // id minus one, in applySettings as well as refreshFromPart.
    stepSizeBox.addItemList (PartNames::drumResolutions(), 1);
    stepSizeBox.setTooltip ("Step size: how long each step is. 1/16 is the usual sixteenth-note grid.");
    stepSizeBox.onChange = [this] { applySettings(); };
    addAndMakeVisible (stepSizeBox);

    swingUnitBox.addItem ("16ths", 1);
    swingUnitBox.addItem ("8ths", 2);
    swingUnitBox.setTooltip ("Which notes swing. 16ths: every second step, the off 16th notes on a 1/16 grid. 8ths: every "
                             "second pair of steps, the off-beat eighth notes - use this when the pattern is straight "
                             "eighths (hits on the even steps).");
    swingUnitBox.onChange = [this] { applySettings(); };
    addAndMakeVisible (swingUnitBox);

    pageButton.setTooltip ("Show steps 1-16 or 17-32 (only when the pattern is longer than 16 steps).");
    pageButton.onClick = [this]
    {
        page = 1 - page;
        pageButton.setButtonText (page == 1 ? "17-32" : "1-16");
        repaint();
    };
    // Added without being made visible; it shows only once the pattern has more than 16 steps.
    addChildComponent (pageButton);

    addButton.setTooltip ("Add a drum to the pattern.");
    addButton.onClick = [this] { showDrumChooser (-1, addButton.getScreenBounds()); };
    addAndMakeVisible (addButton);

    setAccentColour (juce::Colour (0xffd6a23a));
    startTimer (timerMilliseconds);
}

DrumPatternPanel::~DrumPatternPanel()
{
    stopTimer();
    // A drag still under way would otherwise leave its transaction open in the processor's
    // history.
    endAllGestures();
    // Deleted at once, while the processor they play into is still here.
    delete drumChooser.getComponent();
    delete euclideanEditor.getComponent();
}

//==================================================================================================
int DrumPatternPanel::selectedPartIndex() const
{
    const auto index = processor.getSelectedPartIndex();
    return juce::isPositiveAndBelow (index, processor.getPartCount()) ? index : -1;
}

// The pointer leads into the processor's own template, so callers use it at once and copy what
// they need before they write to the part.
const GenerativePart* DrumPatternPanel::selectedPart() const
{
    const auto index = selectedPartIndex();
    if (index < 0)
        return nullptr;
    const auto& part = processor.getEngine().tmpl->parts[(size_t) index];
    return part.kind == PartKind::Drum ? &part : nullptr;
}

// Unlike selectedPartIndex, this is also -1 when the selected part is of another kind.
int DrumPatternPanel::drumPartIndex() const
{
    return selectedPart() != nullptr ? selectedPartIndex() : -1;
}

// The furthest scroll puts the last lane on the bottom row: 10 lanes with 4 visible rows give 6.
int DrumPatternPanel::maxScrollOffset() const
{
    const auto* part = selectedPart();
    return part == nullptr ? 0 : std::max ((int) part->drumLanes.size() - grid().visibleRows(), 0);
}

//==================================================================================================
void DrumPatternPanel::openGestureTransaction (bool& flag, const juce::String& name)
{
    // A second start without an end between them opens nothing, so begin and end calls stay
    // paired.
    if (flag)
        return;
    flag = true;
    processor.getUndoHistory().beginTransaction (name);
}

void DrumPatternPanel::closeGestureTransaction (bool& flag)
{
    if (! flag)
        return;
    flag = false;
    processor.getUndoHistory().endTransaction();
}

// Closing a transaction that isn't open does nothing, so this can run at any time, and more than
// once. The pressed and painting state is cleared too, so later mouse events don't carry on a
// gesture that has ended.
void DrumPatternPanel::endAllGestures()
{
    for (auto* flag : { &paintTransaction, &barTransaction, &stepsTransaction, &swingTransaction })
        closeGestureTransaction (*flag);
    painting = false;
    paintPart = -1;
    pressedLane = -1;
    pressed = {};
    draggingBar = false;
}

void DrumPatternPanel::visibilityChanged()
{
    if (! isVisible())
        endAllGestures();
}

//==================================================================================================
void DrumPatternPanel::applySettings()
{
    const auto* part = selectedPart();
    // While refreshFromPart is loading the controls they hold a mix of old and new values, which
    // must not be written back to the part.
    if (updatingControls || part == nullptr)
        return;

    const auto index = selectedPartIndex();
    const auto steps = juce::roundToInt (stepsSlider.getValue());
    // With nothing selected the id is 0, and the resulting -1 is raised to the first resolution.
    const auto resolution = std::max (stepSizeBox.getSelectedId() - 1, 0);
    const auto swing = (float) (swingSlider.getValue() / 100.0);
    const auto unit = swingUnitBox.getSelectedId() == 2 ? 2 : 1;

    const auto oldSteps = part->drumSteps;
    const auto oldResolution = part->drumResolution;
    const auto oldSwing = part->drumSwing;
    const auto oldUnit = part->drumSwingUnit;
    // Swing is compared with a tolerance because it passes through a percentage and a float. One
    // slider step is 0.01, far above it. Leaving here keeps changes of nothing out of the undo
    // history.
    if (steps == oldSteps && resolution == oldResolution && std::abs (swing - oldSwing) < 1.0e-6f && unit == oldUnit)
        return;

    processor.setPartDrumSettings (index, steps, resolution, swing, unit);
    // The undo actions hold the processor and plain values, not the panel, so they can still run
    // after the panel is gone.
    auto* p = &processor;
    processor.getUndoHistory().perform (
        "Drum Settings",
        [p, index, oldSteps, oldResolution, oldSwing, oldUnit] { p->setPartDrumSettings (index, oldSteps, oldResolution, oldSwing, oldUnit); },
        [p, index, steps, resolution, swing, unit] { p->setPartDrumSettings (index, steps, resolution, swing, unit); });

    // The page button takes room from the other controls, so the layout is redone after its
    // visibility is set. The page itself goes back to 0 in refreshFromPart, once the timer sees
    // the new step count.
    pageButton.setVisible (stepsSlider.getValue() > 16.0);
    resized();
    repaint();
}

void DrumPatternPanel::editLanes (const std::function<void (std::vector<DrumLane>&)>& edit)
{
    const auto* part = selectedPart();
    if (part == nullptr)
        return;

    const auto index = selectedPartIndex();
    // The edit works on a copy, with the untouched lanes kept for undo. An edit that changes
    // nothing ends below with no write and no undo step.
    auto before = part->drumLanes;
    auto after = before;
    edit (after);
    if (drumLanesEqual (after, before))
        return;

    // A further copy to give away, since the edited lanes are still needed for redo.
    auto applied = after;
    processor.setPartDrumLanes (index, std::move (applied));
    repaint();

    auto* p = &processor;
    // Each action hands over a fresh copy of its lanes, because undo and redo may run it many
    // times.
    processor.getUndoHistory().perform (
        "Drum Pattern",
        [p, index, lanes = std::move (before)] { p->setPartDrumLanes (index, std::vector<DrumLane> (lanes)); },
        [p, index, lanes = std::move (after)] { p->setPartDrumLanes (index, std::vector<DrumLane> (lanes)); });
}

//==================================================================================================
void DrumPatternPanel::refreshFromPart()
{
    const auto* part = selectedPart();
    if (part == nullptr)
    {
        repaint();
        return;
    }

    // Goes back to its former value on leaving the function, by whichever path.
    const juce::ScopedValueSetter<bool> quiet (updatingControls, true);
    stepsSlider.setValue (part->drumSteps, juce::dontSendNotification);
    stepSizeBox.setSelectedId (part->drumResolution + 1, juce::dontSendNotification);
    swingSlider.setValue (part->drumSwing * 100.0, juce::dontSendNotification);
    swingUnitBox.setSelectedId (part->drumSwingUnit == 2 ? 2 : 1, juce::dontSendNotification);

    pageButton.setVisible (part->drumSteps > 16);
    resized();
    if (part->drumSteps <= 16)
    {
        page = 0;
        pageButton.setButtonText ("1-16");
    }

    // Lanes may have been removed, or the panel resized, since the offset was set.
    scrollOffset = juce::jlimit (0, maxScrollOffset(), scrollOffset);

    const auto index = selectedPartIndex();
    // Another part starts at its first page and top lane; a refresh of the same part keeps the
    // user's place.
    if (index != lastPartIndex)
    {
        lastPartIndex = index;
        page = 0;
        scrollOffset = 0;
        pageButton.setButtonText ("1-16");
    }
    repaint();
}

// Everything the panel shows of the part: the settings the controls hold and every lane field
// the grid draws, so that an undo, a paste or a kit refit is seen while playback is stopped.
std::uint32_t DrumPatternPanel::signatureOf (const GenerativePart& part, int partIndex) const
{
    std::uint32_t s = (std::uint32_t) part.drumResolution + 10u * (std::uint32_t) part.drumSteps
                      + 1000u * (std::uint32_t) part.drumLanes.size() + 100000u * (std::uint32_t) partIndex;
    // Multiplying before adding makes order count, so two lanes swapped give a different result.
    // Unsigned overflow simply wraps.
    auto mix = [&s] (std::uint32_t v) { s = 31u * s + v; };
    mix (bitsOf (part.drumSwing));
    mix ((std::uint32_t) part.drumSwingUnit);
    for (const auto& lane : part.drumLanes)
    {
        mix ((std::uint32_t) lane.key);
        // Shifts keep a step's three values apart in one number: velocity 100, chance 100 and
        // ratchet 1 give 100 + 25600 + 65536 = 91236.
        for (int i = 0; i < DrumLane::maxSteps; ++i)
            mix ((std::uint32_t) lane.velocities[(size_t) i] | ((std::uint32_t) lane.probabilities[(size_t) i] << 8)
                 | ((std::uint32_t) lane.ratchets[(size_t) i] << 16));
        mix ((std::uint32_t) lane.euclidean | ((std::uint32_t) lane.muted << 1) | ((std::uint32_t) lane.solo << 2));
        mix ((std::uint32_t) lane.euclideanSteps);
        mix ((std::uint32_t) lane.euclideanPulses);
        mix ((std::uint32_t) lane.euclideanRotation);
        mix ((std::uint32_t) lane.euclideanVelocity);
        mix (bitsOf (lane.volume));
        mix ((std::uint32_t) lane.velocityLevel);
    }
    return s;
}

int DrumPatternPanel::computePlayheadStep() const
{
    const auto* part = selectedPart();
    const auto& engine = processor.getEngine();
    const auto rate = engine.sampleRate;
    // Written as a negated comparison so that a rate that is not a number is refused along with
    // zero and negative ones.
    if (part == nullptr || ! processor.isPlaying() || ! (rate > 0.0))
        return -1;

    // The selected part's clock division as its parameter holds it: the audio thread copies the
    // parameter into the part, so the part's own field is not read here.
    auto multiplier = 1.0;
    if (auto* raw = processor.parameters.getRawParameterValue (ParamIds::clockDiv))
        multiplier = ParameterSync::itemValue (ParameterSync::clockDivisionValues, juce::roundToInt (raw->load()));

    // For a quarter-beat step at 120 BPM, multiplier 1 and 48000 Hz, this is 0.25 * 60 / 120 *
    // 48000 = 6000 samples. The 0.01 floor prevents a division by zero.
    const auto samplesPerStep = drumResolutionBeats (part->drumResolution) * 60.0
                                / std::max (multiplier * engine.currentTempo(), 0.01) * rate;
    if (samplesPerStep < 1.0)
        return -1;

    // At least 1, so the remainder below never divides by zero.
    const auto steps = (juce::int64) juce::jlimit (1, DrumLane::maxSteps, part->drumSteps);
    const auto step = (juce::int64) std::floor ((double) engine.playPosition() / samplesPerStep);
    // The second remainder brings negative positions into range: step -1 of 16 becomes 15.
    return (int) (((step % steps) + steps) % steps);
}

void DrumPatternPanel::timerCallback()
{
    if (const auto* part = selectedPart(); part != nullptr && isVisible())
    {
        const auto signature = signatureOf (*part, selectedPartIndex());
        // The flag forces the first refresh, as a real signature could equal the initial 0.
        if (! hasSignature || signature != changeSignature)
        {
            hasSignature = true;
            changeSignature = signature;
            refreshFromPart();
        }
    }

    // Worked out even with no drum part selected, so that the result of -1 clears an old playhead.
    // Only a change of step repaints, and then only the area below the settings.
    const auto step = computePlayheadStep();
    if (step != playheadStep)
    {
        playheadStep = step;
        repaint (0, Grid::rowsTop, getWidth(), std::max (0, getHeight() - Grid::rowsTop));
    }
}

//==================================================================================================
void DrumPatternPanel::resized()
{
    const auto width = getWidth();
    const auto h = getHeight() < Grid::rowsTop ? std::max (0, getHeight() - 4) : 22;
    const auto y = Grid::controlTop;
    constexpr int gap = 3;

    // The right-hand buttons are placed first and the rest share what remains. At a width of 300
    // without the page button, steps take 0 to 80, step size 83 to 153, swing 156 to 208 and swing
    // unit 211 to 273. In a narrow panel widths shrink to zero rather than going negative.
    auto right = width;
    const auto addWidth = juce::jlimit (0, std::max (0, right), 24);
    addButton.setBounds (right - addWidth, y, addWidth, h);
    right = std::max (0, right - addWidth - gap);
    if (pageButton.isVisible())
    {
        const auto pageWidth = std::min (44, right);
        pageButton.setBounds (right - pageWidth, y, pageWidth, h);
        right = std::max (0, right - pageWidth - gap);
    }

    auto x = 0;
    auto take = [&] (juce::Component& c, int wanted)
    {
        const auto w = juce::jlimit (0, std::max (0, right - x), wanted);
        c.setBounds (x, y, w, h);
        x = std::min (right, x + w + gap);
    };
    take (stepsSlider, 80);
    take (stepSizeBox, 70);
    const auto rest = std::max (0, right - x);
    const auto unitWidth = std::min (62, rest);
    swingSlider.setBounds (x, y, std::max (0, rest - unitWidth - gap), h);
    swingUnitBox.setBounds (x + rest - unitWidth, y, unitWidth, h);
}

DrumPatternPanel::Target DrumPatternPanel::findTargetAt (juce::Point<int> p) const
{
    const auto* part = selectedPart();
    if (p.y < Grid::rowsTop || part == nullptr)
        return {};

    const auto g = grid();
    const auto row = (p.y - Grid::rowsTop) / Grid::rowPitch;
    const auto lane = scrollOffset + row;
    // Rows that are only partly visible don't respond, nor does the space below the last lane.
    if (row >= g.visibleRows() || ! juce::isPositiveAndBelow (lane, (int) part->drumLanes.size()))
        return {};

    const auto top = g.rowTop (row);
    if (juce::Rectangle<int> (0, top, Grid::laneBoxWidth, Grid::rowHeight).contains (p))
        return { Target::LaneBox, lane, -1 };
    if (juce::Rectangle<int> (Grid::euclidLeft, top, Grid::euclidWidth, Grid::rowHeight).contains (p))
        return { Target::EuclidBox, lane, -1 };

    // The step returned is its place in the pattern, not on the page: the fourth cell of the
    // second page is step 19. Where rounding makes two cells overlap by a pixel, the left one is
    // tested first and wins.
    const auto first = 16 * page;
    for (int i = first; i < part->drumSteps && i < first + 16; ++i)
    {
        const auto x0 = g.cellLeft (i - first);
        if (x0 <= p.x && p.x < x0 + g.cellHitWidth() && top <= p.y && p.y < top + Grid::rowHeight)
            return { Target::Step, lane, i };
    }
    return {};
}

bool DrumPatternPanel::showsVelocity (int lane) const
{
    const auto* part = selectedPart();
    if (part == nullptr || ! juce::isPositiveAndBelow (lane, (int) part->drumLanes.size()))
        return false;
    // The choice is stored by part and drum key rather than lane position, so it follows a drum
    // whose lane moves.
    return velocityBarLanes.count ({ selectedPartIndex(), part->drumLanes[(size_t) lane].key }) > 0;
}

//==================================================================================================
juce::String DrumPatternPanel::laneName (int key) const
{
    if (const auto* part = selectedPart())
        if (auto name = processor.soundNameForKey (part->midiChannel, key); name.isNotEmpty())
            return name;
    return defaultDrumName (key);
}

juce::String DrumPatternPanel::defaultDrumName (int key)
{
    // The full qualification is needed: the bare name would find this member and call itself
    // without end.
    return vesk::rules::defaultDrumName (key);
}

void DrumPatternPanel::setAccentColour (juce::Colour colour)
{
    accentColour = colour;
    const auto luminance = 0.2126 * channelLinear (colour.getRed()) + 0.7152 * channelLinear (colour.getGreen())
                           + 0.0722 * channelLinear (colour.getBlue());
    // Bright accents get black text. The default accent has a luminance of about 0.40, so it does.
    darkText = luminance > 0.3;
    for (auto* s : { &stepsSlider, &swingSlider })
    {
        s->setColour (juce::Slider::trackColourId, accentColour);
        s->setColour (juce::Slider::textBoxTextColourId, darkText ? Palette::black : Palette::text);
    }
    repaint();
}

float DrumPatternPanel::laneBarFraction (const DrumLane& lane, int laneIndex) const
{
    if (showsVelocity (laneIndex))
        return juce::jlimit (0.0f, 1.0f, (float) lane.velocityLevel / 127.0f);
    // The bar covers -12 to +6 dB, so a volume of 1.0 fills 12/18, or two thirds, of it.
    return juce::jlimit (0.0f, 1.0f, (float) ((volumeDb (lane.volume) + 12.0) / 18.0));
}

juce::String DrumPatternPanel::getTooltip()
{
    const auto target = findTargetAt (getMouseXYRelative());
    const auto* part = selectedPart();
    if (part == nullptr || target.kind != Target::LaneBox)
        return {};

    const auto& lane = part->drumLanes[(size_t) target.lane];
    if (showsVelocity (target.lane))
        return "Velocity " + juce::String (lane.velocityLevel);

    const auto dB = volumeDb (lane.volume);
    // The floor reads as silence, matching the empty bar: a volume of 0.25 is about -12.04 dB and
    // shows as minus infinity.
    if (lane.volume <= 0.0f || dB <= -12.0)
        return juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e dB"));
    // Rounded before the sign is chosen, so 0.04 dB reads as 0.0 without a plus.
    const auto tenths = std::round (dB * 10.0) / 10.0;
    return (tenths > 0.0 ? "+" : "") + juce::String (tenths, 1) + " dB";
}

//==================================================================================================
void DrumPatternPanel::showDrumChooser (int lane, juce::Rectangle<int> screenArea)
{
    // At most one chooser is open at a time. The pointer is null if the box has already closed,
    // and deleting null does nothing.
    delete drumChooser.getComponent();
    drumChooser = launchDrumChooser (*this, lane, screenArea);
}

void DrumPatternPanel::showEuclideanEditor (int lane, juce::Component& anchor)
{
    // The old editor goes first, so a drag still open in it ends its transaction before the new
    // editor can begin one.
    delete euclideanEditor.getComponent();
    euclideanEditor = launchEuclideanEditor (*this, lane, anchor);
}
} // namespace vesk::rules
