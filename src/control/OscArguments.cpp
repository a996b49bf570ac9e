/*
 * Turns the loosely typed arguments of an OSC message into numbers, switches, choice indices and
 * parameter values. Each reader checks that the argument exists, then its type tag, and returns
 * false without touching its output when it can't use it. parseOscParameterValue picks the reader
 * by the kind of parameter and limits the result to the range; setParameterFromOsc takes such a
 * real-unit value and hands it to the host in normalised form.
 */
#include "control/OscCommands.h"

#include "control/OscCommandTarget.h"

#include <cmath>

// Reading the typed arguments of a message. A number that is not finite is taken as no number:
// it would pass every range check and reach gains and cutoffs.

namespace OscCommands
{
namespace
{
bool isNumericTag (char tag)
{
    // The tags T and F carry no data in OSC but count as numbers here, so a true or false can set
    // a numeric parameter.
    return tag == 'i' || tag == 'c' || tag == 'f' || tag == 'd' || tag == 'h' || tag == 'T' || tag == 'F';
}

bool isStringTag (char tag) { return tag == 's' || tag == 'S'; }

// Rounds halves away from zero and limits the result to lowest..highest before converting.
int roundedWithin (double x, int lowest, int highest)
{
    const auto r = std::round (x);
    // Both limits are tested on the double, because converting one that doesn't fit an int is
    // undefined. NaN would pass both tests, so callers check isfinite first.
    if (r <= (double) lowest)
        return lowest;
    if (r >= (double) highest)
        return highest;
    return (int) r;
}

// The sharp name for a flat one ("db" -> "c#"); anything else unchanged.
juce::String sharpForFlat (const juce::String& t)
{
    // Expects the lower-case form normaliseName gives; "Db" with a capital would come back
    // unchanged.
    if (t.length() != 2 || t[1] != 'b' || t[0] < 'a' || t[0] > 'g')
        return t;
    static const int letterPitch[] { 9, 11, 0, 2, 4, 5, 7 }; // a to g
    static const char* const names[] { "c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b" };
    // Adding 11 modulo 12 goes down one semitone without turning negative: "db" is (2 + 11) % 12 =
    // 1, "c#", and "cb" is (0 + 11) % 12 = 11, "b".
    return names[(letterPitch[t[0] - 'a'] + 11) % 12];
}
} // namespace

bool argumentError (const Concrete& concrete, const osc::Message& message, juce::String& error, const juce::String& expected)
{
    const auto got = message.arguments.empty() ? juce::String ("nothing")
                                               : juce::String ((int) message.arguments.size()) + " argument(s) of the wrong type";
    error = concrete.address + " needs " + expected + " (got " + got + ")";
    return false;
}

bool numberArgument (const osc::Message& message, size_t index, double& value)
{
    if (index >= message.arguments.size())
        return false;
    const auto& argument = message.arguments[index];
    if (! isNumericTag (argument.type) || ! std::isfinite (argument.number))
        return false;
    value = argument.number;
    return true;
}

juce::String normaliseName (const juce::String& text)
{
    // Lower case comes first, since the filter would drop capitals. The # stays, so "C# Minor"
    // becomes "c#minor" and differs from "C Minor".
    return text.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789#");
}

bool parseChoiceArgument (const osc::Message& message, size_t index, const juce::StringArray& names, int& choice)
{
    if (index >= message.arguments.size() || names.isEmpty())
        return false;
    const auto& argument = message.arguments[index];
    const auto tag = argument.type;

    // T and F are left out on purpose of this list: they fall through to the string test and are
    // refused, so a true never picks row 1.
    if (tag == 'i' || tag == 'c' || tag == 'f' || tag == 'd' || tag == 'h')
    {
        if (! std::isfinite (argument.number))
            return false;
        // The number is an index from 0: with three names, 1.5 picks row 2, and 7 is limited to
        // row 2 as well.
        choice = roundedWithin (argument.number, 0, names.size() - 1);
        return true;
    }

    if (! isStringTag (tag))
        return false;

    // The names as written first, so that "1/8." is not taken for "1/8"; then the loose form,
    // which drops blanks and punctuation and reads flats as sharps.
    const auto plain = argument.text.trim().toLowerCase();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].trim().toLowerCase() == plain)
        {
            choice = i;
            return true;
        }

    const auto t = sharpForFlat (normaliseName (argument.text));
    for (int i = 0; i < names.size(); ++i)
        if (normaliseName (names[i]) == t)
        {
            choice = i;
            return true;
        }
    return false;
}

bool parseBoolArgument (const osc::Message& message, bool& value)
{
    if (message.arguments.empty())
        return false;
    const auto& argument = message.arguments.front();
    if (isNumericTag (argument.type))
    {
        if (! std::isfinite (argument.number))
            return false;
        // Any number but zero is on, 0.5 and -1 included. Texts are stricter: "2" is refused
        // below.
        value = argument.number != 0.0;
        return true;
    }
    if (! isStringTag (argument.type))
        return false;

    const auto t = argument.text.trim().toLowerCase();
    if (t == "true" || t == "on" || t == "yes" || t == "1")
        value = true;
    else if (t == "false" || t == "off" || t == "no" || t == "0")
        value = false;
    else
        return false;
    return true;
}

bool parseOscParameterValue (OscCommandTarget& target, const juce::String& paramID, const osc::Message& message,
                             bool valueIsPartNumber, float& value)
{
    auto* parameter = target.findParameter (paramID);
    if (parameter == nullptr)
        return false;

    double number = 0.0;
    if (auto* choiceParameter = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        const auto last = choiceParameter->choices.size() - 1;
        int choice = 0;
        if (valueIsPartNumber)
        {
            if (! numberArgument (message, 0, number))
                return false;
            // The limit includes 0, so the index can be -1 here; the limit below lifts it to 0.
            // With four choices, part 3 gives index 2, part 9 gives 3 and part 0 gives 0.
            choice = roundedWithin (number, 0, last + 1) - 1;
        }
        else if (! parseChoiceArgument (message, 0, choiceParameter->choices, choice))
        {
            return false;
        }
        // jmax keeps the upper limit from falling below the lower one when the list of choices is
        // empty and last is -1.
        number = (double) juce::jlimit (0, juce::jmax (0, last), choice);
    }
    else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
    {
        bool on = false;
        if (! parseBoolArgument (message, on))
            return false;
        number = on ? 1.0 : 0.0;
    }
    else if (! numberArgument (message, 0, number))
    {
        return false;
    }

    const auto& range = parameter->getNormalisableRange();
    // Limited as a double first, so that no float conversion overflows.
    auto v = range.snapToLegalValue ((float) juce::jlimit ((double) range.start, (double) range.end, number));
    // The trip through 0..1 and back gives the value the parameter arrives at when set in
    // normalised form; snapping again removes the rounding this adds.
    v = range.convertFrom0to1 (range.convertTo0to1 (v));
    value = range.snapToLegalValue (v);
    return true;
}

void setParameterFromOsc (OscCommandTarget& target, const juce::String& paramID, float value)
{
    auto* parameter = target.findParameter (paramID);
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    // Snapped in real units first, then converted, because the host call takes 0..1: on a linear
    // range of 0 to 10, a 5 is sent as 0.5.
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (range.snapToLegalValue (value))));
}
} // namespace OscCommands
