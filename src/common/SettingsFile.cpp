#include "common/SettingsFile.h"

#include "common/RegularFile.h"
#include "common/SafeXml.h"
#include "common/SaveTemporary.h"
#include "common/StartupNotices.h"

#include <limits>

SettingsFile::SettingsFile (const juce::File& f, bool saveWhenClosed, bool ignoreCaseOfKeyNames)
    : juce::PropertySet (ignoreCaseOfKeyNames), file (f), saveOnClose (saveWhenClosed)
{
    switch (RegularFile::classify (file, RegularFile::textCap))
    {
        case RegularFile::Kind::missing:  writable = file != juce::File(); break;
        case RegularFile::Kind::folder:
        case RegularFile::Kind::special:  writable = false; break;
        case RegularFile::Kind::tooLarge: setAside(); break;
        case RegularFile::Kind::regular:  if (! read()) setAside(); break;
    }
    needsWriting = false;
}

SettingsFile::~SettingsFile()
{
    if (saveOnClose)
        saveIfNeeded();
}

bool SettingsFile::read()
{
    juce::MemoryBlock bytes;
    if (! RegularFile::readAll (file, RegularFile::textCap, bytes))
        return false;

    // An empty file holds no settings, as a missing one.
    if (bytes.isEmpty())
        return true;

    const auto doc = SafeXml::parse (bytes.getData(), bytes.getSize());
    if (doc == nullptr || ! doc->hasTagName ("PROPERTIES"))
        return false;

    // A value holding XML is kept as its text, on lines that never wrap inside an element. Users
    // of a value may parse it as XML with the framework's reader, so a value that would make it
    // loop makes the file one that can't be read.
    auto format = juce::XmlElement::TextFormat().withoutHeader();
    format.lineWrapLength = std::numeric_limits<int>::max();
    for (auto* e : doc->getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = e->getStringAttribute ("name");
        if (name.isEmpty())
            continue;
        const auto* child = e->getFirstChildElement();
        const auto value = child != nullptr && ! child->isTextElement() ? child->toString (format) : e->getStringAttribute ("val");
        if (! SafeXml::isTrusted (value))
        {
            getAllProperties().clear();
            return false;
        }
        getAllProperties().set (name, value);
    }
    return true;
}

void SettingsFile::setAside()
{
    getAllProperties().clear();
    const auto damaged = file.getSiblingFile (file.getFileName() + damagedSuffix);
    const bool moved = file.moveFileTo (damaged);
    StartupNotices::post ("The settings file couldn't be read: " + file.getFullPathName() + "\n"
                          + (moved ? "It was set aside as \"" + damaged.getFileName() + "\"; the default settings are used."
                                   : juce::String ("The default settings are used.")));
}

bool SettingsFile::save()
{
    if (! writable || file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;

    // The framework's own XML layout for a properties file, so that either reader reads it back.
    juce::XmlElement doc ("PROPERTIES");
    const auto& values = getAllProperties();
    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = doc.createNewChildElement ("VALUE");
        e->setAttribute ("name", values.getAllKeys()[i]);
        const auto& value = values.getAllValues()[i];
        if (auto child = SafeXml::parse (value))
            e->addChildElement (child.release());
        else
            e->setAttribute ("val", value);
    }

    if (! SaveTemporary::writeText (file, doc.toString()))
        return false;

    const juce::ScopedLock sl (getLock());
    needsWriting = false;
    return true;
}

bool SettingsFile::saveIfNeeded()
{
    return ! needsToBeSaved() || save();
}

bool SettingsFile::needsToBeSaved() const
{
    const juce::ScopedLock sl (getLock());
    return needsWriting;
}

void SettingsFile::propertyChanged()
{
    {
        const juce::ScopedLock sl (getLock());
        needsWriting = true;
    }
    if (onChange)
        onChange();
}
