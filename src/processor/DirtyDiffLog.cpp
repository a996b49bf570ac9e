/*
 * Writes down how two JSON texts differ, appends such entries to a file below the home folder and
 * runs a caller's check on a timer. These pieces aren't tied together here: whoever passes the
 * check has to ask isMarkerSet, build the text with entryText and hand it to append. An empty home
 * leaves both paths empty, which makes isMarkerSet false and turns append into a no-op.
 */
#include "processor/DirtyDiffLog.h"

namespace
{
// The text parsed and written again in the framework's multi-line layout, so both sides of the
// comparison break their lines at the same places whatever wrote them.
juce::StringArray jsonLines (const juce::String& text)
{
    return juce::StringArray::fromLines (juce::JSON::toString (juce::JSON::parse (text), false));
}

// Puts a carriage return only before a line feed that doesn't already follow one, so "a\nb\r\n"
// becomes "a\r\nb\r\n" and text that already has such line ends passes unchanged.
juce::String withCrLf (const juce::String& text)
{
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8() + 64);
    juce::juce_wchar previous = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c == '\n' && previous != '\r')
            out << '\r';
        out << juce::String::charToString (c);
        previous = c;
    }
    return out;
}
} // namespace

DirtyDiffLog::DirtyDiffLog (const juce::File& home)
{
    if (home.getFullPathName().isEmpty())
        return;
    marker = home.getChildFile (".vesk-log-dirty");
    logFile = home.getChildFile ("Library/Logs/VESK/dirty-diff.txt");
}

DirtyDiffLog::~DirtyDiffLog()
{
    // The timer ends while onCheck still exists; members are destroyed before the Timer base.
    stopTimer();
}

bool DirtyDiffLog::isMarkerSet() const
{
    return marker.getFullPathName().isNotEmpty() && marker.existsAsFile();
}

juce::String DirtyDiffLog::entryText (const juce::String& savedText, const juce::String& currentText,
                                      const juce::String& templateName, juce::Time now)
{
    juce::String entry;
    entry << "---- " << now.toString (true, true, true, false) << "  template \"" << templateName << "\" turned unsaved\n";

    const auto saved = jsonLines (savedText);
    const auto current = jsonLines (currentText);
    // Trimming keeps a mere change of nesting depth from counting. Lines are paired by index
    // alone, so one inserted line shifts all that follow and can use up maxDifferences by itself.
    const auto lineOf = [] (const juce::StringArray& lines, int i)
    {
        return i < lines.size() ? lines[i].trim() : juce::String ("<missing>");
    };

    int written = 0;
    for (int i = 0; i < juce::jmax (saved.size(), current.size()) && written < maxDifferences; ++i)
    {
        const auto before = lineOf (saved, i);
        const auto after = lineOf (current, i);
        if (before == after)
            continue;
        entry << "  line " << i << ":  " << before << "   ->   " << after << "\n";
        ++written;
    }
    return entry;
}

void DirtyDiffLog::append (const juce::String& entry) const
{
    if (logFile.getFullPathName().isEmpty() || ! logFile.getParentDirectory().createDirectory())
        return;

    // The log only ever grows, so it is appended to in place rather than rewritten.
    juce::FileOutputStream out (logFile);
    if (! out.openedOk())
        return;
    const auto text = withCrLf (entry);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void DirtyDiffLog::startChecking (std::function<void()> check, int intervalMs)
{
    // Set before the timer starts; a second call replaces the check and restarts the interval.
    onCheck = std::move (check);
    startTimer (intervalMs);
}

void DirtyDiffLog::timerCallback()
{
    if (onCheck)
        onCheck();
}
