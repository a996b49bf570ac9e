#pragma once

#include "TestSupport.h"
#include "editor/RecordingDialogSeam.h"
#include "editor/templates/TemplateFileFlow.h"
#include "editor/tools/ToolWindowTestSupport.h"
#include "engine/GenerativeTemplate.h"
#include "library/LibraryTestSupport.h"
#include "library/VeskLibrary.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace TemplateFlowTest
{
// A library of the test's own (the settings folder names a scratch root) with a Templates folder.
struct ScratchLibrary
{
    // The members below are initialised before this body runs, so the paths are ready. Creating
    // the Templates folder also creates the root above it, which exists by the time the setting
    // names it. Failures are recorded with EXPECT, since a fatal check can't be used in a
    // constructor.
    ScratchLibrary()
    {
        EXPECT_TRUE (templates.createDirectory());
        auto file = VeskLibrary::openSettings();
        file->setValue ("veskLibraryRoot", root.getFullPathName());
        EXPECT_TRUE (file->saveIfNeeded());
    }

    // A template file at the path (under Templates), with the parts, moods and states given.
    juce::File add (const juce::String& relativePath, int parts = 1, const juce::StringArray& moods = {},
                    const juce::StringArray& states = {}, double tempo = 120.0)
    {
        GenerativeTemplate t;
        // The template is named after its file: "Dawn/Dawn.vtp" gives "Dawn".
        t.name = juce::File (relativePath).getFileNameWithoutExtension();
        t.tempoBpm = tempo;
        t.parts.resize ((size_t) parts);
        // Channels count from 1, so two parts get channels 1 and 2.
        for (int i = 0; i < parts; ++i)
            t.parts[(size_t) i].midiChannel = i + 1;
        t.moods = moods;
        for (const auto& state : states)
        {
            // A state gets only a name; everything else in it keeps its default.
            TemplateState s;
            s.name = state;
            t.states.push_back (s);
        }
        const auto file = templates.getChildFile (relativePath);
        // A path such as "Dawn/Dawn.vtp" needs its own folder, which must exist before the save.
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        juce::String error;
        EXPECT_TRUE (t.saveToFile (file, error)) << error;
        return file;
    }

    // Keep this order: members are initialised from top to bottom, root is built from settings and
    // templates from root.
    LibraryTest::ScratchSettings settings;
    juce::File root = settings.scratch / "VESK";
    juce::File templates = root.getChildFile ("Templates");
};

// The window the flows serve, as far as they see it: it counts what they ask of it.
struct FakeHost : TemplateFlowHost
{
    juce::Component* dialogParent() override { return &window; }
    // Counts the request but answers from the stored settings, so a test gets true only while a
    // valid root is stored.
    bool requireVeskLibrary() override
    {
        ++libraryChecks;
        return VeskLibrary::hasValidRoot();
    }
    void updateWindowTitle() override { ++titleUpdates; }
    void updateTempoBlink() override { ++blinkUpdates; }
    void updateInstrumentStatusLabel() override { ++statusUpdates; }
    void setPartView (int view) override { partView = view; }
    void setGenerativeSection (int section) override { generativeSection = section; }
    void refreshTabButtons() override { ++tabRefreshes; }
    void clearMidiKeyTaken() override { midiKeyTaken = false; }
    void syncPlayStopButton() override { ++playButtonSyncs; }
    // One report becomes one entry, with its files joined, so two files reported together read
    // "a|b" and two separate reports give two entries.
    void reportSkippedAutoMapFiles (const juce::StringArray& files) override { skippedReports.add (files.joinIntoString ("|")); }
    // These four requests share one list, so a test can check their order as well as that they
    // came.
    void exportToVeskPlayer() override { calls.add ("export"); }
    void showLoudnessWindow() override { calls.add ("loudness"); }
    void showStatesDialog() override { calls.add ("states"); }
    void showCheckTemplateWindow() override { calls.add ("check"); }

    juce::Component window;
    int libraryChecks = 0, titleUpdates = 0, blinkUpdates = 0, statusUpdates = 0, tabRefreshes = 0, playButtonSyncs = 0;
    // -1 means that the flow has not set a view or section.
    int partView = -1, generativeSection = -1;
    // Starts true so that a call to clear it leaves a visible change.
    bool midiKeyTaken = true;
    juce::StringArray skippedReports, calls;
};

// A processor, the recording seam, the fake window and the flow, built in that order.
struct FlowFixture
{
    explicit FlowFixture (int parts = 1) : processor (ProcessorTest::withParts (parts)) {}

    std::unique_ptr<VeskSamplerAudioProcessor> processor;
    TestSupport::RecordingDialogSeam seam;
    FakeHost host;
    // Declared last because it is built from the three members above; it is also destroyed first,
    // while they still exist. A test may reset it earlier to play the closing of the window.
    std::unique_ptr<TemplateFileFlow> flow = std::make_unique<TemplateFileFlow> (*processor, host, seam);

    // The alert's texts as one line, for tables.
    static juce::String buttonsOf (const TestSupport::RecordingDialogSeam::Alert& alert)
    {
        // Each button becomes text=result in the order shown, for example "Yes=1, No=0", so a
        // wrong result code is caught along with a wrong caption.
        juce::StringArray texts;
        for (const auto& b : alert.request.buttons)
            texts.add (b.text + "=" + juce::String (b.result));
        return texts.joinIntoString (", ");
    }

    size_t openAlerts() const
    {
        // The seam keeps answered alerts in its list, so the list's size alone would count too
        // many.
        size_t open = 0;
        for (const auto& a : seam.alerts)
            open += a.answered ? 0 : 1;
        return open;
    }
};
} // namespace TemplateFlowTest

#include "common/ContainerCipher.h"

namespace TemplateFlowTest
{
// A saved template as the independent reader unlocks it; void when it can't.
inline juce::var readSaved (const juce::File& file)
{
    // The unlocked text lives in this folder and is deleted with it, so it has to be parsed before
    // the function returns.
    TestSupport::TempFolder temp;
    const auto keyBlock = ContainerCipher::key();
    // The group size of 0 gives the hex digits without spaces, so the key stays one unbroken
    // argument.
    const auto key = juce::String::toHexString (keyBlock.getData(), (int) keyBlock.getSize(), 0);
    const auto text = temp / "unlocked.json";
    const auto run = TestSupport::runPythonTool ("vtp_cipher.py", { "unlock", key, file.getFullPathName(), text.getFullPathName() });
    // A failed unlock isn't reported as a test failure here; the caller sees it as a void value.
    if (run.exitCode != 0)
        return {};
    return juce::JSON::parse (text.loadFileAsString());
}

// Anything but an array gives an empty string, so a missing list and an empty one look the same;
// [1, 2] gives "1,2".
inline juce::String joinedArray (const juce::var& value)
{
    juce::StringArray items;
    if (const auto* a = value.getArray())
        for (const auto& v : *a)
            items.add (v.toString());
    return items.joinIntoString (",");
}

// The names of the states a saved template holds.
inline juce::String savedStates (const juce::var& json)
{
    juce::StringArray names;
    // A void template or one without states gives an empty string. A state without a name still
    // takes its place as an empty item.
    if (const auto* a = json.getProperty ("states", {}).getArray())
        for (const auto& s : *a)
            names.add (s.getProperty ("name", {}).toString());
    return names.joinIntoString (",");
}
} // namespace TemplateFlowTest
