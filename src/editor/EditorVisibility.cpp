// Which of the window's overlapping groups shows: the four tabs, their section sub-tabs, the hints
// that replace a tab's controls when the selected part is of another kind, the key/scale summary
// of the Arrange tab, and the knob swaps of the effect columns.

#include "editor/VeskSamplerAudioProcessorEditor.h"

#include "sampler/effects/DelayStage.h"

// Gives the parameter's current value in its own units rather than scaled to 0..1, which is why
// callers can cast it to a type index or compare it with 0.5 directly. The raw value is an atomic
// float, hence load(). An id the parameter tree does not know gives a null pointer, and the caller
// then gets 0.
float VeskSamplerAudioProcessorEditor::parameterValue (const juce::String& parameterId) const
{
    if (auto* value = processor.parameters.getRawParameterValue (parameterId))
        return value->load();
    return 0.0f;
}

juce::String VeskSamplerAudioProcessorEditor::partKindName (int kind)
{
    // A kind other than 1 or 2 reads as Generative, the same fallback refreshTabButtons uses when
    // it picks the shown tab.
    return kind == 1 ? "MIDI" : kind == 2 ? "Drum" : "Generative";
}

// Builds the text for one tab's hint but does not decide whether it shows: updatePanelVisibility
// sets all three texts each time, then hides the hint of a tab whose panel is up. With a Drum part
// selected, the MIDI tab's hint names the Drum tab, while the Drums tab's own text stays hidden
// behind its controls.
juce::String VeskSamplerAudioProcessorEditor::updateTabHint (int tabKind) const
{
    const auto selectedView = partViewForPart (processor.getSelectedPartIndex());
    if (processor.getPartCount() == 0 || selectedView == tabKind)
        return "No " + partKindName (tabKind) + " parts yet - use + Part to add one";
    const auto k = partKindName (selectedView);
    return "You have a " + k + " part selected\nSwitch to the " + k + " tab to edit it";
}

void VeskSamplerAudioProcessorEditor::selectTab (int tab)
{
    // Tab 3 is Arrange. It only raises arrangeView and leaves partView alone, so going from tab 1
    // to tab 3 keeps partView at 1. Code that asks which part tab shows must therefore test
    // arrangeView as well.
    if (tab == 3)
        arrangeView = true;
    else
    {
        arrangeView = false;
        partView = tab;
    }
    refreshTabButtons();
}

// Brings the tab row in line with arrangeView and partView, then the rest of the window. The
// toggle states are set without notification, so that lighting a button here does not act like a
// click and start another tab change.
void VeskSamplerAudioProcessorEditor::refreshTabButtons()
{
    generativeTabButton.setToggleState (! arrangeView && partView == 0, juce::dontSendNotification);
    midiTabButton.setToggleState (! arrangeView && partView == 1, juce::dontSendNotification);
    drumsTabButton.setToggleState (! arrangeView && partView == 2, juce::dontSendNotification);
    arrangeTabButton.setToggleState (arrangeView, juce::dontSendNotification);

    // The shown tab's folder shape overlaps its neighbours.
    auto& shown = arrangeView ? arrangeTabButton : partView == 1 ? midiTabButton : partView == 2 ? drumsTabButton : generativeTabButton;
    // False raises the button without giving it the keyboard focus.
    shown.toFront (false);

    refreshPartSelector();
    // Comes last and asks the processor for the selected part afresh, so it works from whatever
    // selection stands after the part selector was refreshed.
    updatePanelVisibility();
}

// Sections run 0 Performance, 1 Runs, 2 Chords, 3 Look-ahead, 4 Rules. Each tab remembers its
// section in a field of its own, so leaving a tab and coming back shows the section left there. An
// index outside the five would show the section buttons with none lit and no controls below them.
void VeskSamplerAudioProcessorEditor::selectGenerativeSection (int section)
{
    generativeSection = section;
    updatePanelVisibility();
}

void VeskSamplerAudioProcessorEditor::selectMidiSection (int section)
{
    // 0 is Performance and 1 is Melody.
    midiSection = section;
    updatePanelVisibility();
}

void VeskSamplerAudioProcessorEditor::selectDrumSection (int section)
{
    // 0 is Pattern and 1 is Mix, which borrows most of the Generative tab's Performance knobs.
    drumSection = section;
    updatePanelVisibility();
}

// Works out every visibility here from arrangeView, partView, the section fields and the
// processor's selection, with nothing carried over from the last call. It can therefore run after
// any change to one of them, and must run for that change to be seen. Each flag narrows the one
// before it: tab, then panel, then section.
void VeskSamplerAudioProcessorEditor::updatePanelVisibility()
{
    const auto n = processor.getPartCount();
    const auto s = processor.getSelectedPartIndex();
    // The selected index may lie outside the parts, so it is checked before it is used to look up
    // a kind. Without a valid part, kind falls back to 0, which looks like Generative; tests on
    // kind need valid beside them where that matters.
    const auto valid = s >= 0 && s < n;
    const auto kind = valid ? partViewForPart (s) : 0; // 0 Generative, 1 MIDI, 2 Drum

    // 1, 2
    const auto onGenerative = ! arrangeView && partView == 0;
    const auto onMidi = ! arrangeView && partView == 1;
    const auto onDrums = ! arrangeView && partView == 2;
    generativeEmptyHint.setText (updateTabHint (0), juce::dontSendNotification);
    midiEmptyHint.setText (updateTabHint (1), juce::dontSendNotification);
    drumEmptyHint.setText (updateTabHint (2), juce::dontSendNotification);

    // 3, 4
    const auto genPanel = onGenerative && n > 0 && (! valid || kind == 0);
    const auto drumPanel = onDrums && n > 0 && valid && kind == 2;
    const auto pattern = drumPanel && drumSection == 0;
    const auto mix = drumPanel && drumSection == 1;
    patternSectionButton.setVisible (drumPanel);
    mixSectionButton.setVisible (drumPanel);
    patternSectionButton.setToggleState (pattern, juce::dontSendNotification);
    mixSectionButton.setToggleState (mix, juce::dontSendNotification);
    drumPatternPanel.setVisible (pattern);
    // The pattern is read from the part only while it shows, but then on every call, so a newly
    // selected Drum part replaces the previous one's pattern.
    if (pattern)
        drumPatternPanel.refreshFromPart();
    drumPauseBox.setVisible (mix);
    drumPauseLabel.setVisible (mix);
    // Hint and panel exclude each other: on the Drums tab exactly one of them shows, and on other
    // tabs neither.
    drumEmptyHint.setVisible (onDrums && ! drumPanel);

    // 5
    const auto perf = genPanel && generativeSection == 0;
    const auto runs = genPanel && generativeSection == 1;
    const auto chords = genPanel && generativeSection == 2;
    const auto look = genPanel && generativeSection == 3;
    const auto rules = genPanel && generativeSection == 4;
    const std::pair<juce::Button*, bool> sections[] = { { &performanceSectionButton, perf }, { &runsSectionButton, runs },
                                                        { &chordsSectionButton, chords }, { &lookAheadSectionButton, look },
                                                        { &rulesSectionButton, rules } };
    // All five buttons show together with the panel, while at most one is lit.
    for (auto& [button, on] : sections)
    {
        button->setVisible (genPanel);
        button->setToggleState (on, juce::dontSendNotification);
    }
    ruleTablePanel.setVisible (rules);
    if (rules) ruleTablePanel.refreshFromPart();

    auto show = [] (bool visible, std::initializer_list<juce::Component*> components)
    {
        for (auto* c : components)
            c->setVisible (visible);
    };

    // 6, 7
    const auto arrangeKnobs = arrangeView && n > 0;
    show (arrangeKnobs, { &enterAtMeasureKnob.slider, &enterAtMeasureKnob.caption, &playForKnob.slider, &playForKnob.caption,
                          &restForKnob.slider, &restForKnob.caption });
    show (arrangeView, { &keyScaleArrangementButton, &arrangementGridButton, &keyScaleSummaryLabel });
    if (arrangeView)
        keyScaleSummaryLabel.setText (keyScaleSummaryText(), juce::dontSendNotification);
    generativeEmptyHint.setVisible (onGenerative && ! genPanel);

    // 8: the Performance group, shared with the Drums Mix section
    show (perf || mix, { &restKnob.slider, &restKnob.caption, &microDelayKnob.slider, &microDelayKnob.caption,
                         &partVolumeKnob.slider, &partVolumeKnob.caption, &partPanKnob.slider, &partPanKnob.caption,
                         &partVolumeChanceRing, &partPanChanceRing, &velocityRangeKnob, &velocityRangeKnob.caption });
    // Articulation is left out of the shared group above, as the Drums Mix section does not show
    // it. Controls used by two sections need one call with both conditions joined: with two calls,
    // the second would hide what the first had shown.
    show (perf, { &articulationKnob.slider, &articulationKnob.caption });

    // 9 .. 11
    show (runs, { &phraseLengthKnob.slider, &phraseLengthKnob.caption, &phraseLengthRangeKnob.slider,
                  &phraseLengthRangeKnob.caption, &runChanceKnob.slider, &runChanceKnob.caption, &repeatGapKnob.slider,
                  &repeatGapKnob.caption, &runNoteLengthBox, &runNoteLengthLabel, &randomLengthToggle, &randomLengthLabel });
    // A switch parameter is stored as a float, so below 0.5 means off. The fixed length stays
    // visible but greyed out while lengths are random.
    runNoteLengthBox.setEnabled (parameterValue ("generativeRandomizeRunNoteLength") < 0.5f);
    show (chords, { &chordsButton, &chordTypeBox, &chordTypeLabel, &arpTypeBox, &arpTypeLabel, &holdLengthBox,
                    &holdLengthLabel, &voicingBox, &voicingLabel, &arpChanceKnob.slider, &arpChanceKnob.caption });
    show (look, { &watchPartLabel, &watchPartBox, &lookAheadModeBox, &lookAheadModeLabel, &lookAheadSyncButton,
                  &lookAheadMeasuresBox, &lookAheadMeasuresLabel, &watchChanceKnob.slider, &watchChanceKnob.caption,
                  &generativePauseBox, &generativePauseLabel });

    // 12
    const auto midiPanel = onMidi && valid && kind == 1;
    const auto midiPerf = midiPanel && midiSection == 0;
    const auto melody = midiPanel && midiSection == 1;
    midiPerformanceSectionButton.setVisible (midiPanel);
    midiMelodySectionButton.setVisible (midiPanel);
    midiPerformanceSectionButton.setToggleState (midiPerf, juce::dontSendNotification);
    midiMelodySectionButton.setToggleState (melody, juce::dontSendNotification);
    show (midiPerf, { &midiPlayPercentKnob.slider, &midiPlayPercentKnob.caption, &midiMicroDelayKnob.slider,
                      &midiMicroDelayKnob.caption, &midiArticulationKnob.slider, &midiArticulationKnob.caption,
                      &midiVolumeKnob.slider, &midiVolumeKnob.caption, &midiPanKnob.slider, &midiPanKnob.caption,
                      &midiVolumeChanceRing, &midiPanChanceRing, &midiVelocityRangeKnob, &midiVelocityRangeKnob.caption });
    show (melody, { &melodyOnlyToggle, &melodyOnlyLabel, &noteLengthQuantizeBox, &snapToLabel, &tripletsToggle,
                    &tripletsLabel, &snapToScaleToggle, &snapToScaleLabel, &midiPauseBox, &midiPauseLabel });
    midiEmptyHint.setVisible (onMidi && ! midiPanel);

    // 13
    midiFileStatusLabel.setVisible (valid && kind == 1);
}

// Sums up the schedule in one line. One enabled change with the inner loop on and end 1 gives "1
// change, repeats, then loops"; three changes with the schedule off give "3 changes, OFF".
juce::String VeskSamplerAudioProcessorEditor::keyScaleSummaryText() const
{
    const auto& engine = processor.getEngine();
    // The template is optional, so it must be tested before it is dereferenced below.
    if (! engine.tmpl.has_value() || engine.tmpl->keyScaleChanges.empty())
        return "No changes - one Key/Scale for the whole song";
    const auto& t = *engine.tmpl;
    const auto count = (int) t.keyScaleChanges.size();
    const juce::String n (count);
    if (! t.keyScaleScheduleEnabled)
        return n + (count == 1 ? " change, OFF" : " changes, OFF");
    // Any end value other than 1 or 2 reads as holding.
    const auto end = t.keyScaleScheduleEnd == 1 ? "loops" : t.keyScaleScheduleEnd == 2 ? "ends" : "holds";
    return n + (count == 1 ? " change, " : " changes, ") + (t.keyScaleInnerLoopEnabled ? "repeats, then " : "") + end;
}

void VeskSamplerAudioProcessorEditor::delayTypeChosen()
{
    // Only the knob takes the type's range: the parameter keeps the range hosts know it by, so
    // that automation, caches and other threads read one meaning. A value outside the type's range
    // is pulled in as one gesture; otherwise nothing is written.
    auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (processor.parameters.getParameter ("generativeDelayTime"));
    // Null when the id is unknown or the parameter is not a float one; the knob then keeps its
    // range.
    if (parameter == nullptr)
        return;
    const auto range = delayTimeRangeForType ((int) parameterValue ("generativeDelayType"));
    // The interval of 0 means no snapping. The skew of 0.3 gives low values more travel: the
    // middle of the knob lies about a tenth of the way up the range, as 0.5 to the power 1/0.3 is
    // roughly 0.1.
    juce::NormalisableRange<double> knobRange (range.getStart(), range.getEnd(), 0.0, 0.3);
    delayTimeKnob.slider.setNormalisableRange (knobRange);
    const auto value = parameter->get();
    const auto clamped = juce::jlimit (range.getStart(), range.getEnd(), value);
    // An exact comparison is enough, since jlimit hands back an in-range value unchanged.
    if (clamped != value)
    {
        parameter->beginChangeGesture();
        // The host takes 0..1 values, scaled by the parameter's own range and not by the knob's
        // narrower one.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (clamped));
        parameter->endChangeGesture();
    }
    // Set after the range, so the value is placed on the new scale, and read back from the
    // parameter to show what it really holds. No notification, or the knob would write the value
    // again.
    delayTimeKnob.slider.setValue (parameter->get(), juce::dontSendNotification);
}

namespace
{
// A sync toggle shows the division knob in place of the free one, caption and all.
template <typename Free, typename Division>
void showSyncedKnob (Free& free, Division& division, bool synced)
{
    free.slider.setVisible (! synced);
    free.caption.setVisible (! synced);
    division.slider.setVisible (synced);
    division.caption.setVisible (synced);
}
} // namespace

void VeskSamplerAudioProcessorEditor::delaySyncToggled()
{
    // Reads the button rather than the parameter, so the toggle must already have its new state
    // when this runs.
    showSyncedKnob (delayTimeKnob, delaySyncDivisionKnob, delaySyncToggle.getToggleState());
}

void VeskSamplerAudioProcessorEditor::modulationSyncToggled()
{
    showSyncedKnob (modRateKnob, modulationSyncDivisionKnob, modulationSyncToggle.getToggleState());
}
