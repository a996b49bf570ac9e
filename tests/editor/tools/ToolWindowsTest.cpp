// The openers of the kept tool windows: one window of a kind with its title, content and shape,
// centred on the component given, brought back instead of a second one; nothing without parts.

#include "editor/tools/CcMappingsListContent.h"
#include "editor/tools/CheckTemplateDialogContent.h"
#include "editor/tools/LoudnessDialogContent.h"
#include "editor/tools/OscMappingContent.h"
#include "editor/tools/ToolWindowOpeners.h"
#include "editor/tools/ToolWindowTestSupport.h"
#include "processor/ProcessorTestSupport.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

using namespace ToolWindowTest;

namespace
{
using Opener = std::function<void (VeskSamplerAudioProcessor&, juce::Component*, juce::Component::SafePointer<ModelessToolWindow>&)>;

struct Kind
{
    const char* title;
    Opener open;
    bool needsParts;
    bool resizable;
    juce::Colour background;
    std::function<bool (juce::Component*)> isContent;
};

template <typename Content>
std::function<bool (juce::Component*)> contentIs()
{
    return [] (juce::Component* c) { return dynamic_cast<Content*> (c) != nullptr; };
}

std::vector<Kind> kinds()
{
    return {
        { "Loudness", ToolWindows::showLoudnessWindow, true, false, Palette::window, contentIs<LoudnessDialogContent>() },
        { "Check Template", ToolWindows::showCheckTemplateWindow, true, true, Palette::window,
          contentIs<CheckTemplateDialogContent>() },
        { "OSC Mapping",
          [] (VeskSamplerAudioProcessor& p, juce::Component* c, juce::Component::SafePointer<ModelessToolWindow>& w)
          { ToolWindows::showOscMappingWindow (p, c, w); },
          false, true, juce::Colour (0xff1a1a1a), contentIs<OscMappingContent>() },
        { "MIDI CC Mappings", ToolWindows::showCcMappingsWindow, false, false, juce::Colour (0xff1a1a1a),
          contentIs<CcMappingsListContent>() },
    };
}

// A window standing in for the editor, on the desktop.
struct Owner
{
    Owner()
    {
        window.setBounds (100, 100, 900, 700);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
    }

    ~Owner()
    {
        // As the editor does: its kept windows go with it.
        delete kept.getComponent();
        pumpPending();
    }

    juce::Component window;
    juce::Component::SafePointer<ModelessToolWindow> kept;
};
} // namespace

TEST (ToolWindows, EachOpensOneWindowOfItsKind)
{
    for (const auto& kind : kinds())
    {
        SCOPED_TRACE (kind.title);
        auto processor = ProcessorTest::withParts (2);
        Owner owner;
        kind.open (*processor, &owner.window, owner.kept);
        juce::Component::SafePointer<ModelessToolWindow> first (owner.kept);
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first->getName(), kind.title);
        EXPECT_TRUE (kind.isContent (first->getContentComponent()));
        EXPECT_EQ (first->getBackgroundColour(), kind.background);
        EXPECT_TRUE (first->isUsingNativeTitleBar());
        EXPECT_EQ (first->isResizable(), kind.resizable);
        EXPECT_NEAR (first->getScreenBounds().getCentreX(), owner.window.getScreenBounds().getCentreX(), 1);
        EXPECT_NEAR (first->getScreenBounds().getCentreY(), owner.window.getScreenBounds().getCentreY(), 1);

        // Another window in front, then the opener again: the same window comes to the front.
        int deletions = 0;
        juce::DialogWindow::LaunchOptions other;
        other.dialogTitle = "Other";
        other.content.setOwned (new CountedContent (deletions));
        juce::Component::SafePointer<ModelessToolWindow> otherWindow (ModelessToolWindow::launch (other));
        kind.open (*processor, &owner.window, owner.kept);
        pumpPending();
        EXPECT_EQ (countDesktopWindows<ModelessToolWindow> (kind.title), 1);
        EXPECT_EQ (owner.kept, first);
        auto& desktop = juce::Desktop::getInstance();
        EXPECT_EQ (desktop.getComponent (desktop.getNumComponents() - 1), first.getComponent());

        // Closed, a fresh one opens.
        first->closeButtonPressed();
        pumpPending();
        EXPECT_EQ (owner.kept, nullptr);
        kind.open (*processor, &owner.window, owner.kept);
        EXPECT_NE (owner.kept, nullptr);
        delete otherWindow.getComponent();
    }
}

// The template's windows need parts; the external-control ones do not.
TEST (ToolWindows, OnlyTheTemplatesWindowsNeedParts)
{
    for (const auto& kind : kinds())
    {
        auto processor = ProcessorTest::withParts (0);
        Owner owner;
        kind.open (*processor, &owner.window, owner.kept);
        EXPECT_EQ (owner.kept == nullptr, kind.needsParts) << kind.title;
        EXPECT_EQ (countDesktopWindows<ModelessToolWindow> (kind.title), kind.needsParts ? 0 : 1) << kind.title;
    }
}

// Shown, the Loudness content takes the keyboard focus, so that Ctrl+Z reaches it.
TEST (ToolWindows, TheLoudnessContentTakesTheFocus)
{
    auto processor = ProcessorTest::withParts (1);
    Owner owner;
    ToolWindows::showLoudnessWindow (*processor, &owner.window, owner.kept);
    ASSERT_NE (owner.kept, nullptr);
    pumpFor (100);
    EXPECT_TRUE (owner.kept->getContentComponent()->hasKeyboardFocus (false));
}

// Asked for again, the open Check Template window checks at once; it keeps to its size limits.
TEST (ToolWindows, CheckTemplateChecksAgainWhenAskedForAgain)
{
    auto processor = ProcessorTest::withParts (1);
    Owner owner;
    ToolWindows::showCheckTemplateWindow (*processor, &owner.window, owner.kept);
    ASSERT_NE (owner.kept, nullptr);
    auto* content = owner.kept->getContentComponent();
    auto* summary = dynamic_cast<juce::Label*> (content->findChildWithID ("summaryLabel"));
    ASSERT_NE (summary, nullptr);
    EXPECT_EQ (summary->getText(), "1 problem and 0 notes found.");

    processor->addPart();
    ToolWindows::showCheckTemplateWindow (*processor, &owner.window, owner.kept);
    EXPECT_EQ (summary->getText(), "2 problems and 0 notes found.");

    auto* limits = owner.kept->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 460);
    EXPECT_EQ (limits->getMinimumHeight(), 260);
    EXPECT_EQ (limits->getMaximumWidth(), 1600);
    EXPECT_EQ (limits->getMaximumHeight(), 1000);
}

// Windows closed with a copy button's reset (the real delayed call) or the CC list's rebuild
// still to come, and the owner gone too: nothing of theirs runs later.
TEST (ToolWindows, ClosingWithWorkPendingRunsNothingLater)
{
    auto processor = ProcessorTest::withParts (1);
    {
        Owner owner;
        ToolWindows::showOscMappingWindow (*processor, &owner.window, owner.kept);
        ASSERT_NE (owner.kept, nullptr);
        for (const auto* id : { "copyListButton", "copyAddressButton" })
            if (auto* button = dynamic_cast<juce::Button*> (owner.kept->getContentComponent()->findChildWithID (id)))
                button->triggerClick();
        pumpPending();
        owner.kept->closeButtonPressed();
    }
    {
        Owner owner;
        ToolWindows::showCcMappingsWindow (*processor, &owner.window, owner.kept);
        ASSERT_NE (owner.kept, nullptr);
        auto* clear = dynamic_cast<juce::Button*> (owner.kept->getContentComponent()->findChildWithID ("clear0"));
        ASSERT_NE (clear, nullptr);
        clear->triggerClick();
        pumpPending(); // the click posts the rebuild
    }
    pumpFor (1700);
    EXPECT_EQ (countDesktopWindows<ModelessToolWindow>(), 0);
}
