#include "processor/VeskSamplerAudioProcessor.h"
#include "ExpectedParameters.h"

#include <gtest/gtest.h>

#if defined (VESK_VST3_HOST) && defined (VESK_VST3_BUNDLE)

namespace
{
// What the test host, using the framework's own VST3 hosting, saw of the built bundle.
const juce::var& hostView()
{
    static const juce::var view = []
    {
        juce::ChildProcess host;
        if (! host.start (juce::StringArray { VESK_VST3_HOST, VESK_VST3_BUNDLE }, juce::ChildProcess::wantStdOut))
            return juce::var();
        const auto output = host.readAllProcessOutput();
        host.waitForProcessToFinish (60000);
        return host.getExitCode() == 0 ? juce::JSON::parse (output) : juce::var();
    }();
    return view;
}
} // namespace

TEST (Vst3Plugin, AHostSeesTheParametersInTableOrder)
{
    const auto& view = hostView();
    ASSERT_TRUE (view.isObject()) << "the test host could not load " << VESK_VST3_BUNDLE;
    EXPECT_EQ (view["pluginName"].toString(), "VESK Sampler");
    EXPECT_EQ (view["category"].toString(), "Instrument|Synth");
    EXPECT_EQ (view["version"].toString(), "1.1.0");
    EXPECT_TRUE ((bool) view["isInstrument"]);

    const auto* hosted = view["parameters"].getArray();
    ASSERT_NE (hosted, nullptr);
    // The wrapper adds its own bypass and MIDI controller parameters after ours.
    ASSERT_GE (hosted->size(), 82);

    VeskSamplerAudioProcessor processor;
    const auto& params = processor.getParameters();
    for (int i = 0; i < 82; ++i)
    {
        const auto& e = expectedParameters()[(size_t) i];
        const auto& h = hosted->getReference (i);
        SCOPED_TRACE (e.id);
        EXPECT_EQ (h["name"].toString(), e.name);
        EXPECT_EQ (h["label"].toString(), e.label);
        EXPECT_NEAR ((double) h["default"], params[i]->getDefaultValue(), 1.0e-6);

        if (e.kind == 'F' || e.kind == 'I')
        {
            EXPECT_NEAR (h["text0"].toString().getDoubleValue(), e.minimum, 1.0e-3);
            EXPECT_NEAR (h["text1"].toString().getDoubleValue(), e.maximum, 1.0e-3);
        }
        else
        {
            EXPECT_EQ ((int) h["steps"], (int) e.maximum + 1);
        }
    }
}

TEST (Vst3Plugin, AcceptsMonoAndStereoOnlyAndRenders)
{
    const auto& view = hostView();
    ASSERT_TRUE (view.isObject());
    EXPECT_TRUE ((bool) view["layouts"]["mono"]);
    EXPECT_TRUE ((bool) view["layouts"]["stereo"]);
    EXPECT_FALSE ((bool) view["layouts"]["5.1"]);
    EXPECT_TRUE ((bool) view["finite"]);
}

#endif
