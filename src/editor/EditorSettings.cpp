// The gear's settings menu and the windows it opens, and the control help it switches.

#include "editor/VeskSamplerAudioProcessorEditor.h"

#include "editor/instruments/AudioMidiSettingsContent.h"
#include "editor/instruments/SkinLayoutPicture.h"
#include "editor/product/ControlHelp.h"

// The settings actions are carried out by settingsFlow. This method and the one-line forwards
// below only pass the call on with its arguments unchanged, so a change in what the menu does
// belongs in the flow and not here. The way back runs through the callbacks that settingsMenuHooks
// fills in.
void VeskSamplerAudioProcessorEditor::showSettingsMenu() { settingsFlow.showSettingsMenu(); }

void VeskSamplerAudioProcessorEditor::handleSettingsMenuResult (int result, const juce::StringArray& shownSkinNames,
                                                                bool followTempoTickShown)
{
    settingsFlow.handleSettingsMenuResult (result, shownSkinNames, followTempoTickShown);
}

void VeskSamplerAudioProcessorEditor::resetCcMappingsWithConfirmation() { settingsFlow.resetCcMappingsWithConfirmation(); }
void VeskSamplerAudioProcessorEditor::reportSkinLoad (const juce::String& name) { settingsFlow.reportSkinLoad (name); }
void VeskSamplerAudioProcessorEditor::askSkinTemplateName() { settingsFlow.askSkinTemplateName(); }
void VeskSamplerAudioProcessorEditor::showAudioMidiSettingsWindow() { settingsFlow.showAudioMidiSettingsWindow(); }
// The leading :: is needed. Inside the class the plain name finds this member first, which takes
// no arguments, so the call would not compile without it.
juce::Image VeskSamplerAudioProcessorEditor::createSkinLayoutImage() { return ::createSkinLayoutImage (*this, lookAndFeel); }

// The free function takes the editor as an extra argument between the graphics context and the
// parent. As above, the :: steps past the member of the same name.
void VeskSamplerAudioProcessorEditor::outlineSkinnableControls (juce::Graphics& g, juce::Component& parent)
{
    ::outlineSkinnableControls (g, *this, parent);
}

// Every callback captures the bare this pointer, so a copy of the hooks must not be called after
// the editor is gone. Nothing is looked up while the hooks are built: the wrapper type, for
// example, is read when isStandalone is called.
SettingsMenuFlow::Hooks VeskSamplerAudioProcessorEditor::settingsMenuHooks()
{
    SettingsMenuFlow::Hooks hooks;
    hooks.menuTarget = [this] { return &settingsMenuButton; };
    hooks.alertParent = [this] { return this; };
    hooks.isStandalone = [this] { return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone; };
    hooks.standaloneDeviceManager = [this] { return findStandaloneDeviceManager (*this); };
    hooks.setControlHelpShown = [this] (bool shown) { setControlHelpShown (shown); };
    hooks.showCcMappingsWindow = [this] { showCcMappingsWindow(); };
    hooks.showOscMappingDialog = [this] { showOscMappingDialog(); };
    hooks.chooseVeskLibraryLocation = [this] { chooseVeskLibraryLocation(); };
    // Without :: the name means the member here, which adds the editor and its look-and-feel to
    // the free function's arguments.
    hooks.createSkinLayoutImage = [this] { return createSkinLayoutImage(); };
    return hooks;
}

// Help is set in two passes, first over the component tree and then over the fixed list. The order
// matters for a control that both passes reach: the later one has the last word.
void VeskSamplerAudioProcessorEditor::applyControlHelp()
{
    applyHelpToComponentTree (*this);
    // The fixed help knows its controls only as HelpControl values. This lambda turns each value
    // it is given into the widget of this editor.
    applyFixedControlHelp ([this] (HelpControl control) { return helpTarget (control); });
}

// The result points to a member of the editor, so the caller must not delete it or keep it longer
// than the window. Buttons, boxes, sliders and labels share no narrower type that can take a
// tooltip, hence the return type.
juce::SettableTooltipClient* VeskSamplerAudioProcessorEditor::helpTarget (HelpControl control)
{
    using C = HelpControl;
    // There is no default case on purpose of the language's help: a compiler that warns about
    // unhandled enumerators can then point at a HelpControl value added without a control here.
    switch (control)
    {
        case C::templatesMenu: return &templateMenuButton;
        case C::instrumentMenu: return &instrumentMenuButton;
        case C::settingsMenu: return &settingsMenuButton;
        case C::keyRoot: return &keyRootBox;
        case C::scale: return &scaleBox;
        case C::metronome: return &metronomeButton;
        case C::record: return &recordButton;
        case C::recordFormat: return &recordFormatBox;
        case C::playStop: return &playStopButton;
        case C::previousPart: return &previousPartButton;
        case C::nextPart: return &nextPartButton;
        // The knob is a holder around its slider, and the slider is the part that takes a tooltip.
        case C::midiArticulation: return &midiArticulationKnob.slider;
        case C::mute: return &muteButton;
        case C::solo: return &soloButton;
        case C::clockDivision: return &clockDivisionBox;
        case C::addPart: return &addPartButton;
        case C::removePart: return &removePartButton;
        case C::masterFx: return &masterFxButton;
        case C::gainDown: return &gainDownButton;
        case C::gainUp: return &gainUpButton;
        case C::generativeTab: return &generativeTabButton;
        case C::midiTab: return &midiTabButton;
        case C::drumsTab: return &drumsTabButton;
        case C::drumPatternSection: return &patternSectionButton;
        case C::drumMixSection: return &mixSectionButton;
        case C::arrangeTab: return &arrangeTabButton;
        case C::performanceSection: return &performanceSectionButton;
        case C::runsSection: return &runsSectionButton;
        case C::partList: return &partReadout;
        case C::chordsSection: return &chordsSectionButton;
        case C::lookAheadSection: return &lookAheadSectionButton;
        case C::rulesSection: return &rulesSectionButton;
        case C::midiPerformanceSection: return &midiPerformanceSectionButton;
        case C::midiMelodySection: return &midiMelodySectionButton;
        case C::chordMode: return &chordsButton;
        case C::chordType: return &chordTypeBox;
        case C::arpStyle: return &arpTypeBox;
        case C::chordRate: return &holdLengthBox;
        case C::voicing: return &voicingBox;
        case C::runNoteLength: return &runNoteLengthBox;
        case C::randomizeRunLength: return &randomLengthToggle;
        case C::watchPart: return &watchPartBox;
        case C::lookAheadMode: return &lookAheadModeBox;
        case C::lookAheadSync: return &lookAheadSyncButton;
        case C::lookAheadMeasures: return &lookAheadMeasuresBox;
        case C::generativePause: return &generativePauseBox;
        case C::midiNoteLength: return &noteLengthQuantizeBox;
        case C::snapTriplets: return &tripletsToggle;
        case C::snapToScale: return &snapToScaleToggle;
        case C::melodyOnly: return &melodyOnlyToggle;
        case C::midiPause: return &midiPauseBox;
        case C::midiFile: return &midiFileStatusLabel;
        case C::drumPause: return &drumPauseBox;
        case C::reverbOn: return &reverbButton;
        case C::delayOn: return &delayButton;
        case C::modulationOn: return &modulationButton;
        case C::reverbType: return &reverbTypeBox;
        case C::delayType: return &delayTypeBox;
        case C::modulationType: return &modulationTypeBox;
        case C::delaySync: return &delaySyncToggle;
        case C::modulationSync: return &modulationSyncToggle;
        case C::reverbDiffuse: return &diffuseToggle;
        case C::reverbFreeze: return &freezeToggle;
        case C::reverbBeforeDelay: return &reverbBeforeDelayToggle;
    }
    // Reached only for a value without a case above. It keeps the function from ending without a
    // result, and callers have to expect null.
    return nullptr;
}
