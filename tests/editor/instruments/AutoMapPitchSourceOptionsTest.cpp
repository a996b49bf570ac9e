/*
 * Checks the options panel of the folder chooser by itself, without a window or an import. The
 * first test reads what a new panel shows, the second sets the two lists by id and reads the
 * choices back through the getters. Those ids are what the rest depends on: 1 and 2 in each list
 * decide the mapping mode and the pitch source.
 */
#include "editor/instruments/AutoMapPitchSourceOptionsComponent.h"

#include <gtest/gtest.h>

namespace
{
// Puts ids and texts in one string, so that a single comparison covers the choices, their order
// and their ids.
juce::String items (const juce::ComboBox& box)
{
    juce::String text;
    for (int i = 0; i < box.getNumItems(); ++i)
        text << box.getItemId (i) << " " << box.getItemText (i) << "; ";
    return text;
}
} // namespace

TEST (AutoMapPitchSourceOptions, ShowsTheTwoListsWithTheirChoices)
{
    AutoMapPitchSourceOptionsComponent panel;
    EXPECT_EQ (panel.getWidth(), 320);
    EXPECT_EQ (panel.getHeight(), 112);
    EXPECT_EQ (panel.mappingCaption.getText(), "Mapping");
    EXPECT_EQ (panel.pitchCaption.getText(), "Pitch Source");
    EXPECT_FLOAT_EQ (panel.mappingCaption.getFont().getHeight(), 13.0f);
    EXPECT_EQ (items (panel.mappingBox), "1 Instrument (spread across the keys); 2 Drum Kit (each sample on its own key); ");
    EXPECT_EQ (items (panel.pitchSourceBox), "1 Check Names Against the Audio (recommended); 2 Trust the File Names' Notes; ");
    EXPECT_EQ (panel.mappingBox.getSelectedId(), 1);
    EXPECT_EQ (panel.pitchSourceBox.getSelectedId(), 1);
    // Only the start and end of the tooltips, or a phrase in them, are compared, which leaves the
    // wording between free to change.
    EXPECT_TRUE (panel.mappingBox.getTooltip().startsWith ("Drum Kit keeps every sample on one key only,"));
    EXPECT_TRUE (panel.mappingBox.getTooltip().endsWith ("(kick, snare, hihat...)."));
    EXPECT_TRUE (panel.pitchSourceBox.getTooltip().contains ("\"Check Names Against the Audio\" puts the file where the audio says"));
    EXPECT_TRUE (panel.pitchSourceBox.getTooltip().endsWith ("keeps the name (and lists the disagreement)."));
    EXPECT_TRUE (panel.mappingBox.isEnabled() && panel.pitchSourceBox.isEnabled());

    // The casts give labels and boxes one common type, which the list in braces needs.
    for (auto* c : { (juce::Component*) &panel.mappingCaption, (juce::Component*) &panel.mappingBox,
                     (juce::Component*) &panel.pitchCaption, (juce::Component*) &panel.pitchSourceBox })
    {
        EXPECT_FALSE (c->getBounds().isEmpty());
        EXPECT_TRUE (panel.getLocalBounds().contains (c->getBounds()));
    }
}

TEST (AutoMapPitchSourceOptions, TheDrumKitTurnsThePitchSourceOffAndTheChoicesReadBack)
{
    struct Case { int mapping, pitch; AutoMapping::MappingMode mode; AutoMapping::PitchSource source; bool pitchEnabled; };
    // With the drum kit the pitch source cannot be changed but keeps its choice: 2/2 still reads
    // back as fileName while the list is off.
    const Case cases[] {
        { 1, 1, AutoMapping::melodic, AutoMapping::detected, true },
        { 1, 2, AutoMapping::melodic, AutoMapping::fileName, true },
        { 2, 1, AutoMapping::drumKit, AutoMapping::detected, false },
        { 2, 2, AutoMapping::drumKit, AutoMapping::fileName, false },
    };
    // One panel goes through all cases, so each starts from the state the one before left.
    AutoMapPitchSourceOptionsComponent panel;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mapping) + "/" + juce::String (c.pitch));
        // The synchronous notification lets the panel switch the other list on or off before it is
        // checked.
        panel.mappingBox.setSelectedId (c.mapping, juce::sendNotificationSync);
        panel.pitchSourceBox.setSelectedId (c.pitch, juce::sendNotificationSync);
        EXPECT_EQ (panel.getMappingMode(), c.mode);
        EXPECT_EQ (panel.getPitchSource(), c.source);
        EXPECT_EQ (panel.pitchSourceBox.isEnabled(), c.pitchEnabled);
    }

    // Back to the instrument: the list is on again.
    panel.mappingBox.setSelectedId (1, juce::sendNotificationSync);
    // The last case left the drum kit chosen and this list off, so the panel must switch it on
    // again.
    EXPECT_TRUE (panel.pitchSourceBox.isEnabled());
}
