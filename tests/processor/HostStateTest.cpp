#include "ProcessorTestSupport.h"
#include "processor/TemplateSession.h"
#include "sampler/SamplerSound.h"

#include <gtest/gtest.h>

using namespace ProcessorTest;

namespace
{
juce::MemoryBlock chunkOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}
} // namespace

TEST (HostState, ARestoredChunkGivesTheSameWorkingState)
{
    auto saved = withParts (3);
    part (*saved, 2).name = "Lead";
    part (*saved, 2).pitchRangeLow = 33;
    saved->getEngine().setTemplateName ("Night Drive");
    saved->getEngine().partMuted[0] = true;
    saved->getEngine().partSoloed[2] = true;
    saved->selectPart (1);
    setPlain (*saved, ParamIds::masterGain, -9.0f);
    saved->setTemplateFadeSeconds (2.5f);
    saved->setTempoBlink (false);

    juce::MemoryBlock chunk;
    saved->getStateInformation (chunk);
    ASSERT_GT (chunk.getSize(), 9u);
    EXPECT_EQ (juce::String ((const char*) chunk.getData(), 4), "VC2!");

    VeskSamplerAudioProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    const auto& t = *restored.getEngine().tmpl;
    ASSERT_EQ (t.parts.size(), 3u);
    EXPECT_EQ (t.name, "Night Drive");
    EXPECT_EQ (t.parts[2].name, "Lead");
    EXPECT_EQ (t.parts[2].pitchRangeLow, 33);
    EXPECT_TRUE (restored.getEngine().partMuted[0]);
    EXPECT_TRUE (restored.getEngine().partSoloed[2]);
    EXPECT_EQ (restored.getSelectedPartIndex(), 1);
    EXPECT_EQ (plain (restored, ParamIds::masterGain), -9.0f);
    EXPECT_EQ (restored.getTemplateFadeSeconds(), 2.5f);
    EXPECT_FALSE (restored.isTempoBlinkOn());
    EXPECT_FALSE (restored.isTemplateModified()); // the restored template is the saved baseline
}

TEST (HostState, ChunksItCannotReadChangeNothing)
{
    auto p = withParts (2);
    juce::MemoryBlock good;
    p->getStateInformation (good);

    juce::MemoryBlock shortChunk (good.getData(), 8);
    auto otherMagic = good;
    static_cast<char*> (otherMagic.getData())[0] = 'X';
    const juce::MemoryBlock otherRoot = chunkOf (juce::XmlElement ("SOMETHING"));

    for (const auto* chunk : std::initializer_list<const juce::MemoryBlock*> { &shortChunk, &otherMagic, &otherRoot })
    {
        auto target = withParts (1);
        setPlain (*target, ParamIds::masterGain, -20.0f);
        target->setStateInformation (chunk->getData(), (int) chunk->getSize());
        EXPECT_EQ (target->getEngine().tmpl->parts.size(), 1u);
        EXPECT_FLOAT_EQ (plain (*target, ParamIds::masterGain), -20.0f); // through the normalised value
    }
}

TEST (HostState, OptionsAndPartListsReadWithTheirDefaultsAndLimits)
{
    juce::XmlElement xml ("PARAMETERS");
    xml.setAttribute ("templateFade", 25.0);
    xml.setAttribute ("mutedParts", "1,,3");
    xml.setAttribute ("soloedParts", "3");
    xml.setAttribute ("generativeTemplateJson", R"({ "name": "Plain", "tempoBpm": 100, "parts": [ {}, {}, {}, {} ] })");
    const auto chunk = chunkOf (xml);

    VeskSamplerAudioProcessor p;
    p.setTempoBlink (false);
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (p.getTemplateFadeSeconds(), 10.0f);
    EXPECT_TRUE (p.isTempoBlinkOn());
    EXPECT_EQ (p.getTemplateName(), "Plain");
    ASSERT_EQ (p.getEngine().tmpl->parts.size(), 4u);
    EXPECT_TRUE (p.getEngine().partMuted[1]);
    EXPECT_FALSE (p.getEngine().partMuted[3]); // soloed afterwards, which unmutes it
    EXPECT_TRUE (p.getEngine().partSoloed[3]);
}

#if defined (VESK_DEMO_DIR)
// A chunk whose template does not load falls back to its instrument paths; a second restore of
// the same chunk finds the same instruments on their channels and decodes none of them again.
TEST (HostState, ARestoreFallingBackToInstrumentPathsKeepsTheInstrumentsAlreadyLoaded)
{
    const juce::File demo (VESK_DEMO_DIR);
    const auto chunkWith = [] (const juce::File& instrument)
    {
        VeskSamplerAudioProcessor saving;
        juce::String error;
        EXPECT_TRUE (saving.getSampler().loadInstrumentForChannel (3, instrument, error)) << error;
        saving.getTemplateSession().setChannelInstrumentPath (3, instrument.getFullPathName());
        juce::MemoryBlock saved;
        saving.getStateInformation (saved);
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        EXPECT_NE (xml, nullptr);
        xml->setAttribute ("generativeTemplateLocked", juce::MemoryBlock ("no template", 11).toBase64Encoding());
        return chunkOf (*xml);
    };
    const auto bell = demo.getChildFile ("Demo Bell.vin");
    const auto pad = demo.getChildFile ("Demo Pad.vin");
    const auto withBell = chunkWith (bell);
    const auto withPad = chunkWith (pad);

    // Decoded, or taken from sounds still alive: either way sounds were built.
    const auto soundsBuilt = [] { const auto s = SamplerSound::getLoadStats(); return s.zonesDecoded + s.cacheHits; };

    VeskSamplerAudioProcessor restored;
    SamplerSound::resetLoadStats();
    restored.setStateInformation (withBell.getData(), (int) withBell.getSize());
    ASSERT_TRUE (restored.getSampler().isSameInstrumentLoaded (3, bell));
    const auto afterFirst = soundsBuilt();
    EXPECT_GT (afterFirst, 0);

    restored.setStateInformation (withBell.getData(), (int) withBell.getSize());
    EXPECT_EQ (soundsBuilt(), afterFirst);
    EXPECT_TRUE (restored.getSampler().isSameInstrumentLoaded (3, bell));
    EXPECT_EQ (restored.getTemplateSession().getChannelInstrumentPaths()[3], bell.getFullPathName());

    // Another instrument on the channel is loaded as before.
    restored.setStateInformation (withPad.getData(), (int) withPad.getSize());
    EXPECT_GT (soundsBuilt(), afterFirst);
    EXPECT_TRUE (restored.getSampler().isSameInstrumentLoaded (3, pad));
    EXPECT_EQ (restored.getTemplateSession().getChannelInstrumentPaths()[3], pad.getFullPathName());
}
#endif
