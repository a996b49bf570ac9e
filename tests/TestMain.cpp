#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The engine and processor code uses the framework's message manager and file system helpers,
// so every test runs inside an initialised framework, as the program does.
//
// Every processor reads and writes the per-user settings files, so the settings folder of the
// whole test run (and of the programs it starts) is a scratch folder of its own: no test touches
// the user's files, and test processes running side by side never share one.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const TestSupport::TempFolder configHome;
    setenv ("XDG_CONFIG_HOME", configHome.dir.getFullPathName().toRawUTF8(), 1);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
