#include "SampleFormats.h"

namespace
{
// The framework's AIFF format under the extensions ".aiff", ".aif" and ".aifc". The extension
// list is fixed when a format is constructed, so this one hands every call to a framework AIFF
// format it holds; its readers and writers are the framework's own, named "AIFF file".
class AiffOrAifcFormat final : public juce::AudioFormat
{
public:
    AiffOrAifcFormat() : juce::AudioFormat (juce::AiffAudioFormat().getFormatName(), juce::StringArray { ".aiff", ".aif", ".aifc" }) {}

    juce::Array<int> getPossibleSampleRates() override                  { return aiff.getPossibleSampleRates(); }
    juce::Array<int> getPossibleBitDepths() override                    { return aiff.getPossibleBitDepths(); }
    bool canDoStereo() override                                         { return aiff.canDoStereo(); }
    bool canDoMono() override                                           { return aiff.canDoMono(); }
    bool isCompressed() override                                        { return aiff.isCompressed(); }
    bool isChannelLayoutSupported (const juce::AudioChannelSet& set) override { return aiff.isChannelLayoutSupported (set); }
    juce::StringArray getQualityOptions() override                      { return aiff.getQualityOptions(); }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, bool deleteStreamIfOpeningFails) override
    {
        return aiff.createReaderFor (stream, deleteStreamIfOpeningFails);
    }

    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (const juce::File& file) override
    {
        return aiff.createMemoryMappedReader (file);
    }

    juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (juce::FileInputStream* stream) override
    {
        return aiff.createMemoryMappedReader (stream);
    }

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream* stream, double sampleRate, unsigned int numChannels,
                                              int bitsPerSample, const juce::StringPairArray& metadata, int quality) override
    {
        return aiff.createWriterFor (stream, sampleRate, numChannels, bitsPerSample, metadata, quality);
    }

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream* stream, double sampleRate, const juce::AudioChannelSet& layout,
                                              int bitsPerSample, const juce::StringPairArray& metadata, int quality) override
    {
        return aiff.createWriterFor (stream, sampleRate, layout, bitsPerSample, metadata, quality);
    }

private:
    juce::AiffAudioFormat aiff;
};
} // namespace

namespace SampleFormats
{
void registerAll (juce::AudioFormatManager& formats)
{
    // The framework's basic formats for this platform, in its order, with AIFF replaced.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new AiffOrAifcFormat(), false);

   #if JUCE_USE_FLAC
    formats.registerFormat (new juce::FlacAudioFormat(), false);
   #endif

   #if JUCE_USE_OGGVORBIS
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
   #endif

   #if JUCE_USE_MP3AUDIOFORMAT
    formats.registerFormat (new juce::MP3AudioFormat(), false);
   #endif
}
}
