#pragma once

#include <juce_events/juce_events.h>

// The application object of a small test program: a name, any number of instances, a quit when
// asked, and nothing else; the program gives initialise and shutdown.
class TestApplication : public juce::JUCEApplicationBase
{
public:
    explicit TestApplication (juce::String applicationName) : name (std::move (applicationName)) {}

    const juce::String getApplicationName() override { return name; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}
    void systemRequestedQuit() override { quit(); }
    void unhandledException (const std::exception*, const juce::String&, int) override {}

private:
    juce::String name;
};
