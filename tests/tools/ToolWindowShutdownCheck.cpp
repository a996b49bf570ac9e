// Opens tool windows the way the editor does, then deletes the editor and the processor and shuts
// the framework down, as a host does when it releases the last plug-in instance. The kept window
// goes with the editor; a window no editor keeps stays on the desktop until the framework shuts
// down, and goes then. Prints what happened and exits with 0 when it went so.
#include "editor/VeskSamplerAudioProcessorEditor.h"
#include "editor/tools/ToolWindowTestSupport.h"
#include "library/VeskLibrary.h"

#include <iostream>

namespace
{
int contentDeletions = 0;

struct AboutContent : juce::Component
{
    AboutContent() { setSize (240, 160); }
    ~AboutContent() override { ++contentDeletions; }
};

ModelessToolWindow* findWindow (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<ModelessToolWindow*> (desktop.getComponent (i)))
            if (window->getName() == title)
                return window;
    return nullptr;
}
} // namespace

int main()
{
    bool statesWentWithTheEditor = false, aboutOutlivedTheProcessor = false;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        {
            auto processor = std::make_unique<VeskSamplerAudioProcessor>();
            {
                const VeskSamplerAudioProcessor::EngineEditScope scope (*processor);
                processor->getEngine().addPart();
            }
            auto editor = std::make_unique<VeskSamplerAudioProcessorEditor> (*processor);
            editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible (true);
            editor->showStatesDialog();

            juce::DialogWindow::LaunchOptions about;
            about.dialogTitle = "About";
            about.content.setOwned (new AboutContent());
            about.componentToCentreAround = editor.get();
            ModelessToolWindow::launch (about);
            ToolWindowTest::pumpFor (300);

            juce::Component::SafePointer<ModelessToolWindow> states (findWindow ("States"));
            const bool statesWasOpen = states != nullptr;
            editor = nullptr;
            statesWentWithTheEditor = statesWasOpen && states == nullptr;
            processor = nullptr;
            ToolWindowTest::pumpFor (300);
            aboutOutlivedTheProcessor = findWindow ("About") != nullptr && contentDeletions == 0;
        }
        VeskLibrary::waitForSeeding (true);
    }

    const bool aboutWentAtShutdown = contentDeletions == 1;
    std::cout << "States window deleted with the editor: " << (statesWentWithTheEditor ? "yes" : "no") << "\n"
              << "About window open after the processor went: " << (aboutOutlivedTheProcessor ? "yes" : "no") << "\n"
              << "About window deleted at shutdown: " << (aboutWentAtShutdown ? "yes" : "no") << "\n";
    const bool ok = statesWentWithTheEditor && aboutOutlivedTheProcessor && aboutWentAtShutdown;
    std::cout << (ok ? "ok" : "FAILED") << std::endl;
    return ok ? 0 : 1;
}
