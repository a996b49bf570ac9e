/*
 * Draws the drum grid from the selected part and the panel's view state without changing either.
 * The lanes come first, from scrollOffset down, then the playhead column over them and the scroll
 * note at the bottom. Each row is painted as a level box, a Euclidean box and the 16 cells of the
 * current page. Positions come from grid(), which setLaneBarFromX also uses for its visible rows,
 * so a layout change affects drawing and editing together.
 */
#include "editor/rules/DrumPatternPanel.h"

#include "engine/GenerativeEngine.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "ui/look/Palette.h"

namespace vesk::rules
{
void DrumPatternPanel::paint (juce::Graphics& g)
{
    const auto* part = selectedPart();
    if (part == nullptr)
        return;

    // A component paints before its children, so these fills end up behind the sliders.
    if (darkText)
    {
        g.setColour (accentColour.interpolatedWith (juce::Colours::white, 0.7f));
        g.fillRect (stepsSlider.getBounds());
        g.fillRect (swingSlider.getBounds());
    }

    const auto& lanes = part->drumLanes;
    const auto laneCount = (int) lanes.size();
    if (laneCount == 0)
    {
        g.setColour (Palette::dimText);
        g.setFont (juce::Font (13.0f));
        g.drawFittedText ("Load a drum kit from the Instrument menu to fill the drums in, or tap + to add one yourself.",
                          juce::Rectangle<int> (12, 30, std::max (0, getWidth() - 24), std::max (0, getHeight() - 34)),
                          juce::Justification::centred, 4);
        return;
    }

    // Looks at all the lanes, including those scrolled out of view, because a solo off screen
    // still dims the lanes that are shown.
    bool anySolo = false;
    for (const auto& lane : lanes)
        anySolo = anySolo || lane.solo;

    const auto gr = grid();
    const auto rows = gr.visibleRows();
    int shownRows = 0;
    // shownRows outlives the loop because the playhead below must end at the last row drawn, which
    // may come before the grid is full.
    for (int row = 0; row < rows && scrollOffset + row < laneCount; ++row, ++shownRows)
        paintLane (g, *part, scrollOffset + row, row, anySolo);

    // A negative step means there is no playhead to draw. Pages hold 16 steps, so step 20 shows on
    // page 1 in column 4 and is hidden on page 0.
    if (playheadStep >= 0 && playheadStep / 16 == page)
    {
        g.setColour (Palette::white.withAlpha ((juce::uint8) 41));
        g.fillRect (gr.cellLeft (playheadStep - 16 * page), Grid::rowsTop, gr.cellHitWidth(),
                    std::max (0, shownRows * Grid::rowPitch - 1));
    }

    if (laneCount > rows)
    {
        // Counts from one for the reader: an offset of 2 with 6 rows and 10 lanes reads "3-8 of
        // 10".
        const auto first = scrollOffset + 1;
        const auto last = std::min (scrollOffset + rows, laneCount);
        g.setColour (Palette::dimText.withAlpha ((juce::uint8) 178));
        g.setFont (juce::Font (9.0f));
        g.drawText (juce::String (first) + "-" + juce::String (last) + " of " + juce::String (laneCount) + " (scroll)",
                    getLocalBounds().removeFromBottom (11), juce::Justification::centredRight, false);
    }
}

void DrumPatternPanel::paintLane (juce::Graphics& g, const GenerativePart& part, int laneIndex, int row, bool anySolo) const
{
    const auto& lane = part.drumLanes[(size_t) laneIndex];
    const auto gr = grid();
    const auto top = gr.rowTop (row);
    // Mute wins over solo: a lane that is both is still drawn dimmed.
    const auto dimmed = lane.muted || (anySolo && ! lane.solo);
    const auto velocityMode = showsVelocity (laneIndex);

    // The lane box with its level bar.
    const juce::Rectangle<float> box (0.0f, (float) top, (float) Grid::laneBoxWidth, (float) Grid::rowHeight);
    g.setColour (Palette::nearBlack);
    g.fillRoundedRectangle (box, 3.0f);
    {
        // Confines the rounded clip to the level bar. Without the saved state, the text and cells
        // drawn later would be cut off at the lane box.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (box, 3.0f);
        g.reduceClipRegion (clip);
        g.setColour (accentColour.withAlpha (dimmed ? 0.18f : 0.35f));
        g.fillRect (box.withWidth ((float) Grid::laneBoxWidth * laneBarFraction (lane, laneIndex)));
    }
    if (lane.solo)
    {
        g.setColour (juce::Colour (0xffffb454));
        g.drawRoundedRectangle (0.5f, (float) top + 0.5f, 65.0f, 19.0f, 3.0f, 1.5f);
    }
    g.setColour (dimmed ? Palette::dimText.withAlpha ((juce::uint8) 115) : Palette::text);
    g.setFont (juce::Font (11.0f, dimmed ? juce::Font::plain : juce::Font::bold));
    g.drawText (laneName (lane.key), juce::Rectangle<int> (4, top, 58, Grid::rowHeight), juce::Justification::centredLeft, true);
    if (velocityMode)
    {
        g.setColour (Palette::dimText.withAlpha (dimmed ? 0.45f : 0.9f));
        g.setFont (juce::Font (8.0f, juce::Font::bold));
        g.drawText ("VEL", juce::Rectangle<int> (3, top, 60, Grid::rowHeight), juce::Justification::centredRight, false);
    }

    // The Euclidean box.
    const juce::Rectangle<float> euclid ((float) Grid::euclidLeft, (float) top, (float) Grid::euclidWidth, (float) Grid::rowHeight);
    g.setColour (lane.euclidean ? accentColour.withAlpha ((juce::uint8) 230) : Palette::nearBlack);
    g.fillRoundedRectangle (euclid, 3.0f);
    g.setColour (lane.euclidean ? Palette::black : Palette::dimText);
    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText ("E", euclid, juce::Justification::centred, false);

    // The cells of the shown page.
    const auto first = 16 * page;
    const auto cellWidth = std::max (0, gr.cellHitWidth() - 2);
    for (int i = 0; i < 16; ++i)
    {
        const auto step = first + i;
        const juce::Rectangle<float> cell ((float) gr.cellLeft (i) + 1.0f, (float) top + 1.0f, (float) cellWidth, 18.0f);
        // Columns past the pattern's end stay as faint blanks: with 12 steps, columns 12 to 15 of
        // page 0. They are left before the step arrays are read.
        if (step >= part.drumSteps)
        {
            g.setColour (Palette::nearBlack.withAlpha ((juce::uint8) 89));
            g.fillRoundedRectangle (cell, 3.0f);
            continue;
        }
        // Groups of four alternate in strength, steps 0 to 3 at 140 and 4 to 7 at 76, to make the
        // beats easy to count.
        g.setColour (Palette::outline.withAlpha ((juce::uint8) ((step / 4) % 2 == 1 ? 76 : 140)));
        g.fillRoundedRectangle (cell, 3.0f);

        int velocity = lane.velocities[(size_t) step], chance = lane.probabilities[(size_t) step];
        int ratchet = lane.ratchets[(size_t) step];
        // The computed hits stand in for the stored steps, which remain in the lane and show again
        // when Euclidean is switched off. Chance 100 and ratchet 1 suppress the marks drawn
        // further down.
        if (lane.euclidean)
        {
            velocity = GenerativeEngine::euclideanHit (lane.euclideanSteps, lane.euclideanPulses, lane.euclideanRotation,
                                                       (std::uint64_t) step)
                           ? lane.euclideanVelocity
                           : 0;
            chance = 100;
            ratchet = 1;
        }
        // A silent step shows its background alone, even if it has a chance or ratchet stored.
        if (velocity <= 0)
            continue;

        // The floor of 0.35 keeps soft hits visible: velocity 45 gives about 0.58 and 127 gives 1.
        // Euclidean hits are a little paler, 0.85 at most. A dimmed lane drops this scale for one
        // flat strength.
        const auto strength = (lane.euclidean ? 0.85f : 1.0f) * (0.35f + 0.65f * (float) velocity / 127.0f);
        g.setColour (accentColour.withAlpha (dimmed ? 0.25f : juce::jlimit (0.0f, 1.0f, strength)));
        g.fillRoundedRectangle (cell, 3.0f);

        g.setColour (Palette::black.withAlpha ((juce::uint8) 191));
        // The corner tells that a step may be skipped, not how often: 75 and 25 percent look the
        // same.
        if (chance < 100)
        {
            juce::Path corner;
            corner.addTriangle (cell.getRight() - 7.0f, cell.getY(), cell.getRight(), cell.getY(), cell.getRight(),
                                cell.getY() + 7.0f);
            g.fillPath (corner);
        }
        if (ratchet > 1)
        {
            // Splits the cell into equal slots with a pixel free on both sides of each bar. A cell
            // 20 wide with ratchet 4 has slots of 5 and bars 3 wide, starting at 1, 6, 11 and 16.
            const auto each = cell.getWidth() / (float) ratchet;
            for (int j = 0; j < ratchet; ++j)
                g.fillRect (cell.getX() + (float) j * each + 1.0f, cell.getY() + 14.0f, each - 2.0f, 3.0f);
        }
    }
}
} // namespace vesk::rules
