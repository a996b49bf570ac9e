/*
 * Opens the settings file and moves the OSC receive settings between its keys and a plain struct.
 * Each read or write goes through openFile, which builds the path from fixed options and returns
 * null when there is none. Ports are clamped in both directions, so a value edited by hand is
 * limited too.
 */
#include "control/ExternalControlSettings.h"

#include "common/SafeXml.h"
#include "common/SettingsFolder.h"

namespace ExternalControlSettings
{
int clampPort (int port) noexcept
{
    return juce::jlimit (1, 65535, port);
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
{
    return SafeXml::parse (text);
}

std::unique_ptr<Store> openFile()
{
    // Where the framework's properties file of these options lives, in the product's folder.
    juce::PropertiesFile::Options options;
    options.applicationName = "VESK External Control";
    options.filenameSuffix = "settings";
    options.folderName = "VESK Audio";
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.commonToAllUsers = false;
    // Has to come before getDefaultFile, which derives the path from these options.
    SettingsFolder::applyTo (options);

    const auto file = options.getDefaultFile();
    if (file == juce::File())
        return nullptr;
    return std::make_unique<Store> (file);
}

bool save (Store& file)
{
    return file.save();
}
} // namespace ExternalControlSettings

std::unique_ptr<ExternalControlSettings::Store> openExternalControlSettings()
{
    return ExternalControlSettings::openFile();
}

ExternalControlSettings::OscSettings readOscSettings()
{
    ExternalControlSettings::OscSettings settings;
    // Without a file the struct's own defaults are returned, with no sign of the failure.
    if (auto file = openExternalControlSettings())
    {
        settings.enabled = file->getBoolValue ("oscEnabled", false);
        settings.port = ExternalControlSettings::clampPort (file->getIntValue ("oscPort", ExternalControlSettings::defaultOscPort));
        settings.listenOnNetwork = file->getBoolValue ("oscListenOnNetwork", false);
        settings.allowedSenders.addTokens (file->getValue ("oscAllowedSenders"), ", \t\r\n", {});
        // Each separator splits on its own, so "a, b" yields an empty token between the comma and
        // the blank; it is dropped here.
        settings.allowedSenders.removeEmptyStrings();
    }
    return settings;
}

bool writeOscSettings (const ExternalControlSettings::OscSettings& settings)
{
    auto file = openExternalControlSettings();
    if (file == nullptr)
        return false;

    file->setValue ("oscEnabled", settings.enabled);
    // A port of 70000 is stored as 65535, and 0 as 1.
    file->setValue ("oscPort", ExternalControlSettings::clampPort (settings.port));
    file->setValue ("oscListenOnNetwork", settings.listenOnNetwork);
    file->setValue ("oscAllowedSenders", settings.allowedSenders.joinIntoString (", "));
    return ExternalControlSettings::save (*file);
}
