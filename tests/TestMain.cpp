#include "TestSupport.h"
#include "library/VeskLibrary.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The engine and processor code uses the framework's message manager and file system helpers,
// so every test runs inside an initialised framework, as the program does.
//
// Every processor reads and writes the per-user settings files and starts copying starter content
// into the library they name, so the tests (and the programs they start) run with a home and
// settings folder of their own: nothing reads or writes the user's settings or library, and test
// processes running side by side never share one.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const TestSupport::TempFolder home;
    setenv ("HOME", home.dir.getFullPathName().toRawUTF8(), 1);
    const auto config = home.dir.getChildFile (".config");
    config.createDirectory();
    setenv ("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
        VeskLibrary::waitForSeeding (true);
    }
    return result;
}
