#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <vector>

// Maps external control sources onto host parameters: a MIDI controller number, or an OSC
// address, drives one parameter given by its ID. The list lives in the external-control settings
// file under "mappings".
//
// Threads: the audio thread handles controller messages (learn or apply) and only ever tries
// listLock, skipping the message when the message thread holds it; everything else runs on the
// message thread, which holds the lock only while it copies or changes the list. The audio thread
// allocates nothing: arming a target reserves room for the mapping learning appends, and a learnt
// mapping is saved by a message-thread timer that polls a flag the audio thread raises.
class ExternalControlMappings : private juce::Timer
{
public:
    enum Kind
    {
        midiController = 0,
        oscAddressKind = 1
    };

    struct Mapping
    {
        int kind = midiController;
        int midiChannel = 0; // 1..16 when learnt, 0 for the built-in defaults; never compared
        int ccNumber = 0;
        juce::String oscAddress;
        juce::String paramID;

        // Same kind and, for a controller, the same number; for an OSC address, the same text.
        bool hasSameSource (const Mapping& other) const noexcept;

        bool operator== (const Mapping& other) const noexcept
        {
            return kind == other.kind && midiChannel == other.midiChannel && ccNumber == other.ccNumber
                   && oscAddress == other.oscAddress && paramID == other.paramID;
        }
    };

    // Applies to the parameters of this tree; starts with the defaults (the owner then loads).
    explicit ExternalControlMappings (juce::AudioProcessorValueTreeState& parameters);
    ~ExternalControlMappings() override;

    // The eleven built-in mappings, built once.
    static const std::vector<Mapping>& defaultMappings();

    // The list from the settings file: the defaults when the file or the key is missing or its
    // text is no XML; false with a text when the XML gives no tree (the defaults then too).
    bool load (juce::String& error);
    // Writes the list under "mappings" and saves the file.
    bool save (juce::String& error);

    // Each of these saves afterwards, ignoring a save error.
    void resetToDefaults();
    void clearAll();
    void removeForParameter (const juce::String& paramID);

    // MIDI learn: arming takes effect only while learning is switched on; switching it off
    // disarms.
    void setLearnEnabled (bool shouldLearn);
    bool isLearnEnabled() const noexcept { return learnEnabled; }
    void armLearn (const juce::String& paramID);
    juce::String getLearnParamID() const;

    // A copy of the list, taken under the lock.
    std::vector<Mapping> getMappings() const;
    juce::String findParameterFor (const Mapping& source) const;

    //==============================================================================================
    // Audio thread. Each tries the lock once; when the message thread holds it, the message is
    // neither learnt nor applied.

    // One controller message of a block: learns it when a target is armed, else applies it.
    void handleController (int channel, int ccNumber, int value);

    // Replaces the mappings with the source or the armed parameter by source -> armed parameter
    // and disarms; false when nothing is armed. The save follows on the message thread.
    bool learn (const Mapping& source);
    // Sets the parameter of the first mapping with this source to the value (clamped to 0..1),
    // notifying the host and listeners.
    void applyValue (const Mapping& source, float value);

private:
    struct Entry
    {
        Mapping mapping;
        juce::RangedAudioParameter* parameter = nullptr; // found when the entry was made
    };

    void setMappings (const std::vector<Mapping>& list);
    Entry makeEntry (const Mapping& mapping) const;
    bool learnLocked (const Mapping& source);
    juce::RangedAudioParameter* findLocked (const Mapping& source) const noexcept;
    void saveIgnoringError();
    void timerCallback() override;

    juce::AudioProcessorValueTreeState& tree;

    mutable juce::SpinLock listLock;
    std::vector<Entry> entries;            // guarded by listLock
    juce::String learnParamID;             // guarded by listLock
    juce::RangedAudioParameter* learnParameter = nullptr; // guarded by listLock
    // Holds the strings of the list as it was when a target was armed, so that the audio thread,
    // dropping mappings while it learns, never frees their memory. Guarded by listLock.
    std::vector<Entry> keptWhileArmed;

    bool learnEnabled = false; // message thread
    std::atomic<bool> saveRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalControlMappings)
};
