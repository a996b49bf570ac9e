#include "editor/VeskSamplerAudioProcessorEditor.h"
#include "library/LibraryTestSupport.h"
#include "ui/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace WidgetTest;

// The window wears the look and feel, with the skin the library remembers, from the start; a
// replaced picture shows after the manager's next look at the folder.
TEST (EditorLook, TheWindowWearsTheSelectedSkinAndFollowsItsChanges)
{
    LibraryTest::ScratchSettings settings;
    const auto parent = settings.scratch / "Library Parent";
    parent.createDirectory();
    juce::String error;
    ASSERT_TRUE (VeskLibrary::setRoot (parent, error)) << error;
    VeskLibrary::waitForSeeding (false);

    const auto folder = VeskLibrary::skinsFolder().getChildFile ("Plain");
    folder.createDirectory();
    const auto picture = [&] (const char* colour)
    {
        const auto result = TestSupport::runProcess ({ "convert", "-size", "40x20", juce::String ("xc:") + colour,
                                                       "PNG32:" + folder.getChildFile ("dropdown.png").getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;
    };
    picture ("#ff0000");
    ASSERT_TRUE (folder.getChildFile ("skin.json").replaceWithText (R"({ "controls": { "dropdown": { "normal": "dropdown.png" } } })"));
    VeskLibrary::setSelectedSkin ("Plain");

    VeskSamplerAudioProcessor processor;
    auto editor = std::make_unique<VeskSamplerAudioProcessorEditor> (processor);
    auto* look = dynamic_cast<VeskLookAndFeel*> (&editor->getLookAndFeel());
    ASSERT_NE (look, nullptr);
    ASSERT_NE (look->getSkin(), nullptr);
    const auto* dropdown = look->getSkin()->findControl ("dropdown");
    ASSERT_NE (dropdown, nullptr);
    EXPECT_EQ (dropdown->normal.normalScale.getPixelAt (1, 1), juce::Colour (0xffff0000));

    // Every control of the window takes the look.
    ASSERT_GT (editor->getNumChildComponents(), 0);
    for (auto* child : editor->getChildren())
        EXPECT_EQ (&child->getLookAndFeel(), look);

    // The picture is replaced: within the manager's watch the window's look has the new one.
    juce::Thread::sleep (20);
    picture ("#0000ff");
    const auto until = juce::Time::getMillisecondCounter() + 10000;
    while (juce::Time::getMillisecondCounter() < until)
    {
        pump (100);
        const auto& skin = look->getSkin();
        if (skin != nullptr && skin->findControl ("dropdown") != nullptr
            && skin->findControl ("dropdown")->normal.normalScale.getPixelAt (1, 1) == juce::Colour (0xff0000ff))
            break;
    }
    ASSERT_NE (look->getSkin(), nullptr);
    EXPECT_EQ (look->getSkin()->findControl ("dropdown")->normal.normalScale.getPixelAt (1, 1), juce::Colour (0xff0000ff));

    editor.reset();
}
