// The built plug-in modules as a host's dynamic linker sees them. A module's exported symbols take
// part in the process's symbol lookup, and a call of the module to one of its own functions that
// it exports binds to the first definition of that name in the process: the host's, when a
// library the host loaded has a class of the same name. So each module exports its entry points
// and nothing else, and both play in a host whose libraries have classes of the plug-in's names.
#include "DemoProject.h"

#include <gtest/gtest.h>

#if defined (VESK_VST3_MODULE) && defined (VESK_VST3_HOST_WITH_HOST_CLASSES) && defined (VESK_CLAP_PLUGIN) \
    && defined (VESK_CLAP_HOST_WITH_HOST_CLASSES)

namespace
{
struct Output
{
    bool started = false;
    juce::String text; // standard output and error together
};

Output run (const juce::StringArray& arguments)
{
    juce::ChildProcess child;
    Output out;
    out.started = child.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    if (out.started)
    {
        out.text = child.readAllProcessOutput();
        child.waitForProcessToFinish (120000);
    }
    return out;
}

// The names of the symbols the module defines in its dynamic symbol table, sorted.
juce::StringArray exportedSymbols (const juce::String& module)
{
    const auto out = run ({ "nm", "-D", "--defined-only", module });
    juce::StringArray names;
    for (const auto& line : juce::StringArray::fromLines (out.text))
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");
        if (fields.size() == 3)
            names.add (fields[2].upToFirstOccurrenceOf ("@", false, false));
        else if (line.isNotEmpty())
            names.add ("<" + line + ">"); // nm's complaint, or a line of a kind not expected
    }
    names.sort (false);
    return names;
}

// The one line of JSON a test host printed, among whatever else it wrote.
juce::var hostView (const Output& out)
{
    for (const auto& line : juce::StringArray::fromLines (out.text))
        if (line.startsWith ("{"))
            return juce::JSON::parse (line);
    return {};
}
} // namespace

TEST (PluginModules, ExportOnlyTheirEntryPoints)
{
    const struct
    {
        const char* format;
        const char* module;
        juce::StringArray entryPoints;
    } modules[] {
        { "VST3", VESK_VST3_MODULE, { "GetPluginFactory", "ModuleEntry", "ModuleExit" } },
        { "CLAP", VESK_CLAP_PLUGIN, { "clap_entry" } },
    };
    for (const auto& m : modules)
    {
        ASSERT_TRUE (juce::File (m.module).existsAsFile()) << m.module;
        const auto exported = exportedSymbols (m.module);
        EXPECT_EQ (exported, m.entryPoints) << m.format << " module exports " << exported.size() << " symbols, the first: "
                                            << exported.joinIntoString (" ").substring (0, 400);
    }
}

#if defined (VESK_DEMO_DIR)
// Each host restores the demo project, plays notes and destroys the instance. Its own library has
// UndoHistory, ChannelStrip, SamplerVoice and GenerativeEngine, whose every function ends the
// process when the plug-in reaches it.
TEST (PluginModules, PlayInAHostWhoseLibrariesHaveClassesOfTheSameNames)
{
    ASSERT_TRUE (demoProject().existsAsFile());
    const auto project = demoProject().getFullPathName();
    const struct
    {
        const char* format;
        juce::StringArray arguments;
        const char* loudness; // the RMS of the notes played
    } hosts[] {
        { "VST3", { VESK_VST3_HOST_WITH_HOST_CLASSES, VESK_VST3_BUNDLE, project }, "rms" },
        { "CLAP", { VESK_CLAP_HOST_WITH_HOST_CLASSES, VESK_CLAP_PLUGIN, "play", project }, "notes" },
    };
    for (const auto& h : hosts)
    {
        const auto out = run (h.arguments);
        ASSERT_TRUE (out.started) << h.format;
        const auto view = hostView (out);
        ASSERT_TRUE (view.isObject()) << h.format << " host failed: " << out.text.substring (0, 2000);
        EXPECT_TRUE ((bool) view["finite"]) << h.format;
        EXPECT_GT ((double) view[h.loudness], 0.01) << h.format;
    }
}
#endif

#endif
