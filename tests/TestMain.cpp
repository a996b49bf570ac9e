#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The engine and processor code uses the framework's message manager and file system helpers,
// so every test runs inside an initialised framework, as the program does.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
