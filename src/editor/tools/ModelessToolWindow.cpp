#include "editor/tools/ModelessToolWindow.h"

#include "editor/VeskSamplerAudioProcessorEditor.h"
#include "editor/tools/DialogWindowSetUp.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Every tool window alive, so that those left open when the framework shuts down go with it:
// a window no editor keeps may outlive its editor, but not the code it runs.
class OpenToolWindows : private juce::DeletedAtShutdown
{
public:
    static void add (ModelessToolWindow* window)
    {
        if (instance == nullptr)
            instance = new OpenToolWindows();
        instance->windows.add (window);
    }

    static void remove (ModelessToolWindow* window)
    {
        if (instance != nullptr)
            instance->windows.removeFirstMatchingValue (window);
    }

    ~OpenToolWindows() override
    {
        instance = nullptr; // the windows deleted below find no list to leave
        const auto left = std::move (windows);
        for (auto* window : left)
            delete window;
    }

private:
    OpenToolWindows() = default;

    juce::Array<ModelessToolWindow*> windows;
    static inline OpenToolWindows* instance = nullptr;
};

bool runsAsStandalone()
{
    return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone;
}
} // namespace

ModelessToolWindow::ModelessToolWindow (const juce::String& title, juce::Colour background, bool escapeCloses)
    // The scale is the desktop's own, not taken from the component the window is centred around.
    : juce::DialogWindow (title, background, escapeCloses, true, 1.0f)
{
    OpenToolWindows::add (this);
}

ModelessToolWindow::~ModelessToolWindow()
{
    OpenToolWindows::remove (this);
}

ModelessToolWindow* ModelessToolWindow::launch (juce::DialogWindow::LaunchOptions& options,
                                               std::optional<DialogSizeLimits> limits)
{
    auto* window = new ModelessToolWindow (options.dialogTitle, options.dialogBackgroundColour,
                                           options.escapeKeyTriggersCloseButton);

    // Inside a host the window would otherwise vanish behind the host's own windows. Before the
    // set-up: a change of this state makes the window anew.
    if (! runsAsStandalone())
        window->setAlwaysOnTop (true);

    setUpDialogWindow (*window, options, limits);
    VeskSamplerAudioProcessorEditor::disableScrollWheelRecursively (*window);

    window->setVisible (true);
    window->toFront (true);
    return window;
}

void ModelessToolWindow::closeButtonPressed()
{
    setVisible (false);

    // Never deleted from inside its own handler; the editor may delete it first.
    juce::MessageManager::callAsync ([window = juce::Component::SafePointer<ModelessToolWindow> (this)]
                                     { delete window.getComponent(); });
}

bool ModelessToolWindow::escapeKeyPressed()
{
    // The framework's own handling only hides the window, when the options asked for Escape.
    if (! juce::DialogWindow::escapeKeyPressed())
        return false;
    closeButtonPressed();
    return true;
}
