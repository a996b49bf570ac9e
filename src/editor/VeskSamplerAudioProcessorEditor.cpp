#include "editor/VeskSamplerAudioProcessorEditor.h"

#include "editor/LibrarySkinAccess.h"
#include "editor/tools/StatesDialogContent.h"
#include "ui/look/Palette.h"
#include "processor/TemplateSession.h"

VeskSamplerAudioProcessorEditor::VeskSamplerAudioProcessorEditor (VeskSamplerAudioProcessor& p)
    : juce::AudioProcessorEditor (p), vesk (p), parameterView (p),
      keyboard (makeKeyboardParts (p), p.keyboardState, juce::KeyboardComponentBase::horizontalKeyboard),
      rangeModel (p), rangeStrip (rangeModel, keyboard), skinManager (makeLibrarySkinAccess())
{
    setLookAndFeel (&lookAndFeel);
    lookAndFeel.setSkin (skinManager.currentSkin());
    skinManager.onSkinChanged = [this]
    {
        lookAndFeel.setSkin (skinManager.currentSkin());
        repaint();
    };

    playButton.setClickingTogglesState (false);
    playButton.onClick = [this]
    {
        const auto stopping = vesk.isPlaying();
        vesk.setPlaying (! stopping);
        // The notes that were held keep their stripes for a moment and fade.
        if (stopping)
            keyboard.collectTriggeredNotes();
        refresh();
    };
    openButton.onClick = [this]
    {
        chooser = std::make_unique<juce::FileChooser> ("Open Template", vesk.getCurrentTemplateFile(), "*.vtp");
        chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& c) { loadTemplateFile (c.getResult(), true); });
    };
    templateName.setJustificationType (juce::Justification::centredLeft);
    templateName.setFont (juce::Font (18.0f, juce::Font::bold));

    addAndMakeVisible (playButton);
    addAndMakeVisible (openButton);
    addAndMakeVisible (templateName);
    addAndMakeVisible (parameterView);
    addAndMakeVisible (rangeStrip);
    addAndMakeVisible (keyboard);
    followSelectedPart();

    vesk.openTemplateFileCallback = [this] (const juce::File& file) { onLoadTemplateRequest (file); };
    vesk.stateChangedCallback = [this] { refresh(); };

    setResizable (true, true);
    setSize (720, 640);
    refresh();
    startTimerHz (10);
}

VeskSamplerAudioProcessorEditor::~VeskSamplerAudioProcessorEditor()
{
    vesk.openTemplateFileCallback = nullptr;
    vesk.stateChangedCallback = nullptr;

    for (auto* window : { &loudnessWindow, &checkTemplateWindow, &oscMappingWindow, &ccMappingsWindow, &statesWindow,
                          &arrangementGridWindow })
        delete window->getComponent();
    setLookAndFeel (nullptr);
}

void VeskSamplerAudioProcessorEditor::showStatesDialog()
{
    const auto& engine = vesk.getEngine();
    if (! engine.tmpl.has_value() || engine.tmpl->parts.empty())
        return;

    if (auto* open = statesWindow.getComponent())
    {
        open->toFront (true);
        return;
    }

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "States";
    options.dialogBackgroundColour = Palette::window;
    options.content.setOwned (new StatesDialogContent (vesk));
    options.componentToCentreAround = this;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    statesWindow = ModelessToolWindow::launch (options);
}

void VeskSamplerAudioProcessorEditor::loadTemplateFile (const juce::File& file, bool)
{
    if (file == juce::File())
        return;

    juce::String error;
    if (! vesk.openTemplateFile (file, error, true))
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Couldn't open the template", error);
        return;
    }
    vesk.commitEdit();
    const auto& missing = vesk.getTemplateSession().getMissingInstrumentReport();
    if (! missing.isEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Some instruments are missing",
                                                missing.joinIntoString ("\n"));
    refresh();
}

void VeskSamplerAudioProcessorEditor::onLoadTemplateRequest (const juce::File& file)
{
    if (file.exists())
        loadTemplateFile (file, true);
}

void VeskSamplerAudioProcessorEditor::refresh()
{
    const auto name = vesk.getTemplateName();
    templateName.setText (name.isNotEmpty() ? name : juce::String ("No template"), juce::dontSendNotification);
    playButton.setButtonText (vesk.isPlaying() ? "Stop" : "Play");
}

void VeskSamplerAudioProcessorEditor::followSelectedPart()
{
    // Keys played here sound on the selected part's channel.
    keyboard.setMidiChannel (vesk.getSelectedPartIndex() + 1);
}

void VeskSamplerAudioProcessorEditor::timerCallback()
{
    refresh();
    followSelectedPart();
}

void VeskSamplerAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1a1a1a));
}

void VeskSamplerAudioProcessorEditor::resized()
{
    auto area = getLocalBounds().reduced (8);
    auto top = area.removeFromTop (36);
    playButton.setBounds (top.removeFromLeft (90));
    top.removeFromLeft (8);
    openButton.setBounds (top.removeFromLeft (140));
    top.removeFromLeft (12);
    templateName.setBounds (top);
    area.removeFromTop (8);
    keyboard.setBounds (area.removeFromBottom (72));
    rangeStrip.setBounds (area.removeFromBottom (4 * PartRangeStrip::rowPitch));
    area.removeFromBottom (4);
    parameterView.setBounds (area);
}
