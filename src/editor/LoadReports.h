#pragma once

#include "editor/DialogSeam.h"

#include <optional>

/*  The two reports of a load: the parts whose instrument could not be found after a template
    load, and the sample files an Auto-Map import skipped for want of a root note; and the notices
    of start-up, shown when a window first shows. Each is one
    alert with an "OK" that nothing waits for; an empty list gives none.
*/
namespace LoadReports
{
std::optional<vesk::AlertRequest> missingInstruments (const juce::StringArray& entries);
std::optional<vesk::AlertRequest> skippedAutoMapFiles (const juce::StringArray& fileNames);

// What the program decided on its own while starting (a settings file set aside, say).
std::optional<vesk::AlertRequest> startupNotices (const juce::StringArray& notices);

// Shows the report, if any, through the seam, centred on parent.
void show (vesk::DialogSeam& seam, const std::optional<vesk::AlertRequest>& report, juce::Component* parent);
} // namespace LoadReports
