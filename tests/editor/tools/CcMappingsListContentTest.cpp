// The MIDI CC Mappings list: its size from the rows, the rows' texts (a missing parameter by its
// ID), the layout that cuts the rows reaching "Clear All", and the Clear buttons, whose own row
// goes in a rebuild posted to the message loop.

#include "control/ExternalControlMappings.h"
#include "control/ExternalControlSettings.h"
#include "editor/tools/CcMappingsListContent.h"
#include "editor/tools/ToolContentTestSupport.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ToolWindowTest;
using Mapping = ExternalControlMappings::Mapping;

namespace
{
// Shows the list over its own processor. A null list keeps the defaults, while a pointer to an
// empty vector gives a window without rows, so the two must not be confused. The mappings are in
// place before the content is built.
struct CcWindow
{
    // A processor whose mapping list is the one given (the defaults when none is).
    explicit CcWindow (const std::vector<Mapping>* list = nullptr) : processor (ProcessorTest::withParts (1))
    {
        auto& mappings = processor->getExternalControlMappings();
        mappings.resetToDefaults();
        if (list != nullptr)
        {
            // Through the settings file, as a list saved earlier comes back.
            juce::ValueTree saved ("ExternalControlMappings");
            for (const auto& m : *list)
            {
                // Both kinds write the same five properties; the kind goes in as text, and fields
                // that a kind does not use carry their defaults.
                juce::ValueTree child ("Mapping");
                child.setProperty ("kind", m.kind == ExternalControlMappings::oscAddressKind ? "osc" : "midiCC", nullptr);
                child.setProperty ("midiChannel", m.midiChannel, nullptr);
                child.setProperty ("ccNumber", m.ccNumber, nullptr);
                child.setProperty ("oscAddress", m.oscAddress, nullptr);
                child.setProperty ("paramID", m.paramID, nullptr);
                saved.appendChild (child, nullptr);
            }
            auto file = openExternalControlSettings();
            EXPECT_NE (file, nullptr);
            file->setValue ("mappings", saved.toXmlString());
            EXPECT_TRUE (ExternalControlSettings::save (*file));
            juce::String error;
            EXPECT_TRUE (mappings.load (error)) << error;
            // An entry that load() dropped or merged shows here, before a test goes looking for
            // its row.
            EXPECT_EQ (mappings.getMappings().size(), list->size());
        }
        shown = std::make_unique<ShownContent<CcMappingsListContent>> (*processor);
    }

    // The content was built on the processor, so it goes first.
    ~CcWindow() { shown = nullptr; }

    CcMappingsListContent& content() { return *shown->content; }

    juce::StringArray labels()
    {
        juce::StringArray texts;
        // Labels are looked up as row0, row1 and so on; the temporary string behind toRawUTF8()
        // lives until the whole statement ends.
        for (int i = 0; i < content().getNumRows(); ++i)
            texts.add (shown->find<juce::Label> (("row" + juce::String (i)).toRawUTF8()).getText());
        return texts;
    }

    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    std::unique_ptr<ShownContent<CcMappingsListContent>> shown;
};

Mapping cc (int number, const char* paramID)
{
    Mapping m;
    m.kind = ExternalControlMappings::midiController;
    m.midiChannel = 1;
    m.ccNumber = number;
    m.paramID = paramID;
    return m;
}

Mapping oscAddress (const char* address, const char* paramID)
{
    Mapping m;
    m.kind = ExternalControlMappings::oscAddressKind;
    m.oscAddress = address;
    m.paramID = paramID;
    return m;
}

// A list of `count` controllers on one parameter each.
std::vector<Mapping> controllers (int count)
{
    std::vector<Mapping> list;
    // Numbers run on from 20, so controllers (20) gives CC 20 to CC 39 with no two alike.
    for (int i = 0; i < count; ++i)
        list.push_back (cc (20 + i, "masterGain"));
    return list;
}
} // namespace

TEST (CcMappingsListContent, SizeFollowsTheRows)
{
    // The heights fit 70 plus 28 for each row, held between 90 and 520: 11 rows give 70 + 308 =
    // 378, while 17 would give 546 and are held at 520.
    for (const auto& [rows, height] : { std::pair<int, int> { 0, 90 }, { 1, 98 }, { 11, 378 }, { 16, 518 }, { 17, 520 }, { 40, 520 } })
        EXPECT_EQ (CcMappingsListContent::heightFor (rows), height) << rows;

    CcWindow defaults;
    EXPECT_EQ (defaults.content().getNumRows(), (int) ExternalControlMappings::defaultMappings().size());
    // 378 is the height for 11 rows, so one more default mapping would make this 406.
    EXPECT_EQ (defaults.content().getBounds(), juce::Rectangle<int> (0, 0, 380, 378));

    const std::vector<Mapping> none;
    CcWindow empty (&none);
    EXPECT_EQ (empty.content().getNumRows(), 0);
    EXPECT_EQ (empty.content().getHeight(), 90);
    // "Clear All" is 28 high and ends 10 above the bottom edge: 90 - 10 - 28 = 52.
    EXPECT_EQ (empty.shown->find<juce::Component> ("clearAllButton").getBounds(), juce::Rectangle<int> (10, 52, 360, 28));
}

// Twenty rows: sixteen whole, the seventeenth cut at "Clear All", the rest without height.
TEST (CcMappingsListContent, RowsThatDoNotFitAreCut)
{
    const auto list = controllers (20);
    CcWindow window (&list);
    ASSERT_EQ (window.content().getNumRows(), 20);
    EXPECT_EQ (window.content().getHeight(), 520);

    auto& clearAll = window.shown->find<juce::Component> ("clearAllButton");
    EXPECT_EQ (clearAll.getBounds(), juce::Rectangle<int> (10, 482, 360, 28));
    for (int i = 0; i < 20; ++i)
    {
        const auto& label = window.shown->find<juce::Component> (("row" + juce::String (i)).toRawUTF8());
        const auto& clear = window.shown->find<juce::Component> (("clear" + juce::String (i)).toRawUTF8());
        // Rows start 28 apart from y 10. Row 16 starts at 458 and has 24 of its 26 left above the
        // button at 482; row 17 would start at 486, past that edge, and gets 0.
        const auto expectedHeight = i < 16 ? 26 : (i == 16 ? 482 - (10 + 28 * 16) : 0);
        EXPECT_EQ (label.getHeight(), expectedHeight) << i;
        EXPECT_EQ (clear.getHeight(), expectedHeight) << i;
        // Holds for the rows without height too: they may not sit below the button's top edge.
        EXPECT_LE (label.getBottom(), clearAll.getY()) << i;
        if (i < 16)
        {
            EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (10, 10 + 28 * i, 298, 26)) << i;
            EXPECT_EQ (clear.getBounds(), juce::Rectangle<int> (314, 10 + 28 * i, 56, 26)) << i;
        }
    }
}

TEST (CcMappingsListContent, RowTexts)
{
    const std::vector<Mapping> list { cc (7, "masterGain"), oscAddress ("/game/pan", "generativePartPan"),
                                      cc (74, "noSuchParameter") };
    CcWindow window (&list);
    const auto nameOf = [&] (const juce::String& id)
    {
        // The first parameter is the fallback: an unknown ID gives its name, so pass IDs that
        // exist.
        auto* parameter = window.processor->getParameters()[0];
        for (auto* p : window.processor->getParameters())
            if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (p); withID != nullptr && withID->paramID == id)
                parameter = p;
        return parameter->getName (64);
    };
    const juce::String expected[] { "CC 7 - " + nameOf ("masterGain"), "/game/pan - " + nameOf ("generativePartPan"),
                                    "CC 74 - noSuchParameter" };
    EXPECT_EQ (window.labels(), juce::StringArray (expected, 3));
    // Were name and ID equal, the texts above could not tell a looked-up name from a bare ID.
    EXPECT_NE (nameOf ("masterGain"), "masterGain");
    auto& label = window.shown->find<juce::Label> ("row0");
    EXPECT_EQ (label.getFont().getHeight(), 13.0f);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colours::white);
}

// "Clear" on a parameter with two mappings drops both rows, once the click has returned;
// "Clear All" drops every row.
TEST (CcMappingsListContent, ClearButtons)
{
    // CC 7 and the OSC address share masterGain, so clearing one must take the other along and
    // leave CC 10.
    const std::vector<Mapping> list { cc (7, "masterGain"), cc (10, "generativePartPan"), oscAddress ("/game/volume", "masterGain") };
    CcWindow window (&list);
    ASSERT_EQ (window.content().getNumRows(), 3);

    // The row is looked up by its text, so no order of the list is assumed; the space after the 7
    // keeps CC 70 to 79 out.
    int gainRow = -1;
    for (int i = 0; i < 3; ++i)
        if (window.labels()[i].startsWith ("CC 7 "))
            gainRow = i;
    ASSERT_GE (gainRow, 0);
    // This pointer turns null when the button is deleted, which is how the test sees that the old
    // row is gone.
    juce::Component::SafePointer<juce::Button> clear (
        &window.shown->find<juce::Button> (("clear" + juce::String (gainRow)).toRawUTF8()));
    // triggerClick() posts the click, hence one pump for it and another for the rebuild that the
    // click posts in turn. After the first, the mappings are already down to 1.
    clear->triggerClick();
    pumpPending(); // the click
    EXPECT_EQ (window.processor->getExternalControlMappings().getMappings().size(), 1u);
    pumpPending(); // the posted rebuild
    EXPECT_EQ (clear, nullptr);
    ASSERT_EQ (window.content().getNumRows(), 1);
    EXPECT_TRUE (window.labels()[0].startsWith ("CC 10 - ")) << window.labels()[0];

    // Here a single pump has to cover both the click and the emptied rows.
    window.shown->find<juce::Button> ("clearAllButton").triggerClick();
    pumpPending();
    EXPECT_EQ (window.content().getNumRows(), 0);
    EXPECT_TRUE (window.processor->getExternalControlMappings().getMappings().empty());
}

// Closed with its rebuild still posted, the list runs nothing later.
TEST (CcMappingsListContent, APostedRebuildAfterTheListIsGoneDoesNothing)
{
    CcWindow window;
    window.shown->find<juce::Button> ("clear0").triggerClick();
    pumpPending(); // the click, which posts the rebuild
    // The content is deleted with the rebuild still queued. The next pump delivers what is left in
    // the queue, and the test passes by getting through that without a crash.
    window.shown = nullptr;
    pumpPending();
    SUCCEED();
}
