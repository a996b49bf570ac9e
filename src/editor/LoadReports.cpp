/*
 * Turns lists of lines into alert requests and shows them through a dialog seam. Building and
 * showing are separate: the builders need no component or window, and an empty list becomes an
 * empty optional that show passes over, so a builder's result can go straight to it.
 */
#include "editor/LoadReports.h"

namespace LoadReports
{
namespace
{
std::optional<vesk::AlertRequest> report (const juce::StringArray& entries, juce::MessageBoxIconType icon,
                                          const juce::String& title, const juce::String& lead)
{
    if (entries.isEmpty())
        return std::nullopt;
    vesk::AlertRequest request;
    request.icon = icon;
    request.title = title;
    // The lead, a blank line, then one entry per line: entries A and B give the lead, an empty
    // line, A and B.
    request.message = lead + "\n\n" + entries.joinIntoString ("\n");
    request.buttons = { vesk::returnButton ("OK", 1) };
    return request;
}
} // namespace

std::optional<vesk::AlertRequest> missingInstruments (const juce::StringArray& entries)
{
    return report (entries, juce::MessageBoxIconType::WarningIcon, "Instrument(s) not found",
                   "Couldn't find the instrument for " + juce::String (entries.size())
                       + " part(s) - they've been left disabled (silent) rather than failing the whole template load. "
                         "Use Load Instrument to point each one at its original file (if it moved) or a different one:");
}

std::optional<vesk::AlertRequest> skippedAutoMapFiles (const juce::StringArray& fileNames)
{
    return report (fileNames, juce::MessageBoxIconType::InfoIcon, "Some files were skipped",
                   "Couldn't determine a root note for " + juce::String (fileNames.size())
                       + " file(s), so they weren't included:");
}

std::optional<vesk::AlertRequest> startupNotices (const juce::StringArray& notices)
{
    // Built apart from the shared helper because notices have no lead text and are separated by
    // blank lines.
    if (notices.isEmpty())
        return std::nullopt;
    vesk::AlertRequest request;
    request.icon = juce::MessageBoxIconType::WarningIcon;
    request.title = "VESK Sampler";
    request.message = notices.joinIntoString ("\n\n");
    request.buttons = { vesk::returnButton ("OK", 1) };
    return request;
}

void show (vesk::DialogSeam& seam, const std::optional<vesk::AlertRequest>& report, juce::Component* parent)
{
    if (! report.has_value())
        return;
    // The report is const, so the parent is set on a copy.
    auto request = *report;
    request.associatedComponent = parent;
    // The empty callback drops the button's result, so no work may depend on the alert being
    // closed.
    seam.showAlert (vesk::makeAlertWindow (request), request, [] (int) {});
}
} // namespace LoadReports
