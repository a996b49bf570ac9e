/*
 * Checks that a settings file that can't be used is moved aside with one notice while the defaults
 * apply, and that a sound file survives a round trip. The first test crosses three ways of opening
 * settings with six kinds of damage. Each round writes the bytes, reads the value "a" on a
 * separate thread, then looks at the file set aside and at the notices. StartupNotices is shared
 * by all rounds, so it is emptied before each read.
 */
#include "common/SettingsFile.h"
#include "common/SettingsFolder.h"
#include "common/StartupNotices.h"
#include "control/ExternalControlSettings.h"
#include "library/VeskLibrary.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace
{
using TestSupport::ScopedEnvironment;

// Has to stay above damages: both are built at run time, in the order they stand in this file.
// Being a std::string, it also makes the + below join texts.
const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Texts no settings reader may hang on, read past or take values from.
struct Damage
{
    const char* what;
    std::string bytes;
};
// Where a row holds val="1", getting "default" back shows that nothing was taken from the part
// before the damage, not merely that reading stopped.
const Damage damages[] = {
    { "a processing instruction followed by text", header + "<PROPERTIES><VALUE name=\"a\" val=\"1\"/><?x?>a</PROPERTIES>" },
    { "the same inside a value's XML", header + "<PROPERTIES><VALUE name=\"a\"><X><?x?>a</X></VALUE></PROPERTIES>" },
    { "the same in a value read later as XML", header + "<PROPERTIES><VALUE name=\"a\" val=\"&lt;X&gt;&lt;?x?&gt;a&lt;/X&gt;\"/></PROPERTIES>" },
    { "invalid UTF-8", header + "<PROPERTIES><VALUE name=\"a\" val=\"\xf4\x90\x80\"/>\xff\xfe</PROPERTIES>" },
    { "a lead byte at the very end", header + "<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>\xf0" },
    { "another root element", header + "<SETTINGS><VALUE name=\"a\" val=\"1\"/></SETTINGS>" },
};

// The reader opens the settings on a thread of its own, so that a reader that loops fails the
// test after a generous bound instead of hanging the run (the thread is then left behind).
template <typename Reader>
std::optional<juce::String> valueReadOnAThread (Reader reader)
{
    // Shared with the thread, because after a timeout this function returns while the reader may
    // still be running and may yet set the value.
    auto done = std::make_shared<std::promise<juce::String>>();
    auto result = done->get_future();
    // Detached on purpose: the future of std::async would wait for the reader in its destructor
    // and bring the hang back.
    std::thread ([done, reader] { done->set_value (reader()); }).detach();
    if (result.wait_for (std::chrono::seconds (60)) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

struct Opener
{
    const char* what;
    // A function rather than a path, so that it is worked out after the test has set
    // XDG_CONFIG_HOME.
    std::function<juce::File()> file;
    std::function<juce::String()> readValue;   // the value of "a", read the way the program reads it
};
} // namespace

TEST (SettingsFile, ADamagedFileIsSetAsideAndTheDefaultsAreUsed)
{
    const TestSupport::TempFolder scratch;
    const ScopedEnvironment config ("XDG_CONFIG_HOME", (scratch / "config").getFullPathName().toStdString());
    // Needs the variable set above, since linuxFolder() takes its path from it.
    const auto standaloneFile = SettingsFolder::linuxFolder().getChildFile ("Vesk Sampler.settings");

    const Opener openers[] = {
        { "library", [] { return VeskLibrary::settingsFile(); },
          [] { return VeskLibrary::openSettings()->getValue ("a", "default"); } },
        { "external control", [] { return openExternalControlSettings()->getFile(); },
          [] { return openExternalControlSettings()->getValue ("a", "default"); } },
        { "standalone", [standaloneFile] { return standaloneFile; },
          [standaloneFile] { SettingsFile s (standaloneFile); return s.getValue ("a", "default"); } },
    };

    for (const auto& opener : openers)
    {
        for (const auto& damage : damages)
        {
            SCOPED_TRACE (juce::String (opener.what) + ": " + damage.what);
            // Asked for before the damage is written, because the external-control entry finds its
            // path by opening the settings, and opening is what the test wants to observe later,
            // on the other thread.
            const auto file = opener.file();
            const auto aside = file.getSiblingFile (file.getFileName() + ".damaged");
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            // Removes what the previous round set aside; otherwise the checks below could pass on
            // an old file.
            aside.deleteFile();
            ASSERT_TRUE (file.replaceWithData (damage.bytes.data(), damage.bytes.size()));
            // Drops notices left from earlier, so that the count of one below belongs to this
            // read.
            StartupNotices::takeAll();

            const auto value = valueReadOnAThread (opener.readValue);
            ASSERT_TRUE (value.has_value()) << "the reader never came back";
            EXPECT_EQ (*value, "default");

            // The damaged bytes are kept aside, whole, and the next window says so once.
            juce::MemoryBlock kept;
            EXPECT_TRUE (aside.loadFileAsData (kept));
            EXPECT_EQ (kept, juce::MemoryBlock (damage.bytes.data(), damage.bytes.size()));
            EXPECT_FALSE (file.existsAsFile());
            const auto notices = StartupNotices::takeAll();
            // Stops the test here if the count is wrong, as the next lines index the first notice.
            ASSERT_EQ (notices.size(), 1);
            EXPECT_TRUE (notices[0].contains (file.getFullPathName())) << notices[0];
            EXPECT_TRUE (notices[0].contains (aside.getFileName())) << notices[0];
            // Taking the notices also empties the list, so a second window would have nothing to
            // show.
            EXPECT_TRUE (StartupNotices::takeAll().isEmpty());
        }
    }
}

TEST (SettingsFile, WritesTheFrameworksLayoutAndReadsItBack)
{
    const TestSupport::TempFolder scratch;
    const auto path = scratch / "Some.settings";
    {
        // No save is called, so both values must have reached the disk by the end of this scope;
        // the readers below open the path afresh.
        SettingsFile file (path, true);
        file.setValue ("plain", "a < b & \"c\"");
        file.setValue ("xml", "<A x=\"1\">text<B/>more</A>");
    }

    // What the framework's own properties file reads from it.
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile framework (path, options);
    EXPECT_EQ (framework.getValue ("plain"), "a < b & \"c\"");
    EXPECT_EQ (framework.getXmlValue ("xml")->getStringAttribute ("x"), "1");

    const SettingsFile again (path);
    EXPECT_EQ (again.getValue ("plain"), "a < b & \"c\"");
    // The text around <B/> would show up any whitespace added while writing. The false means that
    // the order of attributes counts too.
    EXPECT_TRUE (again.getXmlValue ("xml")->isEquivalentTo (juce::parseXML ("<A x=\"1\">text<B/>more</A>").get(), false));
    // A sound file must cause neither a copy set aside nor a notice.
    EXPECT_FALSE (path.getSiblingFile ("Some.settings.damaged").exists());
    EXPECT_TRUE (StartupNotices::takeAll().isEmpty());
}
