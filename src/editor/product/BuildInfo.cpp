/*
 * Hands out the values the build wrote as strings and joins commit, configuration and date into
 * one line of text.
 */
#include "BuildInfo.h"

// Written by the build (cmake/WriteBuildInfo.cmake) into the build tree.
#include "BuildInfoValues.h"

namespace BuildInfo
{
juce::String commit()        { return VESK_BUILD_COMMIT; }
juce::String configuration() { return VESK_BUILD_CONFIGURATION; }
juce::String date()          { return VESK_BUILD_DATE; }
juce::String version()       { return VESK_VERSION; }
}

juce::String getBuildInfoText (const juce::String& commit, const juce::String& configuration, const juce::String& date)
{
    auto text = "Build " + commit + " - " + configuration;
    // An empty date drops its separator too, so the line then ends with the configuration.
    if (date.isNotEmpty())
        text << " - " << date;
    return text;
}

juce::String getBuildInfoText()
{
    return getBuildInfoText (BuildInfo::commit(), BuildInfo::configuration(), BuildInfo::date());
}
