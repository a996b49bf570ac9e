// The drum chooser on a real processor: what it lists for the demo kit, a nameless kit and no kit,
// how rows are marked and chosen, what a choice does to the lanes and the undo history, its layout,
// and the lanes it was opened for changing under it.

#include "editor/rules/DrumCallOutTestHost.h"
#include "sampler/Instrument.h"

#include <gtest/gtest.h>

using namespace DrumCallOutTest;

namespace
{
// A view of an open chooser through its components. The pointers are not owned and hold only while
// the box is open, so a new one is made after each openChooser.
struct Chooser
{
    juce::Component* content = nullptr;
    juce::ListBox* list = nullptr;

    // The list is looked up inside content, which works because content is declared, and so
    // initialised, first.
    explicit Chooser (juce::CallOutBox* box)
        : content (contentOf (box)), list (childOf<juce::ListBox> (content)) {}

    // -1 tells a missing list from an empty one, and makes the loops over the rows run zero times.
    int rows() const { return list != nullptr ? list->getModel()->getNumRows() : -1; }
    juce::String text (int row) const { return list->getModel()->getNameForRow (row); }

    juce::StringArray texts() const
    {
        juce::StringArray out;
        for (int r = 0; r < rows(); ++r)
            out.add (text (r));
        return out;
    }

    int rowOf (const juce::String& name) const
    {
        // The mark is cut off before comparing, so "Kick  (this drum)" is found as "Kick"; a row
        // without a mark is compared whole.
        for (int r = 0; r < rows(); ++r)
            if (text (r).upToFirstOccurrenceOf ("  (", false, false) == name)
                return r;
        return -1;
    }

    // A left click on a row, as the list's row component gets it.
    void click (int row) const { clickRow (*list, row); }

    // The action button is found by position because its text changes between "Add" and "Replace".
    juce::Button* action() const { return childOf<juce::Button> (content, 0); }
    juce::Button* close() const { return buttonOf (content, "Close"); }

    // The highest alpha the row's text is painted with on a transparent image.
    int textAlpha (int row) const
    {
        // The image starts fully transparent and the row is painted as not selected. The maximum
        // is taken because the soft edges of the glyphs have lower alpha than their insides: 255
        // means full strength, 115 a dimmed row.
        juce::Image image (juce::Image::ARGB, 250, 22, true);
        {
            // The graphics context ends with this block, before the pixels are read.
            juce::Graphics g (image);
            list->getModel()->paintListBoxItem (row, g, 250, 22, false);
        }
        int alpha = 0;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 250; ++x)
                alpha = std::max (alpha, (int) image.getPixelAt (x, y).getAlpha());
        return alpha;
    }

    // Clicks a drum and the action button.
    void choose (const juce::String& name) const
    {
        click (rowOf (name));
        action()->triggerClick();
        settle();
    }
};

// Installs a kit of one named sound on a key on the channel.
void installNamedSound (VeskSamplerAudioProcessor& p, int channel, int key, const juce::String& name, const juce::File& wav)
{
    {
        // A tenth of a second of tone at 48 kHz. The block ends the writer's life, which completes
        // the file before the kit that refers to it is installed.
        juce::AudioBuffer<float> tone (1, 4800);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (wav), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples());
    }
    auto kit = std::make_unique<Instrument>();
    kit->name = "Far Kit";
    Zone zone;
    zone.sampleFile = wav;
    // Root, low and high note are the same, so the zone names one key and no neighbour.
    zone.rootNote = zone.loNote = zone.hiNote = key;
    zone.name = name;
    kit->zones.push_back (zone);
    const VeskSamplerAudioProcessor::EngineEditScope scope (p);
    ASSERT_TRUE (p.getSampler().installInstrument (channel, std::move (kit)));
    // Checks the setup itself: without the name in place the chooser would list short names for
    // the wrong reason.
    ASSERT_EQ (p.soundNameForKey (channel, key), name);
}

juce::StringArray shortNames()
{
    // The plain names in key order, which is the whole list when no row carries a mark.
    juce::StringArray out;
    for (auto* name : vesk::rules::drumKeyNames)
        out.add (name);
    return out;
}
} // namespace

TEST (DrumChooser, TheDemoKitListsItsNamedDrumsMarkedAsThePatternUsesThem)
{
    DemoDrums demo;
    ASSERT_TRUE (demo.selected);
    // The marks and row numbers below depend on this pattern.
    ASSERT_EQ (demo.keys(), (std::vector<int> { 36, 38, 42 }));

    demo.host.openChooser (-1);
    ASSERT_EQ (boxesOnDesktop().size(), 1u);
    const Chooser add (boxesOnDesktop().front());
    EXPECT_EQ (add.texts().joinIntoString ("|"), "Kick  (in the pattern)|Snare  (in the pattern)|Closed Hat  (in the pattern)");
    EXPECT_EQ (add.action()->getButtonText(), "Add");
    // Nothing is selected when the box opens, so there is nothing to add yet.
    EXPECT_FALSE (add.action()->isEnabled());
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ (add.textAlpha (row), 115) << row;
    demo.host.closeBoxes();

    // Without the snare's lane, the snare can be chosen; replacing the kick marks the kick as its own.
    auto lanes = demo.lanes();
    // Index 1 is key 38, so 36 and 42 remain and the snare becomes free.
    lanes.erase (lanes.begin() + 1);
    demo.setLanes (lanes);
    demo.host.openChooser (0);
    const Chooser replace (demo.host.chooser.getComponent());
    EXPECT_EQ (replace.texts().joinIntoString ("|"), "Kick  (this drum)|Snare|Closed Hat  (in the pattern)");
    EXPECT_EQ (replace.action()->getButtonText(), "Replace");
    EXPECT_EQ (replace.textAlpha (0), 115);
    // Only the free drum is painted at full strength; the lane's own drum is dimmed like one used
    // by another lane.
    EXPECT_EQ (replace.textAlpha (1), 255);

    struct Click
    {
        const char* drum;
        bool enables;
    };
    // A taken drum can still be selected but switches the button off. The snare comes twice, the
    // second time to show that the button recovers after two refused rows.
    for (const auto& c : { Click { "Snare", true }, Click { "Kick", false }, Click { "Closed Hat", false }, Click { "Snare", true } })
    {
        replace.click (replace.rowOf (c.drum));
        EXPECT_EQ (replace.list->getSelectedRow(), replace.rowOf (c.drum));
        EXPECT_EQ (replace.action()->isEnabled(), c.enables) << c.drum;
    }
}

TEST (DrumChooser, AKitWithoutNamesInTheDrumKeysListsEveryDrumKeyByItsShortName)
{
    struct Case
    {
        const char* what;
        int namedKey; // 0: no kit on the channel
    };
    // Keys 34 and 90 lie on either side of the offered range, so a name there must not count as a
    // named drum.
    for (const auto& c : { Case { "no kit", 0 }, Case { "a kit named only on key 90", 90 }, Case { "a kit named only on key 34", 34 } })
    {
        SCOPED_TRACE (c.what);
        BareDrums bare;
        ASSERT_TRUE (bare.selected);
        TestSupport::TempFolder dir;
        if (c.namedKey > 0)
            installNamedSound (*bare.processor, bare.channel(), c.namedKey, "Far", dir / "far.wav");

        // Without lanes no row is marked, so the texts can be compared with the bare short names.
        bare.setLanes ({});
        bare.host.openChooser (-1);
        const Chooser chooser (bare.host.chooser.getComponent());
        EXPECT_EQ (chooser.texts(), shortNames());
        EXPECT_EQ (chooser.rowOf ("Kick"), 1);
        EXPECT_EQ (chooser.rowOf ("Bell Tree"), 49);
    }
}

TEST (DrumChooser, AReplaceShowsItsOwnDrumInView)
{
    struct Case
    {
        int key;
        const char* expectedMark;
    };
    // A key outside the offered ones leaves every row unmarked.
    for (const auto& c : { Case { 81, "Triangle Open  (this drum)" }, Case { 90, "" } })
    {
        BareDrums bare;
        DrumLane lane;
        lane.key = c.key;
        bare.setLanes ({ lane });
        bare.host.openChooser (0);
        const Chooser chooser (bare.host.chooser.getComponent());
        // With all 50 rows listed, a row number is the key's distance from the first drum key.
        ASSERT_EQ (chooser.rows(), 50);
        const auto row = c.key - vesk::rules::firstNamedDrumKey;
        if (*c.expectedMark != 0)
        {
            EXPECT_EQ (chooser.text (row), c.expectedMark);
            const auto view = chooser.list->getViewport()->getViewArea();
            // Rows are 22 px high and the view area is in the list's own coordinates, so row 46
            // would span y 1012 to 1034. One pixel of width is enough, since only the vertical
            // scroll matters.
            EXPECT_TRUE (view.contains (juce::Rectangle<int> (0, row * 22, 1, 22))) << view.toString();
        }
        else
        {
            EXPECT_EQ (chooser.texts(), shortNames());
        }
    }
}

TEST (DrumChooser, AKitWhoseDrumsAreAllInThePatternOffersNothingToChoose)
{
    DemoDrums demo;
    demo.host.openChooser (-1);
    const Chooser chooser (demo.host.chooser.getComponent());
    for (int row = 0; row < chooser.rows(); ++row)
    {
        chooser.click (row);
        EXPECT_FALSE (chooser.action()->isEnabled()) << row;
    }
    // The button is also triggered while disabled, so the unchanged keys show that the click has
    // no effect, beyond the button merely looking disabled.
    chooser.action()->triggerClick();
    settle();
    EXPECT_EQ (demo.keys(), (std::vector<int> { 36, 38, 42 }));
    demo.host.closeBoxes();
}
