#include "control/ExternalControlSettings.h"

#include "common/SaveTemporary.h"
#include "common/SettingsFolder.h"

namespace ExternalControlSettings
{
int clampPort (int port) noexcept
{
    return juce::jlimit (1, 65535, port);
}

std::unique_ptr<juce::PropertiesFile> openFile()
{
    // The framework's properties file, in the product's settings folder.
    juce::PropertiesFile::Options options;
    options.applicationName = "VESK External Control";
    options.filenameSuffix = "settings";
    options.folderName = "VESK Audio";
    options.osxLibrarySubFolder = "Application Support";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;
    options.commonToAllUsers = false;
    // Saving goes through save() below, with a temporary file of the project's own; the
    // framework's delayed save would write the file directly.
    options.doNotSave = true;
    SettingsFolder::applyTo (options);

    if (options.getDefaultFile() == juce::File())
        return nullptr;
    return std::make_unique<juce::PropertiesFile> (options);
}

bool save (juce::PropertiesFile& file)
{
    const auto target = file.getFile();
    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().createDirectory())
        return false;

    // The framework's own XML layout for a properties file, so that it reads the file back.
    juce::XmlElement doc ("PROPERTIES");
    const auto& values = file.getAllProperties();
    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = doc.createNewChildElement ("VALUE");
        e->setAttribute ("name", values.getAllKeys()[i]);
        const auto& value = values.getAllValues()[i];
        if (auto child = juce::parseXML (value))
            e->addChildElement (child.release());
        else
            e->setAttribute ("val", value);
    }

    juce::TemporaryFile temp (target, SaveTemporary::besideTarget (target));
    const auto text = doc.toString();
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! out.writeText (text, false, false, nullptr))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    // A full disk shows in the size on disk, not in the stream's status.
    if (temp.getFile().getSize() != (juce::int64) text.getNumBytesAsUTF8())
        return false;

    if (! temp.overwriteTargetFileWithTemporary())
        return false;

    file.setNeedsToBeSaved (false);
    return true;
}
} // namespace ExternalControlSettings

std::unique_ptr<juce::PropertiesFile> openExternalControlSettings()
{
    return ExternalControlSettings::openFile();
}

ExternalControlSettings::OscSettings readOscSettings()
{
    ExternalControlSettings::OscSettings settings;
    if (auto file = openExternalControlSettings())
    {
        settings.enabled = file->getBoolValue ("oscEnabled", false);
        settings.port = ExternalControlSettings::clampPort (file->getIntValue ("oscPort", ExternalControlSettings::defaultOscPort));
        settings.listenOnNetwork = file->getBoolValue ("oscListenOnNetwork", false);
        settings.allowedSenders.addTokens (file->getValue ("oscAllowedSenders"), ", \t\r\n", {});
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
    file->setValue ("oscPort", ExternalControlSettings::clampPort (settings.port));
    file->setValue ("oscListenOnNetwork", settings.listenOnNetwork);
    file->setValue ("oscAllowedSenders", settings.allowedSenders.joinIntoString (", "));
    return ExternalControlSettings::save (*file);
}
