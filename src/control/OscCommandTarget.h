#pragma once

#include "control/OscPacket.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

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

    // Empty when the named state was recalled, else why not.
    virtual juce::String recallState (const juce::String& name, double fadeSeconds) = 0;

    // The library's "Templates" folder, whether or not it exists; empty while no library is set.
    virtual juce::File getTemplatesFolder() = 0;

    // Opens a template as an OSC load does: through the open editor's own loading when there is
    // one, else directly, keeping it as saved. False with the reason when it did not open.
    virtual bool loadTemplate (const juce::File& file, juce::String& error) = 0;

    // Empty when the preload finished at once, started or joined a running one; else the reason.
    virtual juce::String preloadTemplate (const juce::File& file, std::function<void (float)> onProgress,
                                          std::function<void()> onDone) = 0;
    // Keeps done to run once the running preload of the file is cached (never, when that preload
    // is abandoned first). False, keeping nothing, when no preload of the file runs or the running
    // one was already abandoned: nothing would ever run it.
    virtual bool waitForPreload (const juce::File& file, std::function<void()> done) = 0;
    virtual void forgetPreloadedTemplate (const juce::File& file) = 0;
    // Cancels every running preload and empties the cache.
    virtual void forgetAllPreloadedTemplates() = 0;

    // One message to the sender's reply port; false when it did not leave.
    virtual bool sendOscReply (const juce::String& ip, const juce::String& address,
                               const std::vector<osc::Argument>& arguments) = 0;

    // A problem found after the message that caused it was handled (a load that waited).
    virtual void reportOscProblem (const juce::String& problem) = 0;

    // A target for the same instance that a waiting request or a reply callback may keep. The
    // instance runs such callbacks only while it lives.
    virtual std::shared_ptr<OscCommandTarget> retain() = 0;
};
