/*
 * Checks which mood names are read from template text and from files on disk, comparing the
 * comma-joined result with an expected string; input that cannot be used must give an empty list.
 */
#include "engine/TemplateContainer.h"
#include "engine/TemplateMoods.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

TEST (TemplateMoods, ReadsOnlyTheSixMoodsOfAWellFormedList)
{
    juce::String many ("{\"moods\": [");
    for (int i = 0; i < 10000; ++i)
        many << (i > 0 ? "," : "") << "\"Mood" << i << "\"";
    // The one known mood follows 10000 unknown ones, so a reader that stops early or keeps unknown
    // names fails.
    many << ",\"horror\"]}";

    const struct
    {
        juce::String text;
        // Expected order and spelling are the reader's own: ambient, Calm, CALM, Dark gives
        // Calm,Ambient, with the repeat merged and Dark dropped.
        const char* moods;
    } cases[] = {
        { "{\"moods\": [\"ambient\", \"Calm\", \"CALM\", \"Dark\"]}", "Calm,Ambient" },
        { "{\"moods\": \"Calm\"}", "" },
        { "{\"moods\": {\"0\": \"Calm\"}}", "" },
        { "{\"moods\": [1, 2.5, true, null, [\"Calm\"]]}", "" },
        { "[\"Calm\"]", "" },
        { "{\"moods\": [\"Calm\"", "" },
        { "", "" },
        { many, "Horror" },
        { juce::String::fromUTF8 ("{\"moods\": [\"Ca\xff\xfelm\", \"Tense\"]}"), "Tense" },
    };
    // The text is cut to 60 characters so a failure in the huge case stays legible.
    for (const auto& c : cases)
        EXPECT_EQ (TemplateMoods::fromText (c.text).joinIntoString (","), c.moods) << c.text.substring (0, 60);
}

TEST (TemplateMoods, ReadsLockedAndPlainFilesButNothingElse)
{
    TestSupport::TempFolder temp;
    const auto plain = temp / "plain.vtp";
    ASSERT_TRUE (plain.replaceWithText ("{\"moods\": [\"Tense\", \"Calm\"]}"));
    const auto locked = temp / "locked.vtp";
    juce::String error;
    ASSERT_TRUE (TemplateContainer::writeFile (locked, "{\"moods\": [\"Action\"]}", error)) << error;
    EXPECT_EQ (TemplateMoods::fromFile (plain).joinIntoString (","), "Calm,Tense");
    EXPECT_EQ (TemplateMoods::fromFile (locked).joinIntoString (","), "Action");
    EXPECT_TRUE (TemplateMoods::fromFile (temp.dir).isEmpty());
    EXPECT_TRUE (TemplateMoods::fromFile (temp / "missing.vtp").isEmpty());
    // This device never reaches an end, so reading it whole would hang the test.
    EXPECT_TRUE (TemplateMoods::fromFile (juce::File ("/dev/zero")).isEmpty());
}
