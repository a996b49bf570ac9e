#pragma once

#include "TestSupport.h"
#include "editor/EditorTestSupport.h"
#include "editor/RecordingDialogSeam.h"
#include "editor/instruments/InstrumentTestSupport.h"

#include <map>

// What the recording tests share: a temporary folder on the memory file system (so that a save
// onto the library's disk crosses file systems), the demo rendering on an audio thread of its own,
// and the reading of a saved file by the system's audio tools.
namespace RecordingTest
{
// A folder on the memory file system that TMPDIR names while it lives.
struct MemoryTemporaryFolder
{
    juce::File dir = juce::File ("/dev/shm").getNonexistentChildFile (
        "vesk-tmp-" + juce::String ((int) getpid()) + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), "", false);
    bool created = dir.createDirectory().wasOk();
    TestSupport::ScopedEnvironment tmpdir { "TMPDIR", dir.getFullPathName().toStdString() };
    ~MemoryTemporaryFolder() { dir.deleteRecursively(); }

    juce::StringArray entries() const
    {
        juce::StringArray names;
        for (const auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            names.add (f.getFileName());
        return names;
    }
};

// A processor on a scratch library with the demo open, rendering at 48 kHz on a thread.
struct RenderingDemo
{
    InstrumentTest::ScratchLibrary library;
    VeskSamplerAudioProcessor& processor = *library.processor;
    bool opened = [this]
    {
        juce::String error;
        const auto ok = processor.openTemplateFile (EditorTest::demoTemplate, error, false);
        processor.setRateAndBufferSizeDetails (48000.0, 64);
        return ok;
    }();
    ProcessorTest::FakeAudioThread audio { processor, 64 };

    ~RenderingDemo() { audio.join(); }
};

inline juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

inline juce::int64 samplesIn (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    return reader != nullptr ? reader->lengthInSamples : -1;
}

// soxi's answers ("t", "b", "r", "c", "s") and ffprobe's key=value lines for the file.
inline std::map<juce::String, juce::String> probe (const juce::File& file)
{
    std::map<juce::String, juce::String> out;
    for (const auto* option : { "t", "b", "r", "c", "s" })
        out[juce::String ("soxi ") + option] = TestSupport::runProcess ({ "soxi", juce::String ("-") + option, file.getFullPathName() }).output.trim();

    const auto ffprobe = TestSupport::runProcess ({ "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                                    "stream=codec_name,sample_rate,channels:format=format_name", "-of",
                                                    "default=noprint_wrappers=1", file.getFullPathName() });
    for (const auto& line : juce::StringArray::fromLines (ffprobe.output))
        if (line.contains ("="))
            out["ffprobe " + line.upToFirstOccurrenceOf ("=", false, false)] = line.fromFirstOccurrenceOf ("=", false, false).trim();
    return out;
}
} // namespace RecordingTest
