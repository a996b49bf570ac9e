#pragma once

#include "engine/GenerativePart.h"
#include "engine/RelaxedAtomic.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// One entry of a key/scale schedule.
struct KeyScaleChange
{
    int measure = 1;
    double beat = 1.0;
    int root = 0;
    int mode = 0;
    int section = 0;
    int sectionNumber = 0;

    // Puts a change back to its defaults; readers start every change from here.
    static void init (KeyScaleChange& change);

    bool operator== (const KeyScaleChange& other) const;
    bool operator!= (const KeyScaleChange& other) const { return ! (*this == other); }
};

// Sorts by (measure, beat); equal positions keep their order.
void sortKeyScaleChanges (std::vector<KeyScaleChange>& changes);

// The key/scale arrangement a named state carries.
struct KeyScaleList
{
    std::vector<KeyScaleChange> changes;
    int end = 0;
    bool enabled = false;
    bool innerLoop = false;
    int loopBackMeasure = 1;
    double loopBackBeat = 1.0;
    int loopRepeat = 0;
    int bodyEndMeasure = 0;
    double bodyEndBeat = 0.0;
    int firstPassEndMeasure = 0;
    double firstPassEndBeat = 0.0;
    double outerDuration = 0.0;

    bool isEmpty() const { return changes.empty() && ! enabled; }

    bool operator== (const KeyScaleList& other) const;
    bool operator!= (const KeyScaleList& other) const { return ! (*this == other); }
};

// A named snapshot of the template's key, tempo and per-part settings.
struct TemplateState
{
    struct PartEntry
    {
        bool muted = false;
        float volumeDb = 0.0f;
        std::map<juce::String, double> values;

        bool operator== (const PartEntry& other) const;
        bool operator!= (const PartEntry& other) const { return ! (*this == other); }
    };

    juce::String name;
    int key = 0;
    int mode = 0;
    float tempoBpm = 100.0f;
    std::vector<PartEntry> parts;
    int restartAtMeasure = 0;
    KeyScaleList arrangement;

    bool operator== (const TemplateState& other) const;
    bool operator!= (const TemplateState& other) const { return ! (*this == other); }
};

// Everything the generative engine needs to compose and play one piece.
struct GenerativeTemplate
{
    static constexpr int maxParts = 15;
    static constexpr int maxStates = 16;

    juce::String name;

    // While the template plays, the audio thread moves these (the host's tempo and meter, the key
    // parameters, the key/scale schedule) and other threads read them, so each is atomic.
    RelaxedAtomic<int> key { 9 };
    RelaxedAtomic<int> mode { 0 };
    RelaxedAtomic<double> tempoBpm { 120.0 };
    RelaxedAtomic<int> meterNumerator { 4 };
    RelaxedAtomic<int> meterDenominator { 4 };

    bool keyScaleInnerLoopEnabled = false;
    int keyScaleLoopBackToMeasure = 1;
    double keyScaleLoopBackToBeat = 1.0;
    int keyScaleLoopRepeatCount = 0;
    int keyScaleLoopBodyEndMeasure = 0;
    double keyScaleLoopBodyEndBeat = 0.0;
    int keyScaleLoopFirstPassEndMeasure = 0;
    double keyScaleLoopFirstPassEndBeat = 0.0;
    std::vector<KeyScaleChange> keyScaleChanges;
    int keyScaleScheduleEnd = 0;
    double keyScaleOuterDurationMeasures = 0.0;
    bool keyScaleScheduleEnabled = false;
    bool drumsInformHarmony = false;
    bool gameAudio = false;
    RelaxedAtomic<float> loudnessTrimDb { 0.0f }; // the audio thread reads it every block
    juce::StringArray moods;
    std::vector<TemplateState> states;

    bool masterReverbEnabled = false;
    int masterReverbType = 0;
    float masterReverbRoomSize = 0.5f;
    float masterReverbDamping = 0.5f;
    float masterReverbMix = 0.3f;
    bool masterReverbDiffuseSharp = false;
    bool masterReverbBeforeDelay = false;
    bool masterDelayEnabled = false;
    int masterDelayType = 0;
    float masterDelayTimeMs = 300.0f;
    float masterDelayFeedback = 0.35f;
    float masterDelayMix = 0.3f;
    bool masterDelaySyncEnabled = false;
    int masterDelaySyncDivision = 8;
    bool masterChorusEnabled = false;
    int masterChorusType = 0;
    float masterChorusRate = 1.0f;
    float masterChorusDepth = 0.25f;
    float masterChorusMix = 0.3f;
    bool masterChorusSyncEnabled = false;
    int masterChorusSyncDivision = 8;

    std::vector<GenerativePart> parts;

    bool operator== (const GenerativeTemplate& other) const;
    bool operator!= (const GenerativeTemplate& other) const { return ! (*this == other); }

    // The first state whose name equals the trimmed name, ignoring case.
    const TemplateState* findState (const juce::String& stateName) const;
    TemplateState* findState (const juce::String& stateName);

    // The keys of a part's instrument that must be loaded to play it in every state.
    std::pair<int, int> pitchRangeForPart (int partIndex, int marginSemitones) const;

    //==============================================================================================
    // A part setting that named states store and recall as a number.
    struct StateField
    {
        const char* key;
        std::function<double (const GenerativePart&)> getter;
        std::function<void (GenerativePart&, double)> setter;
    };

    // The fixed list of the 66 state fields, built on first use.
    static const std::vector<StateField>& stateFields();

    //==============================================================================================
    // Template files and JSON text.
    static std::optional<GenerativeTemplate> loadFromFile (const juce::File& file, juce::String& error);

    // Reads a template from already-parsed JSON text. Relative paths resolve against baseFolder;
    // fallbackName is used when the object has no name (a file's name without its extension).
    static std::optional<GenerativeTemplate> fromJson (const juce::var& json, const juce::File& baseFolder,
                                                       const juce::String& fallbackName, juce::String& error);

    // Parses template JSON text and reads it as fromJson does; a parse failure gives the
    // "Failed to parse template JSON: " message.
    static std::optional<GenerativeTemplate> fromJsonText (const juce::String& text, const juce::File& baseFolder,
                                                           const juce::String& fallbackName, juce::String& error);

    static juce::var toJson (const GenerativeTemplate& t);
    static juce::String toJsonString (const GenerativeTemplate& t);
    bool saveToFile (const juce::File& file, juce::String& error) const;

    static void partFromJson (const juce::var& partObject, GenerativePart& part, const juce::File& baseFolder);
    static juce::var partToJson (const GenerativePart& part);

    static juce::var automationLaneToJson (const GenerativePart& part);
    static void legacyFilterAutomationFromJson (const juce::var& partObject, GenerativePart& part);
    static void automationLanesFromJson (const juce::var& partObject, GenerativePart& part);
};

//==================================================================================================
// Name tables and conversions shared by the template, its JSON and its editors.
namespace TemplateNames
{
const juce::StringArray& pitchClasses();
const juce::StringArray& modes();
const juce::StringArray& sections();
const juce::StringArray& scheduleEnds();
const juce::StringArray& moods();

// Pitch class 0..11 of a note name such as "Eb" or "c#"; -1 when it names none.
int pitchClassFromName (const juce::String& name);
juce::String pitchClassName (int pitchClass);

// Index of a mode, section or schedule end name (ignoring case), or -1.
int modeFromName (const juce::String& name);
int sectionFromName (const juce::String& name);
int scheduleEndFromName (const juce::String& name);
} // namespace TemplateNames

namespace TemplateJson
{
// Deep comparison that tolerates the rounding of numbers written as text.
bool valuesEqual (const juce::var& a, const juce::var& b);
} // namespace TemplateJson

// The canonical mood names present (ignoring case) in the input, in canonical order.
juce::StringArray canonicalMoodOrder (const juce::StringArray& moods);

// True for names the system gives parts itself ("Part 3") and for an empty name.
bool isAutomaticPartName (const juce::String& partName);
