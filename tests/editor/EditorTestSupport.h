#pragma once

#include "editor/VeskSamplerAudioProcessorEditor.h"
#include "processor/ParameterIds.h"
#include "processor/ProcessorTestSupport.h"
#include "ui/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The main window on a processor, and ways to find its controls from outside: knobs by their
// parameter IDs, buttons by caption, bound controls through the window's control-to-parameter map.
namespace EditorTest
{
inline const juce::File demoTemplate { juce::File (VESK_DEMO_DIR).getChildFile ("VESK Demo.vtp") };

// A processor with the demo template open.
inline std::unique_ptr<VeskSamplerAudioProcessor> demoProcessor()
{
    auto p = std::make_unique<VeskSamplerAudioProcessor>();
    juce::String error;
    EXPECT_TRUE (p->openTemplateFile (demoTemplate, error, false)) << error;
    return p;
}

struct Window
{
    explicit Window (std::unique_ptr<VeskSamplerAudioProcessor> p)
        : processor (std::move (p)), editor (std::make_unique<VeskSamplerAudioProcessorEditor> (*processor)) {}

    // The window showing its dialogs through this seam, which outlives it.
    Window (std::unique_ptr<VeskSamplerAudioProcessor> p, vesk::DialogSeam& seam)
        : processor (std::move (p)), editor (std::make_unique<VeskSamplerAudioProcessorEditor> (*processor, seam)) {}

    ~Window()
    {
        editor = nullptr;
        processor = nullptr;
    }

    // Every descendant of the window, in child order, depth first.
    std::vector<juce::Component*> all() const
    {
        std::vector<juce::Component*> out;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                out.push_back (child);
                walk (*child);
            }
        };
        walk (*editor);
        return out;
    }

    template <typename T = juce::Component>
    std::vector<T*> every (std::function<bool (T&)> accept = {}) const
    {
        std::vector<T*> out;
        for (auto* c : all())
            if (auto* t = dynamic_cast<T*> (c); t != nullptr && (! accept || accept (*t)))
                out.push_back (t);
        return out;
    }

    template <typename T = juce::Component>
    T* first (std::function<bool (T&)> accept = {}) const
    {
        const auto found = every<T> (accept);
        return found.empty() ? nullptr : found.front();
    }

    // The n-th (0-based) control carrying this component ID.
    juce::Component* byId (const juce::String& id, int n = 0) const
    {
        const auto found = every<juce::Component> ([&] (juce::Component& c) { return c.getComponentID() == id; });
        return (int) found.size() > n ? found[(size_t) n] : nullptr;
    }

    juce::Slider* slider (const juce::String& id, int n = 0) const { return dynamic_cast<juce::Slider*> (byId (id, n)); }

    // The n-th button with this caption.
    juce::Button* button (const juce::String& text, int n = 0) const
    {
        const auto found = every<juce::Button> ([&] (juce::Button& b) { return b.getButtonText() == text; });
        return (int) found.size() > n ? found[(size_t) n] : nullptr;
    }

    juce::Label* label (const juce::String& text, int n = 0) const
    {
        const auto found = every<juce::Label> ([&] (juce::Label& l) { return l.getText() == text; });
        return (int) found.size() > n ? found[(size_t) n] : nullptr;
    }

    // The bound controls of one parameter, in the window's child order.
    std::vector<juce::Component*> bound (const juce::String& parameterId) const
    {
        std::vector<juce::Component*> out;
        const auto& map = editor->getControlParameterIds();
        for (auto* c : all())
            if (auto it = map.find (c); it != map.end() && it->second == parameterId)
                out.push_back (c);
        return out;
    }

    template <typename T>
    T* boundAs (const juce::String& parameterId, int n = 0) const
    {
        const auto found = bound (parameterId);
        return (int) found.size() > n ? dynamic_cast<T*> (found[(size_t) n]) : nullptr;
    }

    int indexOf (const juce::Component* child) const { return editor->getIndexOfChildComponent (child); }

    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    std::unique_ptr<VeskSamplerAudioProcessorEditor> editor;
};

inline juce::String emoji (const char* utf8) { return juce::String::fromUTF8 (utf8); }
inline const char* const floppy = "\xf0\x9f\x92\xbe";
inline const char* const guitar = "\xf0\x9f\x8e\xb8";
inline const char* const gear = "\xe2\x9a\x99\xef\xb8\x8f";
} // namespace EditorTest
