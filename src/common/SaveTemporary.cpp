#include "common/SaveTemporary.h"

#include <cstring>

namespace SaveTemporary
{
namespace
{
    // The name before any number getNonexistentChildFile adds, and the extension.
    juce::String prefixFor (const juce::File& target) { return "." + target.getFileNameWithoutExtension() + "_writing"; }
    constexpr const char* suffix = ".tmp";

    bool isLeftoverName (const juce::String& name, const juce::String& prefix)
    {
        if (! name.startsWith (prefix) || ! name.endsWith (suffix))
            return false;

        const auto tail = name.substring (prefix.length(), name.length() - (int) std::strlen (suffix));
        return tail.containsOnly ("0123456789");
    }

    void removeLeftovers (const juce::File& target)
    {
        const auto folder = target.getParentDirectory();
        const auto prefix = prefixFor (target);
        const auto cutoff = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (leftoverAgeSeconds);

        // The wildcard only narrows the listing; each name is checked exactly, since a target's
        // name may itself hold wildcard characters.
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + juce::String (suffix)))
            if (isLeftoverName (file.getFileName(), prefix) && file.getLastModificationTime() < cutoff)
                file.deleteFile();
    }
}

juce::File besideTarget (const juce::File& target)
{
    removeLeftovers (target);
    return target.getParentDirectory().getNonexistentChildFile (prefixFor (target), suffix, false);
}

juce::String whyNotSaved (const juce::File& target, juce::int64 bytes)
{
    return target.getParentDirectory().getBytesFreeOnVolume() < bytes ? "the disk is full" : juce::String();
}

bool writeText (const juce::File& target, const juce::String& text)
{
    juce::TemporaryFile temporary (target, besideTarget (target));
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (text.toRawUTF8(), text.getNumBytesAsUTF8()))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    // A full disk shows in the size on disk, not in the stream's status.
    if (temporary.getFile().getSize() != (juce::int64) text.getNumBytesAsUTF8())
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}
}
