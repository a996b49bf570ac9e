// The window's timers (the poll and the knob animation) and the header's own actions: play and
// stop, MIDI learn, master FX, the gain nudge, tap tempo and the knobs' value texts.

#include "editor/VeskSamplerAudioProcessorEditor.h"

#include "control/ExternalControlMappings.h"
#include "editor/KnobAnimation.h"
#include "editor/KnobValueTexts.h"
#include "editor/QueuedInputDispatcher.h"
#include "editor/tools/LaneTurnOff.h"
#include "processor/HostTransport.h"

#include <cmath>
#include <set>
#include <utility>

namespace
{
// Gives the parameter's value in its own units, not the 0 to 1 form a host uses. An unknown id
// gives nullopt rather than 0, so a caller can tell a missing parameter from one that stands at
// zero and keep its own default.
std::optional<float> plainValue (const juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    if (auto* raw = tree.getRawParameterValue (id))
        return raw->load();
    return std::nullopt;
}

// Sets a parameter to a plain value through the host.
void setPlainNotifyingHost (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float value)
{
    // The host form of a parameter runs from 0 to 1, so the plain value is converted first: in a
    // linear range from 0 to 10, a 5 goes out as 0.5. An unknown id does nothing.
    if (auto* parameter = tree.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

//==================================================================================================
// Transport and header switches.

void VeskSamplerAudioProcessorEditor::playStopClicked()
{
    // The button has toggled itself: its state is the request.
    const auto start = playStopButton.getToggleState();
    processor.setPlaying (start);
    // The keys played last fade out on the keyboard instead of vanishing.
    if (! start)
        keyboard.collectTriggeredNotes();
}

void VeskSamplerAudioProcessorEditor::midiLearnToggled()
{
    // Switching learning off also drops a pending target.
    processor.getExternalControlMappings().setLearnEnabled (midiLearnButton.getToggleState());
}

void VeskSamplerAudioProcessorEditor::masterFxClicked()
{
    // The new state is the opposite of what the processor holds, not of what the button shows. The
    // button is then set from the processor, so the two agree even if the button had toggled
    // itself on the click.
    processor.setMasterFxEditing (! processor.isMasterFxEditing());
    syncMasterFxButton();
    applyPartColour();
}

void VeskSamplerAudioProcessorEditor::syncMasterFxButton()
{
    // Set silently, because a notification could run the click handler again and flip the mode
    // straight back.
    masterFxButton.setToggleState (processor.isMasterFxEditing(), juce::dontSendNotification);
}

void VeskSamplerAudioProcessorEditor::nudgeMasterGain (float stepDb)
{
    // The cast gives null for an unknown id as well, so the one check below covers a missing
    // parameter.
    auto* gain = dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter ("masterGain"));
    if (gain == nullptr)
        return;

    // Each click is one step and one gesture, for the host and the undo history alike.
    const auto& range = gain->getNormalisableRange();
    // getValue is in the 0 to 1 form while the step is in the parameter's own units, so the sum is
    // made after converting. In a range that ends at 6, a value of 5.5 and a step of 1 give 6.5,
    // which the next line brings back to 6. At the limit a click still sends its gesture, with the
    // value unchanged.
    const auto v = gain->convertFrom0to1 (gain->getValue()) + stepDb;
    const auto clamped = v < range.start ? range.start : std::min (v, range.end);
    gain->beginChangeGesture();
    gain->setValueNotifyingHost (gain->convertTo0to1 (clamped));
    gain->endChangeGesture();
}

void VeskSamplerAudioProcessorEditor::showTempoBlinkMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Blink to tempo", true, processor.isTempoBlinkOn());
    // The answer can arrive after the window has closed, so the callback holds a SafePointer,
    // which turns null when the editor is deleted, instead of this.
    dialogSeam.showMenu (menu, juce::PopupMenu::Options().withTargetComponent (&metronomeButton),
                         [safe = juce::Component::SafePointer<VeskSamplerAudioProcessorEditor> (this)] (int result)
    {
        // A menu dismissed without a choice answers 0 and changes nothing. The switch is read
        // again here, so the choice flips the state of that moment and not the one ticked when the
        // menu opened.
        if (safe != nullptr && result == 1)
            safe->processor.setTempoBlink (! safe->processor.isTempoBlinkOn());
    });
}

bool VeskSamplerAudioProcessorEditor::followingHostTempo() const
{
    // The same question to the transport fills followingHostTempo in pollRead, so this answer and
    // the poll's rest on one source.
    return processor.getHostTransport().isHostTempoUsed();
}

void VeskSamplerAudioProcessorEditor::tapTempoClicked()
{
    tapTempoGesture.tap();
}

void VeskSamplerAudioProcessorEditor::TapTempoListener::mouseUp (const juce::MouseEvent& e)
{
    // The gesture class decides what counts as a tap, so the rule stays in one place and a release
    // it rejects never reaches the tempo.
    if (TapTempoGesture::isTap (e))
        editor->tapTempoClicked();
}

void VeskSamplerAudioProcessorEditor::AutomationRightClickListener::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown() || e.eventComponent == nullptr)
        return;
    // The lookup uses the very component that took the press. One that has no entry of its own in
    // targets shows no menu, even if its parent has one.
    if (const auto entry = targets.find (e.eventComponent); entry != targets.end())
        editor->showControlMenu (*e.eventComponent, entry->second);
}

//==================================================================================================
// The frame.

bool VeskSamplerAudioProcessorEditor::SlowerPass::due (double now) noexcept
{
    // Half a frame early counts: a pass of 66 ms runs every second frame, not every third.
    if (now - last < periodMs - frameMs / 2.0)
        return false;
    // The time kept is that of this pass, not the time it was due, so a late pass is not followed
    // by a quick one to catch up. A refused call leaves it alone, which lets the wait add up: with
    // 33 ms frames and a 66 ms period the limit is 49.5 ms, so the frame at 33 is refused and the
    // one at 66 runs.
    last = now;
    return true;
}

void VeskSamplerAudioProcessorEditor::frameTick()
{
    // Keys and clicks that a reply from the display left in its queue reach the window too.
    vesk::QueuedInputDispatcher::dispatchQueued();
    // Comes after the queued input, so a press or release delivered just now is already known when
    // the knobs are checked for being held.
    animateKnobs();
    keyboard.updateLights();
    drumPatternPanel.timerCallback();
    // By the clock, not by a count of frames: a late frame is not made up, and a count would
    // slow the poll on a busy machine.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    // The slower passes share one reading of the clock but each keeps its own last time, so they
    // run at separate paces and one falling due does not delay another.
    if (rangeStripPass.due (now))
        partRangeStrip.refresh();
    if (ruleTablePass.due (now))
        ruleTablePanel.tick();
    // Last in the frame, so the poll reads the tempo knob after the animation has had its turn.
    if (pollPass.due (now))
        pollProcessor();
}

//==================================================================================================
// The poll.

void VeskSamplerAudioProcessorEditor::pollProcessor()
{
    // The poll works from the snapshot that pollRead takes and acts on the window through the
    // small pollShow, pollSelect and pollSet methods below. The keyboard is matched to the
    // selected part only afterwards.
    uiPoll.run();
    syncKeyboardToSelectedPart();
    hoverOnlyTooltips.check();
}

UiPoll::Reading VeskSamplerAudioProcessorEditor::pollRead()
{
    // The reading holds what the processor says next to what the window shows now, such as the
    // tempo knob's value, the meter box's id and the banner's text. That lets the two be compared
    // without asking the widgets again. Taking it changes nothing in the window or the parameters.
    UiPoll::Reading r;
    const auto& engine = processor.getEngine();
    const auto& transport = processor.getHostTransport();
    const auto selected = processor.getSelectedPartIndex();
    const auto count = processor.getPartCount();

    r.arrangeView = arrangeView;
    r.partView = partView;
    // The view that suits the selected part, beside partView, which is the one in use. A
    // difference between them shows that the part calls for another view.
    r.selectedPartView = partViewForPart (selected);

    // Names, mute and solo and the schedule change only on the message thread.
    auto& signature = r.signature;
    signature.selectedPart = selected;
    signature.partCount = count;
    // Set before the template check, so that without a template these two read as zero.
    signature.keyScaleChangeCount = 0;
    signature.scheduleEndMode = 0;
    if (engine.tmpl.has_value())
    {
        const auto& t = *engine.tmpl;
        // The count comes from the processor but indexes the template's list, so the template must
        // hold at least that many parts.
        for (int i = 0; i < count; ++i)
        {
            signature.addPartName (t.parts[(size_t) i].name);
            // The mute and solo flags exist for flagCount parts only. A part beyond that enters
            // the signature by name alone, which keeps the index inside the arrays.
            if (i < GenerativeEngine::flagCount)
                signature.addMuteSolo (i, engine.partMuted[(size_t) i], engine.partSoloed[(size_t) i]);
        }
        signature.keyScaleChangeCount = (int) t.keyScaleChanges.size();
        signature.scheduleEndMode = t.keyScaleScheduleEnd;
        signature.scheduleEnabled = t.keyScaleScheduleEnabled;
        signature.innerLoopEnabled = t.keyScaleInnerLoopEnabled;
        // A schedule that is switched on but has no changes counts as off. updateMeasureCounter
        // applies the same pair of conditions.
        r.keyScheduleOn = t.keyScaleScheduleEnabled && ! t.keyScaleChanges.empty();
    }

    r.playing = processor.isPlaying();

    r.followingHostTempo = transport.isHostTempoUsed();
    r.hostTempo = transport.getLastHostTempo();
    // If the parameter is not found, the field keeps the default the Reading started with. The
    // meter, key root and mode below are read the same way.
    if (const auto tempo = plainValue (processor.parameters, "generativeTempo"))
        r.tempoParameter = *tempo;
    r.tempoKnobValue = tempoKnob.slider.getValue();

    r.followingHostMeter = transport.isHostMeterValid();
    r.hostNumerator = transport.getHostNumerator();
    r.hostDenominator = transport.getHostDenominator();
    // The parameter's raw value is a float even when it stands for a whole number, so 4.0 is
    // stored as 4; the cast would drop any fraction.
    if (const auto meter = plainValue (processor.parameters, "generativeMeter"))
        r.meterParameter = (int) *meter;
    r.meterBoxId = meterBox.getSelectedId();

    // The engine's current key and mode are taken as well as the parameters' values further down,
    // since they are held in separate places and can differ.
    r.engineKey = engine.currentKey();
    r.engineMode = engine.currentMode();
    if (const auto root = plainValue (processor.parameters, "generativeKeyRoot"))
        r.keyRootParameter = (int) *root;
    if (const auto mode = plainValue (processor.parameters, "generativeKeyMode"))
        r.keyModeParameter = (int) *mode;
    r.scaleBoxId = scaleBox.getSelectedId();

    r.nonFiniteReport = processor.nonFiniteReport();
    r.nonFiniteShown = nonFiniteLabel.getText();
    r.nonFiniteVisible = nonFiniteLabel.isVisible();

    auto& mappings = processor.getExternalControlMappings();
    r.learnActive = mappings.isLearnEnabled();
    // The target and its name are looked up only while learning is on. Otherwise both keep their
    // defaults, and an old target cannot get into the reading.
    if (r.learnActive)
    {
        r.learnTarget = mappings.getLearnParamID();
        // A target that matches no parameter leaves the name at its default. A name that is found
        // is asked for in at most 64 characters.
        if (auto* parameter = processor.parameters.getParameter (r.learnTarget))
            r.learnTargetName = parameter->getName (64);
    }
    r.bannerText = midiLearnBanner.getText();
    r.bannerVisible = midiLearnBanner.isVisible();
    return r;
}

void VeskSamplerAudioProcessorEditor::pollKeyboardFocus()
{
    // The standalone window keeps the keys (Space and the shortcuts) after a click on its frame,
    // but takes them only while it is the active window: never from another program or a dialog.
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone || ! isShowing())
        return;
    // The top-level component has no peer until it is on the desktop, so both pointers are checked
    // before asking whether the system gives this window the focus.
    auto* top = getTopLevelComponent();
    auto* peer = top != nullptr ? top->getPeer() : nullptr;
    if (peer == nullptr || ! peer->isFocused())
        return;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // The keys are taken only when no component has them or when the top window itself does. A
    // text field being typed in, or any other focused control, keeps them.
    if (focused == nullptr || focused == top)
        grabKeyboardFocus();
}

void VeskSamplerAudioProcessorEditor::pollShowPartView (int view)
{
    // The new view is stored before the tabs are refreshed, and the next pollRead reports it as
    // the one in use.
    partView = view;
    refreshTabButtons();
}

void VeskSamplerAudioProcessorEditor::pollRebuildPartRow()
{
    // The selector is brought up to date with the parts before the panels are shown or hidden.
    refreshPartSelector();
    updatePanelVisibility();
}

void VeskSamplerAudioProcessorEditor::pollShowPlaying (bool playing)
{
    // Silent, so a state that comes from the processor only changes the button's look. It is not
    // taken for a click and does not start or stop playback again.
    playStopButton.setToggleState (playing, juce::dontSendNotification);
}

void VeskSamplerAudioProcessorEditor::pollShowTempo (double bpm)
{
    // The knob's listeners hear nothing of this, so a tempo shown here is not written to the tempo
    // parameter, which keeps its own value.
    tempoKnob.slider.setValue (bpm, juce::dontSendNotification);
}

void VeskSamplerAudioProcessorEditor::pollShowTempoFollowing (bool following)
{
    // While the host sets the tempo the knob is disabled, so it cannot be dragged away from the
    // value on show; the tooltip gives the reason.
    tempoKnob.slider.setEnabled (! following);
    tempoKnob.slider.setTooltip (following ? UiPoll::followingTempoTooltip : "");
}

void VeskSamplerAudioProcessorEditor::pollSelectMeterItem (int id)
{
    meterBox.setSelectedId (id, juce::dontSendNotification);
}

void VeskSamplerAudioProcessorEditor::pollShowMeterFollowing (bool following)
{
    meterBox.setEnabled (! following);
    // Unlike the tempo knob, the meter box has a tooltip of its own to go back to when it stops
    // following.
    meterBox.setTooltip (following ? UiPoll::followingMeterTooltip : UiPoll::meterTooltip);
}

void VeskSamplerAudioProcessorEditor::pollSetKeyRootParameter (int root)
{
    // This one does write the parameter, through the host, where the pollShow methods only change
    // the picture. The next poll reads the value back as keyRootParameter.
    setPlainNotifyingHost (processor.parameters, "generativeKeyRoot", (float) root);
}

void VeskSamplerAudioProcessorEditor::pollSetKeyModeParameter (int mode)
{
    setPlainNotifyingHost (processor.parameters, "generativeKeyMode", (float) mode);
}

void VeskSamplerAudioProcessorEditor::pollSelectScaleItem (int id)
{
    // Selected without a notification, so showing a scale is not treated as the user picking one.
    scaleBox.setSelectedId (id, juce::dontSendNotification);
}

void VeskSamplerAudioProcessorEditor::pollShowNonFinite (const juce::String& text, bool visible)
{
    nonFiniteLabel.setText (text, juce::dontSendNotification);
    nonFiniteLabel.setVisible (visible);
}

void VeskSamplerAudioProcessorEditor::pollShowLearnBanner (const juce::String& text, bool visible)
{
    midiLearnBanner.setText (text, juce::dontSendNotification);
    midiLearnBanner.setVisible (visible);
}

//==================================================================================================
// The animation.

void VeskSamplerAudioProcessorEditor::animateKnobs()
{
    updateTempoBlink();

    const auto selected = processor.getSelectedPartIndex();
    const auto& engine = processor.getEngine();
    // Turns the engine's yes-or-no answer with an output argument into an optional. The value
    // counts only when laneValue returns true; otherwise the 0 it started with must not be
    // mistaken for a recorded value.
    const auto lane = [&] (AutomationTarget target) -> std::optional<float>
    {
        float value = 0.0f;
        if (engine.laneValue (selected, (int) target, value))
            return value;
        return std::nullopt;
    };

    showAutomatedKnobValue (processor.parameters, "generativeFilterCutoff", lane (AutomationTarget::Cutoff), cutoffKnob.slider);
    showAutomatedKnobValue (processor.parameters, "generativeFilterResonance", lane (AutomationTarget::Resonance),
                            resonanceKnob.slider);
    // Volume and pan each have two knobs for the same parameter, one of them on the MIDI side. The
    // lane is read once and given to both, so they show the same value in a frame.
    const auto volume = lane (AutomationTarget::Volume), pan = lane (AutomationTarget::Pan);
    for (auto* knob : { &partVolumeKnob.slider, &midiVolumeKnob.slider })
        showAutomatedKnobValue (processor.parameters, "generativePartGain", volume, *knob);
    for (auto* knob : { &partPanKnob.slider, &midiPanKnob.slider })
        showAutomatedKnobValue (processor.parameters, "generativePartPan", pan, *knob);

    // Uses the part index read at the top, so the rings and the knobs show the same part within
    // one frame.
    updateRingStatuses (selected);
    updateMeasureCounter();
    updateMetronomeFlash();
}

void VeskSamplerAudioProcessorEditor::showAutomatedKnobValue (juce::AudioProcessorValueTreeState& tree,
                                                             const juce::String& parameterId,
                                                             std::optional<float> automatedValue, juce::Slider& knob)
{
    // Automation moves only the picture: the engine applies the lane itself, so the parameter
    // is not written.
    const auto held = knob.isMouseButtonDown() || knob.getThumbBeingDragged() >= 0;
    // The choice is made from the lane's value if there is one, the parameter's plain value,
    // whether the user holds the knob, and where it stands now. An empty result leaves the knob
    // alone. A value is set silently, so the attachment does not pass it on to the parameter.
    if (const auto target = KnobAnimation::knobTarget (held, automatedValue, plainValue (tree, parameterId), knob.getValue()))
        knob.setValue (*target, juce::dontSendNotification);
}

void VeskSamplerAudioProcessorEditor::updateRingStatuses (int selectedPart)
{
    // The table holds pointers because components cannot be copied. Volume and pan appear twice,
    // once for each of their two rings.
    const std::pair<AutomationChanceRingSlider*, AutomationTarget> rings[] = {
        { &cutoffChanceRing, AutomationTarget::Cutoff },   { &resonanceChanceRing, AutomationTarget::Resonance },
        { &partVolumeChanceRing, AutomationTarget::Volume }, { &midiVolumeChanceRing, AutomationTarget::Volume },
        { &partPanChanceRing, AutomationTarget::Pan },     { &midiPanChanceRing, AutomationTarget::Pan }
    };
    for (auto& [ring, target] : rings)
    {
        const auto status = processor.getEngine().automationLaneStatus (selectedPart, (int) target);
        // This runs on every frame, so a ring is repainted only when its status differs from the
        // one it last drew.
        if (status != ring->laneStatus)
        {
            ring->laneStatus = status;
            ring->repaint();
        }
    }
}

void VeskSamplerAudioProcessorEditor::updateMeasureCounter()
{
    const auto& engine = processor.getEngine();
    KnobAnimation::MeasureInputs in;
    in.playing = processor.isPlaying();
    in.position = engine.playPosition();
    in.sampleRate = engine.sampleRate;
    in.tempo = engine.currentTempo();
    in.numerator = engine.currentMeterNumerator();
    in.denominator = engine.currentMeterDenominator();
    // A loop length is passed on only while playing with a schedule that is on, has changes and
    // has end mode 1. In all other cases loopLengthMeasures keeps its default.
    if (in.playing && engine.tmpl.has_value() && engine.tmpl->keyScaleScheduleEnabled && engine.tmpl->keyScaleScheduleEnd == 1
        && ! engine.tmpl->keyScaleChanges.empty())
    {
        double length = 0.0;
        // Called only for the length it writes into its second argument; the position it returns
        // is not used.
        engine.keyScaleSchedulePosition (in.position, length);
        in.loopLengthMeasures = length;
    }

    const auto count = KnobAnimation::measureCount (in);
    // Either number changing is enough for a repaint. In between, frames within the same measure
    // cost no drawing.
    if (count.measure != measureCounter.measure || count.loops != measureCounter.loopLength)
    {
        measureCounter.measure = count.measure;
        measureCounter.loopLength = count.loops;
        measureCounter.repaint();
    }
}

void VeskSamplerAudioProcessorEditor::updateMetronomeFlash()
{
    const auto& metronome = processor.getMetronome();
    // Without a pulse the button is not touched and keeps the level it was last given.
    if (const auto pulse = KnobAnimation::beatPulse (processor.isTempoBlinkOn(), metronome.getBlockStartCounter(),
                                                     metronome.getBeatLength(), metronome.getBeatsPerMeasure()))
        metronomeButton.setBeatPulse (pulse->level, pulse->accent);
}

//==================================================================================================
// The knobs' value texts and the cutoff and resonance rings' clear action.

void VeskSamplerAudioProcessorEditor::installKnobValueTexts()
{
    using KnobValueTexts::Kind;
    // fromUTF8 is needed because juce::String expects plain ASCII from an ordinary char literal.
    const juce::String infinity = juce::String::fromUTF8 ("\xe2\x88\x9e");
    // Each knob is paired with the kind of text it shows and, where needed, a wording to go with
    // it, such as a unit or OFF. The attachments must exist before this runs: a slider attachment
    // installs its own text functions when it is made and would replace these.
    const std::pair<juce::Slider*, KnobValueTexts::Format> formats[] = {
        { &reverbMixKnob.slider, { Kind::percent, {} } },
        { &reverbDampingKnob.slider, { Kind::percent, {} } },
        { &modMixKnob.slider, { Kind::percent, {} } },
        { &delayMixKnob.slider, { Kind::percent, {} } },
        { &restKnob.slider, { Kind::percent, {} } },
        { &runChanceKnob.slider, { Kind::percent, {} } },
        { &arpChanceKnob.slider, { Kind::percent, {} } },
        { &midiPlayPercentKnob.slider, { Kind::percent, {} } },
        { &midiArticulationKnob.slider, { Kind::percent, {} } },
        { &reverbSizeKnob.slider, { Kind::hundredths, {} } },
        { &modDepthKnob.slider, { Kind::hundredths, {} } },
        { &delayFeedbackKnob.slider, { Kind::hundredths, {} } },
        { &articulationKnob.slider, { Kind::hundredths, {} } },
        { &delayTimeKnob.slider, { Kind::whole, " ms" } },
        { &tempoKnob.slider, { Kind::whole, " BPM" } },
        { &phraseLengthKnob.slider, { Kind::whole, {} } },
        { &repeatGapKnob.slider, { Kind::whole, {} } },
        { &microDelayKnob.slider, { Kind::whole, " ms" } },
        { &midiMicroDelayKnob.slider, { Kind::whole, " ms" } },
        { &enterAtMeasureKnob.slider, { Kind::measures, {} } },
        { &playForKnob.slider, { Kind::measures, infinity } },
        { &restForKnob.slider, { Kind::measures, "OFF" } },
        { &delaySyncDivisionKnob.slider, { Kind::division, {} } },
        { &modulationSyncDivisionKnob.slider, { Kind::division, {} } },
        { &watchChanceKnob.slider, { Kind::lookAhead, {} } },
        { &modRateKnob.slider, { Kind::rate, {} } },
        { &cutoffKnob.slider, { Kind::cutoff, {} } },
        { &resonanceKnob.slider, { Kind::resonance, {} } },
        { &glideKnob.slider, { Kind::glide, {} } },
        { &masterGainKnob.slider, { Kind::gain, {} } },
        { &partVolumeKnob.slider, { Kind::gain, {} } },
        { &midiVolumeKnob.slider, { Kind::gain, {} } },
        { &partPanKnob.slider, { Kind::pan, {} } },
        { &midiPanKnob.slider, { Kind::pan, {} } },
    };

    // Remembers the sliders that get their reading from the table, so the guard further down
    // leaves them as they are. Division knobs are not entered, and so the guard still covers them.
    std::set<juce::Slider*> own;
    for (const auto& [knob, format] : formats)
    {
        // The format is copied into the function, since the function outlives the local table.
        knob->textFromValueFunction = [format = format] (double v) { return KnobValueTexts::textFromValue (format, v); };
        // A division is typed as the parameter reads it: its attachment's reading stays.
        if (format.kind != Kind::division)
        {
            own.insert (knob);
            // The knob's pointer is safe to keep because the function belongs to that same knob.
            // Its range is asked for at each call, so a range changed later is respected.
            knob->valueFromTextFunction = [format = format, knob = knob] (const juce::String& text)
            {
                return KnobValueTexts::valueFromText (format, text, knob->getRange());
            };
        }
        // Installing a function does not redraw the text; without this the box would show the old
        // wording until the value next changed.
        knob->updateText();
    }

    // The readings the attachments installed take "nan" for a number; it reads as 0 instead, like
    // text without a number.
    std::function<void (juce::Component&)> guard = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            // A slider with no reading of its own is passed over: wrapping an empty std::function
            // would throw on the first typed text.
            if (auto* slider = dynamic_cast<juce::Slider*> (child);
                slider != nullptr && slider->valueFromTextFunction != nullptr && own.count (slider) == 0)
            {
                // The old function is copied into the new one before the assignment replaces it.
                // The wrapper therefore calls the attachment's reading and not itself.
                slider->valueFromTextFunction = [read = slider->valueFromTextFunction, slider] (const juce::String& text)
                {
                    auto v = read (text);
                    if (std::isnan (v))
                        v = read ({});
                    return KnobValueTexts::finiteWithin (v, slider->getRange());
                };
            }
            // Goes on into every child, slider or not, so controls nested in panels are reached
            // too. The guard is a std::function because a lambda cannot call itself by name.
            guard (*child);
        }
    };
    // Starts with the editor's children; the editor itself is not examined.
    guard (*this);

    const std::pair<AutomationChanceRingSlider*, AutomationTarget> clearable[] = {
        { &cutoffChanceRing, AutomationTarget::Cutoff }, { &resonanceChanceRing, AutomationTarget::Resonance }
    };
    for (auto& [ring, target] : clearable)
        ring->onClearRecordedAutomation = [this, ring = ring, target = target]
        {
            // The part is fixed when the question is put, because the selection can change before
            // it is answered.
            const auto part = processor.getSelectedPartIndex();
            // An index alone does not identify a part: after another template is loaded or the
            // parts are rearranged, index 2 may be a different one. The two generation numbers are
            // kept to notice that.
            const auto parts = std::make_pair (processor.getTemplateGeneration(), processor.getPartLayoutGeneration());
            juce::Component::SafePointer<VeskSamplerAudioProcessorEditor> safe (this);
            askWhereToLeaveKnobThenTurnOff (dialogSeam, processor, part, target,
                                            [safe, ring, target, part, parts]
                                            {
                                                // The ring clears the selected part's lane: only if that
                                                // is still the part the question was about.
                                                if (safe == nullptr)
                                                    return;
                                                auto& p = safe->processor;
                                                // If either generation or the selected index has
                                                // moved on since the question, the answer is dropped
                                                // and no lane is cleared.
                                                if (parts != std::make_pair (p.getTemplateGeneration(), p.getPartLayoutGeneration())
                                                    || p.getSelectedPartIndex() != part)
                                                    return;
                                                // The recorded lane goes first, then its chance is
                                                // set to zero through the ring.
                                                p.clearAutomationLane (target);
                                                // The attachment writes the lane's chance at once.
                                                ring->setValue (0.0, juce::sendNotificationSync);
                                            },
                                            {}, ring);
        };
}
