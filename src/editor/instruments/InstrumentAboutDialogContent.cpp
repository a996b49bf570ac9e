/*
 * Opens modeless windows that describe the selected part's instrument, and keeps count of those
 * still open. Opening one reads the name, notes and sample statistics from the processor once and
 * turns them into text in the content's constructor, so a window keeps the text it was opened with
 * even if the part changes. The window list holds safe pointers, which become null when a window
 * is deleted elsewhere: opening drops those entries, counting skips them and the destructor
 * deletes what remains.
 */
#include "editor/instruments/InstrumentAboutDialogContent.h"

#include "editor/instruments/InstrumentTexts.h"
#include "editor/tools/ModelessToolWindow.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "ui/look/Palette.h"

#include <algorithm>
InstrumentAboutDialogContent::InstrumentAboutDialogContent (const juce::String& name, const juce::String& about,
                                                            const SamplerEngine::InstrumentStats& stats)
{
    text.setMultiLine (true, true);
    text.setReadOnly (true);
    text.setScrollbarsShown (true);
    text.setCaretVisible (false);
    text.setFont (juce::Font (14.0f));
    text.setColour (juce::TextEditor::backgroundColourId, Palette::window.darker (0.3f));
    text.setColour (juce::TextEditor::textColourId, Palette::text);
    text.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    text.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    // Set after the font and colours, because a TextEditor applies those to text inserted later;
    // false suppresses the change notification.
    text.setText (instrumentAboutText (name, about, stats), false);
    addAndMakeVisible (text);
    // Setting the size triggers resized(), so the text is laid out before the window opens: 560 by
    // 420 less 12 on each side gives 536 by 396.
    setSize (560, 420);
}

void InstrumentAboutDialogContent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::window);
}

void InstrumentAboutDialogContent::resized()
{
    text.setBounds (getLocalBounds().reduced (12));
}

//==================================================================================================
InstrumentAboutWindows::~InstrumentAboutWindows()
{
    // A window that was closed earlier has left a null pointer, and deleting null does nothing.
    for (auto& window : windows)
        delete window.getComponent();
}

void InstrumentAboutWindows::showInstrumentAboutWindow (VeskSamplerAudioProcessor& processor, juce::Component* centreAround)
{
    const auto channel = processor.getSelectedPartChannel();
    const auto& sampler = processor.getSampler();
    if (! sampler.hasChannelInstrument (channel))
        return;

    const auto name = sampler.getChannelName (channel);
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "About " + name;
    options.dialogBackgroundColour = Palette::window;
    options.content.setOwned (new InstrumentAboutDialogContent (name, sampler.getChannelAbout (channel),
                                                                processor.getSelectedPartSampleRange()));
    options.componentToCentreAround = centreAround;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.useBottomRightCornerResizer = false;

    auto* window = ModelessToolWindow::launch (options, DialogSizeLimits { 360, 240, 1200, 900 });

    // Closed windows are dropped here, before the new one is added, so dead entries don't pile up
    // over repeated opening.
    windows.erase (std::remove_if (windows.begin(), windows.end(), [] (const auto& w) { return w == nullptr; }), windows.end());
    windows.emplace_back (window);
}

int InstrumentAboutWindows::openCount() const
{
    return (int) std::count_if (windows.begin(), windows.end(), [] (const auto& w) { return w != nullptr; });
}
