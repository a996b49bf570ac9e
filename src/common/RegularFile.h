#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/*  Every path that reaches a reader comes from somewhere the program doesn't control: a user, a
    template, an instrument, a host's saved state. On Linux such a path can name a FIFO, whose
    open blocks until some writer appears (freezing the program, or a host restoring a project),
    or a device such as /dev/zero that never ends. So readers open a path only when it names a
    regular file (after following links) no larger than a cap far above any real file of its
    kind, and give their own error otherwise.
*/
namespace RegularFile
{
    /** Templates, MIDI files and other text-like files: real ones are a few megabytes at most. */
    constexpr juce::int64 textCap = (juce::int64) 64 << 20;

    /** Instruments, sample containers and audio files: large multi-sampled instruments run to a
        few gigabytes.
    */
    constexpr juce::int64 mediaCap = (juce::int64) 16 << 30;

    enum class Kind
    {
        regular,    ///< a regular file within the cap
        missing,    ///< nothing there (or an empty path)
        folder,     ///< a folder
        special,    ///< a FIFO, device, socket or anything else that isn't a regular file
        tooLarge,   ///< a regular file past the cap
        unreadable  ///< there, but the program may not read it (no permission, a loop of links)
    };

    /** What the path names, following links, without opening it. */
    Kind classify (const juce::File& file, juce::int64 cap);

    /** Why the path can't be read, in words that follow its name in a message: "doesn't exist",
        "is a folder", "is not a regular file", "is too large", or "can't be read: " and the
        system's reason ("permission denied"). Empty when it names a regular file within the cap
        that may be read.
    */
    juce::String problem (const juce::File& file, juce::int64 cap);

    /** True when the path names a regular file within the cap. */
    bool isReadable (const juce::File& file, juce::int64 cap);

    /** A stream on the file, or null unless it is a regular file within the cap that opened. */
    std::unique_ptr<juce::FileInputStream> open (const juce::File& file, juce::int64 cap);

    /** The whole file into `bytes`; false unless it is a regular file within the cap that was
        read to its end.
    */
    bool readAll (const juce::File& file, juce::int64 cap, juce::MemoryBlock& bytes);
}
