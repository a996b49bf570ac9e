// Feeds the processor's host state restore. The first byte chooses the form of the rest:
//   0: the rest is the chunk, as a host would hand it over (the seeds give it a correct header, so
//      that the text behind it reaches the XML reader);
//   otherwise: the rest is cut at zero bytes into attribute values, put into a well-formed chunk
//   in this order: a template text that is locked into a container (so the cipher passes and the
//   reader behind it gets the text), raw container bytes, plain template JSON, "mutedParts",
//   "soloedParts", "currentTemplateFile", "templateFade", "recentTemplates" and
//   "instrumentPath1".."instrumentPath3". An empty value leaves its attribute out.
// The target locks with a fixed key of its own, which make_state_corpus.py uses for the seeds.
#include "common/ContainerCipher.h"
#include "engine/TemplateContainer.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include "FieldText.h"
#include "FuzzTarget.h"

#include <vector>

namespace
{
juce::MemoryBlock fuzzKey()
{
    juce::MemoryBlock key (ContainerCipher::keySize);
    for (size_t i = 0; i < key.getSize(); ++i)
        key[i] = (char) (0x40 + i);
    return key;
}

std::vector<juce::MemoryBlock> fieldsOf (const std::uint8_t* data, std::size_t size)
{
    std::vector<juce::MemoryBlock> fields (1);
    for (std::size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
            fields.emplace_back();
        else
            fields.back().append (data + i, 1);
    }
    return fields;
}

juce::MemoryBlock chunkOfFields (const std::vector<juce::MemoryBlock>& fields)
{
    juce::XmlElement xml ("PARAMETERS");
    const auto field = [&fields] (size_t i) { return i < fields.size() ? fields[i] : juce::MemoryBlock(); };
    const auto text = [&field] (size_t i) { const auto f = field (i); return fuzzFieldText ((const char*) f.getData(), f.getSize()); };

    if (const auto locked = field (0); locked.getSize() > 0)
        xml.setAttribute ("generativeTemplateLocked", TemplateContainer::lock (text (0)).toBase64Encoding());
    else if (const auto raw = field (1); raw.getSize() > 0)
        xml.setAttribute ("generativeTemplateLocked", raw.toBase64Encoding());

    const char* names[] = { "generativeTemplateJson", "mutedParts", "soloedParts", "currentTemplateFile", "templateFade",
                            "recentTemplates", "instrumentPath1", "instrumentPath2", "instrumentPath3" };
    for (size_t i = 0; i < std::size (names); ++i)
        if (const auto value = text (i + 2); value.isNotEmpty())
            xml.setAttribute (names[i], value);

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    return chunk;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Made once and never destroyed: the framework's own statics are gone by the time the
    // process's exit handlers would run their destructors.
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    static auto& processor = *[] { ContainerCipher::setKeyOverride (fuzzKey()); return new VeskSamplerAudioProcessor(); }();
    juce::ignoreUnused (framework);

    if (size == 0)
        return 0;

    if (data[0] == 0)
        processor.setStateInformation (data + 1, (int) (size - 1));
    else
    {
        const auto chunk = chunkOfFields (fieldsOf (data + 1, size - 1));
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }

    // What was restored must save again.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    return 0;
}
