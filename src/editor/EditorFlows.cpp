// The window's side of its flows: the forwards to each flow and the host methods the flows call
// back. The flows' own work (and their lifetime guards) lives in their units.

#include "editor/VeskSamplerAudioProcessorEditor.h"

#include "editor/instruments/InstrumentTexts.h"
#include "editor/product/ControlHelp.h"
#include "editor/product/InstrumentNaming.h"
#include "editor/tools/ToolWindowOpeners.h"
#include "library/VeskLibrary.h"

//==================================================================================================
// The library's place.

bool VeskSamplerAudioProcessorEditor::requireVeskLibrary() { return libraryFlow.requireVeskLibrary(); }
void VeskSamplerAudioProcessorEditor::chooseVeskLibraryLocation() { libraryFlow.chooseVeskLibraryLocation(); }
bool VeskSamplerAudioProcessorEditor::libraryPromptOpen() const { return libraryFlow.libraryPromptOpen(); }
// The path appears only as the logo button's tooltip, so a long one takes no room in the header.
void VeskSamplerAudioProcessorEditor::showLibraryRoot (const juce::String& fullPath) { logoButton.setTooltip (fullPath); }

//==================================================================================================
// The product menu, control help, the meter check and the call-outs.

void VeskSamplerAudioProcessorEditor::showVeskMenu() { productMenuFlow.showVeskMenu (logoButton); }
void VeskSamplerAudioProcessorEditor::handleProductMenuResult (int result) { productMenuFlow.handleProductMenuResult (result); }
void VeskSamplerAudioProcessorEditor::showAboutDialog() { productMenuFlow.showAboutDialog(); }
void VeskSamplerAudioProcessorEditor::showInstrumentCreditsWindow() { productMenuFlow.showInstrumentCreditsWindow(); }

void VeskSamplerAudioProcessorEditor::checkMeterChange()
{
    // Only a choice the user made in the box is checked; the box following the parameter (a
    // template or state being opened, the host) shows what the model already holds.
    if (! meterGestureWatch.takeGesture())
        return;
    meterCheckFlow.checkMeterChange();
}

void VeskSamplerAudioProcessorEditor::showKeyScaleArrangementEditor()
{
    callOutEditors.showKeyScaleArrangementEditor (keyScaleArrangementButton);
}

// The caller supplies the anchor, whereas the key and scale editor above is tied to its one
// button.
void VeskSamplerAudioProcessorEditor::showAutomationLaneEditor (AutomationTarget lane, juce::Component& anchor)
{
    callOutEditors.showAutomationLaneEditor (lane, anchor);
}

// The leading :: is needed: inside the class the bare name finds this one-argument member first
// and hides the free function, so the call would not compile.
void VeskSamplerAudioProcessorEditor::setControlHelpShown (bool shown) { ::setControlHelpShown (tooltipWindow, shown); }

void VeskSamplerAudioProcessorEditor::showNameInstrumentDialog (const juce::String& title, const juce::String& message,
                                                                NameInstrumentContinuation continuation)
{
    // The returned alert is kept in nameInstrumentAlert. The continuation is moved on, so it must
    // not be used here after this call.
    nameInstrumentAlert = ::showNameInstrumentDialog (dialogSeam, this, title, message, std::move (continuation));
}

//==================================================================================================
// Tool windows and the export.

void VeskSamplerAudioProcessorEditor::showLoudnessWindow() { ToolWindows::showLoudnessWindow (processor, this, loudnessWindow); }

void VeskSamplerAudioProcessorEditor::showCheckTemplateWindow()
{
    // The last argument is the member that belongs to this one window; each tool window has its
    // own.
    ToolWindows::showCheckTemplateWindow (processor, this, checkTemplateWindow);
}

void VeskSamplerAudioProcessorEditor::exportToVeskPlayer() { playerExportFlow.exportToVeskPlayer(); }
void VeskSamplerAudioProcessorEditor::exportToVeskPlayerWith() { playerExportFlow.exportToVeskPlayerWith(); }

void VeskSamplerAudioProcessorEditor::showOscMappingDialog()
{
    // Passes nullptr where the loudness and template check windows pass this editor, as the CC
    // mappings window does too. The dialog seam goes along as well.
    ToolWindows::showOscMappingWindow (processor, nullptr, oscMappingWindow, dialogSeam);
}

void VeskSamplerAudioProcessorEditor::showCcMappingsWindow() { ToolWindows::showCcMappingsWindow (processor, nullptr, ccMappingsWindow); }

//==================================================================================================
// Instruments.

void VeskSamplerAudioProcessorEditor::showInstrumentMenu() { instrumentMenuFlow.showInstrumentMenu(); }
void VeskSamplerAudioProcessorEditor::showInstrumentPicker() { instrumentMenuFlow.showInstrumentPicker(); }
void VeskSamplerAudioProcessorEditor::chooseInstrumentFile() { instrumentMenuFlow.chooseInstrumentFile(); }

void VeskSamplerAudioProcessorEditor::loadInstrumentFileWithFeedback (const juce::File& file)
{
    instrumentMenuFlow.loadInstrumentFileWithFeedback (file);
}

void VeskSamplerAudioProcessorEditor::deleteInstrument() { instrumentDeleteFlow.deleteInstrument(); }

void VeskSamplerAudioProcessorEditor::showInstrumentAboutWindow()
{
    instrumentAboutWindows.showInstrumentAboutWindow (processor, this);
}

void VeskSamplerAudioProcessorEditor::updateInstrumentStatusLabel()
{
    // The values are read from the processor in one go, composed into a status, then applied to
    // both labels, so the two lines describe the same moment.
    applyInstrumentStatus (instrumentStatusLabel, midiFileStatusLabel,
                           composeInstrumentStatus (InstrumentStatusValues::read (processor)));
    // Comes last because the icon is placed from the instrument label, which the call above has
    // just filled.
    positionInstrumentInfoIcon();
}

// Needs the label's current bounds and text, so resized() calls it after placing the label and
// updateInstrumentStatusLabel() after filling it. The last argument tells whether the selected
// part's channel has an instrument.
void VeskSamplerAudioProcessorEditor::positionInstrumentInfoIcon()
{
    ::positionInstrumentInfoIcon (instrumentInfoButton, instrumentStatusLabel,
                                  processor.getSampler().hasChannelInstrument (processor.getSelectedPartChannel()));
}

// The target depends on two things, the selected part's channel and the test voice's mode, so a
// change of either calls for another sync.
void VeskSamplerAudioProcessorEditor::syncKeyboardToSelectedPart()
{
    ::syncKeyboardToSelectedPart (keyboard, keyboardTargetFor (processor.getSelectedPartChannel(),
                                                               processor.getTestVoice().getMode()));
}

// Writes a message straight into the instrument label, without composing a status. The MIDI file
// label stays as it is, and the next updateInstrumentStatusLabel() works on the same label again.
void VeskSamplerAudioProcessorEditor::setInstrumentStatusText (const juce::String& text, juce::Colour colour)
{
    instrumentStatusLabel.setColour (juce::Label::textColourId, colour);
    instrumentStatusLabel.setText (text, juce::dontSendNotification);
}

void VeskSamplerAudioProcessorEditor::showPartViewOf (int partIndex)
{
    // Gives 1 for a MIDI part, 2 for a drum part and 0 for any other. Only the tab buttons are
    // refreshed here; setPartView() is the one that also updates the panels.
    partView = partViewForPart (partIndex);
    refreshTabButtons();
}

//==================================================================================================
// Templates.

void VeskSamplerAudioProcessorEditor::showTemplateMenu() { templateFlow.showTemplateMenu(); }
// Also reached from keyPressed(), on Cmd+S or Ctrl+S.
void VeskSamplerAudioProcessorEditor::saveTemplateShortcut() { templateFlow.saveTemplateShortcut(); }
void VeskSamplerAudioProcessorEditor::loadTemplateFile (const juce::File& file, bool preloadFirst)
{
    templateFlow.loadTemplateFile (file, preloadFirst);
}
void VeskSamplerAudioProcessorEditor::loadTemplateNow (const juce::File& file) { templateFlow.loadTemplateNow (file); }
// Takes the same path as loadTemplateNow(), so a request made this way has no preload choice,
// unlike loadTemplateFile().
void VeskSamplerAudioProcessorEditor::onLoadTemplateRequest (const juce::File& file) { templateFlow.loadTemplateNow (file); }

void VeskSamplerAudioProcessorEditor::confirmDiscardUnsavedChangesThen (std::function<void()> action)
{
    templateFlow.confirmDiscardUnsavedChangesThen (std::move (action));
}

// Stores the number unchecked; partViewForPart() shows the values in use, 0 to 2.
void VeskSamplerAudioProcessorEditor::setPartView (int view)
{
    partView = view;
    updatePanelVisibility();
}

void VeskSamplerAudioProcessorEditor::syncPlayStopButton()
{
    // Without dontSendNotification, matching the button to the processor would count as a click
    // and run the button's click handlers.
    playStopButton.setToggleState (processor.isPlaying(), juce::dontSendNotification);
}
