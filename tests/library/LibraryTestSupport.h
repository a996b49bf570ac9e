#pragma once

#include "TestSupport.h"
#include "common/RegularFile.h"
#include "library/VeskLibrary.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace LibraryTest
{
using TestSupport::ScopedEnvironment;

// A short tone made by sox: `format` holds sox's output options (rate, bits, channels).
inline bool makeTone (const juce::File& file, const juce::StringArray& format = { "-r", "44100", "-b", "16", "-c", "1" },
                      const juce::String& seconds = "0.05")
{
    file.getParentDirectory().createDirectory();
    juce::StringArray args { "sox", "-n" };
    args.addArray (format);
    args.addArray ({ file.getFullPathName(), "synth", seconds, "sine", "440" });
    return TestSupport::runProcess (args).exitCode == 0 && file.existsAsFile();
}

// A settings folder of the test's own, and no seeding job left running when it ends.
struct ScratchSettings
{
    TestSupport::TempFolder scratch;
    ScopedEnvironment config { "XDG_CONFIG_HOME", (scratch / "config").getFullPathName().toStdString() };

    ~ScratchSettings() { VeskLibrary::waitForSeeding (false); }
};
} // namespace LibraryTest
