/*
 * Turns plain values into what the editor shows: arrangement settings into runs of measures, names
 * into instrument groups, moods into a filtered list and chooser kinds into file choosers. The
 * free functions keep no changing state, so their results follow from their arguments and the
 * platform. A group number found from a name is turned into its heading by position, which ties
 * the enum and the headings to one order. The choosers share one helper that takes its texts from
 * chooserTexts(). Two editor members sit here too, one asking the processor about a part and one
 * walking the component tree.
 */
#include "editor/EditorHelpers.h"

#include "editor/VeskSamplerAudioProcessorEditor.h"

#include <algorithm>

// Example: entering at 5, playing 4 and resting 2 in 16 measures gives 5-8 and 11-14; the next run
// would start at 17. With fromMeasure 9 only 11-14 is returned and runsBefore is 1.
std::vector<PlaySpan> arrangementPlaySpans (int enterMeasure, int playFor, int restFor, int measureCount, int fromMeasure,
                                            int* runsBefore)
{
    // Run by run rather than measure by measure, so that a view a day into the song costs what one
    // at its start does. 64-bit arithmetic: the settings may be anything up to INT_MAX.
    std::vector<PlaySpan> spans;
    // Set before the early returns, so the caller reads a defined count on every path.
    if (runsBefore != nullptr)
        *runsBefore = 0;
    const juce::int64 last = measureCount, from = std::max (1, fromMeasure);
    if (last < 1 || from > last)
        return spans;

    const auto add = [&] (juce::int64 first, juce::int64 end)
    {
        // Clipping comes before the test, so a run wholly outside 1..last turns out empty and is
        // dropped. Entering at 0 for 3 measures gives 1-2.
        first = std::max ((juce::int64) 1, first);
        end = std::min (last, end);
        if (first <= end)
            spans.push_back ({ (int) first, (int) end, end == last });
    };

    const juce::int64 enter = enterMeasure, play = playFor, rest = restFor;
    if (play <= 0)
    {
        // restFor plays no part here, and the run is returned from its entry even when fromMeasure
        // lies later.
        add (enter, last); // from the entry on, always
        return spans;
    }
    if (rest <= 0)
    {
        // The minus one makes the end inclusive: entering at 3 for 4 measures ends at 6. A run
        // over before `from` is only counted, and only if it reached measure 1.
        const auto end = enter + play - 1;
        if (end >= from)
            add (enter, end);
        else if (runsBefore != nullptr && end >= 1)
            *runsBefore = 1;
        return spans;
    }

    // Cycle k plays enter + k * period .. enter + k * period + play - 1. The first cycle counted
    // ends at measure 1 or later, the first returned at fromMeasure or later; every cycle between
    // them is a run that ends before fromMeasure.
    const auto period = play + rest;
    // The smallest k, never below 0, whose run ends at the measure or later; the division rounds
    // up. With runs 5-8 and 11-14 (period 6), measure 9 is 1 behind and gives (1 + 5) / 6 = 1.
    const auto cycleEndingAtOrAfter = [&] (juce::int64 measure)
    {
        const auto behind = measure - (enter + play - 1);
        return behind <= 0 ? (juce::int64) 0 : (behind + period - 1) / period;
    };
    const auto firstReturned = cycleEndingAtOrAfter (from);
    if (runsBefore != nullptr)
        *runsBefore = (int) (firstReturned - cycleEndingAtOrAfter (1));
    for (auto k = firstReturned;; ++k)
    {
        const auto first = enter + k * period;
        // The loop's only way out. The period is at least 2 here, so `first` keeps growing and
        // gets past the last measure.
        if (first > last)
            break;
        add (first, first + play - 1);
    }
    return spans;
}

std::vector<MoodBrowserEntry> filterTemplatesByMood (const std::vector<MoodBrowserEntry>& entries, const juce::String& mood)
{
    std::vector<MoodBrowserEntry> found;
    for (const auto& entry : entries)
        if (std::find (entry.moods.begin(), entry.moods.end(), mood) != entry.moods.end())
            found.push_back (entry);
    return found;
}

juce::String instrumentCategoryHeading (int category)
{
    static const char* const headings[] = { "Piano & Keys", "Organs", "Guitars & Bass", "Strings", "Brass", "Woodwinds",
                                            "Choir & Voices", "Percussion", "Synths & Pads", "Other" };
    // The headings stand in the enum's order. A number below 0 gives the first heading, one above
    // 9 gives "Other".
    return headings[juce::jlimit (0, (int) otherInstruments, category)];
}

int instrumentCategoryFromName (const juce::String& name)
{
    const auto lower = name.toLowerCase();
    // The added spaces let "kit" match as a whole word at either end of the name. This decides
    // before the table, so "Bass Kit" is percussion.
    if ((" " + lower + " ").contains (" kit "))
        return percussion;

    // In order: the first keyword found decides, so "bassoon" and "contrabass" come before "bass",
    // "drum" before "bass" and "string machine" before "synth". "demo keys", "demo pad" and
    // "demo synth" name the program's own starter instruments.
    struct Run { int category; std::initializer_list<const char*> keywords; };
    static const Run table[] = {
        { strings, { "contrabass", "double bass", "string machine" } },
        { woodwinds, { "bassoon", "clarinet", "flute", "oboe", "piccolo", "sax", "recorder", "whistle" } },
        { choirAndVoices, { "choir", "voice", "vocal", "vox", "aah", "ooh" } },
        { organs, { "organ" } },
        { percussion, { "drum", "percussion", "timpani", "bell", "glockenspiel", "marimba", "xylophone", "vibraphone", "kalimba",
                        "tabla", "conga", "cymbal", "snare", "kick", "tom", "shaker", "tambourine", "gong", "steel pan", "brush",
                        "mallet", "808", "909", "bongo", "cajon", "darbuka", "djembe", "claves", "woodblock", "cowbell", "guiro",
                        "triangle", "castanet", "clap", "frame drum" } },
        { pianoAndKeys, { "piano", "celesta", "rhodes", "wurlitzer", "demo keys", "clav", "harpsichord", "keys", "keyboard" } },
        { guitarsAndBass, { "guitar", "bass", "banjo", "ukulele", "mandolin", "sitar" } },
        { brass, { "brass", "horn", "trumpet", "trombone", "tuba", "cornet", "flugel" } },
        { strings, { "violin", "viola", "cello", "string", "harp", "pizz", "orchestra", "fiddle" } },
        { synthsAndPads, { "synth", "saw", "sine", "pad", "atmosphere", "demo pad", "k700", "mini", "demo synth", "analog", "poly",
                           "lead", "arp", "ambient", "drone", "texture" } },
    };
    // Keywords match inside longer words too, so "Saxophone" is found by "sax". "Bass Synth" goes
    // to guitars and basses, because that row stands before the synths.
    for (const auto& run : table)
        for (const auto* keyword : run.keywords)
            if (lower.contains (keyword))
                return run.category;
    return otherInstruments;
}

//==================================================================================================
ChooserTexts chooserTexts (ChooserKind kind, const juce::String& saveTitle)
{
    switch (kind)
    {
        case ChooserKind::instrumentMapping: return { "Select an instrument mapping (.json or .sfz)", "*.json;*.sfz" };
        case ChooserKind::templateOpen:      return { "Select a Generative Template (.vtp)", "*.vtp;*.json" };
        case ChooserKind::templateSave:      return { saveTitle, "*.vtp" };
        case ChooserKind::importMidi:        return { "Select a MIDI file to import", "*.mid;*.midi" };
        case ChooserKind::replaceMidi:       return { "Replace this part's MIDI file", "*.mid;*.midi" };
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // about a kind left out.
    return {};
}

namespace
{
std::unique_ptr<juce::FileChooser> chooser (ChooserKind kind, const juce::File& start, const juce::String& saveTitle = {})
{
    const auto texts = chooserTexts (kind, saveTitle);
    // The final true asks for the system's own dialog. The caller must keep the chooser alive
    // while an asynchronous dialog is open.
    return std::make_unique<juce::FileChooser> (texts.title, start, texts.patterns, true);
}
} // namespace

std::unique_ptr<juce::FileChooser> makeInstrumentMappingChooser (const juce::File& start) { return chooser (ChooserKind::instrumentMapping, start); }
std::unique_ptr<juce::FileChooser> makeTemplateOpenChooser (const juce::File& start)      { return chooser (ChooserKind::templateOpen, start); }
std::unique_ptr<juce::FileChooser> makeImportMidiChooser (const juce::File& start)        { return chooser (ChooserKind::importMidi, start); }
std::unique_ptr<juce::FileChooser> makeReplaceMidiChooser (const juce::File& start)       { return chooser (ChooserKind::replaceMidi, start); }

std::unique_ptr<juce::FileChooser> makeTemplateSaveChooser (const juce::String& title, const juce::File& start)
{
    return chooser (ChooserKind::templateSave, start, title);
}

//==================================================================================================
int VeskSamplerAudioProcessorEditor::partViewForPart (int index) const
{
    // Asked first, so MIDI wins should both questions be answered yes.
    if (processor.isMidiPart (index))
        return 1;
    return processor.isDrumPart (index) ? 2 : 0;
}

// Covers the component itself and everything below it at the time of the call; sliders added later
// keep their wheel.
void VeskSamplerAudioProcessorEditor::disableScrollWheelRecursively (juce::Component& component)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&component))
        slider->setScrollWheelEnabled (false);
    for (auto* child : component.getChildren())
        disableScrollWheelRecursively (*child);
}

juce::String shortcutKeyName()
{
   #if JUCE_MAC
    return "Cmd";
   #else
    return "Ctrl";
   #endif
}

juce::String fileBrowserName()
{
   #if JUCE_MAC
    return "Finder";
   #else
    return "File Manager";
   #endif
}
