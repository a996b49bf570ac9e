// Where every child of the window sits, and the window's own painting. Controls of different tabs
// and sections share cells; all are placed whether shown or not, so switching tabs moves nothing.

#include "editor/VeskSamplerAudioProcessorEditor.h"

#include "ui/look/Palette.h"

#include <cmath>

namespace
{
using Rect = juce::Rectangle<int>;

// The cell of a tab-panel row for a knob or, vertically centred, for a combo box.
Rect knobCell (Rect row, int column) { return { row.getX() + 9 + 120 * column, row.getY() + 4, 102, row.getHeight() - 8 }; }
// Shares x and width with knobCell. The 36 is the box's 28 plus the cell's 8 of margin: in a 78
// high row the box starts 4 + 21 = 25 down and ends at 53, centred on 39.
Rect comboCell (Rect row, int column)
{
    return { row.getX() + 9 + 120 * column, row.getY() + 4 + (row.getHeight() - 36) / 2, 102, 28 };
}

Rect centredSquare (int side, int cx, int cy) { return Rect (side, side).withCentre ({ cx, cy }); }

// A caption of the envelope ring: centred at distance r and angle a (clockwise from twelve
// o'clock) from the knob's centre, then nudged.
void placeArcCaption (juce::Label& caption, const juce::Component& knob, float r, float a, int dx, int dy)
{
    // Reads the knob's bounds, so the knob must be placed first. Sine goes to x and minus cosine
    // to y because angle 0 points up while y grows downwards; 40 and 9 are half the caption's
    // size.
    const auto c = knob.getBounds().getCentre();
    const auto x = juce::roundToInt ((float) c.x + std::sin (a) * r) - 40;
    const auto y = juce::roundToInt ((float) c.y - std::cos (a) * r) - 9;
    caption.setBounds (x + dx, y + dy, 80, 18);
}
} // namespace

void VeskSamplerAudioProcessorEditor::placeKnobWithRing (juce::Slider& knob, VelocityInnerKnobSlider* innerKnob,
                                                         AutomationChanceRingSlider& ring, juce::Rectangle<int> box)
{
    // Must come before the layout is asked for, since the look and feel works it out from the
    // slider's current size.
    knob.setBounds (box);
    const auto area = knob.getLookAndFeel().getSliderLayout (knob).sliderBounds;
    const auto r = (float) juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;
    // Null leaves the inner radius alone. The calls in resized() and placeTabPanel() pass the same
    // slider as both knob and innerKnob.
    if (innerKnob != nullptr)
        innerKnob->radius = 0.6f * r;
    // All radii follow from r, half the shorter side of the slider area. The ring's hit zone, 0.62
    // to 1.02, begins just outside the inner knob's 0.6, so the two don't compete for the mouse.
    // With r = 38 the knob ends at 22.8 and the ring's zone starts at about 23.6.
    ring.ringRadius = 0.88f * r;
    ring.innerHitRadius = 0.62f * r;
    ring.outerHitRadius = 1.02f * r;
    // The side of 2.2 r leaves room for the outer hit radius, which needs 2.04 r. The slider area
    // is relative to the knob, so the box's origin is added to get the parent's coordinates.
    ring.setBounds (centredSquare ((int) (2.2f * r), box.getX() + area.getX() + area.getWidth() / 2,
                                   box.getY() + area.getY() + area.getHeight() / 2));
}

// Lays out one effect's controls from the column's left edge x, width w and reference height d.
// The switch straddles d and the bottom knob ends at d + 231, which is what the toggle's offsets
// count back from.
void VeskSamplerAudioProcessorEditor::placeEffectColumn (int x, int w, int d, juce::Component& switchButton,
                                                         juce::Component& typeBox, juce::Component& leftKnob,
                                                         juce::Component& rightKnob, juce::Component& bottomKnob,
                                                         juce::Component* toggle, juce::Component* toggleLabel)
{
    const auto c = x + w / 2;
    switchButton.setBounds (c - 56, d - 14, 113, 28);
    typeBox.setBounds (c - 75, d + 22, 150, 22);
    leftKnob.setBounds (x + 5, d + 78, juce::jmin (w, 120) - 10, 88);
    // The left knob's cell takes up to 120 and the right one gets what is left, again 120 at most.
    // At w = 360 they start at x + 5 and x + 245, and the bottom knob fits between them at x +
    // 125, so it can overlap their height.
    const auto h = juce::jmin (w - juce::jmin (w, 120), 120);
    rightKnob.setBounds (x + w - h + 5, d + 78, h - 10, 88);
    bottomKnob.setBounds (c - 55, d + 143, 110, 88);
    // Label and toggle are placed only as a pair. They centre on the right knob, so its bounds
    // must be set by now.
    if (toggle != nullptr && toggleLabel != nullptr)
    {
        const auto rc = rightKnob.getBounds().getCentreX();
        toggleLabel->setBounds (rc - 60, d + 231 - 45, 120, 12);
        toggle->setBounds (rc - 9, d + 231 - 31, 18, 18);
    }
}

// The order of the steps matters: slices are cut from the remaining area one after another, and
// later steps read bounds set by earlier ones. The header and panel rectangles are also stored for
// paint().
void VeskSamplerAudioProcessorEditor::resized()
{
    // 1, 2: the header strip
    auto area = getLocalBounds().reduced (15);
    auto header = area.removeFromTop (75);
    headerBounds = header;

    // 3: the scale box is as wide as its longest item
    int sw = 120;
    // At least 120 wide, else the widest item text plus 44.
    const juce::Font plain (16.0f);
    for (int i = 0; i < scaleBox.getNumItems(); ++i)
        sw = juce::jmax (sw, juce::roundToInt (plain.getStringWidthFloat (scaleBox.getItemText (i))) + 44);

    // 4: what the fixed slots leave is shared by the five separator gaps
    const auto spare = juce::jmax (0, header.getWidth() - sw - 799);
    // The 799 above is the sum of every fixed slot and gap in step 5 apart from the scale box, so
    // changing a slot's width means changing it too. Left-over pixels go to the first gaps: a
    // spare of 23 gives 5, 5, 5, 4 and 4.
    const auto g = spare / 5, rem = spare - 5 * g;
    int separator = 0;
    auto addSeparator = [&]
    {
        const auto gap = g + (separator < rem ? 1 : 0);
        // Taken before the gap is cut off, while the header still starts at the gap's left edge;
        // this puts the line in the gap's middle.
        headerSeparatorX[(size_t) separator] = (float) header.getX() + (float) gap * 0.5f;
        header.removeFromLeft (gap);
        ++separator;
    };
    const auto top = header.getY();
    auto buttonSlot = [&] (juce::Component& c, int n)
    {
        // Only the x comes from the cut, and the width stays n. In a window too narrow for the
        // strip, controls keep their size and the later ones gather at its right edge.
        c.setBounds (header.removeFromLeft (n).getX(), top + 15, n, 45);
    };
    auto comboSlot = [&] (juce::Component& c, int n)
    {
        c.setBounds (header.removeFromLeft (n).getX(), top + 26, n, 22);
    };

    // 5
    buttonSlot (logoButton, 52);
    header.removeFromLeft (6);
    buttonSlot (templateMenuButton, 52);
    header.removeFromLeft (6);
    buttonSlot (instrumentMenuButton, 52);
    addSeparator();
    comboSlot (keyRootBox, 70);
    header.removeFromLeft (8);
    comboSlot (scaleBox, sw);
    header.removeFromLeft (8);
    comboSlot (meterBox, 70);
    header.removeFromLeft (8);
    buttonSlot (metronomeButton, 52);
    header.removeFromLeft (8);
    measureCounter.setBounds (header.removeFromLeft (92).getX(), top + 12, 92, 51);
    addSeparator();
    automationRecordButton.setBounds (header.removeFromLeft (36).getX(), top + 18, 36, 39);
    addSeparator();
    buttonSlot (midiLearnButton, 52);
    addSeparator();
    recordButton.setBounds (header.removeFromLeft (36).getX(), top + 18, 36, 39);
    header.removeFromLeft (10);
    {
        // Label and toggle share one slot 44 wide, the 28 wide toggle centred under the text.
        const auto x = header.removeFromLeft (44).getX();
        preFxLabel.setBounds (x, top + 14, 44, 16);
        preFxToggle.setBounds (x + 8, top + 32, 28, 28);
    }
    header.removeFromLeft (10);
    comboSlot (recordFormatBox, 75);
    addSeparator();
    buttonSlot (settingsMenuButton, 52);

    // 6: the strip under the header
    const auto strip = area.removeFromTop (20);
    // Leaves up to 170 pixels free on the right, plus 4 at each end: a strip of 1000 gives a
    // banner of 822. The audio device banner takes the very same place.
    midiLearnBanner.setBounds (strip.getX() + 4, strip.getY() + 1,
                               juce::jmax (0, strip.getWidth() - juce::jmin (strip.getWidth(), 170) - 8), 18);
    audioDeviceBanner.setBounds (midiLearnBanner.getBounds());

    // 7
    auto bottom = area.removeFromBottom (212);
    // Cut after the bottom block, so the 15 pixels lie between it and the main panel.
    area.removeFromBottom (15);
    const auto middle = area;
    panelFrame = middle;

    // 8: the bottom columns
    {
        auto rest = bottom;
        // The side columns are cut first and the keyboard and range strip get the rest, so they
        // are what grows and shrinks with the window.
        const auto left = rest.removeFromLeft (juce::jmin (rest.getWidth(), 120));
        rest.removeFromLeft (20);
        const auto right = rest.removeFromRight (juce::jmin (rest.getWidth(), 120));
        rest.removeFromRight (20);
        placeKnobWithRing (cutoffKnob.slider, &cutoffKnob.slider, cutoffChanceRing, { left.getX() + 8, bottom.getY() + 26, 104, 77 });
        placeKnobWithRing (resonanceKnob.slider, &resonanceKnob.slider, resonanceChanceRing,
                           { left.getX() + 8, bottom.getY() + 132, 104, 77 });
        glideKnob.slider.setBounds (right.getX() + 8, bottom.getY() + 26, 104, 77);
        tempoKnob.slider.setBounds (right.getX() + 8, bottom.getY() + 132, 104, 77);
        partRangeStrip.setBounds (rest.getX(), bottom.getY(), rest.getWidth(), 70);
        keyboard.setBounds (rest.getX(), bottom.getY() + 105, rest.getWidth(), 80);
        // Centres middle C, note 60. Width over key width is the number of white keys in view;
        // half of them times 12/7 semitones per white key is the distance to the left edge. With
        // 35 keys in view that is 30, so the lowest key is 30. The check avoids dividing by zero,
        // and the keyboard's bounds must already be set.
        if (const auto kw = keyboard.getKeyWidth(); kw > 0.0f)
            keyboard.setLowestVisibleKey (juce::roundToInt (60.0 - ((double) keyboard.getWidth() / kw) * 0.5 * 1.7142857));
    }

    // 9: the middle columns and the ring
    auto columns = middle;
    const auto leftColumn = columns.removeFromLeft (juce::jmin (columns.getWidth(), 360));
    columns.removeFromLeft (25);
    const auto rightColumn = columns.removeFromRight (juce::jmin (columns.getWidth(), 360));
    columns.removeFromRight (25);
    const auto cz = columns.getWidth();
    const auto K = juce::jmin (420, juce::jmin (middle.getHeight(), cz));
    const auto I = leftColumn.getRight() + 25 + cz / 2;
    const auto L = middle.getY() + middle.getHeight() / 2;
    const auto k = (float) K;

    // 10: the centre column
    const auto G = juce::roundToInt (0.464f * k);
    masterGainKnob.slider.setBounds (centredSquare (G, I, L));
    // Smaller than half the knob's side, so the square's corners don't count as the knob. At K =
    // 420 the side is 195 and the hit radius about 81.
    masterGainKnob.slider.hitRadius = 0.192f * k;
    // The two buttons stand on the bottom edge of the knob's square, mirrored about I.
    gainDownButton.setBounds (I - 66, L - G / 2 + G - 18, 30, 18);
    gainUpButton.setBounds (I + 36, L - G / 2 + G - 18, 30, 18);

    // The four sliders are equal squares that largely overlap, shifted left for attack and decay
    // and right for sustain and release. What tells them apart is the arc geometry set below:
    // attack and release use the band from 0.335 to 0.4 of K, decay and sustain the one from 0.28
    // to 0.335, each about its own centre.
    attackKnob.slider.setBounds (centredSquare (K, I - 55, L));
    decayKnob.slider.setBounds (centredSquare (K, I - 27, L));
    sustainKnob.slider.setBounds (centredSquare (K, I + 27, L));
    releaseKnob.slider.setBounds (centredSquare (K, I + 55, L));
    attackKnob.slider.setArcGeometry (0.3675f * k, 0.335f * k, 0.4f * k);
    releaseKnob.slider.setArcGeometry (0.3675f * k, 0.335f * k, 0.4f * k);
    decayKnob.slider.setArcGeometry (0.3075f * k, 0.28f * k, 0.335f * k);
    sustainKnob.slider.setArcGeometry (0.3075f * k, 0.28f * k, 0.335f * k);
    // Angles are in radians and come in mirrored pairs: attack and release add up to a full turn,
    // as do decay and sustain, and their sideways nudges have opposite signs. Change one and its
    // partner must follow to keep the ring symmetrical. The knobs are already placed, as
    // placeArcCaption() needs.
    placeArcCaption (attackKnob.caption, attackKnob.slider, 0.44f * k, 3.9066f, 2, -10);
    placeArcCaption (decayKnob.caption, decayKnob.slider, 0.38f * k, 4.1335f, 15, 0);
    placeArcCaption (sustainKnob.caption, sustainKnob.slider, 0.38f * k, 2.1497f, -15, 0);
    placeArcCaption (releaseKnob.caption, releaseKnob.slider, 0.44f * k, 2.3766f, -2, -10);

    playStopButton.setBounds (I - 92, middle.getY() + 10, 185, 45);
    templateTitleLabel.setBounds (I - 170, middle.getY() + 61, 340, 28);
    masterFxButton.setBounds (I - 56, middle.getY() + 93, 113, 28);

    const auto B = middle.getBottom();
    // From here the rows hang from the panel's bottom edge, each 386 wide and centred on I. This
    // one adds up as 36 + 314 + 36; the button row below has five buttons with gaps of 6.
    previousPartButton.setBounds (I - 193, B - 123, 36, 24);
    nextPartButton.setBounds (I + 157, B - 123, 36, 24);
    partReadout.setBounds (I - 157, B - 132, 314, 42);
    instrumentStatusLabel.setBounds (I - 193, B - 84, 386, 18);
    // Repeated on every layout, since the icon goes by the status label that has just moved.
    positionInstrumentInfoIcon();
    midiFileStatusLabel.setBounds (I - 193, B - 60, 386, 16);
    soloButton.setBounds (I - 193, B - 36, 66, 24);
    muteButton.setBounds (I - 121, B - 36, 66, 24);
    clockDivisionBox.setBounds (I - 49, B - 36, 98, 24);
    removePartButton.setBounds (I + 55, B - 36, 66, 24);
    addPartButton.setBounds (I + 127, B - 36, 66, 24);

    // 13 (first its bottom line S, which the modulation column also hangs from)
    const auto half = (K + 12) / 2, N = juce::jmax (K + 12, 544);
    const auto centreBox = Rect (I - half, L - N / 2, 2 * half, N).getIntersection (middle.reduced (10));
    // S is the bottom line for the tab panel and the modulation column, kept 10 above the panel's
    // lower edge. With the panel from 125 to 725 and N = 544, it is 425 - 272 + 544 = 697. If the
    // centre box is empty S is 0, and what is measured up from it lies above the window.
    const auto S = centreBox.isEmpty() ? 0 : juce::jmin (middle.getBottom() - 10, L - N / 2 + N);

    // 11: the effect columns
    const auto d = middle.getY() + 24;
    placeEffectColumn (middle.getX(), leftColumn.getWidth(), d, reverbButton, reverbTypeBox, reverbMixKnob.slider,
                       reverbSizeKnob.slider, reverbDampingKnob.slider, &freezeToggle, &freezeLabel);
    // The diffuse pair takes its height from the freeze pair and its x from the mix knob, so it
    // has to follow placeEffectColumn().
    diffuseLabel.setBounds (Rect (60, 12).withCentre ({ reverbMixKnob.slider.getBounds().getCentreX(),
                                                        freezeLabel.getBounds().getCentreY() }));
    diffuseToggle.setBounds (Rect (18, 18).withCentre ({ reverbMixKnob.slider.getBounds().getCentreX(),
                                                         freezeToggle.getBounds().getCentreY() }));
    // The lower of the two captions decides, so the label and toggle clear both. The captions are
    // read only after their sliders have been placed.
    const auto yb = juce::jmax (reverbSizeKnob.caption.getBottom(), reverbMixKnob.caption.getBottom());
    reverbBeforeDelayLabel.setBounds (Rect (60, 12).withCentre ({ reverbDampingKnob.slider.getBounds().getCentreX(), yb + 1 }));
    reverbBeforeDelayToggle.setBounds (Rect (18, 18).withCentre ({ reverbDampingKnob.slider.getBounds().getCentreX(), yb + 18 }));

    placeEffectColumn (rightColumn.getX(), rightColumn.getWidth(), d, delayButton, delayTypeBox, delayMixKnob.slider,
                       delayTimeKnob.slider, delayFeedbackKnob.slider, &delaySyncToggle, &delaySyncLabel);
    // Copies the time knob's bounds so both fill one cell; it must come after the column is
    // placed.
    delaySyncDivisionKnob.slider.setBounds (delayTimeKnob.slider.getBounds());

    // Starting at S - 262, the column's knobs end 231 further down, at S - 31.
    placeEffectColumn (middle.getX(), leftColumn.getWidth(), S - 262, modulationButton, modulationTypeBox,
                       modMixKnob.slider, modRateKnob.slider, modDepthKnob.slider, &modulationSyncToggle,
                       &modulationSyncLabel);
    modulationSyncDivisionKnob.slider.setBounds (modRateKnob.slider.getBounds());

    placeTabPanel (middle, rightColumn.getX(), rightColumn.getWidth(), S);

    // 14: overlays
    importBanner.setBounds (15, 6, getWidth() - 30, juce::jmin (getHeight(), 54));
    // Keeps to the top right corner with 4 pixels of margin, and narrows with a window under 220.
    const auto labelWidth = juce::jmin (getWidth(), 220);
    nonFiniteLabel.setBounds (getWidth() - labelWidth + 4, 2, labelWidth - 8, 22);
}

// U and W are the right column's left edge and width, S the bottom line from resized(). Nearly
// everything is measured upwards from S, so the panel moves as one block.
void VeskSamplerAudioProcessorEditor::placeTabPanel (juce::Rectangle<int> middle, int U, int W, int S)
{
    const auto X = U + W / 2;
    // The four tabs are 93 wide but 85 apart, so neighbours overlap by 8; the row is centred on X.
    generativeTabButton.setBounds (X - 174, S - 276, 93, 28);
    midiTabButton.setBounds (X - 89, S - 276, 93, 28);
    drumsTabButton.setBounds (X - 4, S - 276, 93, 28);
    arrangeTabButton.setBounds (X + 81, S - 276, 93, 28);

    // Section buttons.
    const auto sy = S - 240;
    // The second button gets W - q, so an odd pixel isn't lost: 361 splits into 180 and 181.
    const auto q = juce::jmin (W, W / 2);
    midiPerformanceSectionButton.setBounds (U + 2, sy, q - 4, 24);
    midiMelodySectionButton.setBounds (U + q + 2, sy, W - q - 4, 24);
    mixSectionButton.setBounds (U + 2, sy, q - 4, 24);
    patternSectionButton.setBounds (U + q + 2, sy, W - q - 4, 24);
    const auto u = W / 5;
    // The offsets +8, -8, -4 and +4 cancel out, so the last button gets about a fifth again. At W
    // = 360 the slots are 80, 64, 68, 76 and 72, each button 4 narrower than its slot. The limits
    // keep a slot from exceeding what is left.
    const auto a = juce::jmin (W, u + 8);
    performanceSectionButton.setBounds (U + 2, sy, a - 4, 24);
    const auto x1 = U + a, w1 = W - a;
    const auto b = juce::jmin (w1, u - 8);
    runsSectionButton.setBounds (x1 + 2, sy, b - 4, 24);
    const auto c = juce::jmin (w1 - b, u - 4);
    chordsSectionButton.setBounds (x1 + b + 2, sy, c - 4, 24);
    // The margin of 2 is already in x3, which is why the last two buttons don't add it.
    const auto x3 = x1 + b + c + 2, w3 = w1 - b - c;
    const auto dd = juce::jmin (w3, u + 4);
    lookAheadSectionButton.setBounds (x3, sy, dd - 4, 24);
    rulesSectionButton.setBounds (x3 + dd, sy, w3 - dd - 4, 24);

    drumPatternPanel.setBounds (U, S - 210, W, 202);
    // Unlike the drum panel, which ends at S - 8, the rule table runs down to 4 above the panel's
    // edge. Capping its top there keeps the height from going negative.
    const auto ruleTop = juce::jmin (middle.getBottom() - 4, S - 210);
    ruleTablePanel.setBounds (U, ruleTop, W, middle.getBottom() - 4 - ruleTop);

    // The rows leave 23 pixels between them and end at S - 8. The sections below reuse these same
    // six cells.
    const Rect row1 (U, S - 187, W, 78), row2 (U, S - 86, W, 78);
    // Takes x and width from the cell but height and y from a label already in place, so the level
    // label's control must be positioned first.
    auto labelBeside = [] (juce::Component& label, const juce::Component& level, Rect cell)
    {
        label.setBounds (cell.getX(), level.getY(), cell.getWidth(), level.getHeight());
    };

    // Generative Performance (its knobs also serve the Drums Mix section).
    restKnob.slider.setBounds (knobCell (row1, 0));
    articulationKnob.slider.setBounds (knobCell (row1, 1));
    microDelayKnob.slider.setBounds (knobCell (row1, 2));
    placeKnobWithRing (partVolumeKnob.slider, &partVolumeKnob.slider, partVolumeChanceRing, knobCell (row2, 0));
    placeKnobWithRing (partPanKnob.slider, &partPanKnob.slider, partPanChanceRing, knobCell (row2, 1));
    velocityRangeKnob.setBounds (knobCell (row2, 2));

    // Runs.
    runChanceKnob.slider.setBounds (knobCell (row1, 0));
    phraseLengthKnob.slider.setBounds (knobCell (row1, 1));
    phraseLengthRangeKnob.slider.setBounds (knobCell (row1, 2));
    repeatGapKnob.slider.setBounds (knobCell (row2, 0));
    runNoteLengthBox.setBounds (comboCell (row2, 1));
    // Follows the note length box so that its label can be read as the level.
    labelBeside (randomLengthLabel, runNoteLengthLabel, knobCell (row2, 2));
    randomLengthToggle.setBounds (Rect (18, 18).withCentre (knobCell (row2, 2).getCentre()));

    // Chords.
    chordsButton.setBounds (comboCell (row1, 0));
    chordTypeBox.setBounds (comboCell (row1, 1));
    holdLengthBox.setBounds (comboCell (row1, 2));
    arpChanceKnob.slider.setBounds (knobCell (row2, 0));
    arpTypeBox.setBounds (comboCell (row2, 1));
    voicingBox.setBounds (comboCell (row2, 2));

    // Look Ahead.
    watchChanceKnob.slider.setBounds (knobCell (row1, 0));
    watchPartBox.setBounds (comboCell (row1, 1));
    lookAheadModeBox.setBounds (comboCell (row1, 2));
    // U + 129 and 102 are the x and width of column 1; the height comes from the neighbouring
    // label.
    watchPartLabel.setBounds (U + 129, lookAheadModeLabel.getY(), 102, lookAheadModeLabel.getHeight());
    lookAheadSyncButton.setBounds (comboCell (row2, 0));
    lookAheadMeasuresBox.setBounds (comboCell (row2, 1));
    generativePauseBox.setBounds (comboCell (row2, 2));

    // Arrange.
    enterAtMeasureKnob.slider.setBounds (knobCell (row1, 0));
    playForKnob.slider.setBounds (knobCell (row1, 1));
    restForKnob.slider.setBounds (knobCell (row1, 2));
    // Spans all three columns of the second row: 9 + 342 is where column 2 ends, and S - 82 and 70
    // are that row's cell height range.
    const Rect span (U + 9, S - 82, 342, 70);
    // Two fifths, 136, go to the grid button and 200 to the other, with 6 between them.
    const auto t = (2 * span.getWidth()) / 5;
    keyScaleArrangementButton.setBounds (span.getX(), span.getY() + 12, span.getWidth() - t - 6, 28);
    arrangementGridButton.setBounds (span.getX() + span.getWidth() - t, span.getY() + 12, t, 28);
    keyScaleSummaryLabel.setBounds (span.getX(), span.getY() + 54, span.getWidth(), 16);

    // MIDI Performance and Melody.
    midiPlayPercentKnob.slider.setBounds (knobCell (row1, 0));
    midiArticulationKnob.slider.setBounds (knobCell (row1, 1));
    midiMicroDelayKnob.slider.setBounds (knobCell (row1, 2));
    placeKnobWithRing (midiVolumeKnob.slider, &midiVolumeKnob.slider, midiVolumeChanceRing, knobCell (row2, 0));
    placeKnobWithRing (midiPanKnob.slider, &midiPanKnob.slider, midiPanChanceRing, knobCell (row2, 1));
    midiVelocityRangeKnob.setBounds (knobCell (row2, 2));
    // These toggles share cells with the articulation and micro delay knobs; their labels line up
    // with the caption of the knob in column 0.
    labelBeside (melodyOnlyLabel, midiPlayPercentKnob.caption, knobCell (row1, 1));
    labelBeside (snapToScaleLabel, midiPlayPercentKnob.caption, knobCell (row1, 2));
    melodyOnlyToggle.setBounds (Rect (18, 18).withCentre (knobCell (row1, 1).getCentre()));
    snapToScaleToggle.setBounds (Rect (18, 18).withCentre (knobCell (row1, 2).getCentre()));
    midiPauseBox.setBounds (comboCell (row2, 0));
    noteLengthQuantizeBox.setBounds (comboCell (row2, 1));
    labelBeside (tripletsLabel, snapToLabel, knobCell (row2, 2));
    tripletsToggle.setBounds (Rect (18, 18).withCentre (knobCell (row2, 2).getCentre()));

    // Drums Mix.
    drumPauseBox.setBounds (comboCell (row1, 1));

    // One area for all three hints, covering both rows down to S - 8.
    for (auto* hint : { &midiEmptyHint, &drumEmptyHint, &generativeEmptyHint })
        hint->setBounds (U, S - 187, W, 179);
}

void VeskSamplerAudioProcessorEditor::paint (juce::Graphics& g)
{
    // A copy keeps the skin alive while it is drawn.
    const auto skin = lookAndFeel.getSkin();
    const auto bounds = getLocalBounds().toFloat();
    const SkinImagePair* background = skin != nullptr ? &skin->background : nullptr;
    // One valid picture is enough; without any, the gradients below stand in.
    if (background != nullptr && (background->normalScale.isValid() || background->doubleScale.isValid()))
    {
        const auto hiDpi = g.getInternalContext().getPhysicalPixelScaleFactor() >= 1.5f;
        // From a scale of 1.5 the double-size picture is preferred, below that the normal one.
        // Each falls back to the other, so the picture drawn is valid whichever was supplied.
        const auto& picture = hiDpi ? (background->doubleScale.isValid() ? background->doubleScale : background->normalScale)
                                    : (background->normalScale.isValid() ? background->normalScale : background->doubleScale);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (1.0f);
        // Fits the whole picture in the window and keeps its proportions instead of stretching it.
        g.drawImageWithin (picture, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::centred);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (Palette::window.brighter (0.02f), 0.0f, 0.0f, Palette::nearBlack, 0.0f,
                                                 bounds.getHeight(), false));
        g.fillAll();
        // Darkens towards the edges: clear in the centre, black at about 35 percent (89 of 255) at
        // the distance of the corners.
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, bounds.getCentreX(), bounds.getCentreY(),
                                                 juce::Colours::black.withAlpha ((juce::uint8) 89), 0.0f, 0.0f, true));
        g.fillAll();
    }

    // The main panel, with a shadow.
    const auto frame = panelFrame.toFloat();
    // Drawn first and 2 pixels lower, so the panel covers all of the shadow but its lower rim.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 102));
    g.fillRoundedRectangle (frame.translated (0.0f, 2.0f), 6.0f);
    g.setGradientFill (juce::ColourGradient (Palette::panel.brighter (0.03f), 0.0f, frame.getY(), Palette::panel.darker (0.15f),
                                             0.0f, frame.getBottom(), false));
    g.fillRoundedRectangle (frame, 6.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (frame, 6.0f, 1.2f);

    // Header separators.
    g.setColour (Palette::dimText);
    // Entries of 0 are skipped; resized() stores positions to the right of the 15 pixel margin.
    // The lines stop 12 short of the header's top and bottom.
    for (const auto x : headerSeparatorX)
        if (x > 0.0f)
            g.drawLine (x, (float) headerBounds.getY() + 12.0f, x, (float) headerBounds.getBottom() - 12.0f, 1.0f);
}
