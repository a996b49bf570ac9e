#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// A diagnostic for finding out how a template came to count as unsaved: while the marker file
// ".vesk-log-dirty" exists in the home folder, the first check after a template turns unsaved
// appends the lines that differ from its saved form to "Library/Logs/VESK/dirty-diff.txt".
// Every failure is silent; the log never disturbs the user.
class DirtyDiffLog : private juce::Timer
{
public:
    // The marker and the log below home; with an empty home both stay empty and the log is off.
    explicit DirtyDiffLog (const juce::File& home);
    ~DirtyDiffLog() override;

    const juce::File& getMarker() const noexcept  { return marker; }
    const juce::File& getLogFile() const noexcept { return logFile; }

    // True when the marker exists as a file (a folder of that name does not count).
    bool isMarkerSet() const;

    // The entry for the two template texts, with "\n" line ends: the header, then up to
    // maxDifferences lines "  line i:  saved   ->   current", both sides written in the same
    // multi-line JSON layout and compared line by line.
    static juce::String entryText (const juce::String& savedText, const juce::String& currentText,
                                   const juce::String& templateName, juce::Time now);
    static constexpr int maxDifferences = 40;

    // Appends the entry at the end of the log, creating its folder, as UTF-8 without a byte-order
    // mark and with every line ended by "\r\n". Nothing is written when the log can't be opened.
    void append (const juce::String& entry) const;

    // Calls check every intervalMs on the message thread, from now until this is destroyed.
    void startChecking (std::function<void()> check, int intervalMs = 30000);

private:
    void timerCallback() override;

    juce::File marker, logFile;
    std::function<void()> onCheck;
};
