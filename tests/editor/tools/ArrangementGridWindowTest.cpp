#include "editor/EditorTestSupport.h"
#include "editor/RecordingDialogSeam.h"
#include "editor/tools/ArrangementGridContent.h"
#include "editor/tools/ModelessToolWindow.h"
#include "editor/tools/ToolWindowTestSupport.h"
#include "library/LibraryTestSupport.h"
#include "library/VeskLibrary.h"
#include "processor/UndoHistory.h"
#include "ui/widgets/IconButtons.h"

// The grid in its tool window, opened by the editor's button, with the editor's callbacks; and
// how its gestures and menus end when the window or the editor goes.

namespace
{
using WidgetTest::left;
using WidgetTest::mouseEvent;
using WidgetTest::right;

ModelessToolWindow* gridWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<ModelessToolWindow*> (desktop.getComponent (i)); w != nullptr && w->getName() == "Arrangement Grid")
            return w;
    return nullptr;
}

int gridWindows()
{
    int n = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* w = dynamic_cast<ModelessToolWindow*> (desktop.getComponent (i)); w != nullptr && w->getName() == "Arrangement Grid")
            ++n;
    return n;
}

ArrangementGridContent* openGrid (EditorTest::Window& w)
{
    auto* button = w.button ("Arrangement Grid...");
    if (button == nullptr)
        return nullptr;
    button->triggerClick();
    WidgetTest::pump (30);
    auto* window = gridWindow();
    return window != nullptr ? dynamic_cast<ArrangementGridContent*> (window->getContentComponent()) : nullptr;
}

// Counts the change gestures the host would see.
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
    int begins = 0, ends = 0;
};
} // namespace

// The button opens one window of 640 x 300 .. 2400 x 900 and brings it to the front after that;
// without parts it opens none. Closing the editor closes the window.
TEST (ArrangementGridWindow, OpensOnceAndGoesWithTheEditor)
{
    {
        EditorTest::Window w (ProcessorTest::withParts (0));
        EXPECT_EQ (openGrid (w), nullptr);
        EXPECT_EQ (gridWindows(), 0);
    }
    EditorTest::Window w (ProcessorTest::withParts (10));
    auto* grid = openGrid (w);
    ASSERT_NE (grid, nullptr);
    EXPECT_EQ (grid->getHeight(), 472);
    auto* window = gridWindow();
    auto* constrainer = window->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 640);
    EXPECT_EQ (constrainer->getMinimumHeight(), 300);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2400);
    EXPECT_EQ (constrainer->getMaximumHeight(), 900);
    EXPECT_TRUE (window->isResizable());
    EXPECT_EQ (openGrid (w), grid);
    EXPECT_EQ (gridWindows(), 1);
    w.editor = nullptr;
    EXPECT_EQ (gridWindows(), 0);
}

// The grid's callbacks reach the editor: a row click shows that part's controls, a play from 9
// starts the music there with the word-mark lit, a chip updates the part row's buttons.
TEST (ArrangementGridWindow, TheCallbacksReachTheEditor)
{
    auto p = ProcessorTest::withParts (2);
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        p->getEngine().setPartKind (1, PartKind::Drum, {});
    }
    p->selectPart (0);
    EditorTest::Window w (std::move (p));
    auto* grid = openGrid (w);
    ASSERT_NE (grid, nullptr);
    auto* rest = w.byId ("generativeRest");
    ASSERT_NE (rest, nullptr);
    EXPECT_TRUE (rest->isVisible());
    grid->mouseDown (mouseEvent (*grid, { 60.0f, 48.0f + 45.0f }, left));
    EXPECT_EQ (w.processor->getSelectedPartIndex(), 1);
    EXPECT_FALSE (rest->isVisible()) << "the Generative part's controls go with a drum part selected";

    auto* mute = w.button ("Mute");
    ASSERT_NE (mute, nullptr);
    grid->mouseDown (mouseEvent (*grid, { 196.0f - 15.0f, 48.0f + 45.0f }, left));
    EXPECT_TRUE (w.processor->getEngine().partMuted[1].get());
    EXPECT_TRUE (mute->getToggleState());

    w.processor->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (grid->onPlayFromMeasure != nullptr);
    grid->onPlayFromMeasure (9);
    EXPECT_TRUE (w.processor->isPlaying());
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    w.processor->processBlock (audio, midi);
    EXPECT_NEAR (w.processor->getCurrentMeasure(), 9.0, 0.01);
    auto* wordmark = w.first<WordmarkImageButton>();
    ASSERT_NE (wordmark, nullptr);
    EXPECT_TRUE (wordmark->getToggleState());

    grid->togglePlay();
    WidgetTest::pump (30);
    EXPECT_FALSE (w.processor->isPlaying()) << "stop goes through the word-mark";
    w.processor->releaseResources();
}

// Closing the window in the middle of a drag ends every gesture it began and its transaction: the
// drag so far is one step, and the history is back at depth 0 (the next gesture is a step of its
// own). endDrag without a transaction of its own leaves the caller's open.
TEST (ArrangementGridWindow, ClosingMidDragEndsItsGesturesAndTransaction)
{
    EditorTest::Window w (ProcessorTest::withParts (2));
    GestureCounter counter;
    w.processor->addListener (&counter);
    auto* grid = openGrid (w);
    ASSERT_NE (grid, nullptr);
    ProcessorTest::part (*w.processor, 0).arrangeEnterMeasure = 5;
    ProcessorTest::part (*w.processor, 0).arrangeLengthMeasures = 4;
    w.processor->pushSelectedPartToParameters();

    const juce::Point<float> from { grid->measureX (5.5), 63.0f }, to { grid->measureX (8.5), 63.0f };
    grid->mouseDown (mouseEvent (*grid, from, left));
    grid->mouseDrag (mouseEvent (*grid, to, left, 1, from));
    EXPECT_EQ (counter.begins, 3);
    gridWindow()->closeButtonPressed();
    WidgetTest::pump (50);
    EXPECT_EQ (gridWindows(), 0);
    EXPECT_EQ (counter.ends, 3);

    auto& history = w.processor->getUndoHistory();
    EXPECT_EQ (history.getManager().getUndoDescriptions(), juce::StringArray { "Arrange: Move Part" });
    auto* rest = w.processor->parameters.getParameter ("generativeArrangeRest");
    rest->beginChangeGesture();
    rest->setValueNotifyingHost (0.5f);
    rest->endChangeGesture();
    EXPECT_EQ (history.getManager().getUndoDescriptions().size(), 2) << "depth 0: the next gesture is a step of its own";

    history.beginTransaction ("Outer");
    {
        ArrangementGridContent other (*w.processor);
        other.endDrag();
    }
    rest->beginChangeGesture();
    rest->setValueNotifyingHost (0.25f);
    rest->endChangeGesture();
    history.endTransaction();
    EXPECT_EQ (history.getManager().getUndoDescriptions()[0], "Outer") << "endDrag closed no transaction it did not open";
    w.processor->removeListener (&counter);
}

// Closing the editor with a row menu or a clear menu open and answering afterwards runs nothing.
TEST (ArrangementGridWindow, AMenuAnsweredAfterTheEditorWentDoesNothing)
{
    TestSupport::RecordingDialogSeam seam;
    EditorTest::Window w (ProcessorTest::withParts (2), seam);
    auto* grid = openGrid (w);
    ASSERT_NE (grid, nullptr);
    grid->mouseDown (mouseEvent (*grid, { grid->measureX (8.5), 63.0f }, right));
    grid->mouseDown (mouseEvent (*grid, { 196.0f - 41.0f, 63.0f }, right));
    ASSERT_EQ (seam.menus.size(), 2u);
    w.editor = nullptr;
    seam.answerMenu (0, 2);
    seam.answerMenu (1, 1);
    EXPECT_EQ (ProcessorTest::part (*w.processor, 0).arrangeEnterMeasure, 1);
    EXPECT_TRUE (w.processor->getUndoHistory().getManager().getUndoDescriptions().isEmpty());
}

// The grid takes the keyboard focus as its window shows, so Space right away plays from the
// cursor. The user has a library: without one the library prompt opens 700 ms after the window
// and, being modal, takes the keys (on a slow build that is before the Space).
namespace
{
// The editor of three parts in a window of its own, with a library chosen, and the grid opened from
// it; `opened` says whether the grid came and took the keyboard focus.
struct GridOnTheDesktop
{
    GridOnTheDesktop()
    {
        juce::String error;
        if (! VeskLibrary::setRoot (settings.scratch / "Library Parent", error))
            return;
        window = std::make_unique<EditorTest::Window> (ProcessorTest::withParts (3));
        window->editor->setVisible (true);
        window->editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        grid = openGrid (*window);
        opened = grid != nullptr && ToolWindowTest::pumpUntil ([this] { return grid->hasKeyboardFocus (false); }, 5000);
    }

    LibraryTest::ScratchSettings settings;
    std::unique_ptr<EditorTest::Window> window;
    ArrangementGridContent* grid = nullptr;
    bool opened = false;
};
} // namespace

TEST (ArrangementGridWindow, SpaceRightAfterOpeningPlays)
{
    GridOnTheDesktop d;
    ASSERT_TRUE (d.opened);
    auto& w = *d.window;
    auto* grid = d.grid;
    ASSERT_FALSE (grid->isCurrentlyBlockedByAnotherModalComponent());
    gridWindow()->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (ToolWindowTest::pumpUntil ([&] { return w.processor->isPlaying(); }, 5000));
    w.processor->setPlaying (false);
}

// When the system focuses the window itself (as it does when the window is mapped after the grab
// on showing found it unfocused), the grid takes the focus back and Space still plays.
TEST (ArrangementGridWindow, TheWindowTakingTheFocusHandsItToTheGrid)
{
    GridOnTheDesktop d;
    ASSERT_TRUE (d.opened);
    auto& w = *d.window;
    auto* grid = d.grid;

    auto* window = gridWindow();
    window->grabKeyboardFocus();
    ASSERT_TRUE (window->hasKeyboardFocus (false));
    ASSERT_TRUE (ToolWindowTest::pumpUntil ([&] { return grid->hasKeyboardFocus (false); }, 5000));
    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey));
    EXPECT_TRUE (ToolWindowTest::pumpUntil ([&] { return w.processor->isPlaying(); }, 5000));
    w.processor->setPlaying (false);
}
