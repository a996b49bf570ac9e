#include "common/RegularFile.h"

#include <cerrno>
#include <cstring>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace RegularFile
{
namespace
{
#if ! JUCE_WINDOWS
// What stat says of the path, or the error that kept it from saying: 0, or an errno value.
int statOf (const char* path, struct stat& info)
{
    return ::stat (path, &info) == 0 ? 0 : errno;
}

// Whether the program may open the regular file at `path`: 0, or the errno value of the refusal.
int openError (const char* path)
{
    const auto fd = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return errno;

    ::close (fd);
    return 0;
}

bool isAbsence (int error)
{
    return error == ENOENT || error == ENOTDIR;
}
#endif
} // namespace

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

    if (const auto error = statOf (path.toRawUTF8(), info); error != 0)
        return isAbsence (error) ? Kind::missing : Kind::unreadable;

    if (S_ISDIR (info.st_mode))
        return Kind::folder;

    if (! S_ISREG (info.st_mode))
        return Kind::special;

    if ((juce::int64) info.st_size > cap)
        return Kind::tooLarge;

    return openError (path.toRawUTF8()) == 0 ? Kind::regular : Kind::unreadable;
   #endif
}

juce::String problem (const juce::File& file, juce::int64 cap)
{
    switch (classify (file, cap))
    {
        case Kind::regular:  return {};
        case Kind::missing:  return "doesn't exist";
        case Kind::folder:   return "is a folder";
        case Kind::special:  return "is not a regular file";
        case Kind::tooLarge: return "is too large";
        case Kind::unreadable: break;
    }

    int error = EACCES;

   #if ! JUCE_WINDOWS
    const auto path = file.getFullPathName();
    struct stat info;
    error = statOf (path.toRawUTF8(), info);

    if (error == 0)
        error = openError (path.toRawUTF8());
   #endif

    // The system's reason, as words within a sentence: "Permission denied" becomes "permission denied".
    const auto reason = juce::String (std::strerror (error != 0 ? error : EACCES));
    return "can't be read: " + reason.substring (0, 1).toLowerCase() + reason.substring (1);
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
