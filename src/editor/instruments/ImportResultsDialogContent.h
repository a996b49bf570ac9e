#pragma once

#include "sampler/AutoMapping.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class VeskSamplerAudioProcessor;

// The check of a pending Auto-Map import: one row per sample file with its verdict, counts and
// advice at the top, the buttons that move every file to its name's or its audio's note, a
// semitone transpose of the whole instrument, what the on-screen keys play, a preview of the
// original files, "Cancel Import" and "Save...". It reads and changes the import only through the
// processor, shows what the processor's result list says after every change, and never closes its
// window: the editor's hooks do. Message thread only.
class ImportResultsDialogContent : public juce::Component, private juce::Timer
{
public:
    // One file of the import: its name, a coloured verdict on where it landed and why, the note it
    // sits on and a button to hear it. It only shows and reports; changes go back through the hooks.
    class Row : public juce::Component
    {
    public:
        Row (const AutoMapping::FileResult& result, int index);

        std::function<void (int index, int note)> onNoteChosen;   // note -1: "Not on the keyboard"
        std::function<void (int index)> onSelect;
        std::function<void (int index)> onPlay;

        // "Stop" while the row's file plays, else "Play".
        void setPlaying (bool playing);
        void setSelected (bool shouldBeSelected);

        int getIndex() const noexcept          { return index; }
        bool isSelected() const noexcept       { return selected; }
        juce::Colour getStatusColour() const   { return statusColour; }

        // The verdict and the layer and take suffix, as the status line shows them.
        static juce::String statusText (const AutoMapping::FileResult& result);
        static juce::Colour colourFor (const AutoMapping::FileResult& result);

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        const int index;
        juce::Colour statusColour;
        bool selected = false;

        juce::Label nameLine, statusLine;
        juce::ComboBox noteList;
        juce::TextButton playButton { "Play" };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Row)
    };

    explicit ImportResultsDialogContent (VeskSamplerAudioProcessor& processor);
    ~ImportResultsDialogContent() override;

    std::function<void()> onFinished;
    std::function<void (juce::Component& anchor)> onSave;
    std::function<void()> onCancelImport;
    std::function<void()> onKeyboardModeChanged;
    std::function<void (int note)> onHighlightNote;
    std::function<void (const juce::String& message)> onError;

    // Rebuilds the rows and every text from the processor's current result list.
    void rebuildRows();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;

    void layoutRows();
    void selectRow (int index);
    void highlightSelectedNote();
    void placeFile (int index, int note);
    void shiftPitch (int semitones);
    void toggleFilePreview (int index);
    void refreshPlayButtons();

    const std::vector<AutoMapping::FileResult>& results() const;

    VeskSamplerAudioProcessor& processor;

    juce::Label titleLine, adviceLine, pitchShiftLine, keysCaption { {}, "Keys play:" };
    juce::ComboBox keysList;
    juce::ToggleButton onlyToCheck { "Only files to check" };
    int selectedRow = -1;
    juce::String playingName;
    juce::Viewport rowsViewport;
    juce::Component rowHolder;
    std::vector<std::unique_ptr<Row>> rows;
    juce::TextButton useNamesButton { "Use the File Names" }, useAudioButton { "Use the Audio" },
        pitchDownButton { "Pitch -1" }, pitchUpButton { "Pitch +1" }, cancelButton { "Cancel Import" },
        saveButton { "Save..." };

    // The preview reads files with the same formats the sampler loads them with.
    juce::AudioFormatManager formats;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImportResultsDialogContent)
};
