#include "common/RegularFile.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace RegularFile
{
Kind classify (const juce::File& file, juce::int64 cap)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return Kind::missing;

   #if JUCE_WINDOWS
    // No FIFOs or devices in the file system there; the framework's checks say enough.
    if (file.isDirectory())
        return Kind::folder;
    if (! file.existsAsFile())
        return Kind::missing;
    return file.getSize() > cap ? Kind::tooLarge : Kind::regular;
   #else
    // stat follows links, so a link to a FIFO is a FIFO here.
    struct stat info;
    if (::stat (path.toRawUTF8(), &info) != 0)
        return Kind::missing;

    if (S_ISDIR (info.st_mode))
        return Kind::folder;

    if (! S_ISREG (info.st_mode))
        return Kind::special;

    return (juce::int64) info.st_size > cap ? Kind::tooLarge : Kind::regular;
   #endif
}

bool isReadable (const juce::File& file, juce::int64 cap)
{
    return classify (file, cap) == Kind::regular;
}

std::unique_ptr<juce::FileInputStream> open (const juce::File& file, juce::int64 cap)
{
    if (! isReadable (file, cap))
        return nullptr;

    auto stream = std::make_unique<juce::FileInputStream> (file);
    return stream->openedOk() ? std::move (stream) : nullptr;
}

bool readAll (const juce::File& file, juce::int64 cap, juce::MemoryBlock& bytes)
{
    auto stream = open (file, cap);

    if (stream == nullptr)
        return false;

    // The size is taken from the open stream and never grows past the cap, even when the file
    // grows while it is read.
    const auto size = std::min (stream->getTotalLength(), cap);
    bytes.reset();

    try
    {
        bytes.setSize ((size_t) size, false);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    for (juce::int64 done = 0; done < size;)
    {
        const auto chunk = (int) std::min<juce::int64> (size - done, 1 << 30);

        if (stream->read (static_cast<char*> (bytes.getData()) + done, chunk) != chunk)
        {
            bytes.reset();
            return false;
        }

        done += chunk;
    }

    return true;
}
}
