#include "editor/product/MeterCheck.h"
#include "editor/product/MeterCheckFlow.h"

#include "editor/RecordingDialogSeam.h"
#include "editor/tools/ToolWindowTestSupport.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
KeyScaleChange changeAt (int measure, double beat)
{
    KeyScaleChange change;
    KeyScaleChange::init (change);
    change.measure = measure;
    change.beat = beat;
    return change;
}

const char* meterText (int id) { return meterChoices()[(size_t) id - 1].text; }

// A processor with one part, and the editor's meter list as the editor builds it: attached to
// "generativeMeter", its change callback running the check.
struct MeterFixture : MeterCheckFlow::Host
{
    explicit MeterFixture (std::vector<KeyScaleChange> changes) : processor (ProcessorTest::withParts (1))
    {
        processor->getEngine().tmpl->keyScaleChanges = std::move (changes);
        for (const auto& choice : meterChoices())
            box.addItem (choice.text, choice.id);
        attachment = std::make_unique<juce::ComboBoxParameterAttachment> (*processor->parameters.getParameter ("generativeMeter"), box);
        flow = std::make_unique<MeterCheckFlow> (seam, *processor, *this);
        box.onChange = [this] { flow->checkMeterChange(); };
    }

    ~MeterFixture() override
    {
        flow = nullptr;
        attachment = nullptr;
    }

    int getSelectedMeterId() override { return box.getSelectedId(); }
    void selectMeterIdQuietly (int id) override { box.setSelectedId (id, juce::dontSendNotification); }
    juce::Component* getWarningParent() override { return &window; }

    // The user picks a meter from the list.
    void choose (int id) { box.setSelectedId (id, juce::sendNotificationSync); }

    int parameterId() const { return juce::roundToInt (ProcessorTest::plain (*processor, "generativeMeter")) + 1; }

    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    TestSupport::RecordingDialogSeam seam;
    juce::Component window;
    juce::ComboBox box;
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;
    std::unique_ptr<MeterCheckFlow> flow;
};
} // namespace

TEST (MeterCheck, WholeBeatsOfEachMeter)
{
    const int beats[] { 2, 3, 4, 2, 3, 3, 4 };
    for (int id = 1; id <= 7; ++id)
        EXPECT_EQ (wholeBeatsPerMeasure (id), beats[id - 1]) << meterText (id);
    for (const auto id : { 0, 8, -1 })
        EXPECT_EQ (wholeBeatsPerMeasure (id), 0);

    EXPECT_EQ (meterIdFor (6, 8), 5);
    EXPECT_EQ (meterIdFor (9, 8), 7);
    EXPECT_EQ (meterIdFor (12, 8), 3);   // not in the list: 4/4
}

// Which meters a key/scale schedule lets the user pick.
TEST (MeterCheck, ConflictTable)
{
    struct Case { const char* name; std::vector<KeyScaleChange> changes; std::vector<int> refused; };
    const Case cases[] {
        { "beat 4 of measure 5", { changeAt (5, 4.0) }, { 1, 2, 4, 5, 6 } },
        { "beat 3.5", { changeAt (2, 3.5) }, { 1, 2, 4, 5, 6 } },
        { "exactly beat 3", { changeAt (2, 3.0) }, { 1, 4 } },
        { "beat 2", { changeAt (9, 2.0) }, {} },
        { "no changes", {}, {} },
        { "first fitting, a later one not", { changeAt (1, 1.0), changeAt (3, 4.5) }, { 1, 2, 3, 4, 5, 6, 7 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (int id = 1; id <= 7; ++id)
        {
            const auto refused = std::find (c.refused.begin(), c.refused.end(), id) != c.refused.end();
            EXPECT_EQ (findMeterConflict (id, c.changes).has_value(), refused) << meterText (id);
        }
        EXPECT_FALSE (findMeterConflict (0, c.changes).has_value());
        EXPECT_FALSE (findMeterConflict (8, c.changes).has_value());
    }
    // The conflict reported is the first in stored order.
    const auto conflict = findMeterConflict (1, { changeAt (7, 3.0), changeAt (2, 4.0) });
    ASSERT_TRUE (conflict.has_value());
    EXPECT_EQ (conflict->measure, 7);
}

// Through the list: refused meters put the list and the parameter back with one warning;
// accepted ones stand.
TEST (MeterCheckFlow, RefusedMeterGoesBackWithOneWarning)
{
    struct Case { int chosen; bool accepted; };
    for (const auto& c : { Case { 2, false }, Case { 5, false }, Case { 4, false }, Case { 3, true }, Case { 7, true } })
    {
        SCOPED_TRACE (meterText (c.chosen));
        MeterFixture f ({ changeAt (5, 4.0) });
        const auto start = c.chosen == 7 ? 3 : 7;   // 9/8 or 4/4, which fit
        f.choose (start);
        ASSERT_EQ (f.flow->getLastAcceptedMeterId(), start);
        ASSERT_TRUE (f.seam.alerts.empty());

        f.choose (c.chosen);
        const auto expected = c.accepted ? c.chosen : start;
        EXPECT_EQ (f.box.getSelectedId(), expected);
        EXPECT_EQ (f.parameterId(), expected);
        EXPECT_EQ (f.flow->getLastAcceptedMeterId(), expected);
        ASSERT_EQ (f.seam.alerts.size(), c.accepted ? 0u : 1u);
        if (! c.accepted)
        {
            const auto& alert = f.seam.lastAlert().request;
            EXPECT_EQ (alert.title, "Can't change the meter");
            EXPECT_EQ (alert.icon, juce::MessageBoxIconType::WarningIcon);
            EXPECT_TRUE (alert.message.startsWith (juce::String (meterText (c.chosen)) + " doesn't have as many beats"));
            EXPECT_EQ (alert.message, meterRefusedMessage (c.chosen));
            ASSERT_EQ (alert.buttons.size(), 1u);
            EXPECT_EQ (alert.buttons[0].text, "OK");
            EXPECT_EQ (alert.associatedComponent, &f.window);
        }
    }

    // With no changes every meter is taken.
    MeterFixture free ({});
    for (int id = 1; id <= 7; ++id)
    {
        free.choose (id);
        EXPECT_EQ (free.parameterId(), id);
    }
    EXPECT_TRUE (free.seam.alerts.empty());
}

// The audio thread copies the parameter into the template every block, so the template may hold the
// refused meter already when the check runs: the list goes back to the last meter it accepted.
TEST (MeterCheckFlow, RestoresTheLastAcceptedMeterNotTheTemplates)
{
    MeterFixture f ({ changeAt (5, 4.0) });
    f.choose (7);   // 9/8
    auto& tmpl = *f.processor->getEngine().tmpl;
    tmpl.meterNumerator = 3;   // as if a block had already applied a refused 3/4
    tmpl.meterDenominator = 4;
    f.choose (2);
    EXPECT_EQ (f.box.getSelectedId(), 7);
    EXPECT_EQ (f.parameterId(), 7);
}

// A host moving the parameter from its own thread moves the list (and what it accepted); a refusal
// afterwards returns to the host's meter.
TEST (MeterCheckFlow, HostSetMeterMovesTheListAndIsRemembered)
{
    MeterFixture f ({ changeAt (5, 4.0) });
    f.choose (3);   // 4/4
    std::thread host ([&f] { ProcessorTest::setPlain (*f.processor, "generativeMeter", 6.0f); });   // 9/8
    host.join();
    for (int i = 0; i < 100 && f.box.getSelectedId() != 7; ++i)
        ToolWindowTest::pumpFor (5);
    EXPECT_EQ (f.box.getSelectedId(), 7);
    EXPECT_EQ (f.flow->getLastAcceptedMeterId(), 7);
    EXPECT_TRUE (f.seam.alerts.empty());

    f.choose (1);
    EXPECT_EQ (f.box.getSelectedId(), 7);
    EXPECT_EQ (f.parameterId(), 7);
    EXPECT_EQ (f.seam.alerts.size(), 1u);
}

// The editor closes a warning still open when it goes.
TEST (MeterCheckFlow, CloseAllDismissesTheWarning)
{
    MeterFixture f ({ changeAt (1, 4.0) });
    f.choose (2);
    ASSERT_EQ (f.seam.alerts.size(), 1u);
    f.flow->closeAll();
    EXPECT_TRUE (f.seam.lastAlert().dismissed);
    EXPECT_EQ (f.seam.lastAlert().window, nullptr);
}
