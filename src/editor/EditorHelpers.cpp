#include "editor/EditorHelpers.h"

#include "editor/VeskSamplerAudioProcessorEditor.h"

#include <algorithm>

std::vector<PlaySpan> arrangementPlaySpans (int enterMeasure, int playFor, int restFor, int measureCount)
{
    // 64-bit arithmetic: the settings may be anything up to INT_MAX.
    const auto plays = [&] (juce::int64 i)
    {
        if (enterMeasure <= 1 && playFor == 0)
            return true;
        if (i < enterMeasure)
            return false;
        if (playFor <= 0)
            return true;
        const auto since = i - (juce::int64) enterMeasure;
        if (restFor <= 0)
            return since < playFor;
        return since % ((juce::int64) playFor + restFor) < playFor;
    };

    std::vector<PlaySpan> spans;
    bool open = false;
    for (juce::int64 i = 1; i <= measureCount; ++i)
    {
        if (plays (i))
        {
            if (! open)
                spans.push_back ({ (int) i, (int) i, false });
            spans.back().lastMeasure = (int) i;
            open = true;
        }
        else
        {
            open = false;
        }
    }
    if (open)
        spans.back().reachesEnd = true;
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
    return headings[juce::jlimit (0, (int) otherInstruments, category)];
}

int instrumentCategoryFromName (const juce::String& name)
{
    const auto lower = name.toLowerCase();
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
    return {};
}

namespace
{
std::unique_ptr<juce::FileChooser> chooser (ChooserKind kind, const juce::File& start, const juce::String& saveTitle = {})
{
    const auto texts = chooserTexts (kind, saveTitle);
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
    if (processor.isMidiPart (index))
        return 1;
    return processor.isDrumPart (index) ? 2 : 0;
}

void VeskSamplerAudioProcessorEditor::disableScrollWheelRecursively (juce::Component& component)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&component))
        slider->setScrollWheelEnabled (false);
    for (auto* child : component.getChildren())
        disableScrollWheelRecursively (*child);
}
