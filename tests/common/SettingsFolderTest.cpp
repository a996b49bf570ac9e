/*
 * Points HOME and XDG_CONFIG_HOME at a scratch folder and checks where settings end up. The first
 * test asks linuxFolder() for the path alone; the second passes options through applyTo and has
 * the framework write and reread a real file. An absolute XDG_CONFIG_HOME is followed, and the
 * other values tried fall back to .config under HOME.
 */
#include "common/SettingsFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
using TestSupport::ScopedEnvironment;
} // namespace

TEST (SettingsFolder, FollowsTheConfigHomeVariableAndFallsBackToDotConfig)
{
    const TestSupport::TempFolder scratch;
    const auto home = scratch / "home";
    const auto config = scratch / "config dir";
    const ScopedEnvironment homeVariable ("HOME", home.getFullPathName().toStdString());

    struct Case
    {
        const char* what;
        // No value stands for an unset variable and an empty string for one that is set but empty;
        // both must lead to the fallback.
        std::optional<std::string> configHome;
        juce::File expected;
    };
    const Case cases[] = {
        { "set to an absolute path", config.getFullPathName().toStdString(), config.getChildFile ("VESK Audio") },
        { "unset", std::nullopt, home.getChildFile (".config/VESK Audio") },
        { "empty", std::string(), home.getChildFile (".config/VESK Audio") },
        { "a relative path", std::string ("relative/config"), home.getChildFile (".config/VESK Audio") },
        { "starting with a tilde", std::string ("~/elsewhere"), home.getChildFile (".config/VESK Audio") },
    };
    for (const auto& c : cases)
    {
        // Set anew for each case, as the folder has to follow the variable's value at the time of
        // the call.
        const ScopedEnvironment configVariable ("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ (SettingsFolder::linuxFolder().getFullPathName(), c.expected.getFullPathName()) << c.what;
    }
}

TEST (SettingsFolder, APropertiesFileKeepsItsNameAndIsWrittenInTheFolder)
{
    const TestSupport::TempFolder scratch;
    const auto home = scratch / "home";
    const auto config = scratch / "config";
    const ScopedEnvironment homeVariable ("HOME", home.getFullPathName().toStdString());
    const ScopedEnvironment configVariable ("XDG_CONFIG_HOME", config.getFullPathName().toStdString());

    // The standalone program's file: no folder name of its own, so the framework alone would
    // make a hidden folder named after the application in the home folder.
    juce::PropertiesFile::Options options;
    options.applicationName = "Vesk Sampler";
    options.filenameSuffix = ".settings";
    options.folderName = {};
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // Must come before the options are used: getDefaultFile() and the PropertiesFile constructor
    // both work out the path from them. The name stays applicationName plus filenameSuffix, "Vesk
    // Sampler.settings".
    SettingsFolder::applyTo (options);

    const auto expected = config.getChildFile ("VESK Audio").getChildFile ("Vesk Sampler.settings");
    EXPECT_EQ (options.getDefaultFile().getFullPathName(), expected.getFullPathName());

    {
        // Closed before the file is read again below, so the 12 comes from disk.
        juce::PropertiesFile settings (options);
        settings.setValue ("windowX", 12);
        ASSERT_TRUE (settings.save());
    }
    EXPECT_TRUE (expected.existsAsFile());
    // The test never creates this folder, so its mere existence would reveal a stray write.
    EXPECT_FALSE (home.exists()) << "nothing is written in the home folder";
    EXPECT_EQ (juce::PropertiesFile (options).getIntValue ("windowX"), 12);
}
