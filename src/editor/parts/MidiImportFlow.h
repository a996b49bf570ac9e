#pragma once

#include "editor/DialogSeam.h"
#include "editor/instruments/FlowAlerts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MidiImportOptionsComponent;
class VeskSamplerAudioProcessor;

/*  MIDI files into parts: a new MIDI part from a file (with the grid chosen in the chooser's
    options panel), and a new file for the selected MIDI part. The processor reads the file in the
    background and calls back; the flow then compares the file's key with the template's, asks
    whether to change it and shows the processor's remarks about the file above that question.

    The chooser, the options panel, the key flag and the last replaced file are the window's; the
    flow answers its chooser, alerts and the processor's callbacks only while it lives. Message
    thread only.
*/
class MidiImportFlow
{
public:
    struct Host
    {
        virtual ~Host() = default;
        virtual juce::Component* dialogParent() = 0;
        // A part was added and selected: leave Arrange for the tab of this view.
        virtual void showAddedPart (int view) = 0;
        virtual void refreshPartSelector() = 0;
        virtual void updateInstrumentStatusLabel() = 0;
    };

    // What of the window the flow reads and keeps.
    struct WindowState
    {
        std::unique_ptr<juce::FileChooser>& chooser;
        std::unique_ptr<juce::Component>& options;
        bool& midiKeyTaken;
        juce::File& lastReplacedMidiFile;
    };

    MidiImportFlow (VeskSamplerAudioProcessor& processor, vesk::DialogSeam& seam, Host& host, WindowState state);
    ~MidiImportFlow();

    void chooseImportedMidiFile();
    void replaceSelectedPartMidiFile();

    // The template takes the key: "generativeKeyRoot" and "generativeKeyMode" (Minor or Major).
    void applyImportedMidiKey (int root, bool isMinor);

    // "C# Minor", "A Major".
    static juce::String describeKey (int root, bool isMinor);

    // A file the reader can open without waiting: a regular file, not a folder, FIFO or device.
    static bool isReadableFile (const juce::File& file);

private:
    void importChosenFile (const juce::File& file, bool melodyOnly);
    void finishImport (int part, const juce::File& file, bool ok, const juce::String& error, const juce::String& report,
                       int keyRoot, bool minor);
    void finishReplace (bool ok, const juce::String& error, const juce::String& report, int keyRoot, bool minor);
    void keepKeyOnImportedPart (int part, const juce::File& file);
    void tellAboutFile (const juce::String& report);
    void setPlain (const juce::String& parameterId, float value);
    int templateRoot() const;
    bool templateIsMinor() const;
    template <typename Fn>
    auto whileAlive (Fn action);

    VeskSamplerAudioProcessor& processor;
    vesk::DialogSeam& seam;
    Host& host;
    WindowState window;
    juce::FileChooser* launchedChooser = nullptr;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    FlowAlerts alerts { seam };

    JUCE_DECLARE_NON_COPYABLE (MidiImportFlow)
};
