/*
 * Checks where the external-control settings live and how the OSC settings are read from and
 * written to them. Most tests begin with no file, store raw keys through the general settings
 * object, then compare what readOscSettings returns as a whole. The same file also holds the
 * controller mappings, so writing the OSC part must leave those alone.
 */
#include "control/ExternalControlSettings.h"
#include "ControlTestSupport.h"

#include <gtest/gtest.h>

using namespace ControlTest;

// The file is the test run's own, in the product's folder under the configured settings home.
TEST (ExternalControlSettings, LivesInTheProductsSettingsFolder)
{
    const auto file = settingsFile();
    EXPECT_EQ (file.getFileName(), "VESK External Control.settings");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "VESK Audio");
    const auto* configHome = std::getenv ("XDG_CONFIG_HOME");
    // Stops before a path is built from a null pointer; the test run has to set the variable.
    ASSERT_NE (configHome, nullptr);
    EXPECT_TRUE (file.isAChildOf (juce::File (configHome)));
}

TEST (ExternalControlSettings, ReadsThePortClampedAndTheListenSettingsWithTheirDefaults)
{
    const FreshSettings fresh;
    struct Case
    {
        const char* what;
        juce::StringPairArray stored;
        // Filled in the order enabled, port, listening on the network, allowed senders.
        ExternalControlSettings::OscSettings expected;
    };
    const auto pairs = [] (std::initializer_list<std::pair<const char*, const char*>> list)
    {
        juce::StringPairArray a;
        for (const auto& [k, v] : list)
            a.set (k, v);
        return a;
    };
    // Ports are pulled into 1 to 65535, so 0 reads as 1 and 99999 as 65535, while a missing port
    // reads as 8000. Senders are split at the comma and lose the space after it.
    const Case cases[] = {
        { "nothing stored", {}, { false, 8000, false, {} } },
        { "port 0", pairs ({ { "oscPort", "0" } }), { false, 1, false, {} } },
        { "port 99999", pairs ({ { "oscPort", "99999" } }), { false, 65535, false, {} } },
        { "on, port 9000", pairs ({ { "oscEnabled", "1" }, { "oscPort", "9000" } }), { true, 9000, false, {} } },
        { "on the network, two senders",
          pairs ({ { "oscListenOnNetwork", "1" }, { "oscAllowedSenders", "192.168.1.20, 10.0.0.7" } }),
          { false, 8000, true, { "192.168.1.20", "10.0.0.7" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        settingsFile().deleteFile();
        // With nothing to store no file is written, so the first row reads a truly absent one.
        if (c.stored.size() > 0)
            writeSettings (c.stored);
        EXPECT_TRUE (readOscSettings() == c.expected);
    }
}

// A file that the framework's XML reader would never finish reading reads as no file, and is set
// aside.
TEST (ExternalControlSettings, AFileWithAProcessingInstructionInsideReadsAsNone)
{
    const FreshSettings fresh;
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile().replaceWithText ("<?xml version=\"1.0\"?>\n<PROPERTIES><?pi?>text"
                                                 "<VALUE name=\"oscPort\" val=\"9000\"/></PROPERTIES>"));
    // The stored 9000 must not come through, although its element is well formed and follows the
    // damage.
    EXPECT_TRUE (readOscSettings() == ExternalControlSettings::OscSettings());
    EXPECT_FALSE (settingsFile().existsAsFile());
    EXPECT_TRUE (settingsFile().getSiblingFile (settingsFile().getFileName() + SettingsFile::damagedSuffix).existsAsFile());
    // The declaration also opens with "<?" but must not be refused.
    EXPECT_NE (ExternalControlSettings::parseXml ("<?xml version=\"1.0\"?><a><b/></a>"), nullptr);
}

// Writing clamps the port, keeps the other keys of the file and leaves no temporary file.
TEST (ExternalControlSettings, WritesThroughATemporaryFileKeepingOtherKeys)
{
    const FreshSettings fresh;
    // Stored first through a separate opening, so it survives only if writing the OSC settings
    // keeps what the file already held.
    writeSettings ([] { juce::StringPairArray a; a.set ("mappings", "<ExternalControlMappings/>"); return a; }());

    ASSERT_TRUE (writeOscSettings ({ true, 70000, true, { "10.0.0.7" } }));
    // 70000 is clamped on the way to the file and comes back as 65535.
    EXPECT_TRUE (readOscSettings() == ExternalControlSettings::OscSettings ({ true, 65535, true, { "10.0.0.7" } }));
    EXPECT_TRUE (openExternalControlSettings()->getValue ("mappings").contains ("ExternalControlMappings"));

    const auto folder = settingsFile().getParentDirectory();
    // The settings file must be the only entry. This count skips hidden entries; the search below
    // doesn't, so it would also find a hidden temporary file.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*.tmp").isEmpty());
}
