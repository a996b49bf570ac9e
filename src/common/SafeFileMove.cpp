/*
 * Tries a plain rename first and falls back to a copy only when the system reports EXDEV. The
 * fallback has copyInto fill a temporary file through writeAll, and a second rename within the
 * target's folder puts it in place. The source is unlinked last, so each earlier failure leaves it
 * where it was.
 */
#include "common/SafeFileMove.h"

#include "common/SaveTemporary.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFileMove
{
namespace
{
    // write may take fewer bytes than asked: if 40000 of 65536 go out, the next turn asks for the
    // other 25536.
    bool writeAll (int fd, const char* data, ssize_t size)
    {
        while (size > 0)
        {
            const auto written = ::write (fd, data, (size_t) size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            data += written;
            size -= written;
        }
        return true;
    }

    // Copies the whole source into a new file; true only when every byte was written and synced.
    bool copyInto (const char* sourcePath, const char* copyPath, mode_t mode, off_t expectedSize)
    {
        const auto in = ::open (sourcePath, O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return false;

        // The mask keeps only the permission bits of st_mode, so 0100644 becomes 0644.
        const auto out = ::open (copyPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
        if (out < 0)
        {
            ::close (in);
            return false;
        }

        bool ok = true;
        off_t copied = 0;
        char buffer[1 << 16];
        for (;;)
        {
            const auto got = ::read (in, buffer, sizeof (buffer));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                ok = false;
            if (got <= 0)
                break;
            if (! writeAll (out, buffer, got))
            {
                ok = false;
                break;
            }
            copied += got;
        }

        struct stat written;
        // The sync must precede the caller's rename, and the two size checks also catch a source
        // that grew or shrank since its stat.
        ok = ok && ::fsync (out) == 0 && ::fstat (out, &written) == 0 && written.st_size == expectedSize
             && copied == expectedSize;
        // close stands first so that it runs even when ok is already false; it can still report a
        // failed write.
        ok = (::close (out) == 0) && ok;
        ::close (in);
        return ok;
    }
}

bool moveOnto (const juce::File& source, const juce::File& target)
{
    const auto sourcePath = source.getFullPathName();
    const auto targetPath = target.getFullPathName();
    if (sourcePath.isEmpty() || targetPath.isEmpty())
        return false;

    struct stat from;
    if (::stat (sourcePath.toRawUTF8(), &from) != 0 || ! S_ISREG (from.st_mode))
        return false;

    struct stat to;
    if (::stat (targetPath.toRawUTF8(), &to) == 0)
    {
        if (! S_ISREG (to.st_mode))
            return false;
        // Needed before the rename: through a bind mount one file can give EXDEV, and the final
        // unlink would then remove the fresh copy.
        if (to.st_dev == from.st_dev && to.st_ino == from.st_ino)
            return true;
    }
    else if (errno != ENOENT)
    {
        return false;
    }

    if (std::rename (sourcePath.toRawUTF8(), targetPath.toRawUTF8()) == 0)
        return true;
    if (errno != EXDEV)
        return false;

    const auto copy = SaveTemporary::besideTarget (target);
    const auto copyPath = copy.getFullPathName();
    if (! copyInto (sourcePath.toRawUTF8(), copyPath.toRawUTF8(), from.st_mode, from.st_size)
        || std::rename (copyPath.toRawUTF8(), targetPath.toRawUTF8()) != 0)
    {
        ::unlink (copyPath.toRawUTF8());
        return false;
    }

    ::unlink (sourcePath.toRawUTF8());
    return true;
}
}
