// The editor's controls below the header: the combo and toggle helpers, the scale box, the knobs
// and groups in the order they are added (later children lie above earlier ones), and the MIDI
// re-import that follows a change of the import options.

#include "editor/VeskSamplerAudioProcessorEditor.h"

#include "ui/look/Palette.h"

namespace
{
// Opaque ARGB accents that group the controls by colour: amber, gold and green for the envelope,
// orange for the generative, MIDI and drum controls, pink for modulation and teal for reverb.
const juce::Colour orange { 0xffffb454 }, pink { 0xffff6b9d }, teal { 0xff43d9d9 };
const juce::Colour amber { 0xffcd6b1e }, gold { 0xffd4a017 }, green { 0xff3c8c40 };

// The flag shifts the positions. With "None" the list has 16 entries and Part 3 is at index 3;
// without it there are 15 and Part 3 is at index 2. The choice must suit the parameter the box is
// attached to.
juce::StringArray partNames (bool withNone)
{
    juce::StringArray names;
    if (withNone)
        names.add ("None");
    for (int i = 1; i <= 15; ++i)
        names.add ("Part " + juce::String (i));
    return names;
}
} // namespace

// Keyed by the control's address, so registering the same control again replaces its id. Several
// controls may share one parameter id.
void VeskSamplerAudioProcessorEditor::registerControlParameter (juce::Component* control, const juce::String& parameterId)
{
    controlParameterIds[control] = parameterId;
}

// The items go in before the attachment is made, because the attachment selects an entry by
// position as soon as it is built and scales the parameter's range over the number of items. Ids
// start at 1, as JUCE keeps 0 for no selection.
void VeskSamplerAudioProcessorEditor::addChoiceCombo (juce::ComboBox& box, const juce::String& parameterId,
                                                      std::unique_ptr<ComboAttachment>& slot, const juce::StringArray& items)
{
    box.addItemList (items, 1);
    addAndMakeVisible (box);
    // Assigning to a unique_ptr builds the new object before destroying the old one, so without
    // this reset two attachments would briefly listen to the same box.
    slot.reset();
    slot = std::make_unique<ComboAttachment> (processor.parameters, parameterId, box);
    registerControlParameter (&box, parameterId);
}

void VeskSamplerAudioProcessorEditor::addChoiceCombo (juce::ComboBox& box, juce::Label& label, const juce::String& caption,
                                                      const juce::String& parameterId,
                                                      std::unique_ptr<ComboAttachment>& slot, const juce::StringArray& items)
{
    box.addItemList (items, 1);
    addAndMakeVisible (box);
    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (13.0f, juce::Font::bold));
    // Passing false puts the caption above the box instead of to its left, and from then on the
    // label follows the box when the layout moves it.
    label.attachToComponent (&box, false);
    addAndMakeVisible (label);
    slot.reset();
    slot = std::make_unique<ComboAttachment> (processor.parameters, parameterId, box);
    registerControlParameter (&box, parameterId);
}

void VeskSamplerAudioProcessorEditor::addToggleButton (juce::Button& button, juce::Label& label, const juce::String& parameterId,
                                                       std::unique_ptr<ButtonAttachment>& slot, juce::Colour onColour,
                                                       std::function<void()> onClick)
{
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonOnColourId, onColour);
    button.setColour (VeskLookAndFeel::accentColourId, Palette::dimText);
    addAndMakeVisible (button);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (juce::Font (11.0f, juce::Font::bold));
    addAndMakeVisible (label);
    // An older attachment lets go of the button before the new one binds to it.
    slot.reset();
    slot = std::make_unique<ButtonAttachment> (processor.parameters, parameterId, button);
    registerControlParameter (&button, parameterId);
    // Set last, so that bringing the button to the parameter's current value while the attachment
    // is built cannot run the handler. An empty function is allowed, as JUCE checks it before
    // calling.
    button.onClick = std::move (onClick);
}

// The table holds modes 0 to 31 once each, giving the unique ids 1 to 32. Items are appended
// without clearing the box, so a second call would add each id again.
void VeskSamplerAudioProcessorEditor::fillScaleBox()
{
    // Headings group the modes; an item's id is its mode + 1, so ids do not follow the list.
    static const struct
    {
        const char* text;
        int mode; // -1: a heading
    } entries[] = {
        { "Standard Western Keys", -1 }, { "Major (Ionian)", 0 }, { "Natural Minor (Aeolian)", 1 },
        { "Harmonic Minor", 7 }, { "Melodic Minor", 8 },
        { "Seven Diatonic Modes", -1 }, { "Dorian (Minor w/ #6)", 2 }, { "Phrygian (Minor w/ b2)", 3 },
        { "Lydian (Major w/ #4)", 4 }, { "Mixolydian (Major w/ b7)", 5 }, { "Locrian (Dim. w/ b2 & b5)", 6 },
        { "Common Advanced Modes", -1 }, { "Dorian b2 (Melodic Minor)", 9 }, { "Lydian Dominant (Melodic Minor)", 10 },
        { "Altered Scale (Super Locrian)", 11 }, { "Phrygian Dominant (Harmonic Minor)", 12 },
        { "Double Harmonic (Byzantine)", 13 },
        { "Melodic Minor Modes", -1 }, { "Lydian Augmented (Melodic Minor)", 14 }, { "Mixolydian b6 (Melodic Minor)", 15 },
        { "Half-Diminished (Melodic Minor)", 16 },
        { "Harmonic Minor Modes", -1 }, { "Locrian Natural 6 (Harmonic Minor)", 17 },
        { "Ionian Augmented (Harmonic Minor)", 18 }, { "Ukrainian Dorian (Harmonic Minor)", 19 },
        { "Lydian Sharp 2 (Harmonic Minor)", 20 }, { "Ultra Locrian (Harmonic Minor)", 21 },
        { "Pentatonic & Blues", -1 }, { "Major Pentatonic", 27 }, { "Minor Pentatonic", 28 }, { "Blues Scale", 29 },
        { "Symmetric Scales", -1 }, { "Whole Tone", 24 }, { "Whole-Half Diminished", 25 }, { "Half-Whole Diminished", 26 },
        { "World & Exotic Scales", -1 }, { "Harmonic Major", 22 }, { "Hungarian Minor (Gypsy)", 23 },
        { "Hirajoshi (Japanese)", 30 }, { "In Sen (Japanese)", 31 },
    };
    for (const auto& e : entries)
    {
        // A heading gets no id and cannot be picked. Major Pentatonic, mode 27, gets id 28
        // although it stands before Whole Tone, mode 24 and id 25, so the mode must be read back
        // as the selected id minus 1, not from the list index.
        if (e.mode < 0)
            scaleBox.addSectionHeading (e.text);
        else
            scaleBox.addItem (e.text, e.mode + 1);
    }
}

void VeskSamplerAudioProcessorEditor::scheduleMidiReimport()
{
    // The new quantise, triplet and melody options apply once the selected MIDI part's file is
    // read again, a moment after the change.
    midiReimportCall.start (400, [this]
    {
        // Read when the delayed call runs, not when the option changed, so the re-import concerns
        // whichever part is selected by then.
        const auto index = processor.getSelectedPartIndex();
        if (partViewForPart (index) != 1)
            return;
        const juce::File file (processor.getEngine().getImportedMidiPath (index));
        // A part without an imported path, or whose file has since been moved or deleted, is left
        // as it is, with no message.
        if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
            return;
        // The import reports back later; the window may be gone by then.
        juce::Component::SafePointer<VeskSamplerAudioProcessorEditor> safe (this);
        // The outcome arguments are unnamed because they are not used: the selector and status
        // label are refreshed after a failed import just as after a successful one.
        processor.loadImportedMidiAsync (file, [safe] (bool, const juce::String&, const juce::String&, int, bool)
        {
            if (safe == nullptr)
                return;
            safe->refreshPartSelector();
            safe->updateInstrumentStatusLabel();
        });
    });
}

// Sets up the controls group by group, and the order matters in three ways: children added later
// lie above earlier ones, handlers that choose between two knobs run after both are added, and
// fonts set here must follow the helper that sets its own.
void VeskSamplerAudioProcessorEditor::buildKnobs()
{
    // Centre and bottom: the envelope arcs, filter knobs with their rings, master gain on top.
    addArcKnob (attackKnob, "attack", "Attack", amber, true, true);
    addArcKnob (decayKnob, "decay", "Decay", gold, true, false);
    addArcKnob (sustainKnob, "sustain", "Sustain", green, false, true);
    addArcKnob (releaseKnob, "release", "Release", amber, false, false);
    // Added but left hidden, unlike addAndMakeVisible, until other code shows it.
    addChildComponent (envelopeValueBubble);
    addTickKnob (cutoffKnob, "generativeFilterCutoff", "Cutoff Freq");
    addTickKnob (resonanceKnob, "generativeFilterResonance", "Resonance");
    // The entries hold references to the editor's members, so filling r.slot in the loop stores
    // the attachment in the member itself, which outlives this local table.
    const struct
    {
        AutomationChanceRingSlider& ring;
        TickKnobControl& knob;
        RingDisplay& display;
        std::unique_ptr<SliderAttachment>& slot;
        const char* id;
        const char* tooltip;
        AutomationTarget target;
    } filterRings[] = {
        { cutoffChanceRing, cutoffKnob, cutoffRingDisplay, cutoffChanceAttachment, "generativeFilterCutoffAutomationChance",
          "Automation % - how often a recorded Cutoff sweep fires", AutomationTarget::Cutoff },
        { resonanceChanceRing, resonanceKnob, resonanceRingDisplay, resonanceChanceAttachment,
          "generativeFilterResonanceAutomationChance", "Automation % - how often a recorded Resonance sweep fires",
          AutomationTarget::Resonance },
    };
    for (auto& r : filterRings)
    {
        r.ring.setTooltip (r.tooltip);
        addAndMakeVisible (r.ring);
        r.slot = std::make_unique<SliderAttachment> (processor.parameters, r.id, r.ring);
        // Copied because r and the table are gone when the callbacks run. The ring can be captured
        // by reference, since that reference binds to the member slider and not to the table
        // entry.
        const auto target = r.target;
        r.ring.onEditAutomation = [this, target, &ring = r.ring] { showAutomationLaneEditor (target, ring); };
        r.ring.onResumeAutomation = [this, target] { processor.resumeAutomation (target); };
        wireRingDisplay (r.ring, r.knob, r.display);
    }
    addCircularKnob (masterGainKnob, "masterGain", "Gain", Palette::blueAccent, 48.0f);
    gainDownButton.onClick = [this] { nudgeMasterGain (-1.0f); };
    gainUpButton.onClick = [this] { nudgeMasterGain (1.0f); };
    addAndMakeVisible (gainDownButton);
    addAndMakeVisible (gainUpButton);
    addKnob (glideKnob, "glideTimeMs", "Glide", Palette::blueAccent);
    addKnob (tempoKnob, "generativeTempo", "BPM", Palette::blueAccent);

    // Generative Performance, the Runs knobs and Arrange.
    addKnob (restKnob, "generativeRest", "Rest %", orange);
    addKnob (articulationKnob, "generativeArticulation", "Articulation", orange);
    addKnob (microDelayKnob, "generativeMicroDelay", "Micro Delay", orange);
    addTickKnob (partVolumeKnob, "generativePartGain", "Volume");
    addTickKnob (partPanKnob, "generativePartPan", "Pan");
    // The ring's parameter id is not passed here, in contrast to the filter rings above; the
    // helper gets the automation target instead.
    addAutomationRing (partVolumeChanceRing, partVolumeKnob, AutomationTarget::Volume, partVolumeChanceAttachment,
                       partVolumeRingDisplay);
    addAutomationRing (partPanChanceRing, partPanKnob, AutomationTarget::Pan, partPanChanceAttachment, partPanRingDisplay);
    addVelocityRangeKnob (velocityRangeKnob, "generativeVelocityMin", "generativeVelocityMax", "Vel Range");
    addKnob (phraseLengthKnob, "generativePhraseLength", "Phrase Len", orange);
    addKnob (phraseLengthRangeKnob, "generativePhraseLengthRange", "Len Range", orange);
    addKnob (runChanceKnob, "generativeRunProbability", "Run Chance %", orange);
    addKnob (repeatGapKnob, "generativeRunRoundRobinCount", "Repeat Gap", orange);
    addKnob (enterAtMeasureKnob, "generativeArrangeEnter", "Enter At Measure", orange);
    addKnob (playForKnob, "generativeArrangeLength", "Play For (measures)", orange);
    addKnob (restForKnob, "generativeArrangeRest", "Rest For (measures)", orange);
    // Has to follow the addKnob calls, so that this font is the one that stays on the captions.
    for (auto* k : { &enterAtMeasureKnob, &playForKnob, &restForKnob })
        k->caption.setFont (juce::Font (12.0f, juce::Font::bold));
    keyScaleArrangementButton.onClick = [this] { showKeyScaleArrangementEditor(); };
    arrangementGridButton.onClick = [this] { showArrangementGrid(); };
    addAndMakeVisible (keyScaleArrangementButton);
    addAndMakeVisible (arrangementGridButton);
    keyScaleSummaryLabel.setFont (juce::Font (11.5f));
    keyScaleSummaryLabel.setColour (juce::Label::textColourId, Palette::dimText);
    keyScaleSummaryLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (keyScaleSummaryLabel);
    // The counter is copied into each lambda as it is created, so the buttons get 0 for
    // performance, 1 for runs, 2 for chords, 3 for look ahead and 4 for rules. Reordering the list
    // changes which section each button selects.
    int section = 0;
    for (auto* b : { &performanceSectionButton, &runsSectionButton, &chordsSectionButton, &lookAheadSectionButton,
                     &rulesSectionButton })
    {
        // A click does not flip the button's own state, so the orange on colour appears when code
        // sets the toggle state.
        b->setClickingTogglesState (false);
        b->setColour (juce::TextButton::buttonOnColourId, orange);
        b->onClick = [this, s = section++] { selectGenerativeSection (s); };
        addAndMakeVisible (*b);
    }
    addChildComponent (ruleTablePanel);

    // Chords and the Runs boxes.
    chordsButton.setClickingTogglesState (true);
    chordsButton.setColour (juce::TextButton::buttonOnColourId, orange);
    // Installed before the attachment, so later parameter changes update the caption too. It also
    // runs on hover and press, where setting the same text again changes nothing.
    chordsButton.onStateChange = [this]
    {
        chordsButton.setButtonText (chordsButton.getToggleState() ? "Chords: ON" : "Chords: OFF");
    };
    addAndMakeVisible (chordsButton);
    chordsAttachment = std::make_unique<ButtonAttachment> (processor.parameters, "generativeChordMode", chordsButton);
    registerControlParameter (&chordsButton, "generativeChordMode");
    // Needed for the first caption: if the parameter is off and the button already is too,
    // building the attachment changes no state and the handler would not have run.
    chordsButton.onStateChange();
    // The order is part of the binding, because the parameter picks by position: Triad is index 0
    // and Power index 10. Moving an entry would make existing settings show another chord type.
    addChoiceCombo (chordTypeBox, chordTypeLabel, "Chord Type", "generativeChordType", chordTypeAttachment,
                    { "Triad", "Root+5th", "7th", "Root+Octave Up", "Root+Octave Down", "Sus2", "Sus4", "6th", "Add9", "9th",
                      "Power", "Stacked 4ths", "Stacked 5ths", "11th", "13th" });
    addChoiceCombo (arpTypeBox, arpTypeLabel, "Arp Type", "generativeArpStyle", arpTypeAttachment, { "Strum", "Spread" });
    // With five entries a normalised value of 0.5 gives 0.5 * 4 = 2, which is "1 Measure". Adding
    // an entry without widening the parameter would shift that mapping.
    addChoiceCombo (holdLengthBox, holdLengthLabel, "Hold Length", "generativeChordRate", holdLengthAttachment,
                    { "1/4 Measure", "1/2 Measure", "1 Measure", "2 Measures", "4 Measures" });
    addChoiceCombo (voicingBox, voicingLabel, "Voicing", "generativeVoicing", voicingAttachment,
                    { "Close", "Drop 2", "Drop 3", "Open" });
    addKnob (arpChanceKnob, "generativeChordArpProbability", "Arp %", orange);
    addChoiceCombo (runNoteLengthBox, runNoteLengthLabel, "Note Length", "generativeRunNoteLength", runNoteLengthAttachment,
                    { "Quarter", "8th", "16th" });
    addToggleButton (randomLengthToggle, randomLengthLabel, "generativeRandomizeRunNoteLength", randomLengthAttachment,
                     orange, [this] { updatePanelVisibility(); });
    // Replaces the 11-point font that addToggleButton has just set, so it must come after that
    // call.
    randomLengthLabel.setFont (juce::Font (13.0f, juce::Font::bold));

    // MIDI.
    addKnob (midiPlayPercentKnob, "generativeMidiPlayPercent", "Play %", orange);
    addChoiceCombo (noteLengthQuantizeBox, snapToLabel, "Snap to", "generativeMidiNoteLengthQuantize",
                    noteLengthQuantizeAttachment, { "Off", "Quarter", "8th", "16th", "32nd" });
    // Assigned after the attachment has synced the box, so opening the editor does not schedule a
    // re-import. The two toggles below get the same protection from addToggleButton.
    noteLengthQuantizeBox.onChange = [this] { scheduleMidiReimport(); };
    addToggleButton (tripletsToggle, tripletsLabel, "generativeMidiSnapTriplets", tripletsAttachment, orange,
                     [this] { scheduleMidiReimport(); });
    addToggleButton (melodyOnlyToggle, melodyOnlyLabel, "generativeMidiMelodyOnly", melodyOnlyAttachment, orange,
                     [this] { scheduleMidiReimport(); });
    // The handler is empty, so changing this option does not schedule a re-import, in contrast to
    // quantise, triplets and melody only.
    addToggleButton (snapToScaleToggle, snapToScaleLabel, "generativeMidiSnapToScale", snapToScaleAttachment, orange, {});
    for (auto* l : { &tripletsLabel, &melodyOnlyLabel, &snapToScaleLabel })
        l->setFont (juce::Font (13.0f, juce::Font::bold));
    // Bound to the same parameter as partVolumeKnob, so the two knobs show and change one value.
    // Micro Delay and Pan below are shared in the same way, while velocity range and articulation
    // have MIDI ids of their own.
    addTickKnob (midiVolumeKnob, "generativePartGain", "Volume");
    addAutomationRing (midiVolumeChanceRing, midiVolumeKnob, AutomationTarget::Volume, midiVolumeChanceAttachment,
                       midiVolumeRingDisplay);
    addVelocityRangeKnob (midiVelocityRangeKnob, "generativeMidiVelocityMin", "generativeMidiVelocityMax", "Vel Range");
    addKnob (midiMicroDelayKnob, "generativeMicroDelay", "Micro Delay", orange);
    addKnob (midiArticulationKnob, "generativeMidiArticulation", "Articulation", orange);
    addTickKnob (midiPanKnob, "generativePartPan", "Pan");
    addAutomationRing (midiPanChanceRing, midiPanKnob, AutomationTarget::Pan, midiPanChanceAttachment, midiPanRingDisplay);
    // Numbering restarts for each group of buttons: here 0 is performance and 1 is melody, as
    // passed to selectMidiSection.
    section = 0;
    for (auto* b : { &midiPerformanceSectionButton, &midiMelodySectionButton })
    {
        b->setColour (juce::TextButton::buttonOnColourId, orange);
        b->onClick = [this, s = section++] { selectMidiSection (s); };
        addAndMakeVisible (*b);
    }

    // Drums and the hints.
    section = 0;
    // Pattern is 0 and mix is 1. These two start hidden, whereas the generative and MIDI section
    // buttons are added visible.
    for (auto* b : { &patternSectionButton, &mixSectionButton })
    {
        b->setColour (juce::TextButton::buttonOnColourId, orange);
        b->onClick = [this, s = section++] { selectDrumSection (s); };
        addChildComponent (*b);
    }
    addChildComponent (drumPatternPanel);
    // The hints start hidden too; only their look is set here.
    for (auto* hint : { &drumEmptyHint, &midiEmptyHint, &generativeEmptyHint })
    {
        hint->setJustificationType (juce::Justification::centred);
        hint->setFont (juce::Font (17.0f, juce::Font::bold));
        hint->setColour (juce::Label::textColourId, Palette::text);
        addChildComponent (*hint);
    }

    // Look Ahead and the pause boxes.
    lookAheadSyncButton.setClickingTogglesState (true);
    lookAheadSyncButton.setColour (juce::TextButton::buttonOnColourId, orange);
    // Works as for the chords button: the handler is in place before the attachment, and the
    // direct call further down sets the caption when the first sync changes nothing.
    lookAheadSyncButton.onStateChange = [this]
    {
        lookAheadSyncButton.setButtonText (lookAheadSyncButton.getToggleState() ? "Sync: ON" : "Sync: OFF");
    };
    addAndMakeVisible (lookAheadSyncButton);
    lookAheadSyncAttachment = std::make_unique<ButtonAttachment> (processor.parameters, "generativeLookAheadSync",
                                                                  lookAheadSyncButton);
    registerControlParameter (&lookAheadSyncButton, "generativeLookAheadSync");
    lookAheadSyncButton.onStateChange();
    addChoiceCombo (watchPartBox, watchPartLabel, "Watch Part #", "generativeLookAheadWatchPart", watchPartAttachment,
                    partNames (false));
    // Undoes the attachment made by addChoiceCombo. While attached, the label would be moved back
    // above the box each time the box moved.
    watchPartLabel.attachToComponent (nullptr, false); // placed by the layout beside the Mode label
    addChoiceCombo (lookAheadModeBox, lookAheadModeLabel, "Mode", "generativeLookAheadMode", lookAheadModeAttachment,
                    { "Harmonize", "Unison" });
    addChoiceCombo (lookAheadMeasuresBox, lookAheadMeasuresLabel, "Measures", "generativeLookAheadMeasures",
                    lookAheadMeasuresAttachment, { "1 Measure", "2 Measures", "4 Measures", "8 Measures" });
    addKnob (watchChanceKnob, "generativeLookAheadProbability", "Watch %", orange);
    // The three pause boxes share one parameter id, each with its own attachment, so a choice made
    // in one shows in the others. "None" is index 0 here, so Part 1 is index 1, whereas in the
    // watch box it is index 0.
    addChoiceCombo (generativePauseBox, generativePauseLabel, "Pause Part", "generativePauseTargetPart",
                    generativePauseAttachment, partNames (true));
    addChoiceCombo (midiPauseBox, midiPauseLabel, "Pause Part", "generativePauseTargetPart", midiPauseAttachment,
                    partNames (true));
    addChoiceCombo (drumPauseBox, drumPauseLabel, "Pause Part", "generativePauseTargetPart", drumPauseAttachment,
                    partNames (true));
    // These two calls run when the controls above are bound but the effect knobs below are not yet
    // added, so anything they do cannot count on those knobs being set up.
    refreshPartSelector();
    updatePanelVisibility();

    // Effect knobs; each swap handler runs once its knobs exist.
    addKnob (modRateKnob, "generativeChorusRate", "Mod Rate Freq", pink);
    addKnob (modDepthKnob, "generativeChorusDepth", "Mod Depth", pink);
    addKnob (modMixKnob, "generativeChorusMix", "Mod Mix %", pink);
    addKnob (delayTimeKnob, "generativeDelayTime", "Dly Time", Palette::purpleAccent);
    delayTypeChosen();
    addKnob (delayFeedbackKnob, "generativeDelayFeedback", "Dly Fdbk", Palette::purpleAccent);
    addKnob (delaySyncDivisionKnob, "generativeDelaySyncDivision", "Dly Time", Palette::purpleAccent);
    // delayTimeKnob and delaySyncDivisionKnob carry the same caption, "Dly Time". Calling the
    // handler by hand settles the pair for the current sync state without waiting for a click.
    delaySyncToggled();
    addKnob (modulationSyncDivisionKnob, "generativeChorusSyncDivision", "Mod Rate Freq", pink);
    // The same arrangement for the two knobs captioned "Mod Rate Freq": the rate knob was added
    // above, the division knob just now.
    modulationSyncToggled();
    addKnob (delayMixKnob, "generativeDelayMix", "Dly Mix %", Palette::purpleAccent);
    addKnob (reverbSizeKnob, "generativeReverbRoomSize", "Rvb Size", teal);
    addKnob (reverbDampingKnob, "generativeReverbDamping", "Rvb Damp %", teal);
    addKnob (reverbMixKnob, "generativeReverbMix", "Rvb Mix %", teal);

    // Comes after the last knob has been added, so a new knob belongs above this line.
    installKnobValueTexts();
    // Switches off the slider's reset on double-click, because two quick taps would otherwise
    // count as one and change the tempo. The 0.0 has no effect while the reset is off.
    tempoKnob.slider.setDoubleClickReturnValue (false, 0.0);
    // Passing false delivers mouse events on the slider itself, not on its child components. The
    // slider does not own the listener, which must therefore stay alive as long as it is
    // registered.
    tempoKnob.slider.addMouseListener (&tapTempoListener, false);
    tempoKnob.slider.setTooltip ("Tempo. Drag to set it, or click the knob in time to tap in a tempo.");
}
