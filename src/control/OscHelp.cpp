/*
 * Builds the rows of the OSC command help and lays them out as one plain-text page. Rows for fixed
 * commands are written out by hand, while rows for the global, master and part controls come from
 * tables, with each argument description taken from the live parameter behind the control.
 * helpRows joins these in display order, and infoText puts the connection details in front and
 * formats each row. Nothing is cached, so part counts, parameter ranges and network addresses are
 * those at the moment of the call.
 */
#include "control/OscCommands.h"

#include "control/OscCommandTarget.h"
#include "engine/GenerativeEngine.h"

#include <cmath>

// The help is built from the same tables as the dispatcher, so it lists only addresses that exist.

namespace OscCommands
{
namespace
{
// Being a juce::String, this also makes the + chains below work, since two string literals cannot
// be added to each other.
const juce::String q ("\"");

// Counts the parts of the loaded template. The floor of 1 covers both no template and a template
// without parts, so that a range printed as "1 to n" never reads "1 to 0".
int helpPartCount (OscCommandTarget& target)
{
    const auto& engine = target.getEngine();
    return juce::jmax (1, engine.tmpl.has_value() ? (int) engine.tmpl->parts.size() : 0);
}

// Rows for commands that set no parameter, so their argument texts cannot be derived and are
// spelled out. The fields are address, arguments, values and description, in that order; an empty
// values field makes infoText leave out the square brackets.
std::vector<HelpRow> fixedRows()
{
    // Shared by the load and preload texts. It starts with a space because it is appended to other
    // text, and has no full stop because both callers continue the sentence with the ready
    // message.
    const auto replies = juce::String (" VESK answers the sender on UDP port 8001: /vesk/template/progress (the name, then 0 to 1)");
    const auto s1 = "Recall a named state of the loaded template (made in the Sampler: Template > States...): its key, scale, "
                    "tempo, and each part's mute and volume, so one template can morph with the game ("
                    + q + "neutral" + q + ", " + q + "danger" + q + ", " + q + "death" + q + ", " + q + "victory" + q
                    + "). With a fade time the part volumes glide there (a part the state mutes fades out first; a part it "
                      "un-mutes fades in); key, scale and tempo change at once. A state with a theme of its own (a victory "
                      "fanfare) also restarts the template at its measure while VESK is playing, and so does a state with its "
                      "own Key/Scale Arrangement (it starts from its first entry; a state without one turns any running "
                      "arrangement off)";
    const auto k1 = "key, then scale - each a name (" + q + "D" + q + ", " + q + "Dorian" + q
                    + ") or a number, as for /vesk/key and /vesk/scale";
    const auto l1 = "Load a template (a scene change), e.g. " + q + "OV-Tolling Bells" + q
                    + ". If VESK is playing it keeps playing, from measure 1 of the new template (the old sound is cut); if it "
                      "is stopped it stays stopped. Instant when the template was preloaded. With a measure, it also starts "
                      "there (even from stopped), like /vesk/play_from sent at the same moment."
                    + replies + " and /vesk/template/ready (the name) once it is loaded.";
    const auto p1 = "Decode a template's instruments ahead of time, without changing what is playing or shown. Harmless if "
                    "it is already preloaded or loaded. Keeps at most "
                    + juce::String (8) + " templates (about " + juce::String (3)
                    + " GB of audio); the least recently used goes first" + replies
                    + " while it decodes, and /vesk/template/ready (the name) when it is done.";

    return {
        { "/vesk/play", "none, or bool", "no argument starts; true starts, false stops",
          "Start VESK (the same as its VESK button), from measure 1. Does nothing if it is already playing" },
        { "/vesk/play_from", "int", "measure, counted from 1",
          "Start VESK at that measure of the loaded template, as if it had been playing since measure 1; if it is already "
          "playing, jump there (what is sounding is released first)" },
        { "/vesk/stop", "none", {}, "Stop VESK; notes already sounding fade out" },
        { "/vesk/state", "string, then optionally float (seconds)",
          "a state's name (case does not matter), then a fade time 0 to 600 (default 0)", s1 },
        { "/vesk/keyscale", "two: int or string, int or string", k1,
          "Change the key AND the scale in one step, so no moment sounds the new key with the old scale (use it to morph "
          "the music with the game's state). Ignored while a Key/Scale Arrangement is running; if either argument is not "
          "understood, neither changes" },
        { "/vesk/template/load", "string, then optionally int",
          "a template's name in the Library, then optionally a measure (from 1)", l1 },
        { "/vesk/template/preload", "string", "a template's name in the Library", p1 },
        { "/vesk/template/unload", "string", "a template's name in the Library",
          "Forget a preloaded template and free its memory (what is playing is not affected). Harmless if it was not preloaded" },
        { "/vesk/template/unload_all", "none", {}, "Forget every preloaded template" },
    };
}
} // namespace

// Gives the shortest text for a range limit: 20 becomes "20.0", then "20.", then "20"; 0.5 becomes
// "0.50", then "0.5"; 12.34 becomes "12.3".
juce::String formatNumber (float x)
{
    const auto whole = std::floor (x) == x;
    // At least one decimal is requested even for whole numbers. The point then stops the loop that
    // strips zeros; without it, "100" would shrink to "1".
    auto text = juce::String (x, (std::abs (x) < 10.0f && ! whole) ? 2 : 1);
    while (text.endsWithChar ('0'))
        text = text.dropLastCharacters (1);
    while (text.endsWithChar ('.'))
        text = text.dropLastCharacters (1);
    return text;
}

// Returns the argument type and the accepted values as display text. The order of the tests
// matters: the part-number cases come before the parameter's own type, and choice and bool come
// before the numeric range, which would otherwise describe them as plain numbers. An ID that finds
// no parameter gives "?" and no values.
std::pair<juce::String, juce::String> describeArguments (OscCommandTarget& target, const juce::String& paramID,
                                                         const juce::String& unit, bool valueIsPartNumber, int partCount)
{
    auto* parameter = target.findParameter (paramID);
    if (parameter == nullptr)
        return { "?", {} };
    if (valueIsPartNumber)
        return { "int", "a part number, 1 to " + juce::String (partCount) };
    // Matched by its ID because here 0 is also a valid value, which the general part-number text
    // above would exclude.
    if (paramID == "generativePauseTargetPart")
        return { "int", "0 = none, or a part number 1 to " + juce::String (partCount) };

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        // At most six names are listed to keep the row short. With 8 choices the text is "0-7, or
        // a name: " followed by the first six and ", ...".
        const auto count = choice->choices.size();
        juce::StringArray shown;
        for (int i = 0; i < juce::jmin (count, 6); ++i)
            shown.add (choice->choices[i]);
        return { "int or string",
                 "0-" + juce::String (count - 1) + ", or a name: " + shown.joinIntoString (", ") + (count > 6 ? ", ..." : "") };
    }
    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        return { "bool", "true / false" };

    // An interval of 1 or more means whole steps, so the argument is shown as int; a smaller one,
    // including 0 for a continuous range, is shown as float. A range of -60 to 6 with interval 0.1
    // and unit dB gives "float (dB)" and "-60 to 6 dB".
    const auto& range = parameter->getNormalisableRange();
    auto form = juce::String (range.interval >= 1.0f ? "int" : "float");
    auto values = formatNumber (range.start) + " to " + formatNumber (range.end);
    if (unit.isNotEmpty())
    {
        form << " (" << unit << ")";
        values << " " << unit;
    }
    return { form, values };
}

// The order of the push_back calls is the order on the page: fixed commands, global controls,
// master effects, then parts. The part count is read once, so that every row of one page names the
// same range.
std::vector<HelpRow> helpRows (OscCommandTarget& target)
{
    const auto n = helpPartCount (target);
    auto rows = fixedRows();

    for (const auto& row : globalControls())
    {
        const auto [arguments, values] = describeArguments (target, row.paramID, row.unit, false, n);
        auto description = juce::String (row.help);
        // The added sentence brings its own leading full stop, so the help text in the table has
        // to end without one.
        if (row.ownedByKeyScaleArrangement)
            description << ". Ignored while a Key/Scale Arrangement is running";
        rows.push_back ({ juce::String ("/vesk/") + row.address, arguments, values, description });
    }
    for (const auto& row : masterControls())
    {
        const auto [arguments, values] = describeArguments (target, row.paramID, row.unit, false, n);
        rows.push_back ({ juce::String ("/vesk/master/") + row.address, arguments, values, row.help });
    }

    // The address keeps the literal {n}, and the real range goes into the values: with 4 parts it
    // reads "true / false  (n = 1 to 4)". Mute and solo are added by hand ahead of the rows from
    // partControls.
    const auto partValues = "true / false  (n = 1 to " + juce::String (n) + ")";
    rows.push_back ({ "/vesk/part/{n}/mute", "bool", partValues, "Mute a part. A soloed part can't also be muted" });
    rows.push_back ({ "/vesk/part/{n}/solo", "bool", partValues, "Solo a part: only soloed parts are heard" });
    for (const auto& row : partControls())
    {
        const auto [arguments, values] = describeArguments (target, row.paramID, row.unit, row.valueIsPartNumber, n);
        rows.push_back ({ juce::String ("/vesk/part/{n}/") + row.address, arguments, values, row.help });
    }
    return rows;
}

// Keeps only addresses another device could plausibly send to: loopback, self-assigned link-local
// and unspecified addresses are dropped, as are duplicates. The order is preserved, and the result
// may be empty. Taking the list as an argument keeps the filter independent of the machine's
// network.
juce::StringArray localIpv4Addresses (const juce::StringArray& reported)
{
    juce::StringArray kept;
    for (const auto& address : reported)
        if (! address.startsWith ("127.") && ! address.startsWith ("169.254.") && address != "0.0.0.0")
            kept.addIfNotAlreadyThere (address);
    return kept;
}

juce::StringArray localIpv4Addresses()
{
    juce::StringArray reported;
    // The false argument leaves out IPv6 addresses, which the prefix tests in the filter do not
    // cover.
    for (const auto& address : juce::IPAddress::getAllAddresses (false))
        reported.add (address.toString());
    return localIpv4Addresses (reported);
}

juce::String infoText (OscCommandTarget& target, int port, bool listensOnlyOnThisComputer)
{
    // When listening is limited to this computer, only loopback is shown, because a message sent
    // to one of the network addresses would not arrive.
    const auto addresses = listensOnlyOnThisComputer ? juce::StringArray ("127.0.0.1") : localIpv4Addresses();
    juce::String text;
    text << "VESK OSC control\n"
         << "Send OSC 1.0 over UDP to this computer, IP address "
         << (addresses.isEmpty() ? juce::String ("(no network found)") : addresses.joinIntoString (" or "))
         << ", port " << port << ". Messages and bundles both work.\n"
         << "Arguments: Float, Int32, Bool (true/false) and String, as Unreal Engine's OSC plugin sends them.\n"
         << "Addresses are case-insensitive here, numbers are real units (dB, Hz, BPM), part numbers start at 1,\n"
         << "and address patterns work: /vesk/part/*/mute reaches every part.\n"
         << "{n} is a part number. The /vesk/master/... effects are the shared master set; they edit what the effects\n"
         << "knobs show while Master FX Mode is on.\n"
         << "\n";
    // Each row takes two lines: address, arguments and any bracketed values on the first, and the
    // description indented by four spaces on the second.
    for (const auto& row : helpRows (target))
    {
        text << row.address << "   " << row.arguments;
        if (row.values.isNotEmpty())
            text << "   [" << row.values << "]";
        text << "\n    " << row.description << "\n";
    }
    return text;
}
} // namespace OscCommands
