#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class GenerativeEngine;

// What the OSC commands need from the instance they drive. The processor fills it in; the
// commands know nothing else of it, so they are tested against a small stand-in.
//
// Message thread only.
class OscCommandTarget
{
public:
    virtual ~OscCommandTarget() = default;

    // The engine, for reading the template. Writes to it go through editEngine.
    virtual GenerativeEngine& getEngine() = 0;

    // Runs an edit of the engine's template (or its freeze switches) while the audio thread
    // cannot read them.
    virtual void editEngine (const std::function<void (GenerativeEngine&)>& edit) = 0;

    // The host parameter with that ID, or nullptr.
    virtual juce::RangedAudioParameter* findParameter (const juce::String& parameterID) = 0;

    virtual void setPlaying (bool shouldPlay) = 0;
    virtual bool isPlaying() const = 0;
    // Starts at a 1-based measure; while playing, what sounds is cut before the jump.
    virtual void startAtMeasure (int measure) = 0;
    virtual void setKey (int root, int mode) = 0;

    virtual int getSelectedPartIndex() const = 0;
    virtual bool isMasterFxEditing() const = 0;
    virtual void setMasterReverbFreeze (bool frozen) = 0;
};
