#include "control/ExternalControlSettings.h"

#include "common/SaveTemporary.h"
#include "common/SettingsFolder.h"

#include <limits>

namespace ExternalControlSettings
{
int clampPort (int port) noexcept
{
    return juce::jlimit (1, 65535, port);
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text)
{
    auto body = text.trimStart();
    if (body.startsWith ("<?"))
        body = body.fromFirstOccurrenceOf ("?>", false, false);
    if (body.contains ("<?"))
        return nullptr;
    return juce::parseXML (text);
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
    SettingsFolder::applyTo (options);

    auto store = std::make_unique<Store>();
    store->file = options.getDefaultFile();
    if (store->file == juce::File())
        return nullptr;

    const auto doc = store->file.existsAsFile() ? parseXml (store->file.loadFileAsString()) : nullptr;
    if (doc != nullptr && doc->hasTagName ("PROPERTIES"))
    {
        // A value holding XML is kept as its text, on lines that never wrap inside an element.
        auto format = juce::XmlElement::TextFormat().withoutHeader();
        format.lineWrapLength = std::numeric_limits<int>::max();
        for (auto* e : doc->getChildWithTagNameIterator ("VALUE"))
        {
            const auto name = e->getStringAttribute ("name");
            if (name.isEmpty())
                continue;
            if (auto* child = e->getFirstChildElement(); child != nullptr && ! child->isTextElement())
                store->setValue (name, child->toString (format));
            else
                store->setValue (name, e->getStringAttribute ("val"));
        }
    }
    return store;
}

bool save (Store& file)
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
        if (auto child = parseXml (value))
            e->addChildElement (child.release());
        else
            e->setAttribute ("val", value);
    }

    return SaveTemporary::writeText (target, doc.toString());
}
} // namespace ExternalControlSettings

std::unique_ptr<ExternalControlSettings::Store> openExternalControlSettings()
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
