/*
 * Builds the plug-in's main window, keeps it in step with the processor and takes it down again.
 * The constructor sets the look first, then creates the controls group by group, starts the frame
 * clock and sizes the window last, because sizing lays out what was built. Most controls are tied
 * to a parameter by an attachment, while the others call a handler of the window. The processor
 * reaches the window through two callbacks that capture it, so the destructor has to clear them.
 * Tool windows are held only by safe pointers, so the destructor also deletes those still open.
 */
#include "editor/VeskSamplerAudioProcessorEditor.h"

#include "common/StartupNotices.h"
#include "editor/LibrarySkinAccess.h"
#include "editor/LoadReports.h"
#include "editor/WindowPlaceHints.h"
#include "editor/tools/StatesDialogContent.h"
#include "library/VeskLibrary.h"
#include "processor/TemplateSession.h"
#include "ui/look/Palette.h"

#include <VeskResources.h>

namespace
{
// Orange lights the chosen tab, pink Modulation, its Sync and Mute, and yellow Solo. All three are
// ARGB with full alpha.
const juce::Colour orange { 0xffffb454 }, pink { 0xffff6b9d }, yellow { 0xffffdc3a };
}

VeskSamplerAudioProcessorEditor::KnobControl::KnobControl()
    : slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow) {}
// The attachment listens to the slider and must let go while the slider still exists. Resetting it
// here keeps that true whatever order the members are declared in; the three other knob records do
// the same.
VeskSamplerAudioProcessorEditor::KnobControl::~KnobControl() { attachment.reset(); }

VeskSamplerAudioProcessorEditor::TickKnobControl::TickKnobControl()
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The false means not read-only, so a value can also be typed into the box.
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 75, 23);
}
VeskSamplerAudioProcessorEditor::TickKnobControl::~TickKnobControl() { attachment.reset(); }

// The slider gets its geometry once, here. The window passes one entry of envelopeArcs per knob: 0
// attack, 1 decay, 2 sustain, 3 release.
VeskSamplerAudioProcessorEditor::ArcKnobControl::ArcKnobControl (float radius, float innerRadius, float outerRadius,
                                                                 float startAngle, float endAngle)
    : slider (radius, innerRadius, outerRadius, startAngle, endAngle) {}
VeskSamplerAudioProcessorEditor::ArcKnobControl::~ArcKnobControl() { attachment.reset(); }

VeskSamplerAudioProcessorEditor::CircularKnobControl::CircularKnobControl()
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 18);
}
VeskSamplerAudioProcessorEditor::CircularKnobControl::~CircularKnobControl() { attachment.reset(); }

// Adding a control again replaces its target, since the map is keyed by the control's address. The
// map doesn't own the control; the listener is declared before the knobs in the window, so it
// outlives them.
void VeskSamplerAudioProcessorEditor::AutomationRightClickListener::addControl (juce::Component& control, AutomationTarget target)
{
    targets[&control] = target;
    // False limits this to presses on the control itself, not on its child components. The control
    // still gets its own mouse events as well.
    control.addMouseListener (this, false);
}

//==================================================================================================
VeskSamplerAudioProcessorEditor::VeskSamplerAudioProcessorEditor (VeskSamplerAudioProcessor& p)
    : VeskSamplerAudioProcessorEditor (p, vesk::realDialogSeam()) {}

// Members are built in the order the header declares them, not the order of this list. The seam
// and the processor come early there because the panels, the flows and the part range model are
// given them while they are being built. The strip likewise needs its model and the keyboard to
// exist before it.
VeskSamplerAudioProcessorEditor::VeskSamplerAudioProcessorEditor (VeskSamplerAudioProcessor& p, vesk::DialogSeam& seam)
    : juce::AudioProcessorEditor (p),
      dialogSeam (seam),
      processor (p),
      attackKnob (envelopeArcs[0].radius, envelopeArcs[0].innerHitRadius, envelopeArcs[0].outerHitRadius,
                  envelopeArcs[0].startAngle, envelopeArcs[0].endAngle),
      decayKnob (envelopeArcs[1].radius, envelopeArcs[1].innerHitRadius, envelopeArcs[1].outerHitRadius,
                 envelopeArcs[1].startAngle, envelopeArcs[1].endAngle),
      sustainKnob (envelopeArcs[2].radius, envelopeArcs[2].innerHitRadius, envelopeArcs[2].outerHitRadius,
                   envelopeArcs[2].startAngle, envelopeArcs[2].endAngle),
      releaseKnob (envelopeArcs[3].radius, envelopeArcs[3].innerHitRadius, envelopeArcs[3].outerHitRadius,
                   envelopeArcs[3].startAngle, envelopeArcs[3].endAngle),
      keyboard (makeKeyboardParts (p), p.keyboardState, juce::KeyboardComponentBase::horizontalKeyboard),
      partRangeModel (p),
      partRangeStrip (partRangeModel, keyboard),
      skinManager (makeLibrarySkinAccess())
{
    vesk::WindowPlaceHints::keepUntilManaged();

    // 2: the look, with the skin the manager holds
    setLookAndFeel (&lookAndFeel);
    // The change callback is not set yet, so the skin the manager already holds is handed over by
    // hand.
    lookAndFeel.setSkin (skinManager.currentSkin());
    skinManager.onSkinChanged = [this]
    {
        lookAndFeel.setSkin (skinManager.currentSkin());
        repaint();
    };
    // Posting only queues the problem; sayStartupNotices() shows it later together with the
    // others.
    StartupNotices::post (skinManager.takeStartProblem());

    // 3: which skin pictures the buttons wear
    for (auto* b : std::initializer_list<juce::Component*> { &soloButton, &muteButton, &addPartButton, &removePartButton,
                                                             &previousPartButton, &nextPartButton, &masterFxButton,
                                                             &gainDownButton, &gainUpButton, &modulationButton, &delayButton,
                                                             &reverbButton, &chordsButton, &randomLengthToggle,
                                                             &lookAheadSyncButton, &tripletsToggle, &snapToScaleToggle,
                                                             &melodyOnlyToggle })
        b->getProperties().set ("skinStyle", "button");
    for (auto* b : std::initializer_list<juce::Component*> { &performanceSectionButton, &runsSectionButton,
                                                             &chordsSectionButton, &lookAheadSectionButton, &rulesSectionButton,
                                                             &midiPerformanceSectionButton, &midiMelodySectionButton })
        b->getProperties().set ("skinStyle", "tab");

    // These five calls create the child components and also settle their stacking, since a child
    // added later lies in front of the earlier ones.
    buildHeader();              // 4 .. 12
    buildEffectSwitches();      // 13
    buildTabsAndPartRow();      // 14, 15
    buildKnobs();               // 16
    buildBottom();              // 17

    // 18
    keyboard.takeTicksFromOwner();
    partRangeStrip.takeTicksFromOwner();
    drumPatternPanel.takeTicksFromOwner();
    ruleTablePanel.takeTicksFromOwner();
    // Started after the four widgets above have given up their own ticks: from here on they move
    // only when frameTick() passes a tick on, and they stand still once the clock is stopped.
    frameClock.start();

    // 19, 20
    refreshTabButtons();
    updateInstrumentStatusLabel();
    // Six knobs share four targets. Volume and Pan each have one knob on the Generative tab and
    // one on the MIDI tab, and both lead to the same target.
    automationRightClickListener.addControl (cutoffKnob.slider, AutomationTarget::Cutoff);
    automationRightClickListener.addControl (resonanceKnob.slider, AutomationTarget::Resonance);
    automationRightClickListener.addControl (partVolumeKnob.slider, AutomationTarget::Volume);
    automationRightClickListener.addControl (midiVolumeKnob.slider, AutomationTarget::Volume);
    automationRightClickListener.addControl (partPanKnob.slider, AutomationTarget::Pan);
    automationRightClickListener.addControl (midiPanKnob.slider, AutomationTarget::Pan);

    // 21, 22: a fixed window
    updateRecordingControls();
    syncAutomationRecordButton();
    setResizable (false, false);
    applyControlHelp();
    setControlHelpShown (VeskLibrary::getShowControlHelp());
    // The smallest and largest size are equal, which leaves the constrainer a single size. Sizing
    // runs resized(), so it has to stay below the calls that build the controls.
    setResizeLimits (1240, 1000, 1240, 1000);
    setSize (1240, 1000);

    // 23: a new window shows the tab of the selected part's kind
    if (processor.getPartCount() > 0)
    {
        // The first refreshTabButtons() ran while partView was still 0, so the tabs are refreshed
        // again. A selected Drum part gives 2 here; without parts the view stays 0, Generative.
        partView = partViewForPart (processor.getSelectedPartIndex());
        refreshTabButtons();
    }

    // 24
    if (! VeskLibrary::wasPrompted())
        VeskLibrary::setPrompted();

    // The library's place as the logo's tooltip, or the question where it goes, a moment later.
    libraryFlow.scheduleLibraryCheck();

    // What the program decided on its own while starting, said once, in the first window that shows.
    sayStartupNotices();
    // The last argument is this window as the PartStripHost, through which the strip can show a
    // part's tab and offer its actions menu.
    installPartStripCallbacks (partRangeStrip, processor, dialogSeam, *this);
}

// Puts the work off to a later callback, so it can be called from the constructor, before the
// window is on screen.
void VeskSamplerAudioProcessorEditor::sayStartupNotices()
{
    // Taken only when the alert can be shown over a window that shows, so a window not shown yet,
    // or closed at once, leaves them waiting.
    dialogSeam.callAfter (0, [self = juce::Component::SafePointer<VeskSamplerAudioProcessorEditor> (this)]
    {
        // The window may have been deleted between the request and this callback; the safe pointer
        // is null then.
        if (self == nullptr)
            return;
        if (! self->isShowing())
        {
            // Nothing has been taken from the queue at this point. The retry calls
            // sayStartupNotices() again, which posts a fresh callback, so a hidden window asks
            // about every 100 ms until it shows or is deleted.
            self->dialogSeam.callAfter (100, [self] { if (self != nullptr) self->sayStartupNotices(); });
            return;
        }
        LoadReports::show (self->dialogSeam, LoadReports::startupNotices (StartupNotices::takeAll()), self.getComponent());
    });
}

void VeskSamplerAudioProcessorEditor::buildHeader()
{
    // 4
    processor.onStateChanged = [this] { onProcessorStateChanged(); };
    // A juce::String made straight from a char literal expects plain ASCII, so the bytes have to
    // go through fromUTF8.
    instrumentMenuButton.setButtonText (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb8"));
    instrumentMenuButton.onClick = [this] { showInstrumentMenu(); };
    addAndMakeVisible (instrumentMenuButton);
    settingsMenuButton.setButtonText (juce::String::fromUTF8 ("\xe2\x9a\x99\xef\xb8\x8f"));
    settingsMenuButton.onClick = [this] { showSettingsMenu(); };
    addAndMakeVisible (settingsMenuButton);
    const auto logo = juce::ImageCache::getFromMemory (VeskResources::VESK_mark_transparent_png,
                                                       VeskResources::VESK_mark_transparent_pngSize);
    // The button keeps its own size and scales the picture to fit with its proportions kept. One
    // picture serves all three states; only a press changes it, to 70 % opacity.
    logoButton.setImages (false, true, true, logo, 1.0f, {}, logo, 1.0f, {}, logo, 0.7f, {});
    logoButton.onClick = [this] { showVeskMenu(); };
    addAndMakeVisible (logoButton);

    // 6
    updateInstrumentStatusLabel();
    templateMenuButton.setButtonText (juce::String::fromUTF8 ("\xf0\x9f\x92\xbe"));
    templateMenuButton.onClick = [this] { showTemplateMenu(); };
    addAndMakeVisible (templateMenuButton);

    // 7
    playStopButton.setClickingTogglesState (true);
    playStopButton.setColour (juce::TextButton::buttonOnColourId, Palette::blueAccent);
    // The processor can outlive this window and the lambda holds a bare this, so the destructor
    // sets the callback back to null.
    processor.onLoadTemplateFile = [this] (const juce::File& file) { templateFlow.loadTemplateNow (file); };
    // The button has already flipped its toggle state when this runs, so the handler sees the new
    // state, not the one before the click.
    playStopButton.onClick = [this] { playStopClicked(); };
    addAndMakeVisible (playStopButton);
    // Without this the window can't take the keyboard focus, and keyPressed() would miss keys
    // pressed while no child has it.
    setWantsKeyboardFocus (true);

    // 8: transport and MIDI learn
    metronomeButton.setClickingTogglesState (true);
    metronomeButton.setColour (juce::TextButton::buttonOnColourId, Palette::blueAccent);
    metronomeButton.setTooltip ("Metronome (right-click for the tempo blink)");
    metronomeButton.onRightClick = [this] { showTempoBlinkMenu(); };
    addAndMakeVisible (metronomeButton);
    metronomeAttachment = std::make_unique<ButtonAttachment> (processor.parameters, "metronomeEnabled", metronomeButton);
    registerControlParameter (&metronomeButton, "metronomeEnabled");
    measureCounter.setTooltip ("Measure: where the music is, counting up from 1 (the same numbers Arrange and the "
                               "Key/Scale Arrangement use). L01, L02... shows how many times the Key/Scale Arrangement "
                               "has looped back");
    addAndMakeVisible (measureCounter);
    midiLearnButton.setClickingTogglesState (true);
    midiLearnButton.setColour (juce::TextButton::buttonOnColourId, Palette::blueAccent);
    midiLearnButton.setTooltip ("MIDI Learn - click a control, then move it on your hardware to bind it");
    midiLearnButton.onClick = [this] { midiLearnToggled(); };
    addAndMakeVisible (midiLearnButton);
    midiLearnBanner.setColour (juce::Label::textColourId, juce::Colours::white);
    midiLearnBanner.setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha (0.8f));
    midiLearnBanner.setFont (juce::Font (13.0f, juce::Font::bold));
    midiLearnBanner.setJustificationType (juce::Justification::centred);
    // Under the learn banner, which shows only while the user is learning.
    addChildComponent (audioDeviceBanner);
    addChildComponent (midiLearnBanner);
    // In a host the audio device belongs to the host, so only the standalone program watches it.
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        audioDeviceBanner.startWatching();

    // 9: audio recording
    recordFormatBox.addItemList ({ "WAV", "AIFF", "FLAC", "OGG" }, 1);
    // Item ids start at 1 because a ComboBox uses 0 for nothing chosen. WAV is 1 and OGG 4, and
    // recordingFormatId() hands this id to the recording flow.
    recordFormatBox.setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (recordFormatBox);
    preFxLabel.setText ("Pre FX", juce::dontSendNotification);
    preFxLabel.setJustificationType (juce::Justification::centred);
    preFxLabel.setFont (juce::Font (10.0f, juce::Font::bold));
    addAndMakeVisible (preFxLabel);
    preFxToggle.setClickingTogglesState (true);
    preFxToggle.setTooltip ("On: record the dry signal before Reverb/Delay/Modulation. Off: record the final mix.");
    addAndMakeVisible (preFxToggle);
    recordButton.setTooltip ("Record");
    recordButton.onClick = [this] { recordButtonClicked(); };
    addAndMakeVisible (recordButton);
    // A click doesn't change the light; syncAutomationRecordButton() is there to set it.
    automationRecordButton.setClickingTogglesState (false);
    automationRecordButton.setTooltip ("Record Automation - move Cutoff, Resonance, Volume or Pan while this is on "
                                       "(right-click a knob to edit its lane)");
    automationRecordButton.onClick = [this] { finishAutomationRecording(); };
    addAndMakeVisible (automationRecordButton);

    // 10: key, scale and meter
    keyRootBox.addItemList ({ "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }, 1);
    addAndMakeVisible (keyRootBox);
    // The items have to be in the box first, because the attachment selects one as soon as it is
    // made. It works by position, so the number and order of names must match the parameter: the
    // top of the range picks the last of the 12, B.
    keyRootAttachment = std::make_unique<ComboAttachment> (processor.parameters, "generativeKeyRoot", keyRootBox);
    registerControlParameter (&keyRootBox, "generativeKeyRoot");
    fillScaleBox();
    addAndMakeVisible (scaleBox);
    // This box has no attachment, so the handler has to carry a choice to the parameter.
    scaleBox.onChange = [this] { scaleChosen(); };
    // The parameter counts from 0 and the ids from 1, so mode 0 selects id 1. Without a
    // notification, showing the stored scale doesn't count as choosing one.
    scaleBox.setSelectedId ((int) parameterValue ("generativeKeyMode") + 1, juce::dontSendNotification);
    meterBox.addItemList ({ "2/4", "3/4", "4/4", "5/8", "6/8", "7/8", "9/8" }, 1);
    meterBox.setTooltip ("Meter - sets the generative engine's own rhythm and the metronome's click");
    addAndMakeVisible (meterBox);
    meterAttachment = std::make_unique<ComboAttachment> (processor.parameters, "generativeMeter", meterBox);
    registerControlParameter (&meterBox, "generativeMeter");
    // Set after the attachment, whose first update of the box would otherwise run the check while
    // the window is being built. Later parameter changes do arrive here, and meterGestureWatch
    // tells them from a choice made in the box.
    meterBox.onChange = [this] { checkMeterChange(); };

    // 11, 12
    templateTitleLabel.setJustificationType (juce::Justification::centred);
    templateTitleLabel.setFont (juce::Font (15.0f, juce::Font::italic));
    templateTitleLabel.setColour (juce::Label::textColourId, Palette::text);
    templateTitleLabel.setColour (juce::Label::outlineColourId, Palette::outline);
    addAndMakeVisible (templateTitleLabel);
    updateWindowTitle();
    // The light means that the master effects are being edited, which the processor decides, so a
    // click must not flip it by itself.
    masterFxButton.setClickingTogglesState (false);
    masterFxButton.setColour (juce::TextButton::buttonOnColourId, Palette::blueAccent);
    masterFxButton.onClick = [this] { masterFxClicked(); };
    addAndMakeVisible (masterFxButton);
    syncMasterFxButton();
}

void VeskSamplerAudioProcessorEditor::buildEffectSwitches()
{
    // The rows hold references, so the loop below fills the window's own attachment members,
    // although the table is const and gone when the method returns.
    const struct
    {
        RightClickTextButton& button;
        const char* id;
        juce::Colour colour;
        std::unique_ptr<ButtonAttachment>& slot;
    } switches[] = { { modulationButton, "generativeChorusEnabled", pink, modulationAttachment },
                     { delayButton, "generativeDelayEnabled", Palette::purpleAccent, delayAttachment },
                     { reverbButton, "generativeReverbEnabled", juce::Colour (0xff43d9d9), reverbAttachment } };
    for (auto& s : switches)
    {
        s.button.setClickingTogglesState (true);
        s.button.setColour (juce::TextButton::buttonOnColourId, s.colour);
        addAndMakeVisible (s.button);
        s.slot = std::make_unique<ButtonAttachment> (processor.parameters, s.id, s.button);
        registerControlParameter (&s.button, s.id);
    }

    // The attachment goes by position, so the order of these names has to match the order of the
    // parameter's values.
    addChoiceCombo (modulationTypeBox, "generativeChorusType", modulationTypeAttachment,
                    { "Chorus", "Flanger", "Vibrato", "Tremolo (Bowing)" });
    addChoiceCombo (delayTypeBox, "generativeDelayType", delayTypeAttachment, { "Analog", "Digital", "Tape" });
    delayTypeBox.onChange = [this] { delayTypeChosen(); };
    addChoiceCombo (reverbTypeBox, "generativeReverbType", reverbTypeAttachment, { "Room", "Hall", "Cathedral" });

    const juce::Colour teal (0xff43d9d9);
    // The two Sync toggles bring a handler that runs on a click besides the parameter change. The
    // three reverb toggles pass an empty one and rely on their attachment alone.
    addToggleButton (delaySyncToggle, delaySyncLabel, "generativeDelaySyncEnabled", delaySyncAttachment,
                     Palette::purpleAccent, [this] { delaySyncToggled(); });
    addToggleButton (modulationSyncToggle, modulationSyncLabel, "generativeChorusSyncEnabled", modulationSyncAttachment,
                     pink, [this] { modulationSyncToggled(); });
    addToggleButton (diffuseToggle, diffuseLabel, "generativeReverbDiffuseSharp", diffuseAttachment, teal, {});
    addToggleButton (freezeToggle, freezeLabel, "generativeReverbFreeze", freezeAttachment, teal, {});
    addToggleButton (reverbBeforeDelayToggle, reverbBeforeDelayLabel, "generativeReverbBeforeDelay",
                     reverbBeforeDelayAttachment, teal, {});
}

void VeskSamplerAudioProcessorEditor::buildTabsAndPartRow()
{
    // 14: the tabs (Drums first, so the others overlap it until a tab comes to the front)
    generativeTabButton.onClick = [this] { selectTab (0); };
    midiTabButton.onClick = [this] { selectTab (1); };
    drumsTabButton.onClick = [this] { selectTab (2); };
    arrangeTabButton.onClick = [this] { selectTab (3); };
    for (auto* tab : { &drumsTabButton, &generativeTabButton, &midiTabButton, &arrangeTabButton })
    {
        // Which tab is lit is set from code, so clicking the lit tab can't switch it off.
        tab->setClickingTogglesState (false);
        tab->setColour (juce::TextButton::buttonOnColourId, orange);
        addAndMakeVisible (*tab);
    }

    // 15: the part row
    previousPartButton.onClick = [this] { selectPartRelative (-1); };
    nextPartButton.onClick = [this] { selectPartRelative (1); };
    addAndMakeVisible (previousPartButton);
    addAndMakeVisible (nextPartButton);
    partReadout.setJustificationType (juce::Justification::centred);
    partReadout.setFont (juce::Font (14.0f, juce::Font::bold));
    partReadout.setColour (juce::Label::textColourId, Palette::dimText);
    addAndMakeVisible (partReadout);
    // The window sees presses on its controls too (the control and tab menus).
    addMouseListener (this, true);
    instrumentStatusLabel.setFont (juce::Font (13.0f, juce::Font::italic));
    instrumentStatusLabel.setColour (juce::Label::textColourId, Palette::dimText);
    addAndMakeVisible (instrumentStatusLabel);
    instrumentInfoButton.setTooltip ("About This Instrument: how it was recorded and what VESK can see in it.");
    instrumentInfoButton.onClick = [this] { showInstrumentAboutWindow(); };
    // Added hidden, unlike its neighbours; it has to be made visible before it can be clicked.
    addChildComponent (instrumentInfoButton);
    midiFileStatusLabel.setFont (juce::Font (13.0f, juce::Font::italic));
    midiFileStatusLabel.setColour (juce::Label::textColourId, Palette::dimText);
    addAndMakeVisible (midiFileStatusLabel);
    muteButton.setColour (juce::TextButton::buttonOnColourId, pink);
    muteButton.onClick = [this] { toggleMute(); };
    muteButton.onRightClick = [this] { showMuteMenu(); };
    addAndMakeVisible (muteButton);
    soloButton.setColour (juce::TextButton::buttonOnColourId, yellow);
    soloButton.onClick = [this] { toggleSolo(); };
    soloButton.onRightClick = [this] { showSoloMenu(); };
    addAndMakeVisible (soloButton);
    addPartButton.onClick = [this] { showAddPartMenu(); };
    removePartButton.onClick = [this] { showRemovePartDialog(); };
    addAndMakeVisible (addPartButton);
    addAndMakeVisible (removePartButton);
    clockDivisionBox.addItemList ({ "/4", "/2 (Cut Time)", "x1", "x2", "x4" }, 1);
    addAndMakeVisible (clockDivisionBox);
    // The five names spread evenly over the parameter's range: half way up gives 0.5 x 4 = index
    // 2, which is x1.
    clockDivisionAttachment = std::make_unique<ComboAttachment> (processor.parameters, "generativeClockDiv", clockDivisionBox);
    registerControlParameter (&clockDivisionBox, "generativeClockDiv");
}

void VeskSamplerAudioProcessorEditor::buildBottom()
{
    // 17
    keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0xff15161b));
    keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, Palette::text);
    keyboard.setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, Palette::outline);
    keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, Palette::purpleAccent.withAlpha (0.35f));
    // The same purple as for a key under the mouse, at 65 % instead of 35 %, so a held key stands
    // out more.
    keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, Palette::purpleAccent.withAlpha (0.65f));
    keyboard.setColour (juce::MidiKeyboardComponent::textLabelColourId, Palette::purpleAccent);
    keyboard.setBlackNoteLengthProportion (0.6f);
    // MIDI note 60 is labelled C4 and note 48 C3. This changes the printed names only, not the
    // notes played.
    keyboard.setOctaveForMiddleC (4);
    addAndMakeVisible (keyboard);

    addAndMakeVisible (partRangeStrip);

    // Hidden until there is an import to confirm. Coming after the keyboard and the strip, it lies
    // in front of them when shown.
    addChildComponent (importBanner);
    nonFiniteLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff0000));
    // 0xcc is 204 of 255, the same 80 % black as behind the MIDI learn banner. The cast picks the
    // byte overload; a plain int would fit the float one equally well and not compile.
    nonFiniteLabel.setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0xcc));
    nonFiniteLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    nonFiniteLabel.setJustificationType (juce::Justification::centred);
    // The poll shows and hides this label through pollShowNonFinite().
    addChildComponent (nonFiniteLabel);
}

VeskSamplerAudioProcessorEditor::~VeskSamplerAudioProcessorEditor()
{
    // Comes first, while the knobs and their attachments still exist to pass the end of the
    // gesture on.
    endHeldKnobGestures();
    productMenuFlow.closeAll();
    meterCheckFlow.closeAll();
    callOutEditors.closeAll();
    dialogSeam.dismissAlert (nameInstrumentAlert);
    instrumentSaveFlow.closeAll();
    // No frame may run from here on, since frameTick() reaches into parts that are about to go.
    frameClock.stop();

    // Nothing the window opened outlives it: the six tool windows, then the import results window
    // (the save's progress window goes with the save flow, above).
    std::vector<juce::Component*> open;
    // A safe pointer is null once its window has been closed, so only windows still open are
    // collected.
    for (auto* window : { &loudnessWindow, &checkTemplateWindow, &statesWindow, &arrangementGridWindow,
                          &oscMappingWindow, &ccMappingsWindow })
        if (auto* w = window->getComponent())
            open.push_back (w);
    // Kept apart because it points to a plain Component, while the list above holds pointers to
    // ModelessToolWindow.
    if (auto* w = importResultsWindow.getComponent())
        open.push_back (w);
    for (auto* w : open)
        delete w;

    // Both lambdas captured this window, and a later call from the processor would reach a deleted
    // object.
    processor.onStateChanged = nullptr;
    processor.onLoadTemplateFile = nullptr;
    // lookAndFeel is a member and is destroyed before the Component base, so the window has to let
    // go of it first.
    setLookAndFeel (nullptr);
}

void VeskSamplerAudioProcessorEditor::onProcessorStateChanged()
{
    // Without parts the upper limit would be -1, below the lower one, so the view is left as it
    // was.
    if (const auto count = processor.getPartCount(); count > 0)
    {
        // The parameter counts parts from 1. With three parts, 2 gives index 1, while an outdated
        // 5 gives 4 and is held to 2, the last part.
        const auto index = juce::jlimit (0, count - 1, (int) parameterValue ("generativeSelectedPart") - 1);
        partView = partViewForPart (index);
    }
    refreshTabButtons();
    updateInstrumentStatusLabel();
    // With a notification, JUCE would treat setting the light as a click and run
    // masterFxClicked().
    masterFxButton.setToggleState (processor.isMasterFxEditing(), juce::dontSendNotification);
    applyPartColour();
    partRangeStrip.repaint();
    repaint();
}

//==================================================================================================
void VeskSamplerAudioProcessorEditor::showStatesDialog()
{
    if (processor.getPartCount() == 0)
        return;

    // Only one States window exists at a time; a second request raises it and gives it the focus.
    if (auto* open = statesWindow.getComponent())
    {
        open->toFront (true);
        return;
    }

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "States";
    options.dialogBackgroundColour = Palette::window;
    // The window owns the content and deletes it along with itself.
    options.content.setOwned (new StatesDialogContent (processor));
    options.componentToCentreAround = this;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    // The window is modeless, so it is only remembered here, not owned. The safe pointer turns
    // null when the window is deleted, and the next call then opens a new one.
    statesWindow = ModelessToolWindow::launch (options);
}
