#pragma once

#include "editor/EditorTestSupport.h"
#include "editor/RecordingDialogSeam.h"
#include "editor/instruments/AutoMapImportFlow.h"
#include "editor/instruments/AutoMapPitchSourceOptionsComponent.h"
#include "editor/instruments/InstrumentMenus.h"
#include "editor/tools/ModelessToolWindow.h"
#include "InstrumentTestSupport.h"
#include "MenuText.h"
#include "ui/widgets/SmallDisplays.h"

#include <cmath>

// The whole window over a library of the test's own, its dialogs recorded by the seam, with ways
// to run a real Auto-Map of a folder of sox tones through it.
namespace AutoMapTest
{
inline juce::String hz (int note) { return juce::String (440.0 * std::pow (2.0, (note - 69) / 12.0), 3); }

// A 0.3 s sine at the note's pitch, made by sox (`level` 0..1 sets its volume).
inline juce::File tone (const juce::File& folder, const juce::String& name, int note, int rate = 44100, int bits = 16,
                        double level = 0.5)
{
    const auto file = folder.getChildFile (name);
    file.getParentDirectory().createDirectory();
    const auto result = TestSupport::runProcess ({ "sox", "-n", "-r", juce::String (rate), "-b", juce::String (bits), "-c", "1",
                                                   file.getFullPathName(), "synth", "0.3", "sine", hz (note), "vol",
                                                   juce::String (level) });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    return file;
}

struct Window
{
    // The library gets its root after the window's processor is made, so no starter instruments
    // are copied into it.
    InstrumentTest::ScratchLibrary library { false };
    TestSupport::RecordingDialogSeam seam;
    std::unique_ptr<VeskSamplerAudioProcessor> processor = ProcessorTest::withParts (2);
    std::unique_ptr<VeskSamplerAudioProcessorEditor> editor =
        std::make_unique<VeskSamplerAudioProcessorEditor> (*processor, seam);

    explicit Window (bool withLibrary = true)
    {
        AutoMapImportFlow::lastAutoMapFolder() = juce::File();
        VeskLibrary::waitForSeeding (false);
        if (withLibrary)
            library.setRoot();
    }

    ~Window()
    {
        closeEditor();
        processor = nullptr;
        VeskLibrary::waitForSeeding (false);
        InstrumentTest::pumpFor (50);
    }

    void closeEditor()
    {
        editor = nullptr;
        InstrumentTest::pumpFor (20);
    }

    template <typename T>
    std::vector<T*> every (std::function<bool (T&)> accept = {}) const
    {
        std::vector<T*> out;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* t = dynamic_cast<T*> (child); t != nullptr && (! accept || accept (*t)))
                    out.push_back (t);
                walk (*child);
            }
        };
        if (editor != nullptr)
            walk (*editor);
        return out;
    }

    juce::Button* buttonText (const juce::String& text) const
    {
        auto found = every<juce::Button> ([text] (juce::Button& b) { return b.getButtonText() == text; });
        return found.empty() ? nullptr : found.front();
    }

    // A click as the user makes it: the button's click runs on the message loop.
    static void click (juce::Button* button)
    {
        ASSERT_NE (button, nullptr);
        button->triggerClick();
        InstrumentTest::pumpFor (10);
    }
    void click (const juce::String& text) const { click (buttonText (text)); }

    ImportConfirmationBanner& banner() const { return *every<ImportConfirmationBanner>().front(); }

    // The italic status label of the part row.
    juce::Label& statusLabel() const
    {
        return *every<juce::Label> ([] (juce::Label& l)
        {
            return l.getFont().isItalic() && std::abs (l.getFont().getHeight() - 13.0f) < 0.01f;
        }).front();
    }

    // The open (visible) results window, or null.
    static juce::DialogWindow* resultsWindow()
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* w = dynamic_cast<ModelessToolWindow*> (juce::Desktop::getInstance().getComponent (i));
                w != nullptr && w->isVisible() && w->getName() == "Auto-Map Import Results")
                return w;
        return nullptr;
    }

    // A button of the results window's content, by its text.
    static juce::Button* resultsButton (const juce::String& text)
    {
        auto* window = resultsWindow();
        if (window == nullptr || window->getContentComponent() == nullptr)
            return nullptr;
        for (auto* child : window->getContentComponent()->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
                return b;
        return nullptr;
    }

    // The instrument menu's "Auto-Map a Folder of Samples...": true when a chooser opened.
    bool openChooser()
    {
        const auto choosers = seam.choosers.size();
        click (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb8"));
        seam.answerMenu (seam.menus.size() - 1, InstrumentMenuIds::autoMapFolder);
        return seam.choosers.size() > choosers;
    }

    AutoMapPitchSourceOptionsComponent* options()
    {
        return seam.choosers.empty() ? nullptr
                                     : dynamic_cast<AutoMapPitchSourceOptionsComponent*> (seam.lastChooser().request.previewComponent);
    }

    // Chooses the folder in the open chooser with these options and waits for the outcome.
    void choose (const juce::File& folder, int mappingId = 1, int pitchId = 1)
    {
        if (auto* o = options())
        {
            o->mappingBox.setSelectedId (mappingId, juce::sendNotificationSync);
            o->pitchSourceBox.setSelectedId (pitchId, juce::sendNotificationSync);
        }
        seam.answerChooser (seam.choosers.size() - 1, { folder });
        EXPECT_TRUE (InstrumentTest::pumpUntil ([this] { return ! statusLabel().getText().startsWith ("Auto-Mapping "); }))
            << "the Auto-Map never finished";
    }

    void autoMap (const juce::File& folder, int mappingId = 1, int pitchId = 1)
    {
        ASSERT_TRUE (openChooser());
        choose (folder, mappingId, pitchId);
    }

    // The alerts with this title, in the order shown.
    std::vector<TestSupport::RecordingDialogSeam::Alert*> alertsTitled (const juce::String& title)
    {
        std::vector<TestSupport::RecordingDialogSeam::Alert*> out;
        for (auto& a : seam.alerts)
            if (a.request.title == title)
                out.push_back (&a);
        return out;
    }

    size_t indexOf (const TestSupport::RecordingDialogSeam::Alert* alert) const
    {
        for (size_t i = 0; i < seam.alerts.size(); ++i)
            if (&seam.alerts[i] == alert)
                return i;
        return seam.alerts.size();
    }

    int channel() const { return processor->getSelectedPartChannel(); }
};
} // namespace AutoMapTest
