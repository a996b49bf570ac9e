#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>

using namespace ProcessorTest;

// Blocks render on an audio thread while this thread, as the editor or external control would,
// flips mutes and solos, moves the parameters that the block writes into the template, commits an
// edit, takes the state chunk and reads what the audio thread publishes. Under ThreadSanitizer
// this shows every one of those values shared without a race; in any build, the readings must
// be whole values and the flags must reach the block.
TEST (CrossThread, BlocksRenderWhileAnotherThreadFlipsMutesAndSolosAndReadsThePublishedValues)
{
    constexpr int parts = 4;
    constexpr int soloed = 2, muted = 1;
    const auto volume = (int) AutomationTarget::Volume;

    auto p = withParts (parts);
    auto& engine = p->getEngine();
    {
        const VeskSamplerAudioProcessor::EngineEditScope scope (*p);
        AutomationLane lane;
        lane.mode = AutomationLane::loop;
        lane.points = { { 0.0f, 0.2f }, { 1.0f, 0.8f } };
        engine.setAutomationLane (0, volume, lane);
    }
    const auto laneLow = AutomationLane::fromNormalised (volume, 0.2f);
    const auto laneHigh = AutomationLane::fromNormalised (volume, 0.8f);
    p->setPlaying (true);

    std::atomic<bool> counting { false };
    std::array<std::atomic<int>, 17> noteOnsByChannel {};
    std::atomic<int> noteOnsBeforeCounting { 0 };
    FakeAudioThread audio (*p, 512, [&] (const juce::MidiBuffer& midi)
    {
        for (const auto m : midi)
        {
            const auto& message = m.getMessage();
            if (! message.isNoteOn())
                continue;
            if (counting.load())
                ++noteOnsByChannel[(size_t) message.getChannel()];
            else
                ++noteOnsBeforeCounting;
        }
    });

    juce::Random random (18);
    juce::int64 lastPosition = 0;
    bool positionWentBack = false;
    int laneReadings = 0;
    juce::MemoryBlock chunk;

    for (int round = 0; round < 200; ++round)
    {
        engine.partMuted[(size_t) random.nextInt (parts)] = random.nextBool();
        engine.partSoloed[(size_t) random.nextInt (parts)] = random.nextBool();
        setPlain (*p, ParamIds::tempo, (float) (60 + random.nextInt (120)));
        setPlain (*p, ParamIds::keyRoot, (float) random.nextInt (12));
        setPlain (*p, ParamIds::meter, (float) random.nextInt (7));

        const auto position = engine.playPosition();
        positionWentBack = positionWentBack || position < lastPosition;
        lastPosition = position;
        EXPECT_GE (engine.playBlockStart(), 0);
        EXPECT_GE (p->getCurrentMeasure(), 1.0);

        const auto key = engine.currentKey(), mode = engine.currentMode();
        EXPECT_TRUE (key >= 0 && key <= 11 && mode == 0) << key << " " << mode;
        const auto tempo = engine.currentTempo();
        EXPECT_TRUE (tempo >= 20.0 && tempo <= 300.0) << tempo;
        EXPECT_GE (engine.currentMeterNumerator(), 2);
        const auto denominator = engine.currentMeterDenominator();
        EXPECT_TRUE (denominator == 4 || denominator == 8) << denominator;

        float value = 0.0f;
        if (engine.laneValue (0, volume, value))
        {
            ++laneReadings;
            EXPECT_TRUE (value >= laneLow - 1.0e-3f && value <= laneHigh + 1.0e-3f) << value;
        }

        if (round % 25 == 0)
            p->getStateInformation (chunk);
        if (round % 40 == 0)
            p->commitEdit();

        audio.waitForBlocks (1);
    }

    // The last flags and parameters: one part soloed, one muted, 3/4 at 100 BPM in E.
    for (int i = 0; i < parts; ++i)
    {
        engine.partMuted[(size_t) i] = i == muted;
        engine.partSoloed[(size_t) i] = i == soloed;
    }
    setPlain (*p, ParamIds::tempo, 100.0f);
    setPlain (*p, ParamIds::keyRoot, 4.0f);
    setPlain (*p, ParamIds::meter, 1.0f);
    audio.waitForBlocks (2);
    counting = true;
    p->getStateInformation (chunk);
    audio.waitForBlocks (400); // over 4 seconds of music
    counting = false;
    audio.join();

    EXPECT_FALSE (positionWentBack);
    EXPECT_GT (laneReadings, 0);
    EXPECT_GT (noteOnsBeforeCounting.load(), 0) << "nothing played, so the flags were never read";
    EXPECT_EQ (engine.currentTempo(), 100.0);
    EXPECT_EQ (engine.currentKey(), 4);
    EXPECT_EQ (engine.currentMeterNumerator(), 3);
    EXPECT_EQ (engine.currentMeterDenominator(), 4);

    // Only the soloed part sounds once the block has seen the flags.
    EXPECT_GT (noteOnsByChannel[(size_t) soloed + 1].load(), 0);
    for (int channel = 1; channel <= 16; ++channel)
        if (channel != soloed + 1)
            EXPECT_EQ (noteOnsByChannel[(size_t) channel].load(), 0) << "channel " << channel;

    // The state chunk taken while blocks ran holds the flags this thread set.
    VeskSamplerAudioProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    for (int i = 0; i < parts; ++i)
    {
        EXPECT_EQ ((bool) restored.getEngine().partMuted[(size_t) i], i == muted) << i;
        EXPECT_EQ ((bool) restored.getEngine().partSoloed[(size_t) i], i == soloed) << i;
    }
}

// Host state restores, one template after another, while blocks run as the wrapper runs them:
// the template load and the part changes happen inside the edit scope, so no block sees a
// template half replaced (ThreadSanitizer shows any access outside it).
TEST (CrossThread, RestoresReplaceTheTemplateWhileBlocksRun)
{
    std::vector<juce::MemoryBlock> chunks;
    for (const int parts : { 2, 5 })
    {
        auto saving = withParts (parts);
        saving->getEngine().setTemplateName ("Parts " + juce::String (parts));
        saving->getEngine().partSoloed[1] = true;
        saving->setPlaying (true);
        chunks.emplace_back();
        saving->getStateInformation (chunks.back());
    }

    auto p = withParts (1);
    p->setPlaying (true);
    FakeAudioThread audio (*p);
    audio.waitForBlocks (2);
    for (int round = 0; round < 20; ++round)
    {
        const auto& chunk = chunks[(size_t) round % 2];
        p->setStateInformation (chunk.getData(), (int) chunk.getSize());
        audio.waitForBlocks (3);
    }
    audio.join();

    EXPECT_EQ (p->getTemplateName(), "Parts 5");
    EXPECT_EQ (p->getEngine().tmpl->parts.size(), 5u);
    EXPECT_TRUE (p->getEngine().partSoloed[1]);
    EXPECT_GT (audio.blocks.load(), 60);
}
