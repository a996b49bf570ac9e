/*
 * Lets OSC command code run against real parameters and a real generative engine while the rest of
 * an instance is faked. A test builds a StandIn, sets its public fields to arrange a situation,
 * hands it to the code under test as an OscCommandTarget and reads the fields back afterwards.
 * Preloads do not finish by themselves: they stay in flight until the test calls finishPreload.
 * The free functions at the end build messages and arguments directly, with no socket or encoder.
 */
#pragma once

#include "BareProcessor.h"
#include "control/OscCommandTarget.h"
#include "control/OscCommands.h"
#include "engine/GenerativeEngine.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace OscCommandsTest
{
// Holds the program's host parameters and nothing else.
struct ParameterHost : TestSupport::BareProcessor
{
};

// The commands' view of an instance: real parameters and a real engine with `parts` stock parts,
// and a transport, states, templates, preloads and replies that only record what they were told.
struct StandIn : OscCommandTarget
{
    explicit StandIn (int parts = 3)
        : parameters (host, nullptr, "VeskSamplerParameters", VeskSamplerAudioProcessor::createParameterLayout())
    {
        GenerativeTemplate t;
        t.parts.resize ((size_t) parts);
        engine.tmpl = t;
    }

    GenerativeEngine& getEngine() override { return engine; }
    // Runs the edit at once and counts it. Changes made through getEngine() are not counted, so
    // edits == 0 shows only that nothing came this way.
    void editEngine (const std::function<void (GenerativeEngine&)>& edit) override
    {
        ++edits;
        edit (engine);
    }
    juce::RangedAudioParameter* findParameter (const juce::String& id) override { return parameters.getParameter (id); }
    void setPlaying (bool shouldPlay) override { playing = shouldPlay; }
    bool isPlaying() const override { return playing; }
    void startAtMeasure (int measure) override
    {
        startedAt.push_back (measure);
        playing = true;
    }
    void setKey (int root, int mode) override
    {
        keyRoot = root;
        keyMode = mode;
    }
    int getSelectedPartIndex() const override { return selected; }
    bool isMasterFxEditing() const override { return masterFx; }
    void setMasterReverbFreeze (bool frozen) override { masterFrozen = frozen; }

    // An empty string means success; other text is the reason for refusal, and a refused name is
    // not added to recalled.
    juce::String recallState (const juce::String& name, double fadeSeconds) override
    {
        if (! states.count (name))
            return "no state named \"" + name + "\" in this template";
        recalled.push_back ({ name, fadeSeconds });
        return {};
    }
    juce::File getTemplatesFolder() override { return templatesFolder; }
    bool loadTemplate (const juce::File& file, juce::String& error) override
    {
        // Recorded before the content is looked at, so loaded also holds files that were refused.
        loaded.push_back (file);
        if (file.loadFileAsString().startsWith ("{"))
            return true;
        error = "not a template: " + file.getFileName();
        return false;
    }
    juce::String preloadTemplate (const juce::File& file, std::function<void (float)> onProgress,
                                  std::function<void()> onDone) override
    {
        if (refusePreloads.isNotEmpty())
            return refusePreloads;
        preloadsInFlight.insert (file.getFullPathName());
        // A second preload of the same file adds another waiter to the same key, so one finish
        // serves both.
        waiters[file.getFullPathName()].push_back ({ std::move (onProgress), std::move (onDone) });
        return {};
    }
    // False means that done will not be called, because no preload of this file is running or it
    // was cancelled.
    bool waitForPreload (const juce::File& file, std::function<void()> done) override
    {
        const auto key = file.getFullPathName();
        if (preloadsInFlight.count (key) == 0 || cancelled.count (key) > 0)
            return false;
        waiters[key].push_back ({ {}, std::move (done) });
        return true;
    }
    void forgetPreloadedTemplate (const juce::File& file) override { forgotten.push_back (file); }
    void forgetAllPreloadedTemplates() override
    {
        // Cancelled preloads stay in flight until finishPreload, which then drops their waiters.
        cancelled.insert (preloadsInFlight.begin(), preloadsInFlight.end());
        ++forgetAll;
    }
    bool sendOscReply (const juce::String& ip, const juce::String& address, const std::vector<osc::Argument>& arguments) override
    {
        auto text = ip + " " + address;
        // Numbers get two decimals, so 3 is recorded as "3.00".
        for (const auto& a : arguments)
            text << " " << (a.type == 's' ? a.text : juce::String (a.number, 2));
        replies.add (text);
        return true;
    }
    void reportOscProblem (const juce::String& problem) override { problems.add (problem); }
    // The pointer has an empty owner: it neither deletes the StandIn nor keeps it alive, so the
    // StandIn must outlive whatever holds the pointer.
    std::shared_ptr<OscCommandTarget> retain() override { return { std::shared_ptr<void>(), this }; }

    // Reports progress to the running preload's waiters, or finishes it: its waiters run unless it
    // was cancelled, as the instance's preloads do.
    void progress (const juce::File& file, float fraction)
    {
        for (auto& w : waiters[file.getFullPathName()])
            if (w.first)
                w.first (fraction);
    }
    void finishPreload (const juce::File& file)
    {
        const auto key = file.getFullPathName();
        preloadsInFlight.erase (key);
        // The waiters are moved out before one runs, so a callback may preload the same file again
        // without disturbing the loop below.
        auto list = std::move (waiters[key]);
        waiters.erase (key);
        if (cancelled.erase (key) > 0)
            return;
        for (auto& w : list)
            if (w.second)
                w.second();
    }

    // The value in the parameter's own range, so a tempo of 90 reads as 90 and not as a fraction.
    // The ID must exist, since the pointer is not checked.
    float plain (const juce::String& id) const { return parameters.getRawParameterValue (id)->load(); }
    GenerativePart& part (int index) { return engine.tmpl->parts[(size_t) index]; }

    // Must stay declared before parameters, which is constructed with a reference to it and is
    // destroyed first.
    ParameterHost host;
    juce::AudioProcessorValueTreeState parameters;
    GenerativeEngine engine;
    bool playing = false;
    std::vector<int> startedAt;
    int keyRoot = -1, keyMode = -1;
    int selected = 0;
    bool masterFx = false;
    bool masterFrozen = false;
    int edits = 0;

    std::set<juce::String> states;
    std::vector<std::pair<juce::String, double>> recalled;
    juce::File templatesFolder;
    std::vector<juce::File> loaded, forgotten;
    juce::String refusePreloads;
    std::set<juce::String> preloadsInFlight, cancelled;
    std::map<juce::String, std::vector<std::pair<std::function<void (float)>, std::function<void()>>>> waiters;
    int forgetAll = 0;
    juce::StringArray replies, problems;
};

inline osc::Argument intArg (int v)
{
    osc::Argument a;
    a.type = 'i';
    a.number = v;
    return a;
}

// Takes any type tag, so tests can also build arguments that a reader has to refuse.
inline osc::Argument tagged (char tag, double number = 0.0)
{
    osc::Argument a;
    a.type = tag;
    a.number = number;
    return a;
}

inline osc::Argument doubleArg (double v) { return tagged ('d', v); }

inline osc::Message message (const juce::String& address, std::vector<osc::Argument> arguments = {})
{
    return { address, std::move (arguments), {} };
}
} // namespace OscCommandsTest
