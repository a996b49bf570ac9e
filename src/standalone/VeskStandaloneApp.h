#pragma once

#include "common/RegularFile.h"
#include "common/SettingsFile.h"
#include "common/StartupNotices.h"
#include "common/SettingsFolder.h"
#include "editor/VeskSamplerAudioProcessorEditor.h"
#include "editor/instruments/AudioMidiSettingsContent.h"
#include "standalone/WindowSizeKeeper.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

// The desktop program: the framework's standalone window and plug-in holder, set up with the
// program's own settings file, plus one thing of its own: a template named on the command line
// is opened in the editor. The state saves and the final quit are virtual so that a test program
// running the application object can watch the order of a quit.
class VeskStandaloneApp : public juce::JUCEApplication
{
public:
    VeskStandaloneApp() = default;

    ~VeskStandaloneApp() override
    {
        pluginHolder = nullptr;
        sizeKeeper = nullptr;
        mainWindow = nullptr;
    }

    const juce::String getApplicationName() override    { return "VESK Sampler"; }
    const juce::String getApplicationVersion() override { return "1.1.0"; }
    bool moreThanOneInstanceAllowed() override          { return true; }

    void initialise (const juce::String& commandLine) override
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            pluginHolder = createPluginHolder();
            return;
        }

        // The editor's Audio/MIDI Settings reach the device manager of the window they sit in.
        setStandaloneDeviceFinder ([] (juce::Component& top) -> juce::AudioDeviceManager*
        {
            auto* window = dynamic_cast<juce::StandaloneFilterWindow*> (&top);
            return window != nullptr ? &window->getDeviceManager() : nullptr;
        });
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(), juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            &userSettings(), false);
        mainWindow->setVisible (true);
        sizeKeeper = std::make_unique<WindowSizeKeeper> (*mainWindow);
        openCommandLineFile (commandLine);
    }

    void shutdown() override
    {
        pluginHolder = nullptr;
        sizeKeeper = nullptr;
        mainWindow = nullptr;
        if (settings != nullptr)
            settings->saveIfNeeded();
    }

    void anotherInstanceStarted (const juce::String& commandLine) override { openCommandLineFile (commandLine); }

    // Each attempt saves the state first, so that nothing is lost if the quit never completes.
    // A modal dialog still open is dismissed and the quit tried again once it has gone.
    void systemRequestedQuit() override
    {
        saveState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
            return;
        }
        finishQuit();
    }

    virtual void saveState()
    {
        if (pluginHolder != nullptr)
            pluginHolder->savePluginState();
        if (mainWindow != nullptr)
            mainWindow->getPluginHolder()->savePluginState();
    }

    virtual void finishQuit() { quit(); }

    std::unique_ptr<juce::StandalonePluginHolder> createPluginHolder()
    {
        return std::make_unique<juce::StandalonePluginHolder> (&userSettings(), false, juce::String(), nullptr,
                                                               juce::Array<juce::StandalonePluginHolder::PluginInOuts>(), false);
    }

    void openCommandLineFile (const juce::String& commandLine)
    {
        const auto text = templatePathOf (commandLine);
        if (text.isEmpty() || mainWindow == nullptr)
            return;

        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (text);
        if (! file.hasFileExtension (".vtp"))
            return;   // names no template: passed over quietly

        // A FIFO or a file without permission goes to the editor, which says why it can't be
        // opened. What the editor passes over (a folder, a loop of links, a path through a file
        // without permission) is said here, in the first window that shows; a path that names
        // nothing is passed over quietly.
        if (! file.existsAsFile())
        {
            const auto kind = RegularFile::classify (file, RegularFile::textCap);
            if (kind != RegularFile::Kind::missing)
                sayStartupNotice ("This template file " + RegularFile::problem (file, RegularFile::textCap) + ": "
                                  + file.getFullPathName());
            return;
        }

        if (auto* processor = mainWindow->getAudioProcessor())
            if (auto* editor = dynamic_cast<VeskSamplerAudioProcessorEditor*> (processor->getActiveEditor()))
                editor->loadTemplateFile (file, true);
    }

private:
    void sayStartupNotice (const juce::String& text)
    {
        StartupNotices::post (text);
        if (auto* processor = mainWindow->getAudioProcessor())
            if (auto* editor = dynamic_cast<VeskSamplerAudioProcessorEditor*> (processor->getActiveEditor()))
                editor->sayStartupNotices();
    }

    // The one path a command line names: the text itself, or the text between a pair of the same
    // quotes. A lone quote, quotes that don't pair up and that quote again inside (two quoted
    // paths) name nothing, so nothing is opened on a guess at what was meant.
    static juce::String templatePathOf (const juce::String& commandLine)
    {
        const auto text = commandLine.trim();
        const auto quote = text[0];
        if (quote != '"' && quote != '\'')
            return text;

        if (text.length() < 2 || text.getLastCharacter() != quote)
            return {};
        const auto inside = text.substring (1, text.length() - 1);
        return inside.containsChar (quote) ? juce::String() : inside.trim();
    }

    // The program's own settings file, read when first needed, saved a few seconds after a change
    // and when the program ends.
    SettingsFile& userSettings()
    {
        if (settings == nullptr)
        {
            juce::PropertiesFile::Options options;
            options.applicationName = "Vesk Sampler";
            options.filenameSuffix = ".settings";
            options.folderName = {};
            options.commonToAllUsers = false;
            options.storageFormat = juce::PropertiesFile::storeAsXML;
            // On Linux the file goes into the product's settings folder, not the framework's place.
            SettingsFolder::applyTo (options);

            settings = std::make_unique<SettingsFile> (options.getDefaultFile());
            settings->onChange = [this] { delayedSave.startTimer (3000); };
        }
        return *settings;
    }

    struct DelayedSave : juce::Timer
    {
        explicit DelayedSave (VeskStandaloneApp& a) : app (a) {}
        void timerCallback() override
        {
            stopTimer();
            if (app.settings != nullptr)
                app.settings->saveIfNeeded();
        }
        VeskStandaloneApp& app;
    };

    std::unique_ptr<SettingsFile> settings;
    DelayedSave delayedSave { *this };
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<WindowSizeKeeper> sizeKeeper;
    std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
};
