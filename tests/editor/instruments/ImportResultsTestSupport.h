/*
 * Gives tests a processor holding hand-made Auto-Map results, and ways to reach the parts of the
 * dialog content that shows them. Each result from agreeing() points at a real tone written by sox
 * into the scratch folder. install() builds an instrument from such results and gives both to the
 * sampler, from which results() reads them back. The free functions search a component tree for
 * rows, or for one child by its ID.
 */
#pragma once

#include "TestSupport.h"
#include "editor/instruments/ImportResultsDialogContent.h"
#include "editor/tools/ToolContentTestSupport.h"
#include "library/AutoMapper.h"
#include "processor/ProcessorTestSupport.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A pending Auto-Map import on the selected part's channel: results made by hand over tones made
// by sox, installed as the folder load installs them.
namespace ImportResultsTest
{
using AutoMapping::FileResult;
using Row = ImportResultsDialogContent::Row;

struct PendingImport
{
    // Declared before the processor, so it is destroyed after it: the tones' folder outlives
    // whatever plays them.
    TestSupport::TempFolder scratch;
    std::unique_ptr<VeskSamplerAudioProcessor> processor = ProcessorTest::withParts (1);

    // A tone of `seconds` in sox's output format (rate, bits, channels).
    juce::File tone (const juce::String& name, const juce::String& seconds = "0.05",
                     const juce::StringArray& format = { "-r", "44100", "-b", "16", "-c", "1" }) const
    {
        const auto file = scratch / name;
        juce::StringArray args { "sox" };
        // The format goes in twice, first for the null input "-n", then for the output file, so
        // the sine is generated at the file's own rate and not resampled.
        args.addArray (format);
        args.add ("-n");
        args.addArray (format);
        args.addArray ({ file.getFullPathName(), "synth", seconds, "sine", "440" });
        EXPECT_EQ (TestSupport::runProcess (args).exitCode, 0) << "sox could not make " << name;
        return file;
    }

    // A file whose name and audio agree on the note it sits on.
    FileResult agreeing (const juce::String& name, int note, int layer = -1, const juce::String& word = {}) const
    {
        FileResult r;
        r.file = tone (name);
        r.nameNote = r.detectedNote = r.placedNote = r.autoNote = note;
        r.status = r.autoStatus = 0;
        r.layer = layer;
        r.layerWord = word;
        return r;
    }

    void install (std::vector<FileResult> results)
    {
        auto instrument = AutoMapper::buildInstrument ("Import", results);
        // Without an instrument from the builder, an empty one goes in, so the results are still
        // installed.
        if (instrument == nullptr)
            instrument = std::make_unique<Instrument>();
        // Results are moved only here, after the instrument was built from them. A failed ASSERT
        // leaves install() but not the calling test.
        ASSERT_TRUE (processor->getSampler().installAutoMapped (processor->getSelectedPartChannel(), std::move (instrument),
                                                                std::move (results)));
    }

    const std::vector<FileResult>& results() const { return processor->getSampler().getFileResults(); }
};

// The content's rows in list order.
inline std::vector<Row*> rowsOf (juce::Component& content)
{
    std::vector<Row*> rows;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            // A row's own children are not searched.
            if (auto* row = dynamic_cast<Row*> (child))
                rows.push_back (row);
            else
                walk (*child);
        }
    };
    walk (content);
    // getY() is relative to the parent, so this order holds for rows sharing one parent.
    std::sort (rows.begin(), rows.end(), [] (Row* a, Row* b) { return a->getY() < b->getY(); });
    return rows;
}

template <typename Type>
Type& child (juce::Component& parent, const char* id)
{
    // Looks at direct children only; a missing ID and a wrong type both give null and throw below.
    auto* c = dynamic_cast<Type*> (parent.findChildWithID (id));
    if (c == nullptr)
        throw std::runtime_error (std::string ("no ") + id);
    return *c;
}

inline juce::String text (juce::Component& content, const char* id) { return child<juce::Label> (content, id).getText(); }
} // namespace ImportResultsTest
