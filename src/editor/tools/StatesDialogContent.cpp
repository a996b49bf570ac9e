/*
 * Shows the template's states from a private copy, so that painting and selection do not depend on
 * the processor's own vector. Saving and deleting go to the processor and then take a new copy at
 * once. Changes made elsewhere are found by a timer that compares a text signature of the live
 * states with the one stored at the last copy. Recalling and deleting both act on the list's
 * selected row, whichever button, key or click started them.
 */
#include "editor/tools/StatesDialogContent.h"

#include "editor/tools/LenientNumbers.h"
#include "ui/look/Palette.h"

namespace
{
// The window's text colours are the editor's; the row marks are this window's own.
const juce::Colour dimText = Palette::dimText;
const juce::Colour plainText = Palette::text;
const juce::Colour selectedRow { 0xff2c4a7a };
const juce::Colour currentName { 0xff7fd0ff };

// Upper bound for a recall's fade: a reading of 999999, which fits the field's six characters,
// becomes 600 seconds.
constexpr double longestFadeSeconds = 600.0;

const std::vector<TemplateState>& liveStates (const VeskSamplerAudioProcessor& processor)
{
    // A static empty list lets the function return a reference when no template is loaded. A
    // reference into the template holds only as long as that template's states are unchanged, so
    // callers use it at once or copy it.
    static const std::vector<TemplateState> none;
    const auto& engine = processor.getEngine();
    return engine.tmpl.has_value() ? engine.tmpl->states : none;
}

juce::String quoted (const juce::String& name)
{
    return "\"" + name + "\"";
}
} // namespace

StatesDialogContent::StatesDialogContent (VeskSamplerAudioProcessor& processor) : vesk (processor)
{
    helpLabel.setText ("A state is a saved sound of this template: its key, scale, tempo, and each part's mute and volume. "
                       "Set the music up the way you want it to feel, give the state a name, and Save. A game recalls a "
                       "state by name over OSC (/vesk/state \"danger\" 3 = the \"danger\" state, fading over 3 seconds), "
                       "so one template can morph as the player moves. States are saved with the template.",
                       juce::dontSendNotification);
    helpLabel.setFont (juce::Font (13.0f));
    helpLabel.setColour (juce::Label::textColourId, dimText);
    helpLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (helpLabel);

    // The list keeps a plain pointer to this object, which the destructor takes back before the
    // members go.
    list.setModel (this);
    list.setRowHeight (28);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff1a1a1a));
    list.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff3a3a3a));
    list.setOutlineThickness (1);
    addAndMakeVisible (list);

    nameField.setFont (juce::Font (14.0f));
    nameField.setTextToShowWhenEmpty ("State name, e.g. Danger", juce::Colour (0xff808080));
    nameField.setInputRestrictions (40);
    nameField.onReturnKey = [this] { saveCurrentAsState(); };
    addAndMakeVisible (nameField);

    saveButton.setTooltip ("Saves what the template sounds like right now under this name. A state with the same name is replaced.");
    saveButton.onClick = [this] { saveCurrentAsState(); };
    recallButton.setTooltip ("Plays the selected state the way a game's /vesk/state message does (with the fade time beside it).");
    recallButton.onClick = [this] { recallSelected(); };
    deleteButton.onClick = [this] { deleteSelected(); };
    // A click leaves the focus where it was (the list's selection keys, the typed name).
    for (auto* button : { &saveButton, &recallButton, &deleteButton })
    {
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (*button);
    }

    fadeLabel.setText ("Fade (seconds)", juce::dontSendNotification);
    fadeLabel.setFont (juce::Font (13.0f));
    fadeLabel.setColour (juce::Label::textColourId, plainText);
    addAndMakeVisible (fadeLabel);

    fadeField.setText ("0", false);
    // The filter admits digits and points but not a well-formed number as such: "1.2.3" can be
    // typed, so the text goes through the lenient reader when it is used.
    fadeField.setInputRestrictions (6, "0123456789.");
    fadeField.setTooltip ("How long the part volumes glide to the state. 0 = at once. Key, scale and tempo always change at once.");
    addAndMakeVisible (fadeField);

    statusLabel.setFont (juce::Font (12.5f));
    statusLabel.setColour (juce::Label::textColourId, dimText);
    addAndMakeVisible (statusLabel);

    // Named after the members, for accessibility tools and the tests that look for them.
    const std::pair<juce::Component*, const char*> ids[] {
        { &helpLabel, "helpLabel" },   { &fadeLabel, "fadeLabel" },       { &statusLabel, "statusLabel" },
        { &list, "list" },             { &nameField, "nameField" },       { &fadeField, "fadeField" },
        { &saveButton, "saveButton" }, { &recallButton, "recallButton" }, { &deleteButton, "deleteButton" }
    };
    for (const auto& [component, id] : ids)
        component->setComponentID (id);

    // The first copy is taken before the timer starts, so the first tick has a real signature to
    // compare with.
    refreshList();
    setSize (560, 470);
    startTimer (250);
}

StatesDialogContent::~StatesDialogContent()
{
    // The timer stops first, so no tick can refresh the list while it is being taken down.
    stopTimer();
    list.setModel (nullptr);
}

void StatesDialogContent::resized()
{
    // At the 560 x 470 start size the margins leave 528 x 438. The help text and its gap take 86
    // and the bottom block 110, so the list gets 242 and takes up any change in height.
    auto area = getLocalBounds().reduced (16);
    helpLabel.setBounds (area.removeFromTop (78));
    area.removeFromTop (8);
    // The rows below use 10 + 28 + 10 + 28 + 8 + 22 = 106 of these 110 pixels; a taller or added
    // row needs a larger block.
    auto bottom = area.removeFromBottom (110);
    list.setBounds (area);

    bottom.removeFromTop (10);
    auto saveRow = bottom.removeFromTop (28);
    saveButton.setBounds (saveRow.removeFromRight (210));
    saveRow.removeFromRight (8);
    nameField.setBounds (saveRow);

    bottom.removeFromTop (10);
    auto recallRow = bottom.removeFromTop (28);
    recallButton.setBounds (recallRow.removeFromLeft (90));
    recallRow.removeFromLeft (14);
    fadeLabel.setBounds (recallRow.removeFromLeft (100));
    fadeField.setBounds (recallRow.removeFromLeft (60));
    deleteButton.setBounds (recallRow.removeFromRight (90));

    bottom.removeFromTop (8);
    statusLabel.setBounds (bottom.removeFromTop (22));
}

void StatesDialogContent::refreshList()
{
    // The copy has to be replaced before updateContent, which asks getNumRows for its size. The
    // repaint covers changes that leave the number of rows as it was.
    states = liveStates (vesk);
    signature = listSignature();
    list.updateContent();
    list.repaint();
}

juce::String StatesDialogContent::listSignature() const
{
    juce::String text;
    // With the states Calm and Danger and Danger current, this gives "Calm|Danger|Danger". It
    // reads the live states, not the copy, or the timer would compare the copy with itself.
    for (const auto& state : liveStates (vesk))
        text << state.name << "|";
    return text + vesk.getCurrentStateName();
}

juce::String StatesDialogContent::describeState (const TemplateState& state)
{
    int muted = 0;
    for (const auto& part : state.parts)
        muted += part.muted ? 1 : 0;

    juce::String text;
    // The key is clamped into the twelve pitch classes, so 14 shows as the last one. The tempo is
    // rounded for display only: 95.6 reads as 96 BPM.
    text << TemplateNames::pitchClasses()[juce::jlimit (0, 11, state.key)] << " " << TemplateNames::modes()[state.mode]
         << "   " << juce::roundToInt (state.tempoBpm) << " BPM   " << muted << " of " << (int) state.parts.size()
         << " parts muted";
    // Measures count from 1, so a smaller value means no restart and adds no text.
    if (state.restartAtMeasure >= 1)
        text << "   restarts at m." << state.restartAtMeasure;
    return text;
}

int StatesDialogContent::getNumRows()
{
    return (int) states.size();
}

void StatesDialogContent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // A ListBox may ask for rows past the end of the model, to fill its empty space.
    if (! juce::isPositiveAndBelow (row, (int) states.size()))
        return;
    const auto& state = states[(size_t) row];

    if (rowIsSelected)
        g.fillAll (selectedRow);

    // Read from the processor at each paint, so the mark follows the current state and not the
    // selection.
    const bool current = state.name == vesk.getCurrentStateName();
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.setColour (current ? currentName : juce::Colours::white);
    // A 500 pixel row gives the name 10 to 250 and the description 250 to 490, so the two never
    // overlap and long text is shortened. The mark is not ASCII, so its bytes must be passed
    // explicitly as UTF-8.
    g.drawText ((current ? juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x8f ")) : juce::String ("   ")) + state.name,
                10, 0, width / 2 - 10, height, juce::Justification::centredLeft, true);

    g.setFont (juce::Font (13.0f));
    g.setColour (dimText);
    g.drawText (describeState (state), width / 2, 0, width - 10 - width / 2, height, juce::Justification::centredRight, true);
}

void StatesDialogContent::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // Selected first because recallSelected takes its state from the selection, not from a row
    // number.
    list.selectRow (row);
    recallSelected();
}

void StatesDialogContent::deleteKeyPressed (int)
{
    deleteSelected();
}

void StatesDialogContent::timerCallback()
{
    // Refreshing only on a difference spares the list four rebuilds a second while nothing
    // happens.
    if (listSignature() != signature)
        refreshList();
}

const TemplateState* StatesDialogContent::selectedState() const
{
    // No selection gives -1, which the range check turns into nullptr. The pointer leads into the
    // copy and dies with the next refreshList.
    const auto row = list.getSelectedRow();
    return juce::isPositiveAndBelow (row, (int) states.size()) ? &states[(size_t) row] : nullptr;
}

void StatesDialogContent::setStatus (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
}

void StatesDialogContent::saveCurrentAsState()
{
    juce::String error;
    const auto typed = nameField.getText();
    if (! vesk.storeState (typed, error))
    {
        // The typed name stays in the field, so it can be corrected and saved again.
        setStatus (error);
        return;
    }

    const auto name = typed.trim();
    nameField.clear();
    // Refreshed here without waiting for the timer, so the loop below can find the new row. It
    // ignores case: typing "danger" selects a state listed as "Danger".
    refreshList();
    for (int row = 0; row < (int) states.size(); ++row)
        if (states[(size_t) row].name.equalsIgnoreCase (name))
            list.selectRow (row);
    setStatus ("Saved " + quoted (name) + ". Save the template to keep it.");
}

void StatesDialogContent::recallSelected()
{
    const auto* state = selectedState();
    if (state == nullptr)
    {
        setStatus ("Pick a state first.");
        return;
    }

    const auto name = state->name;
    // Clamped to 0..600 seconds before it reaches the processor, whatever the field held.
    const auto fade = juce::jlimit (0.0, longestFadeSeconds, readLenientDecimal (fadeField.getText()));
    // An empty answer means the recall worked; other text is the reason shown after the state's
    // name.
    const auto problem = vesk.recallState (name, fade);
    setStatus (problem.isEmpty() ? "Playing " + quoted (name) + "." : quoted (name) + ": " + problem);
}

void StatesDialogContent::deleteSelected()
{
    const auto* state = selectedState();
    if (state == nullptr)
        return;

    // Copied because refreshList replaces the vector that state points into, and the status text
    // still needs the name afterwards.
    const auto name = state->name;
    vesk.deleteState (name);
    refreshList();
    setStatus ("Deleted " + quoted (name) + ".");
}
