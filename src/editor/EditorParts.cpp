// The part row, the tabs' part side and the title, the part actions and the right-click dispatch.

#include "editor/VeskSamplerAudioProcessorEditor.h"

#include "editor/parts/PartRow.h"
#include "ui/look/Palette.h"

#include <limits>

namespace
{
// The add button is disabled once this many parts exist, and the watch and pause boxes are walked
// over this many items, so raising it means those boxes need items for the extra parts too.
constexpr int maxParts = 15;
// The mute and solo arrays are indexed by part, so the toggles below check an index against this
// size as well as the part count.
constexpr int flagCount = GenerativeEngine::flagCount;
// These colour the effect row only while the master effects are being edited; otherwise the row
// takes the selected part's colour.
const juce::Colour modulationColour { 0xffff6b9d }, delayColour { 0xff9b6bff }, reverbColour { 0xff43d9d9 };
} // namespace

//==================================================================================================
// The title and its pulse.

void VeskSamplerAudioProcessorEditor::updateWindowTitle()
{
    // Gathers everything the title depends on into one state and leaves the wording to PartRow, so
    // a new influence on the title belongs in the state rather than in the label code.
    const auto& engine = processor.getEngine();
    PartRow::TitleState state;
    state.loaded = engine.tmpl.has_value();
    state.name = processor.getTemplateName();
    // The short circuit matters: the poll for changes runs only when a template is loaded, and the
    // states check below likewise reads through the optional only after the loaded test.
    state.modified = state.loaded && processor.pollTemplateModified();
    state.pendingName = templateFlow.getPendingTemplateName();
    state.hasStates = state.loaded && ! engine.tmpl->states.empty();
    state.currentStateName = processor.getCurrentStateName();
    const auto text = PartRow::windowTitle (state);
    // The label is written only when the text differs, so this can be called again and again
    // without needless label updates.
    if (templateTitleLabel.getText() != text)
        templateTitleLabel.setText (text, juce::dontSendNotification);
}

// Fades the title while a template is pending, taking the opacity from the clock rather than from
// a counter. Each call sets one step, so it has to be called repeatedly to animate; the first call
// after the pending name is gone restores 255, full opacity.
void VeskSamplerAudioProcessorEditor::updateTempoBlink()
{
    const auto alpha = templateFlow.getPendingTemplateName().isNotEmpty()
                           ? PartRow::loadingPulseAlpha (dialogSeam.nowMilliseconds())
                           : (juce::uint8) 255;
    // Opacity is compared in whole steps of 255 because the label hands back a float. A pulse
    // value of 128 is stored as 128 / 255, about 0.502, and rounds back to 128, so an unchanged
    // step leaves the label alone.
    if (juce::roundToInt (templateTitleLabel.getAlpha() * 255.0f) != (int) alpha)
        templateTitleLabel.setAlpha ((float) alpha / 255.0f);
}

//==================================================================================================
// The part row.

void VeskSamplerAudioProcessorEditor::refreshPartSelector()
{
    // Brings the whole row in line with the processor: colour and keyboard first, then buttons,
    // box items, readout and the mute and solo lights. Values are set without notification, so
    // refreshing does not act like a user's choice.
    applyPartColour();
    syncKeyboardToSelectedPart();

    // One snapshot serves the rest of the method, so the count, kinds, names and flags shown
    // together come from the same reading.
    const auto parts = PartRow::snapshot (processor);
    const auto count = (int) parts.size();
    addPartButton.setEnabled (count < maxParts);
    // Removing is offered only if at least one part belongs to the view now open; parts of other
    // kinds do not enable it.
    bool anyOfView = false;
    for (int i = 0; i < count; ++i)
        anyOfView = anyOfView || partViewForPart (i) == partView;
    removePartButton.setEnabled (anyOfView);

    const auto sel = processor.getSelectedPartIndex();
    // The order here must match the saved ids further down, which are put back by position.
    juce::ComboBox* pauseBoxes[] = { &generativePauseBox, &midiPauseBox, &drumPauseBox };
    for (int j = 0; j < maxParts; ++j)
    {
        // A part cannot watch or wait for itself, and items past the last part stay disabled. Item
        // ids differ between the boxes: part 0 is id 1 in the watch box but id 2 in the pause
        // boxes, hence j + 1 and j + 2.
        const auto exists = j < count && j != sel;
        watchPartBox.setItemEnabled (j + 1, exists && parts[(size_t) j].kind != PartKind::Drum);
        for (auto* box : pauseBoxes)
            box->setItemEnabled (j + 2, exists);
    }

    // The selected ids must be read before the items are renamed. A combo box reports a selected
    // id only while its displayed text matches that item's text, so reading afterwards could give
    // 0 and lose the choice.
    const int watchId = watchPartBox.getSelectedId();
    const int pauseIds[] = { generativePauseBox.getSelectedId(), midiPauseBox.getSelectedId(), drumPauseBox.getSelectedId() };
    for (int j = 0; j < maxParts; ++j)
    {
        const auto text = PartRow::boxItemText (parts, j);
        watchPartBox.changeItemText (j + 1, text);
        for (auto* box : pauseBoxes)
            box->changeItemText (j + 2, text);
    }
    // Selecting the saved id again makes the box display the item's new name. Listeners are not
    // told, since the choice itself has not changed.
    watchPartBox.setSelectedId (watchId, juce::dontSendNotification);
    for (int b = 0; b < 3; ++b)
        pauseBoxes[b]->setSelectedId (pauseIds[b], juce::dontSendNotification);

    partReadout.setText (PartRow::readoutText (parts, sel), juce::dontSendNotification);
    // The arrow flag is a plain field, so changing it does not redraw the readout; the repaint is
    // requested by hand, and only when the flag flips.
    if (partReadout.showsDropDown != (count > 0))
    {
        partReadout.showsDropDown = count > 0;
        partReadout.repaint();
    }
    previousPartButton.setEnabled (count > 1);
    nextPartButton.setEnabled (count > 1);
    // With no parts, or a selection outside the snapshot, this is false and the two reads below
    // never index the list. Both buttons then end up disabled and unlit.
    const auto hasSel = juce::isPositiveAndBelow (sel, count);
    const auto muted = hasSel && parts[(size_t) sel].muted;
    const auto soloed = hasSel && parts[(size_t) sel].soloed;
    // Matches toggleMute, which refuses to change the mute of a soloed part.
    muteButton.setEnabled (hasSel && ! soloed);
    muteButton.setToggleState (muted, juce::dontSendNotification);
    soloButton.setEnabled (hasSel);
    soloButton.setToggleState (soloed, juce::dontSendNotification);
}

void VeskSamplerAudioProcessorEditor::applyPartColour()
{
    // Without parts there is no part colour to ask for, so the controls fall back to the dim text
    // colour.
    const auto colour = processor.getPartCount() > 0 ? processor.getPartColour (processor.getSelectedPartIndex())
                                                     : Palette::dimText;

    // The velocity knobs pass the colour on to their ring and inner knob.
    juce::Component* knobs[] = { &attackKnob.slider, &decayKnob.slider, &sustainKnob.slider, &releaseKnob.slider,
                              &cutoffChanceRing, &resonanceChanceRing, &partVolumeChanceRing, &partPanChanceRing,
                              &midiVolumeChanceRing, &midiPanChanceRing, &velocityRangeKnob, &midiVelocityRangeKnob,
                              &restKnob.slider, &articulationKnob.slider, &microDelayKnob.slider, &phraseLengthKnob.slider,
                              &phraseLengthRangeKnob.slider, &runChanceKnob.slider, &repeatGapKnob.slider,
                              &enterAtMeasureKnob.slider, &playForKnob.slider, &restForKnob.slider,
                              &watchChanceKnob.slider, &glideKnob.slider, &midiPlayPercentKnob.slider,
                              &midiMicroDelayKnob.slider, &midiArticulationKnob.slider, &arpChanceKnob.slider };
    for (auto* knob : knobs)
        knob->setColour (juce::Slider::rotarySliderFillColourId, colour);

    // These buttons take the colour only for their switched-on state, so one that is off looks the
    // same for every part.
    juce::Button* buttons[] = { &tripletsToggle, &snapToScaleToggle, &melodyOnlyToggle, &chordsButton, &lookAheadSyncButton,
                                &randomLengthToggle, &performanceSectionButton, &runsSectionButton, &chordsSectionButton,
                                &lookAheadSectionButton, &rulesSectionButton, &patternSectionButton, &mixSectionButton };
    for (auto* button : buttons)
        button->setColour (juce::TextButton::buttonOnColourId, colour);
    ruleTablePanel.setAccentColour (colour);
    drumPatternPanel.setAccentColour (colour);

    // The effect row shows whose effects it edits: the sections' own colours on the master.
    const auto master = processor.isMasterFxEditing();
    // The initializer lists do not own their elements; those live only as long as this local
    // array. Rows can be read here but must not be copied into anything that outlives the
    // function.
    const struct
    {
        juce::Colour sectionColour;
        std::initializer_list<juce::Component*> knobs;
        std::initializer_list<juce::Button*> buttons;
    } effects[] = {
        { modulationColour,
          { &modRateKnob.slider, &modDepthKnob.slider, &modMixKnob.slider, &modulationSyncDivisionKnob.slider },
          { &modulationButton, &modulationSyncToggle } },
        { delayColour,
          { &delayTimeKnob.slider, &delayFeedbackKnob.slider, &delayMixKnob.slider, &delaySyncDivisionKnob.slider },
          { &delayButton, &delaySyncToggle } },
        { reverbColour,
          { &reverbSizeKnob.slider, &reverbDampingKnob.slider, &reverbMixKnob.slider },
          { &reverbButton, &diffuseToggle, &freezeToggle, &reverbBeforeDelayToggle } },
    };
    for (const auto& e : effects)
    {
        // Chosen per section: on the master the three sections keep three different colours, while
        // on a part they all share that part's colour.
        const auto c = master ? e.sectionColour : colour;
        for (auto* knob : e.knobs)
            knob->setColour (juce::Slider::rotarySliderFillColourId, c);
        for (auto* button : e.buttons)
            button->setColour (juce::TextButton::buttonOnColourId, c);
    }

    // This button carries the part colour in its normal state, so it uses the button colour rather
    // than the switched-on one.
    instrumentMenuButton.setColour (juce::TextButton::buttonColourId, colour);
}

// Steps through the parts and wraps at both ends. It does nothing with fewer than two parts, which
// also keeps the modulo below from dividing by zero.
void VeskSamplerAudioProcessorEditor::selectPartRelative (int delta)
{
    const auto n = processor.getPartCount();
    if (n < 2)
        return;
    const auto cur = processor.getSelectedPartIndex();
    // The remainder of a negative number is negative in C++, so n is added before the second
    // modulo. With 4 parts, going back from part 0 gives -1, then 3; going forward from part 3
    // gives 0.
    const auto next = (n + (cur + delta) % n) % n;
    if (next == cur)
        return;
    // The view is set before the selection moves, so anything that reads it in response to
    // selectPart already finds the view of the new part.
    partView = partViewForPart (next);
    processor.selectPart (next);
    updateInstrumentStatusLabel();
    refreshTabButtons();
}

void VeskSamplerAudioProcessorEditor::toggleMute()
{
    // A soloed part sounds whatever its mute flag says, so its mute stays as it is.
    const auto s = processor.getSelectedPartIndex();
    auto& engine = processor.getEngine();
    // The index has to be a real part and also fit the flag arrays; anything else, including no
    // selection, changes nothing.
    if (juce::isPositiveAndBelow (s, std::min (processor.getPartCount(), flagCount)) && ! engine.partSoloed[(size_t) s].get())
    {
        if (engine.partMuted[(size_t) s].get())
            engine.partMuted[(size_t) s] = false;
        else
        {
            engine.partMuted[(size_t) s] = true;
            engine.partSoloed[(size_t) s] = false;
        }
    }
    // Runs even when no flag was changed, so the button's lit state is always set again from the
    // flags.
    refreshPartSelector();
}

// Soloing a part also clears its mute, and ending the solo does not bring the mute back: a muted
// part that is soloed and then unsoloed ends up with both flags off.
void VeskSamplerAudioProcessorEditor::toggleSolo()
{
    const auto s = processor.getSelectedPartIndex();
    auto& engine = processor.getEngine();
    if (juce::isPositiveAndBelow (s, std::min (processor.getPartCount(), flagCount)))
    {
        if (engine.partSoloed[(size_t) s].get())
            engine.partSoloed[(size_t) s] = false;
        else
        {
            engine.partSoloed[(size_t) s] = true;
            engine.partMuted[(size_t) s] = false;
        }
    }
    refreshPartSelector();
}

void VeskSamplerAudioProcessorEditor::showMuteMenu()
{
    juce::PopupMenu menu;
    // The item is still listed when nothing is muted, but greyed out.
    menu.addItem (1, "Clear All Mutes", processor.anyPartMuted());
    // The menu answers through a callback, by which time the editor may have been closed. The safe
    // pointer then reads as null, where a captured this would dangle.
    juce::Component::SafePointer<VeskSamplerAudioProcessorEditor> safe (this);
    dialogSeam.showMenu (menu, juce::PopupMenu::Options().withTargetComponent (&muteButton), [safe] (int result)
    {
        if (safe == nullptr || result != 1)
            return;
        safe->processor.clearAllMutes();
        safe->refreshPartSelector();
    });
}

void VeskSamplerAudioProcessorEditor::showSoloMenu()
{
    bool anySoloed = false;
    // Scans the whole flag array rather than stopping at the current part count.
    for (const auto& flag : processor.getEngine().partSoloed)
        anySoloed = anySoloed || flag.get();
    juce::PopupMenu menu;
    menu.addItem (1, "Clear All Solos", anySoloed);
    juce::Component::SafePointer<VeskSamplerAudioProcessorEditor> safe (this);
    dialogSeam.showMenu (menu, juce::PopupMenu::Options().withTargetComponent (&soloButton), [safe] (int result)
    {
        if (safe == nullptr || result != 1)
            return;
        safe->processor.clearAllSolos();
        safe->refreshPartSelector();
    });
}

void VeskSamplerAudioProcessorEditor::scaleChosen()
{
    auto* parameter = processor.parameters.getParameter ("generativeKeyMode");
    if (parameter == nullptr)
        return;
    // Box ids start at 1 while the parameter counts from 0, so id 3 stands for value 2. The
    // comparison below reads the old scale, so it has to come before the parameter is written;
    // choosing the current scale again snaps nothing.
    const auto id = scaleBox.getSelectedId();
    // A new scale would pull the MIDI parts' notes off key unless they snap to it.
    if (id != (int) parameterValue ("generativeKeyMode") + 1)
        processor.snapMidiPartsToScale();
    // The gesture pair lets the host treat the write as one user edit. The host expects a value
    // from 0 to 1, so the index is converted first.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) (id - 1)));
    parameter->endChangeGesture();
}

//==================================================================================================
// Part actions and the right-click dispatch.

void VeskSamplerAudioProcessorEditor::showAddPartMenu() { partActionsFlow.showAddPartMenu(); }
void VeskSamplerAudioProcessorEditor::showRemovePartDialog() { partActionsFlow.showRemovePartDialog(); }
void VeskSamplerAudioProcessorEditor::showPartActionsMenu() { partActionsFlow.showPartActionsMenu(); }
void VeskSamplerAudioProcessorEditor::showPartListMenu() { partActionsFlow.showPartListMenu(); }
void VeskSamplerAudioProcessorEditor::buildPartActionsMenu (juce::PopupMenu& menu) { partActionsFlow.buildPartActionsMenu (menu); }
void VeskSamplerAudioProcessorEditor::performPartAction (int actionId) { partActionsFlow.performPartAction (actionId); }
void VeskSamplerAudioProcessorEditor::renameSelectedPart() { partActionsFlow.renameSelectedPart(); }

// A dismissed popup menu answers 0, so only positive results are passed on as actions.
void VeskSamplerAudioProcessorEditor::handlePartActionsResult (int result)
{
    if (result > 0)
        performPartAction (result);
}

// Leaves the arrange view so that the new part is visible. The caller supplies the view directly
// instead of having it worked out from an index.
void VeskSamplerAudioProcessorEditor::showAddedPart (int view)
{
    arrangeView = false;
    partView = view;
    updateInstrumentStatusLabel();
    updateWindowTitle();
    refreshTabButtons();
}

// Works out the view from the part's index and, unlike showAddedPart, leaves the arrange view and
// the title as they are.
void VeskSamplerAudioProcessorEditor::showSelectedPart (int index)
{
    partView = partViewForPart (index);
    updateInstrumentStatusLabel();
    refreshTabButtons();
}

// Refreshes what depends on the set of parts without changing the view or the selection.
void VeskSamplerAudioProcessorEditor::partsChanged()
{
    updateInstrumentStatusLabel();
    updateWindowTitle();
    refreshPartSelector();
    updatePanelVisibility();
}

void VeskSamplerAudioProcessorEditor::chooseImportedMidiFile() { midiImportFlow.chooseImportedMidiFile(); }
void VeskSamplerAudioProcessorEditor::replaceSelectedPartMidiFile() { midiImportFlow.replaceSelectedPartMidiFile(); }

//==================================================================================================
// Copy and paste of a tab's settings.

void VeskSamplerAudioProcessorEditor::showTabMenu (const juce::String& sectionKey, const juce::String& title)
{
    if (! tabSettingsAvailable (processor, sectionKey))
        return;
    // The answer comes later, after clicks that may already have chosen another part: the menu's
    // copy or paste then does nothing rather than act on a part it did not show.
    const auto openedFor = processor.getSelectedPartIndex();
    const auto openedForMasterFx = processor.isMasterFxEditing();
    juce::Component::SafePointer<VeskSamplerAudioProcessorEditor> safe (this);
    dialogSeam.showMenu (buildTabMenu (copiedTabSettings, sectionKey, title), juce::PopupMenu::Options(),
                         [safe, sectionKey, title, openedFor, openedForMasterFx] (int result)
    {
        if (safe == nullptr)
            return;
        // Both the part and the master effects switch must be as they were on opening, because
        // switching to the master changes whose effects are shown even with the same part
        // selected.
        const auto stillShown = safe->processor.getSelectedPartIndex() == openedFor
                                && safe->processor.isMasterFxEditing() == openedForMasterFx;
        // Clearing, result 3, is let through regardless, since it touches only the clipboard and
        // no part.
        if ((result == 1 || result == 2) && ! stillShown)
            return;
        if (result == 1)
            safe->copyTabSettings (sectionKey);
        else if (result == 2)
            safe->pasteTabSettings (sectionKey, title);
        else if (result == 3)
            safe->copiedTabSettings.clear();
    });
}

bool VeskSamplerAudioProcessorEditor::copyTabSettings (const juce::String& sectionKey)
{
    // The leading :: is needed: inside this class the plain name finds the member itself, which
    // hides the free function that does the copying.
    return ::copyTabSettings (processor, copiedTabSettings, sectionKey);
}

bool VeskSamplerAudioProcessorEditor::pasteTabSettings (const juce::String& sectionKey, const juce::String& title)
{
    // A refused paste returns before the panels are refreshed; callers can tell the two outcomes
    // apart by the result.
    if (! ::pasteTabSettings (processor, copiedTabSettings, sectionKey, title))
        return false;
    updatePanelVisibility();
    return true;
}

//==================================================================================================
// Right clicks and the control menu.

juce::Component* VeskSamplerAudioProcessorEditor::captionControlAt (juce::Point<int> position) const
{
    // Captions take no clicks, so a press on one lands on the window; the smallest caption under
    // the press names the control.
    juce::Component* control = nullptr;
    int smallest = std::numeric_limits<int>::max();
    for (auto* child : getChildren())
    {
        auto* label = dynamic_cast<juce::Label*> (child);
        // The bounds are widened by 2 pixels on each side to make thin captions easier to hit.
        // Neighbouring captions can therefore overlap, which is why the search compares areas
        // instead of taking the first match.
        if (label == nullptr || ! label->isShowing() || ! label->getBounds().expanded (2).contains (position))
            continue;
        auto* attached = label->getAttachedComponent();
        // Captions attached to nothing, or to a control without an entry in the parameter map, are
        // passed over so they cannot hide a usable one.
        if (attached == nullptr || controlParameterIds.count (attached) == 0)
            continue;
        const auto area = label->getWidth() * label->getHeight();
        // A 60 by 16 caption, area 960, beats a 200 by 16 one, area 3200, under the same press. On
        // a tie the earlier child is kept.
        if (area < smallest)
        {
            smallest = area;
            control = attached;
        }
    }
    return control;
}

void VeskSamplerAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    // Presses can come from other components this editor listens to, so the source is taken from
    // the event. The checks below run from specific to general: tabs, the MIDI file label, then
    // controls found through their parents.
    auto* c = e.eventComponent;
    if (c == nullptr)
        return;
    // Other buttons do nothing here except on the part readout, where they open the part list.
    if (! e.mods.isRightButtonDown())
    {
        if (c == &partReadout)
            showPartListMenu();
        return;
    }

    // Each row ties a button to the key its settings are copied under and the title given to the
    // menu. A new tab needs a row here, or a right click on it goes on to the control search
    // below.
    const struct
    {
        juce::Component* button;
        const char* key;
        const char* title;
    } tabs[] = {
        { &performanceSectionButton, "gen.performance", "Performance" }, { &runsSectionButton, "gen.runs", "Runs" },
        { &chordsSectionButton, "gen.chords", "Chords" },                { &lookAheadSectionButton, "gen.lookahead", "Look Ahead" },
        { &rulesSectionButton, "gen.rules", "Rules" },                   { &midiPerformanceSectionButton, "midi.performance", "Performance" },
        { &midiMelodySectionButton, "midi.melody", "Melody" },           { &arrangeTabButton, "arrange", "Arrange" },
        { &patternSectionButton, "drum.pattern", "Drum Pattern" },       { &mixSectionButton, "drum.mix", "Drum Mix" },
        { &generativeTabButton, "gen.all", "Generative" },               { &midiTabButton, "midi.all", "MIDI" },
        { &drumsTabButton, "drum.all", "Drums" },
    };
    for (const auto& tab : tabs)
        if (c == tab.button)
        {
            showTabMenu (tab.key, tab.title);
            return;
        }

    if (c == &midiFileStatusLabel)
    {
        // The menu appears only for a MIDI part, but the press counts as handled either way and
        // never reaches the control search.
        if (processor.isMidiPart (processor.getSelectedPartIndex()))
        {
            juce::PopupMenu menu;
            menu.addItem (1, "Replace MIDI File...");
            juce::Component::SafePointer<VeskSamplerAudioProcessorEditor> safe (this);
            dialogSeam.showMenu (menu, juce::PopupMenu::Options().withTargetComponent (&midiFileStatusLabel), [safe] (int result)
            {
                if (safe != nullptr && result == 1)
                    safe->replaceSelectedPartMidiFile();
            });
        }
        return;
    }

    // Climbs from the pressed component towards the window and stops at the nearest one with a
    // parameter, so a press on a knob's inner text box counts as the knob. The window itself is
    // the last one tried; nothing outside it is looked at.
    juce::Component* control = nullptr;
    for (auto* p = c; p != nullptr && control == nullptr; p = p == this ? nullptr : p->getParentComponent())
        if (controlParameterIds.count (p) > 0)
            control = p;
    // A combo box opens its own list, never a menu.
    if (dynamic_cast<juce::ComboBox*> (control) != nullptr)
        return;
    // Only for presses on the window itself, where the event position is in the same coordinates
    // as the captions' bounds.
    if (control == nullptr && c == this)
        control = captionControlAt (e.getPosition());
    if (control == nullptr)
        return;

    // These buttons have parameters of their own, yet they open the menu for the whole effect
    // section, so they must be caught before the general control menu.
    const struct
    {
        juce::Component* button;
        const char* key;
        const char* title;
    } effects[] = { { &reverbButton, "fx.reverb", "Reverb" }, { &delayButton, "fx.delay", "Delay" },
                    { &modulationButton, "fx.chorus", "Modulation" } };
    for (const auto& fx : effects)
        if (control == fx.button)
        {
            showTabMenu (fx.key, fx.title);
            return;
        }

    const auto& targets = automationRightClickListener.controls();
    if (const auto found = targets.find (control); found != targets.end())
    {
        // The knob's own listener opens the menu for a press on the knob itself.
        if (control != c)
            showControlMenu (*control, found->second);
        // Returns for a direct press too; otherwise the call below would add a second menu without
        // the automation items.
        return;
    }
    showControlMenu (*control, std::nullopt);
}

void VeskSamplerAudioProcessorEditor::showControlMenu (juce::Component& control, std::optional<AutomationTarget> target)
{
    // A control missing from the map gets an empty id, which leaves the parameter null and the
    // value items out of the menu.
    const auto found = controlParameterIds.find (&control);
    const auto id = found != controlParameterIds.end() ? found->second : juce::String();
    auto* parameter = id.isNotEmpty() ? processor.parameters.getParameter (id) : nullptr;
    const auto sel = processor.getSelectedPartIndex();

    ControlMenu::Content content;
    content.automationItems = target.has_value();
    content.resumeOffered = target.has_value() && processor.getEngine().automationLaneStatus (sel, (int) *target) == 3;
    // Values can be copied only where they belong to what is being edited: effect parameters on
    // the master, otherwise part parameters with at least one part present.
    content.valueItems = parameter != nullptr
                         && (processor.isMasterFxEditing() ? isEffectParameter (id)
                                                           : processor.isPartParameter (id) && processor.getPartCount() > 0);
    content.valueText = controlValueText (&control, parameter);
    // A copied value fits only the same parameter it came from, and a disabled control takes no
    // paste.
    content.pasteAllowed = copiedValue.hasValue && copiedValue.parameterId == id && control.isEnabled();
    const auto menu = ControlMenu::build (content, copiedValue);
    if (! ControlMenu::hasItems (menu))
        return;

    // The menu acts on what it showed: the value it offered to copy is taken now, and a paste lands
    // only while the part (or the master effects) it was opened for is still the one shown. Its
    // answer comes later, after clicks that may already have chosen another part.
    CopiedValueClipboard offered;
    // Kept as the raw 0 to 1 value along with its text and owner. Without value items this stays
    // empty, and the copy case below then does nothing.
    if (content.valueItems)
        offered = { true, id, content.valueText, describeControlOwner (processor), parameter->getValue() };
    const auto openedForMasterFx = processor.isMasterFxEditing();

    juce::Component::SafePointer<VeskSamplerAudioProcessorEditor> safe (this);
    juce::Component::SafePointer<juce::Component> safeControl (&control);
    dialogSeam.showMenu (menu, juce::PopupMenu::Options(), [safe, safeControl, target, id, offered, sel, openedForMasterFx] (int result)
    {
        if (safe == nullptr)
            return;
        auto& editor = *safe;
        // The parameter is looked up again by id when the answer arrives.
        auto* p = editor.processor.parameters.getParameter (id);
        const auto stillShown = editor.processor.getSelectedPartIndex() == sel
                                && editor.processor.isMasterFxEditing() == openedForMasterFx;
        switch (result)
        {
            case ControlMenu::editAutomation:
                if (target.has_value() && safeControl != nullptr)
                    editor.showAutomationLaneEditor (*target, *safeControl);
                break;
            case ControlMenu::copyValue:
                // Copying needs no check on the selected part, because the value was already taken
                // when the menu opened.
                if (offered.hasValue)
                    editor.copiedValue = offered;
                break;
            case ControlMenu::pasteValue:
                // The clipboard is checked again because it may have been cleared or replaced
                // while the menu was open.
                if (p != nullptr && stillShown && editor.copiedValue.hasValue && editor.copiedValue.parameterId == id)
                {
                    p->beginChangeGesture();
                    // The copied value is already normalised, so it goes to the host without
                    // conversion.
                    p->setValueNotifyingHost (editor.copiedValue.normalisedValue);
                    p->endChangeGesture();
                }
                break;
            case ControlMenu::clearValue: editor.copiedValue.clear(); break;
            case ControlMenu::resumeAutomation:
                if (target.has_value())
                    editor.processor.resumeAutomation (*target);
                break;
            default: break;
        }
    });
}

void VeskSamplerAudioProcessorEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The presses of a double click also go through mouseDown, so a left double click on the
    // readout has asked for the part list before the rename starts.
    if (e.eventComponent == &partReadout)
        renameSelectedPart();
}
