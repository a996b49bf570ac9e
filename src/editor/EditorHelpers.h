#pragma once

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// Small rules the editor's views, menus and tool windows share.

// One run of measures in which a part plays: 1-based, last inclusive; reachesEnd when the run
// goes on to the last measure counted.
struct PlaySpan
{
    int firstMeasure = 1;
    int lastMeasure = 1;
    bool reachesEnd = false;

    bool operator== (const PlaySpan& o) const { return firstMeasure == o.firstMeasure && lastMeasure == o.lastMeasure && reachesEnd == o.reachesEnd; }
};

// The runs of measures 1..measureCount in which a part with these arrangement settings plays; of
// them only those that end at fromMeasure or later, whole. runsBefore, when given, receives how
// many runs come before the first one returned.
std::vector<PlaySpan> arrangementPlaySpans (int enterMeasure, int playFor, int restFor, int measureCount, int fromMeasure = 1,
                                            int* runsBefore = nullptr);

// A template the mood browser lists.
struct MoodBrowserEntry
{
    juce::String displayName;
    juce::String path;
    std::vector<juce::String> moods; // in the canonical order
};

// The entries whose moods hold this one (exactly), in their order.
std::vector<MoodBrowserEntry> filterTemplatesByMood (const std::vector<MoodBrowserEntry>& entries, const juce::String& mood);

// The ten instrument groups of the instrument menus, by number.
enum InstrumentCategory : int
{
    pianoAndKeys = 0,
    organs,
    guitarsAndBass,
    strings,
    brass,
    woodwinds,
    choirAndVoices,
    percussion,
    synthsAndPads,
    otherInstruments
};

juce::String instrumentCategoryHeading (int category);

// The group an instrument's name suggests: " kit " makes a kit, else the first keyword of a fixed
// table found in the name, else Other.
int instrumentCategoryFromName (const juce::String& name);

// The editor's file choosers, made but not launched; the caller launches them with its own flags.
enum class ChooserKind
{
    instrumentMapping,
    templateOpen,
    templateSave,
    importMidi,
    replaceMidi
};

struct ChooserTexts
{
    juce::String title, patterns;
};

// The title and patterns of each chooser; the save chooser's title is the caller's.
ChooserTexts chooserTexts (ChooserKind kind, const juce::String& saveTitle = {});

std::unique_ptr<juce::FileChooser> makeInstrumentMappingChooser (const juce::File& start);
std::unique_ptr<juce::FileChooser> makeTemplateOpenChooser (const juce::File& start);
std::unique_ptr<juce::FileChooser> makeTemplateSaveChooser (const juce::String& title, const juce::File& start);
std::unique_ptr<juce::FileChooser> makeImportMidiChooser (const juce::File& start);
std::unique_ptr<juce::FileChooser> makeReplaceMidiChooser (const juce::File& start);

// The key a help text names for the window's shortcuts ("Cmd" on macOS, else "Ctrl"), as in
// shortcutKeyName() + "+Z".
juce::String shortcutKeyName();

// What "Show in ..." calls the system's file browser: "Finder" on macOS, else "File Manager".
juce::String fileBrowserName();
