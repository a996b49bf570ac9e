/*
 * Builds the about text from the form's fields, tidying the signal chain on the way and leaving
 * out whatever is blank.
 */
#include "InstrumentAboutText.h"

namespace
{
const juce::String arrow { "->" };
const juce::String shownArrow = juce::String::fromUTF8 ("\xe2\x86\x92");   // U+2192
} // namespace

juce::String normaliseSignalChain (const juce::String& typed)
{
    // Both other arrow spellings become "->" first, so the loop below has a single separator to
    // search for.
    const auto text = typed.replaceCharacter ('\r', ' ')
                          .replaceCharacter ('\n', ' ')
                          .replace ("=>", arrow)
                          .replace (shownArrow, arrow);

    juce::StringArray pieces;
    for (int start = 0;;)
    {
        const auto at = text.indexOf (start, arrow);
        // Without a further arrow the piece runs to the end of the text. "Mic => -> Pre" splits
        // into "Mic", an empty piece and "Pre", and comes out as "Mic → Pre".
        const auto piece = text.substring (start, at < 0 ? text.length() : at).trim();
        if (piece.isNotEmpty())
            pieces.add (piece);
        if (at < 0)
            break;
        start = at + arrow.length();
    }
    return pieces.joinIntoString (" " + shownArrow + " ");
}

juce::String buildInstrumentAboutText (const InstrumentAboutFields& fields)
{
    juce::StringArray lines;

    if (const auto instrument = fields.instrument.trim(); instrument.isNotEmpty())
        lines.add ("Instrument: " + instrument);

    if (const auto chain = normaliseSignalChain (fields.signalChain); chain.isNotEmpty())
        lines.add ("Signal chain: " + chain);

    const auto place = fields.recordedAt.trim(), time = fields.when.trim();
    if (place.isNotEmpty() && time.isNotEmpty())
        lines.add ("Recorded at " + place + ", " + time);
    else if (place.isNotEmpty())
        lines.add ("Recorded at " + place);
    else if (time.isNotEmpty())
        lines.add ("Recorded " + time);

    if (const auto rest = fields.anythingElse.trim(); rest.isNotEmpty())
        lines.add (rest);

    // A form with only blank fields adds no lines and gives an empty string.
    return lines.joinIntoString ("\n");
}
