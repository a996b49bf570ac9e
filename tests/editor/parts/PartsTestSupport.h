/*
 * Turns a list of part kinds and names into a live processor and opens an editor window on it, so
 * a test can state its template in one line. processorWith fills the parts and selects one, and
 * PartsWindow hands that processor to the window together with the recorder for its dialogs. From
 * there a test presses buttons by their text, and reads or writes mute and solo straight in the
 * engine.
 */
#pragma once

#include "../EditorTestSupport.h"
#include "../RecordingDialogSeam.h"
#include "../instruments/MenuText.h"

#include <vector>

// A window on a template made in code (kinds and names of its parts), its dialogs recorded.
namespace PartsTest
{
struct PartSpec
{
    int kind = 0; // 0 Generative, 1 MIDI, 2 Drum
    juce::String name;
};

inline std::vector<PartSpec> generativeParts (int count)
{
    return std::vector<PartSpec> ((size_t) count, PartSpec {});
}

inline std::unique_ptr<VeskSamplerAudioProcessor> processorWith (const std::vector<PartSpec>& specs, int selected = 0)
{
    auto p = ProcessorTest::withParts ((int) specs.size());
    {
        // The edit scope covers only the writes to the parts and ends with the block, so
        // selectPart runs after it has closed.
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        for (size_t i = 0; i < specs.size(); ++i)
        {
            auto& part = ProcessorTest::part (*p, (int) i);
            part.kind = specs[i].kind;
            // An empty name keeps the one withParts gave the part.
            if (specs[i].name.isNotEmpty())
                part.name = specs[i].name;
        }
    }
    p->selectPart (selected);
    return p;
}

struct PartsWindow
{
    explicit PartsWindow (const std::vector<PartSpec>& specs, int selected = 0) : view (processorWith (specs, selected), seam) {}

    VeskSamplerAudioProcessorEditor& window() { return *view.editor; }
    VeskSamplerAudioProcessor& proc() { return *view.processor; }

    // What the window shows after the processor told it that its state changed.
    void refresh() { view.processor->onStateChanged(); }

    PartReadoutLabel* readout() const { return view.first<PartReadoutLabel>(); }
    juce::Button* button (const juce::String& text, int n = 0) const { return view.button (text, n); }
    void press (const juce::String& text, int n = 0) const
    {
        // A missing button fails the test but only leaves press, so the caller goes on. The
        // handler is called directly, without the button's own click handling.
        auto* b = button (text, n);
        ASSERT_NE (b, nullptr) << text;
        b->onClick();
    }

    juce::ComboBox* box (const juce::String& parameterId, int n = 0) const
    {
        return view.boundAs<juce::ComboBox> (parameterId, n);
    }

    int selected() const { return view.processor->getSelectedPartIndex(); }
    bool muted (int i) const { return view.processor->getEngine().partMuted[(size_t) i].get(); }
    bool soloed (int i) const { return view.processor->getEngine().partSoloed[(size_t) i].get(); }
    void setMuted (int i, bool on) { view.processor->getEngine().partMuted[(size_t) i] = on; }
    void setSoloed (int i, bool on) { view.processor->getEngine().partSoloed[(size_t) i] = on; }
    GenerativePart& part (int i) { return ProcessorTest::part (*view.processor, i); }

    // The item of the menu with this text, or null.
    static const juce::PopupMenu::Item* item (const juce::PopupMenu& menu, const juce::String& text)
    {
        // true makes the search go into sub-menus. The first match wins, and the pointer is into
        // the menu, so it is good only while that menu lives.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().text == text)
                return &it.getItem();
        return nullptr;
    }

    // Declared first, so it outlives the window.
    TestSupport::RecordingDialogSeam seam;
    EditorTest::Window view;
};
} // namespace PartsTest
