/*
 * Shows the sampler's list of import results as rows and passes each change back to the sampler or
 * processor. A row reports its index in the full list through its hooks; the content applies the
 * change, then rebuilds rows, counts and button states from the list, so no second copy of the
 * import is kept here. A timer watches for two things that happen elsewhere: the preview changing
 * and the result list becoming empty, which ends the window's work through onFinished. A static
 * map shared by all contents records which one currently owns a processor's keys and preview.
 */
#include "editor/instruments/ImportResultsDialogContent.h"

#include "processor/VeskSamplerAudioProcessor.h"
#include "sampler/PreviewClip.h"
#include "sampler/SampleFormats.h"
#include "ui/look/Palette.h"

#include <map>

namespace
{
const juce::Colour saveGreen { 0xff4fd3ac };
const juce::Colour shiftedAmber { 0xffffb454 };

constexpr int rowHeight = 58;
constexpr int rowPitch = 62;

// A file placed by hand counts as settled even when its status is not 0, unless it was put off the
// keyboard. With status 2, a hand placement on note 60 gives false, and one on -1 gives true.
bool worthALook (const AutoMapping::FileResult& r)
{
    return r.status != 0 && (! r.placedByUser || r.placedNote < 0);
}

juce::String filesAre (int count)
{
    return juce::String (count) + (count == 1 ? " file is" : " files are");
}

// The newest results content of each processor. A window closed just before another opens is
// deleted a turn of the message loop later, after the new one set the keys to its tone: only the
// newest gives the keys back and stops the preview when it goes.
std::map<const VeskSamplerAudioProcessor*, const ImportResultsDialogContent*>& newestContents()
{
    // There is no lock, so this relies on contents being made and destroyed on the message thread.
    static std::map<const VeskSamplerAudioProcessor*, const ImportResultsDialogContent*> newest;
    return newest;
}

void setUpButton (juce::Button& button, const char* id, const juce::String& tooltip = {})
{
    button.setComponentID (id);
    button.setTooltip (tooltip);
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
}
} // namespace

ImportResultsDialogContent::ImportResultsDialogContent (VeskSamplerAudioProcessor& p) : processor (p)
{
    newestContents()[&processor] = this;
    SampleFormats::registerAll (formats);

    titleLine.setComponentID ("title");
    titleLine.setFont (juce::Font (16.0f, juce::Font::bold));
    titleLine.setColour (juce::Label::textColourId, Palette::text);
    addAndMakeVisible (titleLine);

    adviceLine.setComponentID ("advice");
    adviceLine.setFont (juce::Font (13.0f));
    adviceLine.setColour (juce::Label::textColourId, Palette::dimText);
    adviceLine.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (adviceLine);

    pitchShiftLine.setComponentID ("pitchShift");
    pitchShiftLine.setFont (juce::Font (12.5f));
    pitchShiftLine.setMinimumHorizontalScale (0.8f);
    addAndMakeVisible (pitchShiftLine);

    keysCaption.setFont (juce::Font (13.0f));
    keysCaption.setColour (juce::Label::textColourId, Palette::text);
    keysCaption.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (keysCaption);

    keysList.setComponentID ("keys");
    keysList.addItem ("Sine tone", 2);
    keysList.addItem ("Square tone", 3);
    keysList.addItem ("Saw tone", 4);
    keysList.addItem ("The import", 1);
    // Each id is the test voice's mode plus one, because a ComboBox uses id 0 for no selection:
    // Sine tone is id 2 and mode 1, The import is id 1 and mode 0. No notification is sent, so the
    // constructor sets the matching mode itself further down.
    keysList.setSelectedId (2, juce::dontSendNotification);
    keysList.setTooltip ("What the keys of the on-screen keyboard play while this window is open. A tone sounds the exact pitch "
                         "of the key, so you can hold it against a file's Play to hear whether the file is on the right key.");
    keysList.setWantsKeyboardFocus (false);
    keysList.setMouseClickGrabsKeyboardFocus (false);
    keysList.onChange = [this]
    {
        // The limit turns an empty selection, 0 - 1 = -1, into mode 0. The mode is set before the
        // hook runs, so a listener that reads it gets the new one.
        processor.getTestVoice().setMode (juce::jlimit (0, 3, keysList.getSelectedId() - 1));
        if (onKeyboardModeChanged)
            onKeyboardModeChanged();
    };
    addAndMakeVisible (keysList);

    setUpButton (onlyToCheck, "onlyToCheck", "Hide the files that are settled (green) and list just the ones worth a look.");
    onlyToCheck.setColour (juce::ToggleButton::textColourId, Palette::text);
    onlyToCheck.onClick = [this] { rebuildRows(); };
    addAndMakeVisible (onlyToCheck);

    rowsViewport.setComponentID ("rows");
    // False keeps ownership here: rowHolder is a member, and the viewport must not delete it.
    rowsViewport.setViewedComponent (&rowHolder, false);
    rowsViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (rowsViewport);

    setUpButton (useNamesButton, "useNames",
                 "Put every file that has a note in its name on the note its name says (notes you set by hand are kept). "
                 "\"Use the Audio\" goes back.");
    useNamesButton.onClick = [this]
    {
        // Rebuilding at once is fine from this button because it is not part of a row. A control
        // inside a row has to wait, as in placeFile.
        processor.getSampler().useNameNotesForAll();
        rebuildRows();
    };
    setUpButton (useAudioButton, "useAudio",
                 "Put every file on the note the audio sounds like (notes you set by hand are kept; a file the audio could "
                 "not hear stays where it is). \"Use the File Names\" goes back.");
    useAudioButton.onClick = [this]
    {
        processor.getSampler().useDetectedNotesForAll();
        rebuildRows();
    };
    setUpButton (pitchDownButton, "pitchDown",
                 "Move every file down one semitone together. The notes in the rows stay as they are; the keyboard plays "
                 "the shifted result.");
    pitchDownButton.onClick = [this] { shiftPitch (-1); };
    setUpButton (pitchUpButton, "pitchUp",
                 "Move every file up one semitone together. The notes in the rows stay as they are; the keyboard plays "
                 "the shifted result.");
    pitchUpButton.onClick = [this] { shiftPitch (1); };
    setUpButton (cancelButton, "cancel");
    cancelButton.onClick = [this]
    {
        if (onCancelImport)
            onCancelImport();
    };
    setUpButton (saveButton, "save");
    // Always on, so it always shows in the green; a click does not toggle it.
    saveButton.setColour (juce::TextButton::buttonOnColourId, saveGreen);
    saveButton.setToggleState (true, juce::dontSendNotification);
    saveButton.onClick = [this]
    {
        if (onSave)
            onSave (saveButton);
    };
    for (auto* button : { &useNamesButton, &useAudioButton, &pitchDownButton, &pitchUpButton, &cancelButton, &saveButton })
        addAndMakeVisible (*button);

    // Matches the Sine tone entry selected above, which was set without running onChange.
    processor.getTestVoice().setMode (1);
    setSize (760, 520);
    // The window's keys reach the content; its buttons and lists leave the focus here.
    setWantsKeyboardFocus (true);
    // The hooks are still empty during construction, so this first build highlights no key. It
    // also sets playingName before the timer starts comparing against it.
    rebuildRows();
    startTimer (100);
}

ImportResultsDialogContent::~ImportResultsDialogContent()
{
    stopTimer();
    // rowHolder is declared after rowsViewport and so is destroyed before it; detaching it first
    // leaves the viewport with no pointer to a dead component.
    rowsViewport.setViewedComponent (nullptr, false);

    auto& newest = newestContents();
    // If a newer content has replaced this one in the map, the pointers differ and the keys and
    // preview are left to the newer one.
    if (const auto it = newest.find (&processor); it != newest.end() && it->second == this)
    {
        newest.erase (it);
        processor.stopPreview();
        processor.getTestVoice().setMode (0);
    }
}

const std::vector<AutoMapping::FileResult>& ImportResultsDialogContent::results() const
{
    return processor.getSampler().getFileResults();
}

//==================================================================================================
void ImportResultsDialogContent::rebuildRows()
{
    // Deletes every Row, so this must not run inside a callback from a row's own control. The
    // selection survives because selectedRow is an index into the result list, not a pointer to a
    // row.
    rows.clear();
    rowHolder.removeAllChildren();

    const auto onlyWorthALook = onlyToCheck.getToggleState();
    const auto previewName = processor.getPreviewName();
    const auto& list = results();

    // These counts cover the whole list, including files the filter hides, so the title and advice
    // do not change when the filter is ticked.
    int placed = 0, notPlaced = 0, toCheck = 0;
    bool nameWouldMove = false, audioWouldMove = false;

    for (int i = 0; i < (int) list.size(); ++i)
    {
        const auto& r = list[(size_t) i];
        ++(r.placedNote >= 0 ? placed : notPlaced);
        const auto check = worthALook (r);
        if (check)
            ++toCheck;
        // The two bulk buttons are enabled only if they would move something. For a file on 60
        // with name note 62 and detected note 60, only the name button has work to do. Hand-placed
        // files are left out because the bulk moves keep them, and a negative note means there is
        // nothing to move to.
        if (! r.placedByUser)
        {
            nameWouldMove = nameWouldMove || (r.nameNote >= 0 && r.nameNote != r.placedNote);
            audioWouldMove = audioWouldMove || (r.detectedNote >= 0 && r.detectedNote != r.placedNote);
        }

        // Comes after the counting above; skipping earlier would make the totals depend on the
        // filter.
        if (onlyWorthALook && ! check)
            continue;

        // The row gets its index in the full list, not its position on screen. If the filter
        // leaves files 0, 3 and 7, the second visible row still reports 3, and placeFile changes
        // the right file.
        auto row = std::make_unique<Row> (r, i);
        row->onSelect = [this] (int index) { selectRow (index); };
        row->onPlay = [this] (int index) { toggleFilePreview (index); };
        row->onNoteChosen = [this] (int index, int note) { placeFile (index, note); };
        row->setSelected (i == selectedRow);
        row->setPlaying (previewName.isNotEmpty() && previewName == r.file.getFullPathName());
        rowHolder.addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }

    auto title = "Import Results: " + filesAre (placed) + " on the keyboard";
    if (notPlaced > 0)
        title << ", " << notPlaced << " not placed";
    if (const auto layers = processor.getSelectedPartSampleRange().velocityLayers; layers > 1)
        title << ", " << layers << " velocity layers";
    titleLine.setText (title, juce::dontSendNotification);

    const juce::String hearIt ("Press Play on a row to hear the original file, then click the lit key (it plays a reference tone) to compare.");
    adviceLine.setText (toCheck > 0 ? filesAre (toCheck) + " worth a look (red or amber). " + hearIt
                                          + " For a file on the wrong key, choose the right note in its menu. If it is all far off, press Cancel Import."
                                    : "Every file agrees with its name or is placed by you. " + hearIt + " Save when it sounds right.",
                        juce::dontSendNotification);

    useNamesButton.setEnabled (nameWouldMove);
    useAudioButton.setEnabled (audioWouldMove);
    // With every file off the keyboard there is nothing to save.
    saveButton.setEnabled (placed > 0);
    // Stays usable while ticked even when nothing is left to check; otherwise settling the last
    // file would leave an empty list and no way to untick the filter.
    onlyToCheck.setEnabled (toCheck > 0 || onlyWorthALook);

    const auto shift = processor.getSampler().getAutoMappedTranspose();
    if (shift == 0)
    {
        pitchShiftLine.setText ("Pitch shift: none", juce::dontSendNotification);
        pitchShiftLine.setColour (juce::Label::textColourId, Palette::dimText);
    }
    else
    {
        pitchShiftLine.setText ("Pitch shift: " + juce::String (shift > 0 ? "+" : "") + juce::String (shift)
                                    + (shift == 1 || shift == -1 ? " semitone" : " semitones") + " on every file",
                                juce::dontSendNotification);
        pitchShiftLine.setColour (juce::Label::textColourId, shiftedAmber);
    }

    // Records what the Play buttons now show, so the timer refreshes them only after the next
    // change.
    playingName = previewName;
    layoutRows();
    highlightSelectedNote();
}

void ImportResultsDialogContent::layoutRows()
{
    // Rows never get narrower than 200, even before the viewport has a size. They are 58 high and
    // start 62 apart, which leaves a gap of 4: three rows start at 0, 62 and 124 in a holder 186
    // high.
    const auto width = juce::jmax (200, rowsViewport.getMaximumVisibleWidth());
    for (size_t k = 0; k < rows.size(); ++k)
        rows[k]->setBounds (0, rowPitch * (int) k, width, rowHeight);
    rowHolder.setSize (width, juce::jmax (10, rowPitch * (int) rows.size()));
}

void ImportResultsDialogContent::selectRow (int index)
{
    selectedRow = index;
    for (auto& row : rows)
        row->setSelected (row->getIndex() == selectedRow);
    highlightSelectedNote();
}

void ImportResultsDialogContent::highlightSelectedNote()
{
    if (! onHighlightNote)
        return;
    const auto& list = results();
    // -1 is sent both when no valid row is selected and when the selected file is off the
    // keyboard, so the hook is also told when to clear its highlight.
    onHighlightNote (juce::isPositiveAndBelow (selectedRow, (int) list.size()) ? list[(size_t) selectedRow].placedNote : -1);
}

void ImportResultsDialogContent::placeFile (int index, int note)
{
    // -1 takes the file off the keyboard. The limit also catches the -2 a row's list would give
    // with nothing selected.
    processor.getSampler().placeFileResult (index, juce::jlimit (-1, 127, note));

    // The rebuild deletes the row whose list is calling back here: it waits for the next turn.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<ImportResultsDialogContent> (this)]
    {
        // The window may be deleted before the queued call runs; the safe pointer is null by then.
        if (safe != nullptr)
            safe->rebuildRows();
    });
}

void ImportResultsDialogContent::shiftPitch (int semitones)
{
    juce::String error;
    // The error is reported only when the transpose fails, but the rebuild below runs either way,
    // so the pitch shift text shows the sampler's actual value.
    if (! processor.transposeAutoMappedInstrument (semitones, error) && onError)
        onError (error);
    rebuildRows();
}

void ImportResultsDialogContent::toggleFilePreview (int index)
{
    const auto& list = results();
    if (! juce::isPositiveAndBelow (index, (int) list.size()))
        return;

    const auto file = list[(size_t) index].file;
    const auto path = file.getFullPathName();

    // The full path serves as the preview's name, so pressing the row that is playing stops it,
    // and pressing another starts that file instead.
    if (processor.getPreviewName() == path)
    {
        processor.stopPreview();
    }
    else
    {
        PreviewClip::Clip clip;
        // If the file cannot be read nothing is started, and the buttons are still refreshed
        // below.
        if (PreviewClip::read (formats, file, clip))
            processor.getPreview().start (std::move (clip.audio), clip.sampleRate, path);
        else if (onError)
            onError ("Could not play \"" + file.getFileName() + "\".");
    }

    // Changes only the button texts. This is called from a row's Play button, so a full rebuild
    // here would delete the button during its own click.
    refreshPlayButtons();
}

void ImportResultsDialogContent::refreshPlayButtons()
{
    playingName = processor.getPreviewName();
    const auto& list = results();
    for (auto& row : rows)
    {
        const auto i = row->getIndex();
        row->setPlaying (playingName.isNotEmpty() && juce::isPositiveAndBelow (i, (int) list.size())
                         && list[(size_t) i].file.getFullPathName() == playingName);
    }
}

void ImportResultsDialogContent::timerCallback()
{
    // An empty list means the import is over. The timer stops first so onFinished is called once,
    // and the return keeps this object untouched afterwards, since the hook may close the window.
    // Without a hook the timer simply carries on.
    if (results().empty() && onFinished)
    {
        stopTimer();
        onFinished();
        return;
    }

    // Catches a preview that ended or was changed elsewhere, so that Stop goes back to Play.
    if (processor.getPreviewName() != playingName)
        refreshPlayButtons();
}

//==================================================================================================
void ImportResultsDialogContent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

void ImportResultsDialogContent::resized()
{
    auto area = getLocalBounds();
    area.removeFromLeft (14);
    area.removeFromRight (14);
    area.removeFromTop (12);
    area.removeFromBottom (12);

    titleLine.setBounds (area.removeFromTop (26));
    adviceLine.setBounds (area.removeFromTop (38));
    area.removeFromTop (4);

    auto controls = area.removeFromTop (30);
    useNamesButton.setBounds (controls.removeFromLeft (160).reduced (3));
    useAudioButton.setBounds (controls.removeFromLeft (130).reduced (3));
    controls.removeFromLeft (10);
    keysList.setBounds (controls.removeFromRight (130));
    keysCaption.setBounds (controls.removeFromRight (80));
    onlyToCheck.setBounds (controls);

    area.removeFromTop (4);
    // The bottom strip is cut off before the viewport takes the remainder. At 760 by 520 the rows
    // get 352 of height, between five and six rows.
    auto bottom = area.removeFromBottom (36);
    area.removeFromBottom (6);
    rowsViewport.setBounds (area);

    pitchDownButton.setBounds (bottom.removeFromLeft (90).reduced (3));
    pitchUpButton.setBounds (bottom.removeFromLeft (90).reduced (3));
    bottom.removeFromLeft (8);
    saveButton.setBounds (bottom.removeFromRight (130).reduced (3));
    cancelButton.setBounds (bottom.removeFromRight (130).reduced (3));
    pitchShiftLine.setBounds (bottom);

    // Row width comes from the viewport, so this must follow its setBounds.
    layoutRows();
}
