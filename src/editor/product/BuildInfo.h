#pragma once

#include <juce_core/juce_core.h>

// What the About box says about the build: fixed when the program is built.
namespace BuildInfo
{
    juce::String commit();          // the source revision, a short hash
    juce::String configuration();   // the build configuration, e.g. "Release"
    juce::String date();            // the build date as year-month-day (UTC)
    juce::String version();         // the product version the plug-in descriptors carry
}

// "Build " + commit + " - " + configuration, then " - " + date when the date is not empty.
juce::String getBuildInfoText (const juce::String& commit, const juce::String& configuration, const juce::String& date);

// The same line for this build.
juce::String getBuildInfoText();
