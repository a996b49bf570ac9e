/*
 * Carries out an OSC message: dispatch finds the controls its address names, and applyOne checks
 * the arguments and acts on the target for each. Addresses are resolved against a list made for
 * the current part count, by a lookup that ignores case or, when the address holds pattern
 * characters, by matching it piece by piece. Each entry of that list holds a kind, a part counted
 * from 0 and an index into one of the control tables, which is all applyOne needs. The result
 * counts the controls applied and keeps the first error. The lists are cached in function statics
 * without a lock, so everything here relies on running on one thread.
 */
#include "control/OscCommands.h"

#include "control/OscCommandTarget.h"
#include "control/OscPatternMatcher.h"
#include "engine/GenerativeEngine.h"

#include <juce_osc/juce_osc.h>

#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace OscCommands
{
namespace
{
struct Fixed
{
    const char* address;
    ConcreteKind kind;
};

// These come first in the address list, in this order, so a pattern that matches several of them
// applies them in this order, ahead of the global controls.
constexpr Fixed fixedCommands[] {
    { "/vesk/play", play },
    { "/vesk/play_from", playFrom },
    { "/vesk/stop", stop },
    { "/vesk/keyscale", keyScale },
    { "/vesk/state", state },
    { "/vesk/template/load", templateLoad },
    { "/vesk/template/preload", templatePreload },
    { "/vesk/template/unload", templateUnload },
    { "/vesk/template/unload_all", templateUnloadAll },
};

const char* const valueExpected = "a value (see Settings > OSC Mapping...)";

// Counts 0 without a template, which leaves the fixed, global and master addresses reachable and
// no part addresses at all.
int partCountOf (OscCommandTarget& target)
{
    const auto& engine = target.getEngine();
    return engine.tmpl.has_value() ? (int) engine.tmpl->parts.size() : 0;
}

// True while the loaded template's schedule is enabled. Key and scale changes by hand are then
// refused rather than overwritten later without a word.
bool keyScaleArrangementRuns (OscCommandTarget& target)
{
    const auto& engine = target.getEngine();
    return engine.tmpl.has_value() && engine.tmpl->keyScaleScheduleEnabled;
}

juce::String ignoredText (const Concrete& concrete)
{
    return concrete.address + " was ignored: the Key/Scale Arrangement is running and owns the key and scale "
                              "(switch its Schedule off to set them by hand)";
}

// The cast gives null both for a null parameter and for one that is not a choice, so callers have
// a single case to test.
juce::AudioParameterChoice* choiceParameter (OscCommandTarget& target, const char* id)
{
    return dynamic_cast<juce::AudioParameterChoice*> (target.findParameter (id));
}

// The part rows that edit the shared effect parameters, which in master-FX mode show the master
// effects rather than the selected part's.
bool isEffectRow (size_t row) { return row >= 47 && row <= 68; }

// One of these is enough to send the address to the pattern matcher. Closing brackets count as
// well, so an unpaired one goes to the format check instead of being looked up as a plain address.
bool isPatternCharacter (juce::juce_wchar c)
{
    return c == '*' || c == '?' || c == '[' || c == ']' || c == '{' || c == '}';
}

const char* const templateNameExpected = "a template name, as it appears in the Library";

juce::String noTemplateText (const juce::String& address, const juce::String& name)
{
    return address + ": no template named \"" + name + "\" in the VESK Library";
}

// The address, the name in double quotes, then why.
juce::String refusedText (const Concrete& concrete, const juce::String& name, const juce::String& reason)
{
    return concrete.address + " \"" + name + "\": " + reason;
}

// Both string tags are accepted, s and the alternate S. The index is checked first, so an argument
// that was not sent is simply not a string.
bool isString (const osc::Message& message, size_t index)
{
    return index < message.arguments.size() && (message.arguments[index].type == 's' || message.arguments[index].type == 'S');
}

// The template the first argument names, or an empty file with the error written.
juce::File namedTemplate (OscCommandTarget& target, const juce::String& address, const osc::Message& message,
                          juce::String& error)
{
    // Callers have checked with isString that the first argument exists; front() on an empty list
    // would be undefined.
    const auto& name = message.arguments.front().text;
    const auto file = findTemplateInLibrary (target, name);
    // Two ways to fail share one answer: the library has no such name, or it gives a file that is
    // no longer on disk.
    if (file == juce::File() || ! file.existsAsFile())
    {
        error = noTemplateText (address, name);
        return {};
    }
    return file;
}

// Recalls a state by name, with an optional fade. All arguments are checked before the target is
// asked, so a bad fade time never leaves the state half applied.
bool applyState (OscCommandTarget& target, const Concrete& concrete, const osc::Message& message, juce::String& error)
{
    if (! isString (message, 0))
        return argumentError (concrete, message, error,
                              "a state's name (made in the Sampler: Template > States...), then optionally a fade time in seconds");
    double fade = 0.0;
    // The fade is read only when it was sent, otherwise it stays 0. Both ends are allowed: 0 and
    // 600 pass, -1 and 601 are refused, as is text that is no number.
    if (message.arguments.size() >= 2 && (! numberArgument (message, 1, fade) || fade < 0.0 || fade > 600.0))
        return argumentError (concrete, message, error, "a state's name, then optionally a fade time in seconds (0 to 600)");

    const auto& name = message.arguments.front().text;
    // An empty reason means success; otherwise the target's own words go into the error.
    if (const auto reason = target.recallState (name, fade); reason.isNotEmpty())
    {
        error = refusedText (concrete, name, reason);
        return false;
    }
    return true;
}

// Loads a template now or, if the same file is still being preloaded, once that has finished.
bool applyTemplateLoad (OscCommandTarget& target, const Concrete& concrete, const osc::Message& message, juce::String& error)
{
    if (! isString (message, 0))
        return argumentError (concrete, message, error, templateNameExpected);
    double measure = 0.0;
    const auto hasMeasure = message.arguments.size() >= 2;
    // The lower limit is that of /vesk/play_from: 0.5 is the smallest number that still rounds to
    // measure 1. An absent measure is allowed and is told apart by hasMeasure, not by the 0.
    if (hasMeasure && (! numberArgument (message, 1, measure) || measure < 0.5))
        return argumentError (concrete, message, error,
                              "a template name, then optionally a measure number, 1 or more (counted from 1)");

    const auto file = namedTemplate (target, "/vesk/template/load", message, error);
    if (file == juce::File())
        return false;

    // Gathers what the load needs in one value, because the lambda below may run after this
    // function has returned and the message is gone. The lambda keeps its own copy.
    const TemplateLoadRequest request { target.retain(), file, hasMeasure, measure, message.senderAddress,
                                        message.arguments.front().text };
    // Loaded once the running preload is in the cache; never, when the preload is cancelled first.
    if (target.waitForPreload (file, [request] { request.apply(); }))
        return true;

    // A file that did not open is this message's problem.
    error = request.run();
    // Here the load has already been tried, so its outcome is known. In the waiting case above,
    // true only means that the request was accepted.
    return error.isEmpty();
}

// Shares the argument check and the library lookup between the two commands, then parts ways on
// the kind. Unloading, too, needs the name of a template that exists in the library.
bool applyPreloadOrUnload (OscCommandTarget& target, const Concrete& concrete, const osc::Message& message, juce::String& error)
{
    if (! isString (message, 0))
        return argumentError (concrete, message, error, templateNameExpected);
    const auto file = namedTemplate (target, concrete.address, message, error);
    if (file == juce::File())
        return false;

    if (concrete.kind == templateUnload)
    {
        target.forgetPreloadedTemplate (file);
        return true;
    }

    const auto& name = message.arguments.front().text;
    const auto& sender = message.senderAddress;
    // Without a sender's address there is nobody to report progress to, so nothing is retained and
    // the replies get a null pointer.
    const auto kept = sender.isNotEmpty() ? target.retain() : nullptr;
    // Only the start is reported here: an empty reason means the preload was accepted, and its
    // progress and end go through the two reply callbacks.
    if (const auto reason = target.preloadTemplate (file, progressReply (kept, sender, name), readyReply (kept, sender, name));
        reason.isNotEmpty())
    {
        error = refusedText (concrete, name, reason);
        return false;
    }
    return true;
}

// The list and its lookups depend only on the part count, so each count's are built once.
// Message thread only, as dispatch is.
struct Resolution
{
    // The other members refer to entries by their position in this list, so it must not be
    // reordered once they are built.
    std::vector<Concrete> list;
    // Exact addresses by their upper-case form (what a comparison ignoring case compares), to the
    // first entry of the list with it.
    std::unordered_map<juce::String, size_t> exact;
    // Every distinct address part, and per entry of the list the indices of its parts in order:
    // a pattern is matched against each distinct part once per message.
    juce::StringArray addressParts;
    // Runs parallel to the list: partsOf[i] describes list[i], and its numbers index addressParts.
    std::vector<std::vector<int>> partsOf;
};

// Builds the list and both lookups in one pass. /vesk/part/1/mute and /vesk/part/1/solo share
// every piece but the last, so the second adds only one new piece to addressParts.
Resolution resolve (int partCount)
{
    Resolution made;
    made.list = allAddresses (partCount);
    std::unordered_map<juce::String, int> partIndex;
    for (size_t i = 0; i < made.list.size(); ++i)
    {
        const auto& address = made.list[i].address;
        // emplace leaves an existing key alone, which is what makes the first entry win if two
        // addresses differ only in case.
        made.exact.emplace (address.toUpperCase(), i);
        auto& ids = made.partsOf.emplace_back();
        const auto split = OscPatternMatcher::splitParts (address);
        for (int k = 0; k < split.size(); ++k)
        {
            // The same text at another depth is another part: it meets another pattern part.
            const auto key = juce::String (k) + "/" + split[k];
            // Offers the next free index, the present size of addressParts. If the key is new, the
            // text is added at exactly that index; if not, the index stored earlier is used and
            // nothing grows.
            auto [found, added] = partIndex.emplace (key, made.addressParts.size());
            if (added)
                made.addressParts.add (split[k]);
            ids.push_back (found->second);
        }
    }
    return made;
}

// The entries of the list the pattern matches, in list order; false when matching would take
// more than maxMatchSteps.
bool matchPattern (const Resolution& resolution, const juce::String& pattern, std::vector<size_t>& matched,
                   std::int64_t& steps)
{
    OscPatternMatcher matcher (pattern);
    // One verdict per distinct piece: -1 not tried yet, 0 no match, 1 match. The type is spelled
    // signed because plain char may be unsigned, and -1 would then never test as negative.
    std::vector<signed char> verdicts ((size_t) resolution.addressParts.size(), -1);
    for (size_t i = 0; i < resolution.list.size(); ++i)
    {
        const auto& ids = resolution.partsOf[i];
        // An address with another number of pieces cannot match, so it is passed over before any
        // matching work is spent on it.
        if ((int) ids.size() != matcher.getPartCount())
            continue;
        bool all = true;
        for (size_t k = 0; k < ids.size() && all; ++k)
        {
            // Verdicts can be shared between addresses because a piece's index already includes
            // its depth: the same index always meets the same piece of the pattern.
            auto& verdict = verdicts[(size_t) ids[k]];
            if (verdict < 0)
            {
                verdict = matcher.matchesPart ((int) k, resolution.addressParts[ids[k]]) ? 1 : 0;
                // The matcher's running total is copied out before the limit is tested, so the
                // caller sees the cost even of a refused pattern. On refusal, matched may hold a
                // partial list that must not be used.
                steps = matcher.getSteps();
                if (steps > maxMatchSteps)
                    return false;
            }
            all = verdict == 1;
        }
        if (all)
            matched.push_back (i);
    }
    return true;
}

// Returns the lookups for a part count, building them the first time. A cached reference stays
// good for the life of the program; one to the uncached fallback holds only until the next call
// that needs the fallback.
const Resolution& resolutionFor (int partCount)
{
    static std::array<std::unique_ptr<Resolution>, GenerativeEngine::flagCount> cache;
    if (partCount < 0 || partCount >= GenerativeEngine::flagCount)
    {
        static Resolution other; // more parts than a template may hold: built each time
        other = resolve (partCount);
        return other;
    }
    auto& slot = cache[(size_t) partCount];
    if (slot == nullptr)
        slot = std::make_unique<Resolution> (resolve (partCount));
    return *slot;
}

// Applies one match and adds it to the result. With a pattern, one refusal does not stop the rest;
// only the first error text is kept, and it stays even when other matches succeed.
void applyResolved (OscCommandTarget& target, const Concrete& concrete, const osc::Message& message, DispatchResult& result)
{
    juce::String error;
    if (applyOne (target, concrete, message, error))
        ++result.applied;
    else if (error.isNotEmpty() && result.error.isEmpty())
        result.error = error;
}
} // namespace

void startAtNearestMeasure (OscCommandTarget& target, double measure)
{
    const auto rounded = std::round (measure);
    // The comparison is made in double before the cast, because converting a double too large for
    // an int is undefined. A huge number ends up as the largest int instead.
    target.startAtMeasure (rounded >= (double) std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                               : juce::jmax (1, (int) rounded));
}

// n is the number a user sees, counted from 1, so callers holding an index pass k + 1: index 0
// with "mute" gives /vesk/part/1/mute.
juce::String partAddress (int n, const juce::String& subAddress)
{
    return "/vesk/part/" + juce::String (n) + "/" + subAddress;
}

// Lists every address in a fixed order: commands, globals, master effects, then part by part with
// mute and solo ahead of the table rows. Patterns are applied in this order.
std::vector<Concrete> allAddresses (int partCount)
{
    const auto& globals = globalControls();
    const auto& masters = masterControls();
    const auto& parts = partControls();

    std::vector<Concrete> list;
    // The 2 is for mute and solo. A negative count is raised to 0 before it becomes a size_t,
    // where it would ask for an enormous block. The tables give 9 + 7 + 22 = 38 entries plus 75
    // for each part, so two parts make 188.
    list.reserve (std::size (fixedCommands) + globals.size() + masters.size() + (size_t) juce::jmax (0, partCount) * (parts.size() + 2));

    // Part -1 and index 0 are fillers: a fixed command uses neither.
    for (const auto& fixed : fixedCommands)
        list.push_back ({ fixed.address, fixed.kind, -1, 0 });
    for (size_t i = 0; i < globals.size(); ++i)
        list.push_back ({ juce::String ("/vesk/") + globals[i].address, global, -1, i });
    for (size_t j = 0; j < masters.size(); ++j)
        list.push_back ({ juce::String ("/vesk/master/") + masters[j].address, master, -1, j });
    for (int k = 0; k < partCount; ++k)
    {
        list.push_back ({ partAddress (k + 1, "mute"), partMute, k, 0 });
        list.push_back ({ partAddress (k + 1, "solo"), partSolo, k, 0 });
        for (size_t l = 0; l < parts.size(); ++l)
            list.push_back ({ partAddress (k + 1, parts[l].address), partControl, k, l });
    }
    return list;
}

std::vector<Concrete> allAddresses (OscCommandTarget& target)
{
    return allAddresses (partCountOf (target));
}

// The entry point for a message. A plain address reaches at most one control, a pattern any
// number; in both cases an outcome with nothing applied leaves an error text behind.
DispatchResult dispatch (OscCommandTarget& target, const osc::Message& message)
{
    DispatchResult result;
    const auto& resolution = resolutionFor (partCountOf (target));
    const auto& list = resolution.list;
    const auto& address = message.address;

    bool isPattern = false;
    for (auto c : address)
        isPattern = isPattern || isPatternCharacter (c);

    if (isPattern)
    {
        const auto invalid = address + " is not a valid OSC address pattern";
        // The framework's check of the characters a pattern may hold.
        try
        {
            const juce::OSCAddressPattern checked (address);
        }
        catch (const juce::OSCFormatError&)
        {
            result.error = invalid;
            return result;
        }

        // All matches are collected before the first one is applied, so a pattern refused for its
        // cost changes nothing.
        std::vector<size_t> matched;
        if (! matchPattern (resolution, address, matched, result.matchSteps))
        {
            result.error = address + " was refused: matching this OSC address pattern takes too much work";
            return result;
        }
        for (const auto i : matched)
            applyResolved (target, list[i], message, result);
    }
    else
    {
        // The key needs the same upper-case form that resolve stored: /Vesk/Tempo is looked up as
        // /VESK/TEMPO and finds /vesk/tempo.
        if (const auto found = resolution.exact.find (address.toUpperCase()); found != resolution.exact.end())
            applyResolved (target, list[found->second], message, result);
    }

    // Covers an address that names nothing. If a control was found but refused with a reason, that
    // more exact text is kept.
    if (result.applied == 0 && result.error.isEmpty())
        result.error = "No VESK control at " + address + " (see Settings > OSC Mapping...)";
    return result;
}

// Returns true when the control was applied. The cases check their arguments before they touch the
// target, so a refusal leaves it as it was.
bool applyOne (OscCommandTarget& target, const Concrete& concrete, const osc::Message& message, juce::String& error)
{
    switch (concrete.kind)
    {
        case play:
        {
            bool value = true;
            // Play needs no argument, and one that cannot be read as a bool counts as none, so
            // value is set back to true in case the parser changed it. A readable false stops
            // playback.
            if (message.arguments.empty() || ! parseBoolArgument (message, value))
                value = true;
            target.setPlaying (value);
            return true;
        }

        case playFrom:
        {
            double number = 0.0;
            if (! numberArgument (message, 0, number) || number < 0.5)
                return argumentError (concrete, message, error, "a measure number, 1 or more (counted from 1)");
            startAtNearestMeasure (target, number);
            return true;
        }

        case stop:
            target.setPlaying (false);
            return true;

        case keyScale:
        {
            auto* root = choiceParameter (target, "generativeKeyRoot");
            auto* mode = choiceParameter (target, "generativeKeyMode");
            int rootChoice = 0, modeChoice = 0;
            // Both parameters and both arguments must be good before anything is set, so a valid
            // key with a misspelt scale does not change the key alone.
            if (root == nullptr || mode == nullptr || ! parseChoiceArgument (message, 0, root->choices, rootChoice)
                || ! parseChoiceArgument (message, 1, mode->choices, modeChoice))
                return argumentError (concrete, message, error,
                                      "a key and a scale, e.g. \"D\" \"Dorian\" (names, or numbers - see /vesk/key and /vesk/scale)");
            if (keyScaleArrangementRuns (target))
            {
                error = ignoredText (concrete);
                return false;
            }
            target.setKey (rootChoice, modeChoice);
            return true;
        }

        case state:
            return applyState (target, concrete, message, error);

        case templateLoad:
            return applyTemplateLoad (target, concrete, message, error);

        case templatePreload:
        case templateUnload:
            return applyPreloadOrUnload (target, concrete, message, error);

        case templateUnloadAll:
            target.forgetAllPreloadedTemplates();
            return true;

        case global:
        {
            const auto& row = globalControls()[concrete.index];
            // Asked before the argument is parsed, so while the arrangement runs the sender learns
            // who owns the control, whatever value was sent.
            if (row.ownedByKeyScaleArrangement && keyScaleArrangementRuns (target))
            {
                error = ignoredText (concrete);
                return false;
            }
            float value = 0.0f;
            if (! parseOscParameterValue (target, row.paramID, message, false, value))
                return argumentError (concrete, message, error, valueExpected);
            setParameterFromOsc (target, row.paramID, value);
            return true;
        }

        case partControl:
        {
            const auto& row = partControls()[concrete.index];
            float value = 0.0f;
            // valueIsPartNumber tells the parser that the number names a part, as in
            // lookahead/watch.
            if (! parseOscParameterValue (target, row.paramID, message, row.valueIsPartNumber, value))
                return argumentError (concrete, message, error, valueExpected);

            // In master-FX mode the effect parameters edit the master effects, so the selected
            // part's effect rows go through their setter like any other part's.
            const auto viaParameter = concrete.part == target.getSelectedPartIndex()
                                      && ! (target.isMasterFxEditing() && isEffectRow (concrete.index));
            // The parameters show the selected part, so that part is changed through them and the
            // others straight in the engine. With part 1 selected in master-FX mode, its volume
            // (row 0) still goes through the parameter, but its reverb/mix (row 51) goes through
            // the setter.
            if (viaParameter)
                setParameterFromOsc (target, row.paramID, value);
            else
                target.editEngine ([&] (GenerativeEngine& engine) { row.apply (engine, concrete.part, value); });
            return true;
        }

        case partMute:
        case partSolo:
        {
            bool value = false;
            if (! parseBoolArgument (message, value))
                return argumentError (concrete, message, error, "true or false");
            if (concrete.part >= 0 && concrete.part < GenerativeEngine::flagCount)
            {
                auto& engine = target.getEngine();
                // One body serves both commands: set is the flag the message names, other its
                // opposite.
                auto& set = concrete.kind == partMute ? engine.partMuted : engine.partSoloed;
                auto& other = concrete.kind == partMute ? engine.partSoloed : engine.partMuted;
                set[(size_t) concrete.part] = value;
                // Muting a part takes away its solo and the reverse, so a part is not left with
                // both. Switching one off does not touch the other.
                if (value)
                    other[(size_t) concrete.part] = false;
            }
            return true;
        }

        case master:
        {
            const auto& row = masterControls()[concrete.index];
            float value = 0.0f;
            if (! parseOscParameterValue (target, row.paramID, message, false, value))
                return argumentError (concrete, message, error, valueExpected);
            // Three ways: through the parameter while it edits the master effects, through the
            // row's setter otherwise, and by a direct call for reverb/freeze, the one row without
            // a setter.
            if (target.isMasterFxEditing())
                setParameterFromOsc (target, row.paramID, value);
            else if (row.apply)
                target.editEngine ([&] (GenerativeEngine& engine) { row.apply (engine, -1, value); });
            else
                target.setMasterReverbFreeze (value >= 0.5f);
            return true;
        }

        // Returns false without an error text, which dispatch then fills in with its general one.
        default:
            return false;
    }
}
} // namespace OscCommands
