// The part range strip's callbacks on a real processor: a click on another part refreshes the
// status and shows that part's tab, drags refresh the status, and the right click's part menu
// opens only while there are parts and answers only while the strip exists.

#include "editor/ProcessorPartBindings.h"
#include "editor/RecordingDialogSeam.h"
#include "editor/instruments/PartStripCallbacks.h"
#include "processor/ProcessorTestSupport.h"
#include "ui/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct FakeHost : PartStripHost
{
    void updateInstrumentStatusLabel() override { calls << "status "; }
    void showPartViewOf (int partIndex) override { calls << "view " << partIndex << " "; }
    void buildPartActionsMenu (juce::PopupMenu& menu) override
    {
        calls << "build ";
        menu.addItem (7, "Rename Part...");
    }
    void handlePartActionsResult (int result) override { calls << "action " << result << " "; }

    juce::String calls;
};

struct Rig
{
    explicit Rig (int parts)
        : p (ProcessorTest::withParts (parts)),
          keyboard (makeKeyboardParts (*p), p->keyboardState, juce::KeyboardComponentBase::horizontalKeyboard),
          model (*p)
    {
        keyboard.setScrollButtonsVisible (false);
        keyboard.setKeyWidth (10.0f);
        keyboard.setBounds (0, 0, 760, 60);
        strip = std::make_unique<PartRangeStrip> (model, keyboard);
        strip->setSize (760, 56);
        installPartStripCallbacks (*strip, *p, seam, host);
    }

    std::unique_ptr<VeskSamplerAudioProcessor> p;
    VeskKeyboardComponent keyboard;
    ProcessorPartRangeModel model;
    std::unique_ptr<PartRangeStrip> strip;
    TestSupport::RecordingDialogSeam seam;
    FakeHost host;
};
} // namespace

TEST (PartStripCallbacks, ChoosingDraggingAndTheRightClick)
{
    Rig r (3);
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*r.p);
        ProcessorTest::part (*r.p, 2).kind = PartKind::Drum;
    }

    // A click on the third row selects it; the status follows, then its tab.
    WidgetTest::click (*r.strip, { 400.0f, (float) (2 * PartRangeStrip::rowPitch + 5) });
    EXPECT_EQ (r.p->getSelectedPartIndex(), 2);
    EXPECT_EQ (r.host.calls, "status view 2 ");

    r.host.calls.clear();
    r.strip->onRangeChanged();
    r.strip->onOctaveShifted();
    EXPECT_EQ (r.host.calls, "status status ");

    // The right click builds the part menu and shows it at the mouse; its answer goes to the handler.
    r.host.calls.clear();
    r.strip->onRightClick();
    ASSERT_EQ (r.seam.menus.size(), 1u);
    EXPECT_EQ (r.seam.lastMenu().menu.getNumItems(), 1);
    EXPECT_EQ (r.seam.lastMenu().options.getTargetComponent(), nullptr);
    r.seam.answerMenu (0, 7);
    EXPECT_EQ (r.host.calls, "build action 7 ");

    // An answer after the strip went does nothing.
    r.host.calls.clear();
    r.strip->onRightClick();
    r.strip = nullptr;
    r.seam.answerMenu (1, 7);
    EXPECT_EQ (r.host.calls, "build ");
}

TEST (PartStripCallbacks, NoPartMenuWithoutParts)
{
    Rig r (0);
    r.strip->onRightClick();
    EXPECT_TRUE (r.seam.menus.empty());
    EXPECT_TRUE (r.host.calls.isEmpty());
}
