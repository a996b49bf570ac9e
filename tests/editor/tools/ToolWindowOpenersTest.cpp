#include "editor/VeskSamplerAudioProcessorEditor.h"
#include "editor/tools/StatesDialogContent.h"
#include "editor/tools/ToolWindowTestSupport.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ToolWindowTest;

namespace
{
// An editor on the desktop for a processor with parts.
struct ShownEditor
{
    explicit ShownEditor (int parts = 3) : processor (ProcessorTest::withParts (parts))
    {
        editor = std::make_unique<VeskSamplerAudioProcessorEditor> (*processor);
        editor->setTopLeftPosition (60, 60);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }

    ~ShownEditor()
    {
        editor = nullptr;
        processor = nullptr;
    }

    static ModelessToolWindow* find (const juce::String& title)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<ModelessToolWindow*> (desktop.getComponent (i)))
                if (window->getName() == title)
                    return window;
        return nullptr;
    }

    static bool isFrontmost (juce::Component* window)
    {
        auto& desktop = juce::Desktop::getInstance();
        return desktop.getNumComponents() > 0 && desktop.getComponent (desktop.getNumComponents() - 1) == window;
    }

    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    std::unique_ptr<VeskSamplerAudioProcessorEditor> editor;
};
} // namespace

// "States..." opens one window of its kind: again while it is open, the open one comes to the
// front with the focus; after it was closed and the loop turned, a fresh one opens.
TEST (ToolWindowOpeners, StatesOpensOneWindowAndBringsItBack)
{
    ShownEditor shown;
    shown.editor->showStatesDialog();
    juce::Component::SafePointer<ModelessToolWindow> first (ShownEditor::find ("States"));
    ASSERT_NE (first, nullptr);
    EXPECT_NE (dynamic_cast<StatesDialogContent*> (first->getContentComponent()), nullptr);
    EXPECT_EQ (first->getBackgroundColour(), juce::Colour (0xff1c1e24));
    EXPECT_TRUE (first->isUsingNativeTitleBar());
    EXPECT_FALSE (first->isResizable());
    const auto centre = shown.editor->getScreenBounds().getCentre();
    EXPECT_NEAR (first->getScreenBounds().getCentreX(), centre.x, 1);
    EXPECT_NEAR (first->getScreenBounds().getCentreY(), centre.y, 1);

    // Another window in front, then "States..." again.
    int deletions = 0;
    juce::DialogWindow::LaunchOptions other;
    other.dialogTitle = "Other";
    other.content.setOwned (new CountedContent (deletions));
    juce::Component::SafePointer<ModelessToolWindow> otherWindow (ModelessToolWindow::launch (other));
    EXPECT_TRUE (ShownEditor::isFrontmost (otherWindow));
    shown.editor->showStatesDialog();
    EXPECT_EQ (countDesktopWindows<ModelessToolWindow> ("States"), 1);
    EXPECT_EQ (ShownEditor::find ("States"), first.getComponent());
    // The display server's answers come late on a busy machine: the other window's mapping can
    // be read after the raise and put it back in front for a while, and the focus moves when
    // the server says so.
    EXPECT_TRUE (pumpUntil ([&] { return first != nullptr && ShownEditor::isFrontmost (first) && first->hasKeyboardFocus (true); }))
        << "frontmost " << ShownEditor::isFrontmost (first) << ", focus " << (first != nullptr && first->hasKeyboardFocus (true));
    EXPECT_EQ (countDesktopWindows<ModelessToolWindow> ("States"), 1);

    first->closeButtonPressed();
    pumpPending();
    EXPECT_EQ (first, nullptr);
    shown.editor->showStatesDialog();
    EXPECT_NE (ShownEditor::find ("States"), nullptr);
    EXPECT_EQ (countDesktopWindows<ModelessToolWindow> ("States"), 1);

    delete otherWindow.getComponent();
}

TEST (ToolWindowOpeners, StatesOpensNothingWithoutParts)
{
    ShownEditor shown (0);
    shown.editor->showStatesDialog();
    EXPECT_EQ (countDesktopWindows<ModelessToolWindow>(), 0);
}

// Closing the editor deletes its kept tool windows at once, so no timer of their content runs
// later; a window no editor keeps stays until it is closed. Then the processor goes too.
TEST (ToolWindowOpeners, ClosingTheEditorDeletesItsWindowsAtOnce)
{
    ShownEditor shown;
    shown.editor->showStatesDialog();
    juce::Component::SafePointer<ModelessToolWindow> states (ShownEditor::find ("States"));
    ASSERT_NE (states, nullptr);

    int deletions = 0;
    juce::DialogWindow::LaunchOptions about;
    about.dialogTitle = "About";
    about.content.setOwned (new CountedContent (deletions));
    juce::Component::SafePointer<ModelessToolWindow> aboutWindow (ModelessToolWindow::launch (about));

    // A closed window whose deletion is still posted goes with the editor, too.
    shown.editor->showStatesDialog();
    states->closeButtonPressed();

    shown.editor = nullptr;
    EXPECT_EQ (states, nullptr);
    EXPECT_NE (aboutWindow, nullptr);
    pumpFor (400); // the posted deletion and the content's timer would both have run by now
    shown.processor = nullptr;
    pumpFor (50);
    EXPECT_NE (aboutWindow, nullptr);
    EXPECT_EQ (deletions, 0);

    aboutWindow->closeButtonPressed();
    pumpPending();
    EXPECT_EQ (aboutWindow, nullptr);
    EXPECT_EQ (deletions, 1);
}
