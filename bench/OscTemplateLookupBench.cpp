#include <benchmark/benchmark.h>

#include "control/OscCommands.h"

#include <juce_core/juce_core.h>

// The lookup of a template by the name a sender gives, which runs on the message thread for
// every load, preload and unload, over a library of 1,000 templates in nested folders: ten
// groups of ten sets of ten, each template in a folder of its own name, as saving leaves it.
namespace
{
struct Library
{
    Library()
    {
        for (int g = 0; g < 10; ++g)
            for (int s = 0; s < 10; ++s)
                for (int t = 0; t < 10; ++t)
                {
                    const auto name = "Template " + juce::String (g * 100 + s * 10 + t);
                    const auto file = templates.getChildFile ("Group " + juce::String (g) + "/Set " + juce::String (s) + "/"
                                                              + name + "/" + name + ".vtp");
                    file.getParentDirectory().createDirectory();
                    file.replaceWithText ("{}");
                }
        // One saved at the top, as a template saved straight into the folder is.
        top.getParentDirectory().createDirectory();
        top.replaceWithText ("{}");
    }

    ~Library() { root.deleteRecursively(); }

    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-bench-lookup-"
                                                                                                + juce::String (juce::Random().nextInt64()));
    juce::File templates = root.getChildFile ("Templates");
    juce::File top = templates.getChildFile ("Top/Top.vtp");
};

const Library& library()
{
    static const Library made;
    return made;
}

void lookUp (benchmark::State& state, const juce::String& name, bool found)
{
    const auto& lib = library();
    for (auto _ : state)
    {
        const auto file = OscCommands::findTemplateInLibrary (lib.templates, name);
        if ((file != juce::File()) != found)
            state.SkipWithError ("the lookup found the wrong thing");
        benchmark::DoNotOptimize (file);
    }
}

// A folder of the name directly in Templates: the first pass finds it.
void BM_FindTemplateInItsOwnTopFolder (benchmark::State& state) { lookUp (state, "top", true); }

// Deep in the tree: the recursive pass walks until it meets it.
void BM_FindTemplateNested (benchmark::State& state) { lookUp (state, "template 999", true); }

// No such name: both passes walk everything.
void BM_FindTemplateMissing (benchmark::State& state) { lookUp (state, "No Such Template", false); }
} // namespace

BENCHMARK (BM_FindTemplateInItsOwnTopFolder)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_FindTemplateNested)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FindTemplateMissing)->Unit (benchmark::kMillisecond);
