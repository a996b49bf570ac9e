// One row of the import results window: a file, its verdict and its note.

#include "editor/instruments/ImportResultsDialogContent.h"

#include "library/AutoMapper.h"
#include "ui/look/Palette.h"

namespace
{
const juce::Colour offTheKeyboard { 0xffff7a7a };
const juce::Colour settled { 0xff4fd3ac };
const juce::Colour worthALook { 0xffffb454 };

// Builds the optional tail of the status line. A layer of 0 or more with the word "soft" and take
// 2 gives " [soft layer, rr2]"; a negative layer and a take of 0 add nothing, and with neither
// there are no brackets.
juce::String detailSuffix (const AutoMapping::FileResult& r)
{
    juce::StringArray parts;
    if (r.layer >= 0)
        parts.add (r.layerWord + " layer");
    if (r.take > 0)
        parts.add ("rr" + juce::String (r.take));
    return parts.isEmpty() ? juce::String() : " [" + parts.joinIntoString (", ") + "]";
}

// Eleven groups of twelve notes (the last one C9 to G9), under "Not on the keyboard".
void fillNoteList (juce::ComboBox& list, int placedNote)
{
    // The groups are submenus, which ComboBox's own addItem cannot make, so the items go straight
    // into its root menu.
    auto* root = list.getRootMenu();
    root->addItem (1, "Not on the keyboard");

    for (int first = 0; first < 128; first += 12)
    {
        const auto last = juce::jmin (first + 11, 127);
        juce::PopupMenu group;
        // Ids are the note plus 2, because 0 means no selection in a ComboBox and 1 is taken by
        // "Not on the keyboard". Note 0 is id 2 and note 60 is id 62; the onChange handler
        // subtracts the same 2, so both must change together.
        for (int n = first; n <= last; ++n)
            group.addItem (n + 2, AutoMapper::noteText (n) + "   MIDI " + juce::String (n), true, n == placedNote);
        root->addSubMenu (AutoMapper::noteText (first) + " to " + AutoMapper::noteText (last), group);
    }

    list.setSelectedId (placedNote < 0 ? 1 : placedNote + 2, juce::dontSendNotification);
}
} // namespace

juce::String ImportResultsDialogContent::Row::statusText (const AutoMapping::FileResult& result)
{
    return AutoMapper::describe (result) + detailSuffix (result);
}

juce::Colour ImportResultsDialogContent::Row::colourFor (const AutoMapping::FileResult& result)
{
    // Tested first, so a file the user took off the keyboard shows red and not the green of other
    // hand placements.
    if (result.placedNote < 0)
        return offTheKeyboard;
    if (result.status == 0 || result.placedByUser)
        return settled;
    return worthALook;
}

ImportResultsDialogContent::Row::Row (const AutoMapping::FileResult& result, int rowIndex)
    : index (rowIndex), statusColour (colourFor (result))
{
    nameLine.setComponentID ("name");
    nameLine.setText (result.file.getFileName(), juce::dontSendNotification);
    nameLine.setFont (juce::Font (14.0f, juce::Font::bold));
    nameLine.setColour (juce::Label::textColourId, Palette::text);
    // Lets clicks on the text fall through to the row, whose mouseDown selects it. The status line
    // does the same.
    nameLine.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLine);

    statusLine.setComponentID ("status");
    statusLine.setText (statusText (result), juce::dontSendNotification);
    statusLine.setFont (juce::Font (12.5f));
    statusLine.setColour (juce::Label::textColourId, statusColour);
    statusLine.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (statusLine);

    noteList.setComponentID ("note");
    fillNoteList (noteList, result.placedNote);
    noteList.onChange = [this]
    {
        // Selects before reporting the note, so the row is already the selected one when the new
        // placement is shown and its key highlighted.
        if (onSelect)
            onSelect (index);
        // Undoes the offset from fillNoteList: id 62 gives note 60, and id 1 gives -1 for "Not on
        // the keyboard".
        if (onNoteChosen)
            onNoteChosen (index, noteList.getSelectedId() - 2);
    };
    addAndMakeVisible (noteList);

    playButton.setComponentID ("play");
    playButton.setTooltip ("Play the original file, exactly as it is on disk, so you can compare it with the lit key on the keyboard.");
    playButton.onClick = [this]
    {
        if (onSelect)
            onSelect (index);
        if (onPlay)
            onPlay (index);
    };
    addAndMakeVisible (playButton);

    // Clicks leave the focus with the window, so its keys keep reaching it.
    for (auto* control : std::initializer_list<juce::Component*> { &noteList, &playButton })
    {
        control->setWantsKeyboardFocus (false);
        control->setMouseClickGrabsKeyboardFocus (false);
    }
}

void ImportResultsDialogContent::Row::setPlaying (bool playing)
{
    const juce::String text (playing ? "Stop" : "Play");
    // Refreshes reach every row, so a row whose text is already right is not repainted.
    if (playButton.getButtonText() != text)
    {
        playButton.setButtonText (text);
        playButton.repaint();
    }
}

void ImportResultsDialogContent::Row::setSelected (bool shouldBeSelected)
{
    if (selected != shouldBeSelected)
    {
        selected = shouldBeSelected;
        repaint();
    }
}

void ImportResultsDialogContent::Row::mouseDown (const juce::MouseEvent&)
{
    // Reached by clicks on the background and on the two labels; the list and the button select
    // the row in their own handlers.
    if (onSelect)
        onSelect (index);
}

void ImportResultsDialogContent::Row::paint (juce::Graphics& g)
{
    const auto area = juce::Rectangle<float> (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f);
    g.setColour (Palette::window.brighter (0.08f));
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (statusColour);
    // A strip 5 wide at the left edge carries the verdict colour, so it stays visible whether or
    // not the row is selected.
    g.fillRoundedRectangle ({ 1.0f, 1.0f, 5.0f, (float) getHeight() - 2.0f }, 2.5f);

    if (selected)
    {
        g.setColour (settled);
        g.drawRoundedRectangle (area, 5.0f, 1.5f);
    }
}

void ImportResultsDialogContent::Row::resized()
{
    auto area = getLocalBounds().reduced (4);
    area.removeFromLeft (8);
    playButton.setBounds (area.removeFromLeft (54).withSizeKeepingCentre (50, 28));
    area.removeFromLeft (8);

    // The list takes its width before the labels. In a row of 200, the narrowest layoutRows gives,
    // 122 is left after the Play button: the list takes it all and the labels get no width.
    const auto listWidth = juce::jmin (190, area.getWidth());
    noteList.setBounds (area.removeFromRight (listWidth).withSizeKeepingCentre (listWidth, 26));
    // In a row 58 high the inset leaves 50, so the name gets 22 and the status line the other 28.
    nameLine.setBounds (area.removeFromTop (juce::jmin (22, area.getHeight())));
    statusLine.setBounds (area);
}
