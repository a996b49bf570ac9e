#include "editor/tools/ModelessToolWindow.h"

#include "editor/VeskSamplerAudioProcessorEditor.h"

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

ModelessToolWindow* ModelessToolWindow::launch (juce::DialogWindow::LaunchOptions& options)
{
    auto* window = new ModelessToolWindow (options.dialogTitle, options.dialogBackgroundColour,
                                           options.escapeKeyTriggersCloseButton);

    // The borders and title bar first: the window is fitted around the content with them, and
    // centred at that size.
    window->setResizable (options.resizable, options.useBottomRightCornerResizer);
    window->setUsingNativeTitleBar (options.useNativeTitleBar);

    // The content is the window's whether or not the options owned it, and lives as long.
    window->setContentOwned (options.content.release(), true);
    VeskSamplerAudioProcessorEditor::disableScrollWheelRecursively (*window);
    window->centreAroundComponent (options.componentToCentreAround, window->getWidth(), window->getHeight());

    // Inside a host the window would otherwise vanish behind the host's own windows.
    if (! runsAsStandalone())
        window->setAlwaysOnTop (true);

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
