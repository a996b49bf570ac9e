#pragma once

#include "editor/ProcessorPartBindings.h"
#include "editor/tools/ModelessToolWindow.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "ui/look/VeskLookAndFeel.h"
#include "ui/skins/SkinManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The processor's window: a play/stop button, the template's name, every host parameter, and
// along the bottom the parts' range strip over the on-screen keyboard.
class VeskSamplerAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit VeskSamplerAudioProcessorEditor (VeskSamplerAudioProcessor& processor);
    ~VeskSamplerAudioProcessorEditor() override;

    // Opens a template file in the processor; problems are shown here. An empty path or a folder
    // is ignored.
    void loadTemplateFile (const juce::File& file, bool smooth);

    // The processor asks for a template file to be opened while this window is open.
    void onLoadTemplateRequest (const juce::File& file);

    // The tab view that shows a part: 1 a MIDI part, 2 a Drum part, 0 anything else.
    int partViewForPart (int index) const;

    // Opens the States window, or brings the open one to the front; nothing without parts.
    void showStatesDialog();

    // No slider on or under the component answers the mouse wheel.
    static void disableScrollWheelRecursively (juce::Component& component);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    void refresh();
    void followSelectedPart();

    VeskSamplerAudioProcessor& vesk;
    juce::TextButton playButton { "Play" };
    juce::TextButton openButton { "Open Template..." };
    juce::Label templateName;
    juce::GenericAudioProcessorEditor parameterView;
    VeskKeyboardComponent keyboard;
    ProcessorPartRangeModel rangeModel;
    PartRangeStrip rangeStrip;
    std::unique_ptr<juce::FileChooser> chooser;
    // Declared last: the skin manager goes first, then the look, after the window has dropped it.
    VeskLookAndFeel lookAndFeel;
    SkinManager skinManager;

    // The tool windows kept one of a kind; the destructor deletes those still open.
    juce::Component::SafePointer<ModelessToolWindow> loudnessWindow, checkTemplateWindow, oscMappingWindow,
        ccMappingsWindow, statesWindow, arrangementGridWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskSamplerAudioProcessorEditor)
};
