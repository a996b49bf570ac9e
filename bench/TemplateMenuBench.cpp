#include <benchmark/benchmark.h>

#include "editor/templates/TemplateMenu.h"
#include "engine/GenerativeTemplate.h"

#include <juce_core/juce_core.h>

// Opening the template menu lists the library's templates with their moods for Browse by Mood:
// 500 saved templates of four parts each, in folders of their own names. Cold, every file has a
// new modification time and is read and parsed again; cached, the readings of the last opening
// stand.
namespace
{
struct Library
{
    Library()
    {
        const juce::StringArray moods[] = { { "Calm" }, { "Tense", "Action" }, { "Horror" }, { "Fantasy", "Ambient" }, {} };
        for (int i = 0; i < 500; ++i)
        {
            GenerativeTemplate t;
            t.name = "Template " + juce::String (i);
            t.parts.resize (4);
            for (int p = 0; p < 4; ++p)
                t.parts[(size_t) p].midiChannel = p + 1;
            t.moods = moods[i % 5];
            const auto file = templates.getChildFile (t.name + "/" + t.name + ".vtp");
            file.getParentDirectory().createDirectory();
            juce::String error;
            t.saveToFile (file, error);
            files.add (file);
        }
    }

    ~Library() { root.deleteRecursively(); }

    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("vesk-bench-moods-" + juce::String (juce::Random().nextInt64()));
    juce::File templates = root.getChildFile ("Templates");
    juce::Array<juce::File> files;
};

Library& library()
{
    static Library l;
    return l;
}

void BM_BrowseByMoodCold (benchmark::State& state)
{
    auto& l = library();
    TemplateMenu::Inputs inputs;
    inputs.templatesFolder = l.templates;
    auto stamp = juce::Time::getCurrentTime();
    for (auto _ : state)
    {
        state.PauseTiming();
        stamp = stamp + juce::RelativeTime::seconds (1);
        for (auto& f : l.files)
            f.setLastModificationTime (stamp);
        state.ResumeTiming();
        auto built = TemplateMenu::build (inputs);
        benchmark::DoNotOptimize (built.moodMenuFiles.size());
    }
}

void BM_BrowseByMoodCached (benchmark::State& state)
{
    auto& l = library();
    TemplateMenu::Inputs inputs;
    inputs.templatesFolder = l.templates;
    TemplateMenu::build (inputs);
    for (auto _ : state)
    {
        auto built = TemplateMenu::build (inputs);
        benchmark::DoNotOptimize (built.moodMenuFiles.size());
    }
}
} // namespace

BENCHMARK (BM_BrowseByMoodCold)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_BrowseByMoodCached)->Unit (benchmark::kMillisecond);
