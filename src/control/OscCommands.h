#pragma once

#include "control/OscPacket.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class GenerativeEngine;
struct GenerativePart;
struct GenerativeTemplate;
class OscCommandTarget;

// The OSC vocabulary: the tables of controls, the resolution of an incoming address, the commands
// and the help that lists them. Everything but the tables runs on the message thread.
namespace OscCommands
{
//==================================================================================================
// Control tables. Built once on first use, never changed; a row index stays valid for ever.

// Writes a value (in the real units of the row's parameter, already limited to its range) into
// the engine's template: the part index for part rows, -1 for master rows.
using Apply = std::function<void (GenerativeEngine&, int part, float value)>;
using PartSetter = std::function<void (GenerativePart&, float value)>;
using MasterSetter = std::function<void (GenerativeTemplate&, float value)>;

struct Control
{
    const char* address;
    const char* paramID;
    const char* unit;
    const char* help;
    Apply apply;                    // empty only for master "reverb/freeze"
    bool valueIsPartNumber = false; // the argument is a part number counted from 1
};

struct GlobalControl
{
    const char* address;
    const char* paramID;
    const char* unit;
    const char* help;
    bool ownedByKeyScaleArrangement;
};

const std::vector<GlobalControl>& globalControls();
const std::vector<Control>& masterControls();
const std::vector<Control>& partControls();

// The setter on the part at that index of the engine's template; the index is not checked.
Apply onPart (PartSetter setter);
// The setter on the engine's template; the part argument is ignored.
Apply onMaster (MasterSetter setter);

//==================================================================================================
// Addresses and dispatch.

enum ConcreteKind : int
{
    play = 0,
    playFrom,
    stop,
    keyScale,
    state,
    templateLoad,
    templatePreload,
    templateUnload,
    templateUnloadAll,
    global,
    partControl,
    partMute,
    partSolo,
    master
};

// One address the instance answers to.
struct Concrete
{
    juce::String address; // lower case, part numbers counted from 1
    int kind = play;
    int part = -1;        // 0-based, for part controls, mute and solo
    size_t index = 0;     // the row of the kind's table
};

struct DispatchResult
{
    int applied = 0;
    juce::String error;
    std::int64_t matchSteps = 0; // the pattern matcher's work for this message
};

// A pattern whose matching against the address list would take more steps than this is refused
// before anything is applied. Matching never backtracks, so any pattern a datagram can carry
// stays far below it; the bound is there so that no message can hold the message thread.
constexpr std::int64_t maxMatchSteps = std::int64_t (1) << 23;

juce::String partAddress (int n, const juce::String& subAddress);

// Starts at the measure nearest the number (halves away from zero), 1 at the least.
void startAtNearestMeasure (OscCommandTarget& target, double measure);

// Every address, in the order a pattern reaches them; it depends only on the part count.
std::vector<Concrete> allAddresses (int partCount);
std::vector<Concrete> allAddresses (OscCommandTarget& target);

// Never throws. The error is the first problem met, empty when none.
DispatchResult dispatch (OscCommandTarget& target, const osc::Message& message);

// Carries out one resolved address; on false the error holds the reason.
bool applyOne (OscCommandTarget& target, const Concrete& concrete, const osc::Message& message, juce::String& error);

//==================================================================================================
// Templates and replies.

// The template a sender names: in the templates folder, a folder of that name (any case) holding
// "<folder>.vtp", else the first "*.vtp" anywhere below whose name is that name, ignoring case.
// The name is only compared with names found there, never joined into a path. Empty when none.
juce::File findTemplateInLibrary (const juce::File& templatesFolder, const juce::String& name);
juce::File findTemplateInLibrary (OscCommandTarget& target, const juce::String& name);

// What a preload reports to its sender: "/vesk/template/progress" with the name and the fraction,
// and "/vesk/template/ready" with the name. Empty callbacks when there is no sender.
std::function<void (float)> progressReply (std::shared_ptr<OscCommandTarget> target, const juce::String& sender,
                                           const juce::String& name);
std::function<void()> readyReply (std::shared_ptr<OscCommandTarget> target, const juce::String& sender,
                                  const juce::String& name);

// A template load over OSC, which may wait for a running preload of its file. It owns copies of
// everything it needs.
struct TemplateLoadRequest
{
    std::shared_ptr<OscCommandTarget> target;
    juce::File file;
    bool hasMeasure = false;
    double measure = 0.0;
    juce::String sender; // dotted IPv4 of the message's sender, empty when unknown
    juce::String name;   // as the message gave it

    // Opens the file, starts at the measure (whether or not it opened) and, when it opened,
    // tells the sender: progress 1.0, then ready. Empty, or the open's error.
    juce::String run() const;
    // The same, for a load that waited: a failure becomes the instance's OSC problem.
    void apply() const;
};

//==================================================================================================
// Arguments. A number that is not finite is no number.

// Writes "<address> needs <expected> (got ...)" into error and returns false.
bool argumentError (const Concrete& concrete, const osc::Message& message, juce::String& error,
                    const juce::String& expected);
bool parseChoiceArgument (const osc::Message& message, size_t index, const juce::StringArray& names, int& choice);
juce::String normaliseName (const juce::String& text);
bool parseBoolArgument (const osc::Message& message, bool& value);
bool numberArgument (const osc::Message& message, size_t index, double& value);

// Reads the first argument as a value of the host parameter, limited to its range.
bool parseOscParameterValue (OscCommandTarget& target, const juce::String& paramID, const osc::Message& message,
                             bool valueIsPartNumber, float& value);
// Sets the host parameter from a real-unit value and tells the host.
void setParameterFromOsc (OscCommandTarget& target, const juce::String& paramID, float value);

//==================================================================================================
// Help.

struct HelpRow
{
    juce::String address;
    juce::String arguments;
    juce::String values;
    juce::String description;
};

std::vector<HelpRow> helpRows (OscCommandTarget& target);
std::pair<juce::String, juce::String> describeArguments (OscCommandTarget& target, const juce::String& paramID,
                                                         const juce::String& unit, bool valueIsPartNumber, int partCount);
juce::String formatNumber (float x);

// The computer's IPv4 addresses worth telling a sender, and the same filter over a given list.
juce::StringArray localIpv4Addresses();
juce::StringArray localIpv4Addresses (const juce::StringArray& reported);

// The plain-text description of the interface. While the receiver listens only on this
// computer, the address it names is 127.0.0.1.
juce::String infoText (OscCommandTarget& target, int port, bool listensOnlyOnThisComputer = false);
} // namespace OscCommands
