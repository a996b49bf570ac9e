/*
 * Containers packed by a separate tool must open to the exact bytes that went in, which checks the
 * reader against code other than its own. Files without the full tag must be refused.
 */
#include "SamplerTestSupport.h"
#include "sampler/SampleContainer.h"

namespace
{
using namespace SamplerTestSupport;

TEST (SampleContainerTest, OpensWhatTheIndependentToolMadeAndRefusesTheRest)
{
    // The override is process-wide state, so one left by another test is dropped before the tool
    // is given its key.
    ContainerCipher::clearKeyOverride();
    ScratchFolder scratch;

    for (const auto size : { 0, 1, 7, 8, 9, 1000 })
    {
        SCOPED_TRACE (size);
        MemoryBlock audio ((size_t) size);
        // Seeding with the size gives the same bytes on every run.
        juce::Random (size).fillBitsRandomly (audio.getData(), audio.getSize());
        const auto source = writeBytes (scratch.file ("in.bin"), audio);
        const auto vsmp = scratch.file ("made.vsmp");
        const auto made = containerTool ({ "vsmp", keyHex(), source.getFullPathName(), vsmp.getFullPathName() });
        ASSERT_EQ (made.exitCode, 0) << made.output;

        EXPECT_TRUE (SampleContainer::beginsWithTag (vsmp));
        const auto stream = SampleContainer::openDeciphered (vsmp);
        ASSERT_NE (stream, nullptr);
        EXPECT_TRUE (MemoryBlock (stream->getData(), stream->getDataSize()) == audio);
    }

    // A payload that isn't whole cipher blocks is taken as stored.
    const auto partial = writeBytes (scratch.file ("partial.vsmp"), bytesOf ("VESKSMP1RIFF!"));
    // The eight-byte tag is cut off and the five bytes after it come back unchanged.
    const auto stream = SampleContainer::openDeciphered (partial);
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (MemoryBlock (stream->getData(), stream->getDataSize()), bytesOf ("RIFF!"));

    // In turn: seven of the tag's eight bytes, another tag, no file at all, and a folder.
    for (const auto& refused : { writeBytes (scratch.file ("short.vsmp"), bytesOf ("VESKSMP")),
                                 writeBytes (scratch.file ("other.vsmp"), bytesOf ("VESKGIN1xxxxxxxx")),
                                 scratch.file ("missing.vsmp"), scratch.get() })
    {
        SCOPED_TRACE (refused.getFileName().toStdString());
        EXPECT_FALSE (SampleContainer::beginsWithTag (refused));
        EXPECT_EQ (SampleContainer::openDeciphered (refused), nullptr);
    }
}
}
