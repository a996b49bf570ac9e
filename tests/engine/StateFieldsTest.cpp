/*
 * Checks the table behind GenerativeTemplate::stateFields(), where an entry has a key, a setter
 * taking a double and a getter returning one, whatever type the part's member has. The tests pin
 * the table's order, then push values through the setters and read them back through the getters
 * or straight from the GenerativePart. Together they fix how doubles are converted, which values
 * are clamped, and that copying a part field by field through the table loses nothing.
 */
#include "engine/GenerativeTemplate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Finds a field by a linear search of the table.
const GenerativeTemplate::StateField& field (const char* key)
{
    for (const auto& f : GenerativeTemplate::stateFields())
        if (juce::String (f.key) == key)
            return f;
    // The function returns a reference, so it has nothing to give for an unknown key. Throwing
    // makes a mistyped key fail the test with its name.
    throw std::runtime_error (std::string ("no state field ") + key);
}
} // namespace

TEST (StateFields, ListHasItsFixedShape)
{
    const auto& fields = GenerativeTemplate::stateFields();
    ASSERT_EQ (fields.size(), 66u);
    EXPECT_STREQ (fields.front().key, "restProbability");
    EXPECT_STREQ (fields.back().key, "chorusSyncDivision");
    EXPECT_STREQ (fields[41].key, "lookAheadSync");
    EXPECT_STREQ (fields[44].key, "pauseTarget");
    // Equal addresses show that both calls return the same list, so references into it, such as
    // those field() returns, stay usable between calls.
    EXPECT_EQ (&fields, &GenerativeTemplate::stateFields());

    std::set<juce::String> keys;
    for (const auto& f : fields)
        keys.insert (f.key);
    // A set drops duplicates, so 66 entries here mean that no key appears twice.
    EXPECT_EQ (keys.size(), 66u);
}

TEST (StateFields, ConversionsByKind)
{
    GenerativePart p;
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case { const char* key; double in; double out; };
    // Integers are cut towards zero (2.9 gives 2, -2.9 gives -2), held at the int limit when too
    // large, and set to 0 for a value that is not a number. They are not clamped to a musical
    // range here: velocityMin accepts 500. A switch is on for anything that does not equal zero,
    // which includes not-a-number but not -0.0.
    const Case cases[] = {
        { "velocityMin", 2.9, 2.0 },
        { "velocityMin", -2.9, -2.0 },
        { "velocityMin", 500.0, 500.0 },
        { "chordType", 40.0, 40.0 },
        { "midiOctaveShift", 1.0e12, (double) std::numeric_limits<int>::max() },
        { "midiOctaveShift", nan, 0.0 },
        { "reverbEnabled", 0.5, 1.0 },
        { "reverbEnabled", -1.0, 1.0 },
        { "reverbEnabled", nan, 1.0 },
        { "reverbEnabled", 0.0, 0.0 },
        { "reverbEnabled", -0.0, 0.0 },
        { "restProbability", 0.1, 0.1 },
        { "pauseTarget", 3.0, 3.0 },
        { "lookAheadSync", 1.0, 1.0 },
        // Beyond the float range no float holds it: the part keeps its value.
        { "filterCutoff", 1.0e300, (double) GenerativePart{}.filterCutoff },
    };
    // The rows share one part, so a row sees what earlier ones left. filterCutoff is set in a
    // single row, which is why its default is still there to be kept.
    for (const auto& c : cases)
    {
        field (c.key).setter (p, c.in);
        EXPECT_EQ (field (c.key).getter (p), c.out) << c.key << " <- " << c.in;
    }

    field ("articulation").setter (p, 0.1);
    // 0.1 has no exact float, so a member stored as a float reads back as the slightly different
    // 0.1f. restProbability above returns 0.1 itself because it keeps the full double.
    EXPECT_EQ (field ("articulation").getter (p), (double) 0.1f);
    EXPECT_NE (field ("articulation").getter (p), 0.1);

    // These two keys differ from the names of the members they write, so the members are checked
    // directly.
    field ("lookAheadSync").setter (p, 1.0);
    EXPECT_TRUE (p.lookAheadSyncEnabled);
    field ("pauseTarget").setter (p, 3.0);
    EXPECT_EQ (p.pauseTargetPart, 3);
}

TEST (StateFields, ValuesThatBoundEngineLoopsStayInTheirRanges)
{
    GenerativePart p;
    struct Case { const char* key; double in; int expected; int GenerativePart::* member; };
    // The member pointer reads the stored value without the getter, which proves that the setter
    // clamps on the way in. Pitches are held to 0..127, phraseLength to 1..16 and
    // phraseLengthRange to 0..16, so a phraseLength of 0 becomes 1 while a range of 0 is allowed.
    const Case cases[] = {
        { "pitchRangeLow", -5.0, 0, &GenerativePart::pitchRangeLow },
        { "pitchRangeHigh", 1.0e9, 127, &GenerativePart::pitchRangeHigh },
        { "pitchRangeHigh", 100.0, 100, &GenerativePart::pitchRangeHigh },
        { "phraseLength", 0.0, 1, &GenerativePart::phraseLength },
        { "phraseLength", 1.0e6, 16, &GenerativePart::phraseLength },
        { "phraseLengthRange", -3.0, 0, &GenerativePart::phraseLengthRange },
        { "phraseLengthRange", 99.0, 16, &GenerativePart::phraseLengthRange },
    };
    for (const auto& c : cases)
    {
        field (c.key).setter (p, c.in);
        EXPECT_EQ (p.*(c.member), c.expected) << c.key << " <- " << c.in;
    }

    field ("microDelayMs").setter (p, 1.0e9);
    EXPECT_EQ (p.microDelayMs, 100.0f);
    // Runs after the clamp to 100 on purpose: the value that must survive is 100, which could not
    // be mistaken for a reset to 0.
    field ("microDelayMs").setter (p, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (p.microDelayMs, 100.0f); // not a number: the value stays
    field ("microDelayMs").setter (p, 12.5);
    EXPECT_EQ (p.microDelayMs, 12.5f);
}

TEST (StateFields, CaptureAndApplyReproduceEveryField)
{
    GenerativePart source;
    int i = 0;
    for (const auto& f : GenerativeTemplate::stateFields())
    {
        // A distinct, in-range value for each field: small integers work for every kind.
        f.setter (source, (double) (1 + (i++ % 15)));
    }
    // Small integers would survive a detour through float. 0.123456789 would not, so it shows that
    // doubles are copied in full, and 0.37f shows that a float comes back unchanged from its trip
    // through double.
    source.restProbability = 0.123456789;
    source.attack = 0.37f;

    GenerativePart target;
    for (const auto& f : GenerativeTemplate::stateFields())
        f.setter (target, f.getter (source));

    for (const auto& f : GenerativeTemplate::stateFields())
        EXPECT_EQ (f.getter (target), f.getter (source)) << f.key;
    EXPECT_EQ (target.restProbability, source.restProbability);
    EXPECT_EQ (target.attack, source.attack);
    // Fields outside the list are left alone.
    EXPECT_EQ (target.name, GenerativePart().name);
    EXPECT_EQ (target.gainDb, GenerativePart().gainDb);
}
