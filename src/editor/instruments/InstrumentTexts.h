#pragma once

#include "sampler/SamplerEngine.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

class VeskSamplerAudioProcessor;

// The texts of the instrument status line, the About window and the recent instruments, each from
// plain values, and the few placements that go with them. Message thread.

// A MIDI note as its pitch-class name and octave (60 is "C4"); empty outside 0..127.
juce::String instrumentNoteName (int note);

// What the status line is composed from, read from the processor for the selected part.
struct InstrumentStatusValues
{
    bool hasInstrument = false;     // the selected part's channel holds one
    juce::String instrumentName;
    juce::String missingPath;       // the file the channel should hold but that was not found
    bool hasParts = false;
    bool isMidiPart = false;
    juce::String midiFilePath;      // of a MIDI part; empty when it has none
    int midiLow = 0, midiHigh = 0;  // the notes a MIDI part's file plays
    float pitchLow = 0.0f, pitchHigh = 0.0f; // the pitch-range parameters of any other part

    static InstrumentStatusValues read (VeskSamplerAudioProcessor& processor);
};

struct InstrumentStatus
{
    juce::String status;
    juce::Colour colour;
    juce::String midiFileText;      // empty: the MIDI file label hides
};

InstrumentStatus composeInstrumentStatus (const InstrumentStatusValues& values);

// The text a loading instrument shows in red, from the file's name.
juce::String instrumentLoadingText (const juce::String& path);

// The status label's colour while it shows the loading or missing text.
inline const juce::Colour instrumentAlertColour { 0xffff0000 };

// Shows the composed texts on the two labels, without notification.
void applyInstrumentStatus (juce::Label& statusLabel, juce::Label& midiFileLabel, const InstrumentStatus& status);

// The info icon's square just after the label's centred text: the label's horizontal centre plus
// half the text's width plus 6, never past the label's right edge less 15.
juce::Rectangle<int> instrumentInfoIconBounds (juce::Rectangle<int> labelBounds, int textWidth);

// Shows and places the info button beside the label when the part has an instrument, else hides
// it. The text is measured in the font the label draws with.
void positionInstrumentInfoIcon (juce::Component& infoButton, const juce::Label& statusLabel, bool hasInstrument);

// The About window's text: the name, the maker's notes and what the sounds show.
juce::String instrumentAboutText (const juce::String& name, const juce::String& about,
                                  const SamplerEngine::InstrumentStats& stats);

// The label of a recent instrument's path: a .vin's stored name, else the file's stem, or for a
// mapping called "instrument" the folder that holds it. Only a regular file is opened; a relative
// path is read as text alone.
juce::String recentInstrumentLabel (const juce::String& path);

// Where the on-screen keyboard plays and what it shows for the selected part's channel and the
// test voice's mode: channel 16 while test tones play, and 16 shown beside the part's channel.
struct KeyboardTarget
{
    int midiChannel = 1;
    int channelsToDisplay = 1;     // bit c - 1 for channel c
};

KeyboardTarget keyboardTargetFor (int partChannel, int toneMode);

// Points the keyboard there; keys it still holds are released first when the channel changes.
void syncKeyboardToSelectedPart (juce::MidiKeyboardComponent& keyboard, const KeyboardTarget& target);
