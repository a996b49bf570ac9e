#pragma once

#include "editor/RecordingDialogSeam.h"
#include "editor/rules/RuleTablePanel.h"
#include "editor/rules/UserRulePresets.h"
#include "processor/UndoHistory.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "ui/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

// A processor with three Generative parts (part 1 selected) and a rule table panel of the usual
// size on it, showing its dialogs through a recording seam. The preset file starts missing.
namespace RuleTest
{
struct PanelFixture : ::testing::Test
{
    std::unique_ptr<VeskSamplerAudioProcessor> processor = std::make_unique<VeskSamplerAudioProcessor>();
    TestSupport::RecordingDialogSeam seam;
    std::unique_ptr<RuleTablePanel> panel;

    void SetUp() override
    {
        UserRulePresets::file().deleteFile();
        processor->newTemplate();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (processor->addPart());
        processor->selectPart (0);
        ASSERT_EQ (processor->getSelectedPartIndex(), 0);
        processor->getUndoHistory().clear();
        makePanel();
    }

    void TearDown() override
    {
        panel.reset();
        UserRulePresets::file().deleteFile();
    }

    void makePanel (int height = 258)
    {
        panel = std::make_unique<RuleTablePanel> (*processor, seam);
        panel->setBounds (0, 0, 360, height);
        panel->setVisible (true);
        tick();
    }

    void tick() { static_cast<juce::Timer&> (*panel).timerCallback(); }

    PartRules rules (int part = 0) const { return processor->rulesOfPart (part); }
    // The undo steps, oldest first.
    juce::StringArray steps() const
    {
        auto names = processor->getUndoHistory().getManager().getUndoDescriptions();
        std::reverse (names.begin(), names.end());
        return names;
    }

    // The template's key and mode as a schedule or the key parameters set them.
    void setKeyScale (int root, int mode)
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*processor);
        processor->getEngine().setKeyScale (root, mode);
    }

    // A y in the grid whose mapped weight is w (the grid of the usual panel: y 57, 121 high).
    static int yFor (int w, int gridY = 57, int gridH = 121)
    {
        for (int y = gridY; y <= gridY + gridH; ++y)
            if ((int) std::round ((gridY + gridH - y) * 100.0 / std::max (gridH, 1)) == w)
                return y;
        ADD_FAILURE() << "no y maps to " << w;
        return gridY;
    }

    // The centre x of a column on the usual panel.
    static int xFor (int column, int columns = 12) { return (int) ((column + 0.5) * 360.0 / columns); }

    void press (int x, int y, juce::ModifierKeys mods = WidgetTest::left)
    {
        downAt = { (float) x, (float) y };
        panel->mouseDown (WidgetTest::mouseEvent (*panel, downAt, mods));
    }
    void dragTo (int x, int y, juce::ModifierKeys mods = WidgetTest::left)
    {
        panel->mouseDrag (WidgetTest::mouseEvent (*panel, { (float) x, (float) y }, mods, 1, downAt));
    }
    void release (int x, int y, juce::ModifierKeys mods = WidgetTest::left)
    {
        panel->mouseUp (WidgetTest::mouseEvent (*panel, { (float) x, (float) y }, mods, 1, downAt));
    }
    void clickAt (int x, int y, juce::ModifierKeys mods = WidgetTest::left)
    {
        press (x, y, mods);
        release (x, y, mods);
    }

    // The panel's button with this caption.
    juce::TextButton* button (const juce::String& caption) const
    {
        for (auto* c : panel->getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getButtonText() == caption)
                return b;
        return nullptr;
    }

    juce::Point<float> downAt;
};
} // namespace RuleTest
