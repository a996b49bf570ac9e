/*
 * Builds the OSC server and the MIDI mappings, feeds each received message through OscCommands
 * against a target wrapping this processor, and keeps the outcome as the last problem. oscSettings
 * is the shared state: it is read at start, changed by setOscSettings, and consulted for the
 * status text. startExternalControl has to run before the rest, because the other methods
 * dereference oscServer without testing it.
 */
#include "processor/VeskSamplerAudioProcessor.h"

#include "control/ExternalControlMappings.h"
#include "control/OscCommands.h"
#include "control/OscServer.h"
#include "processor/OscProblem.h"
#include "processor/PartSync.h"
#include "processor/ProcessorOscTarget.h"

// External control on the processor's side: the OSC settings and status, the receiver's message
// callback and the MIDI CC mappings. The work is done by OscServer and ExternalControlMappings.

namespace
{
OscServer::ListenSettings listenSettingsOf (const ExternalControlSettings::OscSettings& settings)
{
    return { settings.listenOnNetwork, settings.allowedSenders };
}
} // namespace

void VeskSamplerAudioProcessor::startExternalControl()
{
    externalControlMappings = std::make_unique<ExternalControlMappings> (parameters);
    oscServer = std::make_unique<OscServer>();

    oscSettings = readOscSettings();
    // The handler is in place before start, so a message arriving right after the port opens
    // already finds it.
    oscServer->onMessage = [this] (const osc::Message& message) { handleOscMessage (message); };
    if (! offlineMeasuring && oscSettings.enabled)
        oscServer->start (oscSettings.port, oscStartError, listenSettingsOf (oscSettings));

    // A problem loading the mappings shows nowhere: the defaults are used.
    juce::String ignored;
    externalControlMappings->load (ignored);
}

void VeskSamplerAudioProcessor::handleOscMessage (const osc::Message& message)
{
    ProcessorOscTarget target (*this);
    const auto result = OscCommands::dispatch (target, message);
    // The previous problem goes in with the new result, so what is kept depends on both, not just
    // on the latest message.
    lastOscProblem = OscProblem::after (lastOscProblem, result.applied, result.error);
}

bool VeskSamplerAudioProcessor::sendOscReply (const juce::String& ip, const juce::String& address,
                                              const std::vector<osc::Argument>& arguments)
{
    return oscServer->send (ip, oscReplyPort, osc::encodeMessage (address, arguments));
}

void VeskSamplerAudioProcessor::setMasterReverbFreeze (bool frozen) { partSync->setMasterReverbFreeze (frozen); }
bool VeskSamplerAudioProcessor::isMasterReverbFrozen() const noexcept { return partSync->isMasterReverbFrozen(); }

juce::String VeskSamplerAudioProcessor::getOscStatusText() const
{
    // The order decides the text: the switch wins over the server, and a running server wins over
    // a start error. Enabled, not running and with no error stored gives "Not listening".
    if (! oscSettings.enabled)
        return "Off";
    if (oscServer->isRunning())
        return "Listening on UDP port " + juce::String (oscServer->getPort());
    return oscStartError.isNotEmpty() ? oscStartError : juce::String ("Not listening");
}

void VeskSamplerAudioProcessor::setOscSettings (const ExternalControlSettings::OscSettings& settings)
{
    oscSettings = settings;
    // The clamped port replaces the requested one before writing, so the stored settings and the
    // start below use the same number.
    oscSettings.port = ExternalControlSettings::clampPort (settings.port);
    writeOscSettings (oscSettings);

    // An error left from an earlier start would otherwise still show in the status text if the new
    // start reports none.
    oscStartError = {};
    // Stopping comes first in either case: it is all that disabling needs, and a changed port or
    // sender list only reaches the server through a new start.
    oscServer->stop();
    clearOscStatus();

    if (oscSettings.enabled)
        oscServer->start (oscSettings.port, oscStartError, listenSettingsOf (oscSettings));
}

void VeskSamplerAudioProcessor::setOscSettings (bool enabled, int port)
{
    // Starting from a copy keeps the network choice and the allowed senders, which this overload
    // does not take.
    auto settings = oscSettings;
    settings.enabled = enabled;
    settings.port = port;
    setOscSettings (settings);
}

void VeskSamplerAudioProcessor::clearOscStatus()
{
    oscServer->resetStats();
    lastOscProblem = {};
}
