#pragma once

#include "editor/EditorTestSupport.h"
#include "editor/rules/DrumCallOuts.h"
#include "editor/rules/DrumNames.h"
#include "processor/UndoHistory.h"
#include "ui/WidgetTestSupport.h"

#include <gtest/gtest.h>

// What the drum chooser and Euclidean tests share: a host that stands in for the drum pattern
// panel on a real processor (its lane edits one "Drum Pattern" step, its names the kit's), and
// ways to reach the call-outs it launched.
namespace DrumCallOutTest
{
class Host final : public vesk::rules::DrumCallOutHost
{
public:
    explicit Host (VeskSamplerAudioProcessor& p) : processor (p) { anchor.setBounds (200, 150, 600, 300); }

    // As the panel does: the boxes it launched go with it, at once.
    ~Host() override { closeBoxes(); }

    void closeBoxes()
    {
        for (auto* box : { &chooser, &euclidean })
        {
            delete box->getComponent();
            *box = nullptr;
        }
    }

    VeskSamplerAudioProcessor& drumProcessor() override { return processor; }

    int drumPartIndex() const override
    {
        const auto s = processor.getSelectedPartIndex();
        return processor.isDrumPart (s) ? s : -1;
    }

    void editLanes (const std::function<void (std::vector<DrumLane>&)>& edit) override
    {
        const auto s = drumPartIndex();
        if (s < 0)
            return;
        std::vector<DrumLane> before;
        {
            const juce::ScopedLock lock (processor.getPartSyncLock());
            before = processor.getPartClamped (s).drumLanes;
        }
        auto after = before;
        edit (after);
        if (after == before)
            return;
        auto& p = processor;
        const auto apply = [&p, s] (const std::vector<DrumLane>& lanes)
        {
            auto copy = lanes;
            p.setPartDrumLanes (s, std::move (copy));
        };
        apply (after);
        processor.getUndoHistory().perform ("Drum Pattern", [apply, before] { apply (before); }, [apply, after] { apply (after); });
    }

    juce::String laneName (int key) const override
    {
        const auto s = drumPartIndex();
        if (s >= 0)
            if (const auto name = processor.soundNameForKey (processor.getPartClamped (s).midiChannel, key); name.isNotEmpty())
                return name;
        return vesk::rules::defaultDrumName (key);
    }

    int firstShownLane() const override { return firstShown; }

    void openChooser (int lane) { chooser = vesk::rules::launchDrumChooser (*this, lane, { 300, 200, 24, 22 }); }
    void openEuclidean (int lane) { euclidean = vesk::rules::launchEuclideanEditor (*this, lane, anchor); }

    VeskSamplerAudioProcessor& processor;
    int firstShown = 0;
    juce::Component anchor; // the panel's place, for the Euclidean editor's arrow
    juce::Component::SafePointer<juce::CallOutBox> chooser, euclidean;
};

// A processor with its first Drum part selected, and the host on it.
struct Drums
{
    explicit Drums (std::unique_ptr<VeskSamplerAudioProcessor> p) : processor (std::move (p))
    {
        for (int i = 0; i < processor->getPartCount() && part < 0; ++i)
            if (processor->isDrumPart (i))
                part = i;
        processor->selectPart (part);
        selected = part >= 0;
    }

    int channel() const { return processor->getPartClamped (part).midiChannel; }
    std::vector<DrumLane> lanes() const { return processor->getPartClamped (part).drumLanes; }
    void setLanes (std::vector<DrumLane> lanes) { processor->setPartDrumLanes (part, std::move (lanes)); }

    std::vector<int> keys() const
    {
        std::vector<int> out;
        for (const auto& l : lanes())
            out.push_back (l.key);
        return out;
    }

    juce::String undoName() const { return processor->getUndoHistory().getManager().getUndoDescription(); }

    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    int part = -1;
    bool selected = false;
    Host host { *processor };
};

// The demo open with its Drum part selected.
struct DemoDrums : Drums
{
    DemoDrums() : Drums (EditorTest::demoProcessor()) {}
};

// An empty template with one Drum part, selected, and no kit on its channel.
struct BareDrums : Drums
{
    BareDrums() : Drums (withDrumPart()) {}

    static std::unique_ptr<VeskSamplerAudioProcessor> withDrumPart()
    {
        auto p = std::make_unique<VeskSamplerAudioProcessor>();
        p->newTemplate();
        EXPECT_TRUE (p->addDrumPart());
        return p;
    }
};

// The call-out boxes on the desktop.
inline std::vector<juce::CallOutBox*> boxesOnDesktop()
{
    std::vector<juce::CallOutBox*> out;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
            out.push_back (box);
    return out;
}

inline juce::Component* contentOf (juce::CallOutBox* box)
{
    return box != nullptr && box->getNumChildComponents() > 0 ? box->getChildComponent (0) : nullptr;
}

// The n-th direct child of c of type T (accepted by the test, when given).
template <typename T>
T* childOf (juce::Component* c, int n = 0, std::function<bool (T&)> accept = {})
{
    if (c == nullptr)
        return nullptr;
    for (auto* child : c->getChildren())
        if (auto* t = dynamic_cast<T*> (child); t != nullptr && (! accept || accept (*t)) && n-- == 0)
            return t;
    return nullptr;
}

inline juce::Button* buttonOf (juce::Component* c, const juce::String& text)
{
    return childOf<juce::Button> (c, 0, [&] (juce::Button& b) { return b.getButtonText() == text; });
}

// A left click on a row of a list, as the list's own row component gets it.
inline void clickRow (juce::ListBox& list, int row)
{
    list.scrollToEnsureRowIsOnscreen (row);
    for (auto* c : list.getViewport()->getViewedComponent()->getChildren())
        if (list.getRowNumberOfComponent (c) == row && c->isVisible())
        {
            WidgetTest::click (*c, { 20.0f, 10.0f });
            return;
        }
    ADD_FAILURE() << "no row component for row " << row;
}

// A dismissed box goes on the message loop.
inline void settle() { WidgetTest::pump (30); }
} // namespace DrumCallOutTest
