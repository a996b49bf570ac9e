#include "EditorTestSupport.h"

#include "editor/tools/ToolWindowTestSupport.h"
#include "processor/UndoHistory.h"

using namespace EditorTest;
using juce::KeyPress;
using juce::ModifierKeys;

// The window's keys: Space plays and stops (not with a modifier held), Ctrl+Z undoes, Ctrl+Shift+Z
// and Ctrl+Y redo (consumed even with nothing to do), Ctrl+S saves; anything else goes on to the
// window's parent.
TEST (EditorKeys, TheShortcutTable)
{
    Window w (demoProcessor());
    auto& p = *w.processor;
    int undone = 0, redone = 0;
    const auto ctrl = ModifierKeys::commandModifier, shift = ModifierKeys::shiftModifier, alt = ModifierKeys::altModifier;

    const struct
    {
        const char* what;
        KeyPress key;
        bool withStep; // an undo step is recorded first
        bool consumed, playingAfter;
        int undoneAfter, redoneAfter;
    } cases[] = {
        { "Space starts", KeyPress (KeyPress::spaceKey), false, true, true, 0, 0 },
        { "Shift+Space", KeyPress (KeyPress::spaceKey, shift, 0), false, false, true, 0, 0 },
        { "Ctrl+Space", KeyPress (KeyPress::spaceKey, ctrl, 0), false, false, true, 0, 0 },
        { "Alt+Space", KeyPress (KeyPress::spaceKey, alt, 0), false, false, true, 0, 0 },
        { "Space stops", KeyPress (KeyPress::spaceKey), false, true, false, 0, 0 },
        { "Ctrl+Z, nothing to undo", KeyPress ('z', ctrl, 0), false, true, false, 0, 0 },
        { "Ctrl+Y, nothing to redo", KeyPress ('y', ctrl, 0), false, true, false, 0, 0 },
        { "Ctrl+Z", KeyPress ('z', ctrl, 0), true, true, false, 1, 0 },
        { "Ctrl+Shift+Z", KeyPress ('z', ctrl | shift, 0), false, true, false, 1, 1 },
        { "Ctrl+Z again", KeyPress ('z', ctrl, 0), false, true, false, 2, 1 },
        { "Ctrl+Y", KeyPress ('y', ctrl, 0), false, true, false, 2, 2 },
        { "Ctrl+S", KeyPress ('s', ctrl, 0), false, true, false, 2, 2 },
        { "a letter", KeyPress ('a'), false, false, false, 2, 2 },
        { "Alt+Z", KeyPress ('z', alt, 0), false, false, false, 2, 2 },
        { "Shift+S", KeyPress ('s', shift, 0), false, false, false, 2, 2 },
    };
    for (const auto& c : cases)
    {
        if (c.withStep)
            p.getUndoHistory().perform ("Step", [&] { ++undone; }, [&] { ++redone; });
        EXPECT_EQ (w.editor->keyPressed (c.key), c.consumed) << c.what;
        WidgetTest::pump (20);
        EXPECT_EQ (p.isPlaying(), c.playingAfter) << c.what;
        EXPECT_EQ (w.first<WordmarkImageButton>()->getToggleState(), c.playingAfter) << c.what;
        EXPECT_EQ (undone, c.undoneAfter) << c.what;
        EXPECT_EQ (redone, c.redoneAfter) << c.what;
    }
}

// The window wants the keyboard focus and takes it once it shows; inside a document window (the
// standalone's) it switches that window to the native title bar, elsewhere it leaves it alone. In
// the standalone the window's focus, landing on the document window when it becomes active, is
// taken back by the poll within one of its turns.
TEST (EditorKeys, TheWindowTakesTheFocusAndTheNativeTitleBar)
{
    const ToolWindowTest::ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
    Window w (demoProcessor());
    EXPECT_TRUE (w.editor->getWantsKeyboardFocus());
    {
        juce::DocumentWindow window ("Standalone", juce::Colours::black, juce::DocumentWindow::allButtons, true);
        EXPECT_FALSE (window.isUsingNativeTitleBar());
        window.setContentNonOwned (w.editor.get(), true);
        EXPECT_TRUE (window.isUsingNativeTitleBar());
        window.setVisible (true);
        w.editor->parentHierarchyChanged();
        EXPECT_TRUE (ToolWindowTest::pumpUntil ([&] { return w.editor->hasKeyboardFocus (false); }, 2000));
        window.clearContentComponent();
    }
    {
        juce::Component host;
        host.setSize (1300, 1100);
        host.addToDesktop (0);
        host.setVisible (true);
        host.addAndMakeVisible (*w.editor);
        WidgetTest::pump (100);
        EXPECT_TRUE (w.editor->hasKeyboardFocus (false));
        host.removeChildComponent (w.editor.get());
    }
}
