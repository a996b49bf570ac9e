/*
 * Builds the part row's texts from a plain copy of the parts. snapshot reads the engine, and the
 * functions that write text then work on that list alone. They share the name rule of shownName
 * and the limit on mute and solo flags. Indexes come in counting from 0 and are shown counting
 * from 1.
 */
#include "editor/parts/PartRow.h"

#include "engine/GenerativeTemplate.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <cmath>

namespace PartRow
{
namespace
{
// The mute and solo arrays are read only below this index; a part beyond it is treated as neither
// muted nor soloed.
constexpr int flagCount = GenerativeEngine::flagCount;

juce::String kindShort (int kind) { return kind == 1 ? "MIDI" : kind == 2 ? "Drum" : "Gen"; }

// The member pointer picks the flag, so one loop serves both lists. With the first and third parts
// flagged it gives "1,3", and without any an empty text, which readoutText leaves out.
juce::String numberList (const std::vector<PartInfo>& parts, bool PartInfo::*flag)
{
    juce::StringArray numbers;
    for (size_t i = 0; i < parts.size() && i < (size_t) flagCount; ++i)
        if (parts[i].*flag)
            numbers.add (juce::String ((int) i + 1));
    return numbers.joinIntoString (",");
}
} // namespace

std::vector<PartInfo> snapshot (const VeskSamplerAudioProcessor& processor)
{
    std::vector<PartInfo> parts;
    const auto& engine = processor.getEngine();
    if (! engine.tmpl.has_value())
        return parts;
    for (size_t i = 0; i < engine.tmpl->parts.size(); ++i)
    {
        const auto& p = engine.tmpl->parts[i];
        // Tested before the arrays are indexed; the && keeps a later part from reading past their
        // end.
        const auto flagged = i < (size_t) flagCount;
        parts.push_back ({ p.kind, p.name, flagged && engine.partMuted[i].get(), flagged && engine.partSoloed[i].get() });
    }
    return parts;
}

juce::String twoDigits (int number) { return juce::String (number).paddedLeft ('0', 2); }

juce::String shownName (const PartInfo& part) { return isAutomaticPartName (part.name) ? juce::String() : part.name; }

juce::String boxItemText (const std::vector<PartInfo>& parts, int index)
{
    auto text = "Part " + twoDigits (index + 1);
    if (! juce::isPositiveAndBelow (index, (int) parts.size()))
        return text;
    const auto& part = parts[(size_t) index];
    // Numbers the part within its own kind by counting the earlier ones. With kinds 0, 1, 1, index
    // 2 gives position 2 and the text "Part 03 (MIDI 02)".
    int position = 1;
    for (int i = 0; i < index; ++i)
        position += parts[(size_t) i].kind == part.kind ? 1 : 0;
    text << " (" << kindShort (part.kind) << " " << twoDigits (position) << ")";
    if (const auto name = shownName (part); name.isNotEmpty())
        text << ": " << name;
    return text;
}

juce::String readoutText (const std::vector<PartInfo>& parts, int selected)
{
    if (parts.empty())
        return "No parts";
    // The empty list has to be dealt with first, as the upper limit would otherwise be -1.
    selected = juce::jlimit (0, (int) parts.size() - 1, selected);
    const auto& part = parts[(size_t) selected];
    const auto prefix = part.kind == 1 ? "MIDI Part " : part.kind == 2 ? "Drum Part " : "Generative Part ";
    juce::String text;
    text << prefix << (selected + 1) << " / " << (int) parts.size();
    if (const auto name = shownName (part); name.isNotEmpty())
        text << " - " << name;
    if (const auto muted = numberList (parts, &PartInfo::muted); muted.isNotEmpty())
        text << "  (muted: " << muted << ")";
    if (const auto soloed = numberList (parts, &PartInfo::soloed); soloed.isNotEmpty())
        text << "  (solo: " << soloed << ")";
    return text;
}

juce::String partListItemText (const PartInfo& part, int index)
{
    juce::String text;
    text << (index + 1) << "   " << (part.kind == 1 ? "MIDI" : part.kind == 2 ? "Drums" : "Generative");
    if (const auto name = shownName (part); name.isNotEmpty())
        text << " - " << name;
    if (index < flagCount)
    {
        // Mute wins: a part that is both muted and soloed is marked as muted only.
        if (part.muted)
            text << "  (muted)";
        else if (part.soloed)
            text << "  (solo)";
    }
    return text;
}

juce::String windowTitle (const TitleState& state)
{
    // Comes first, so the name being loaded is shown even while another template is still loaded.
    if (state.pendingName.isNotEmpty())
        return state.pendingName + "   -   Loading...";
    if (! state.loaded)
        return "No template loaded";
    const auto name = state.name.isNotEmpty() ? state.name : juce::String ("Untitled");
    auto title = state.modified ? "**" + name + "**" : name;
    if (state.hasStates)
        title << " - State: " << (state.currentStateName.isNotEmpty() ? state.currentStateName : juce::String ("-"));
    return title;
}

juce::uint8 loadingPulseAlpha (double milliseconds)
{
    const auto t = milliseconds / 1000.0;
    // The sine is scaled to 0..1 and then to 0.3..1. At 0 ms alpha is 0.65, or 166; at 500 ms it
    // peaks at 255, and at 1500 ms it is lowest, about 76.
    const auto alpha = 0.3 + 0.7 * (0.5 + 0.5 * std::sin (juce::MathConstants<double>::pi * t));
    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0));
}
} // namespace PartRow
