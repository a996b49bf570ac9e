/*
 * Lays out a fixed grid of toggles, one for each entry of the mood table, and reads the ticked
 * ones back as text. The constructor fills every slot of the array, so the later loops use the
 * pointers without a check. The button text is the mood name itself, so it serves both as the
 * label and as the value that is matched and returned.
 */
#include "editor/templates/MoodChecklist.h"

#include "ui/look/Palette.h"

#include <algorithm>

const std::array<const char*, 6> MoodChecklist::moodNames { "Fantasy", "Calm", "Tense", "Action", "Horror", "Ambient" };

// The button brings its over and down state up to date with the mouse and repaints, so the
// outline comes and goes at once.
void MoodChecklist::MoodToggle::focusGained (FocusChangeType cause)
{
    AlertToggle::focusGained (cause);
    repaint();
}

void MoodChecklist::MoodToggle::focusLost (FocusChangeType cause)
{
    AlertToggle::focusLost (cause);
    repaint();
}

void MoodChecklist::MoodToggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    getLookAndFeel().drawToggleButton (g, *this, highlighted, down);
    if (hasKeyboardFocus (false))
    {
        g.setColour (Palette::blueAccent);
        // The line is 1.6 wide and sits 1 pixel inside the edge, so it isn't clipped. Below 2
        // pixels the size stops at 0 instead of going negative.
        g.drawRoundedRectangle (1.0f, 1.0f, (float) std::max (0, getWidth() - 2), (float) std::max (0, getHeight() - 2),
                                4.0f, 1.6f);
    }
}

MoodChecklist::MoodChecklist (const std::vector<juce::String>& currentMoods)
{
    for (size_t i = 0; i < moodNames.size(); ++i)
    {
        const juce::String name (moodNames[i]);
        auto& t = toggles[i];
        t = std::make_unique<MoodToggle> (name);
        t->setColour (juce::ToggleButton::textColourId, juce::Colours::white);
        // A name in currentMoods that isn't in the table matches no toggle, so getSelectedMoods()
        // won't give it back.
        t->setToggleState (std::find (currentMoods.begin(), currentMoods.end(), name) != currentMoods.end(),
                           juce::dontSendNotification);
        addAndMakeVisible (*t);
    }
    // This calls resized(), which uses every toggle, so it has to follow the loop.
    setSize (330, 64);
}

std::vector<juce::String> MoodChecklist::getSelectedMoods() const
{
    std::vector<juce::String> moods;
    for (const auto& t : toggles)
        if (t->getToggleState())
            moods.push_back (t->getButtonText());
    return moods;
}

void MoodChecklist::resized()
{
    // At 330 by 64 a cell is 110 by 32, and index 4 lands in column 1, row 1, at (110, 32).
    const auto columnWidth = std::max (0, getWidth()) / 3;
    const auto rowHeight = std::max (0, getHeight()) / 2;
    for (int i = 0; i < (int) toggles.size(); ++i)
        toggles[(size_t) i]->setBounds (columnWidth * (i % 3), rowHeight * (i / 3), columnWidth, rowHeight);
}
