#include "editor/LibrarySkinAccess.h"
#include "library/LibraryTestSupport.h"

#include <gtest/gtest.h>

// The skin manager on the real library: the starter skin the build ships is copied into the
// library's Skins folder, listed, selected and remembered in the library settings file.
TEST (LibrarySkinAccess, TheManagerUsesTheLibrarysSkinsFolderAndSetting)
{
    LibraryTest::ScratchSettings settings;

    {
        // No library root: no skins, and a selection reads nothing.
        SkinManager manager (makeLibrarySkinAccess());
        EXPECT_TRUE (manager.availableSkinNames().isEmpty());
        juce::String error;
        EXPECT_FALSE (manager.selectSkin ("VESK Starter", error, nullptr));
        EXPECT_EQ (error, "The skin folder doesn't exist");
    }

    const auto parent = settings.scratch / "Library Parent";
    parent.createDirectory();
    juce::String error;
    ASSERT_TRUE (VeskLibrary::setRoot (parent, error)) << error;
    VeskLibrary::waitForSeeding (false);

    {
        SkinManager manager (makeLibrarySkinAccess());
        EXPECT_TRUE (VeskLibrary::skinsFolder().getChildFile ("VESK Starter").getChildFile ("skin.json").existsAsFile());
        EXPECT_TRUE (manager.availableSkinNames().contains ("VESK Starter"));

        juce::StringArray warnings;
        ASSERT_TRUE (manager.selectSkin ("VESK Starter", error, &warnings)) << error;
        EXPECT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
        EXPECT_EQ (VeskLibrary::getSelectedSkin(), "VESK Starter");
    }

    // The next start brings it back.
    SkinManager manager (makeLibrarySkinAccess());
    EXPECT_EQ (manager.getSelectedName(), "VESK Starter");
    ASSERT_NE (manager.currentSkin(), nullptr);
    EXPECT_EQ (manager.currentSkin()->controls.size(), 4u);
}
