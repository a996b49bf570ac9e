// A window standing in for the editor around the library location flow, on the real dialogs, for
// checks under Xvfb with xdotool: it opens as the editor does (the check 700 ms later when there is
// no library), prints "tooltip PATH" when the logo would show the library, and, each time another
// dialog becomes the modal one, "modal TITLE" and one line per button and text field in it:
// "button TEXT X Y W H" and "field X Y W H" in screen pixels.
//
//   vesk_library_prompt_window    (quits after 120 s)

#include "TestApplication.h"
#include "editor/instruments/LibraryLocationFlow.h"
#include "ui/look/VeskLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
void say (const juce::String& line)
{
    std::cout << line << std::endl;
}

void listControls (juce::Component& c)
{
    for (auto* child : c.getChildren())
    {
        if (! child->isShowing())
            continue;
        const auto r = child->getScreenBounds();
        const auto at = " " + juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth())
                      + " " + juce::String (r.getHeight());
        if (auto* button = dynamic_cast<juce::Button*> (child))
            say ("button " + button->getButtonText() + at);
        else if (dynamic_cast<juce::TextEditor*> (child) != nullptr)
            say ("field" + at);
        listControls (*child);
    }
}

class StandInEditorWindow : public juce::Component, private vesk::LibraryLocationFlow::Host, private juce::Timer
{
public:
    StandInEditorWindow()
    {
        setName ("VESK Sampler");
        setSize (900, 600);
        flow.scheduleLibraryCheck();
        startTimer (100);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (Palette::window);
        g.setColour (Palette::dimText);
        g.drawText ("library: " + (tooltip.isEmpty() ? juce::String ("none") : tooltip), getLocalBounds().reduced (20),
                    juce::Justification::topLeft);
    }

private:
    juce::Component* alertParent() override { return this; }

    void showLibraryRoot (const juce::String& fullPath) override
    {
        tooltip = fullPath;
        say ("tooltip " + fullPath);
        repaint();
    }

    void timerCallback() override
    {
        if (++ticks > 1200)
            juce::JUCEApplicationBase::quit();

        auto* modal = juce::Component::getCurrentlyModalComponent();
        if (modal == shownModal)
            return;
        shownModal = modal;
        if (modal == nullptr)
            return;
        say ("modal " + modal->getName());
        listControls (*modal);
    }

    std::unique_ptr<juce::FileChooser> fileChooser;
    vesk::LibraryLocationFlow flow { vesk::realDialogSeam(), fileChooser, *this };
    juce::String tooltip;
    juce::Component* shownModal = nullptr;
    int ticks = 0;
};

class LibraryPromptApp : public TestApplication
{
public:
    LibraryPromptApp() : TestApplication ("VESK library prompt window") {}

    void initialise (const juce::String&) override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        window = std::make_unique<StandInEditorWindow>();
        window->setTopLeftPosition (100, 100);
        window->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window->setVisible (true);
    }

    void shutdown() override
    {
        window.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

private:
    VeskLookAndFeel look;
    std::unique_ptr<StandInEditorWindow> window;
};
} // namespace

START_JUCE_APPLICATION (LibraryPromptApp)
