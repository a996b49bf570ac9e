/*
 * Parses a template's text as JSON and reduces its "moods" array to a list of names, with the file
 * route first reading and unlocking through TemplateContainer; failure at any step gives an empty
 * list rather than an error.
 */
#include "engine/TemplateMoods.h"

#include "engine/GenerativeTemplate.h"
#include "engine/TemplateContainer.h"

namespace TemplateMoods
{
juce::StringArray fromText (const juce::String& templateText)
{
    const auto parsed = juce::JSON::parse (templateText);
    if (! parsed.isObject())
        return {};
    const auto* moods = parsed.getProperty ("moods", {}).getArray();
    if (moods == nullptr)
        return {};

    juce::StringArray names;
    for (const auto& m : *moods)
        names.add (m.toString());
    return canonicalMoodOrder (names);
}

juce::StringArray fromFile (const juce::File& templateFile)
{
    if (const auto text = TemplateContainer::readFile (templateFile))
        return fromText (*text);
    return {};
}
} // namespace TemplateMoods
