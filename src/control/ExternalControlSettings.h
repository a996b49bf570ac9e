#pragma once

#include "common/SettingsFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

// The external-control settings file: the MIDI CC mappings and the OSC receive settings, under
// one name that the standalone program and every plug-in share, so that what one of them learnt
// the others find at their next start. Every operation opens the file, reads or writes it, saves
// at once when it wrote (to a temporary file renamed into place) and closes it again. Message
// thread only.
namespace ExternalControlSettings
{
constexpr int defaultOscPort = 8000;

// The OSC receive settings. The receiver listens on 127.0.0.1 unless listenOnNetwork is set;
// allowedSenders (dotted IPv4 addresses) limits who it obeys, and an empty list means anyone.
struct OscSettings
{
    bool enabled = false;
    int port = defaultOscPort;
    bool listenOnNetwork = false;
    juce::StringArray allowedSenders;

    bool operator== (const OscSettings& other) const
    {
        return enabled == other.enabled && port == other.port && listenOnNetwork == other.listenOnNetwork
               && allowedSenders == other.allowedSenders;
    }
    bool operator!= (const OscSettings& other) const { return ! operator== (other); }
};

int clampPort (int port) noexcept;

// The program's guarded XML reader, for values of this file that hold XML.
std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text);

// The values of the settings file, read whole when it is opened; a file that can't be read is
// set aside and the defaults are used.
struct Store : SettingsFile
{
    using SettingsFile::SettingsFile;
};

// The settings file, opened afresh; null when it has no place.
std::unique_ptr<Store> openFile();

// Writes what the store holds, now, through a temporary file renamed into place.
bool save (Store& store);
} // namespace ExternalControlSettings

// The names the rest of the program uses.
std::unique_ptr<ExternalControlSettings::Store> openExternalControlSettings();

// "oscEnabled" (false when missing), "oscPort" (8000 when missing, clamped to 1..65535),
// "oscListenOnNetwork" (false when missing) and "oscAllowedSenders" (addresses separated by
// commas or white space; empty when missing).
ExternalControlSettings::OscSettings readOscSettings();

// Stores the four OSC keys, the port clamped, and saves at once.
bool writeOscSettings (const ExternalControlSettings::OscSettings& settings);
