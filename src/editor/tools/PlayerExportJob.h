#pragma once

#include "engine/GenerativeTemplate.h"
#include "engine/PlayerPackage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Writes one package for the companion player on a worker thread while a modal progress window
// ("Exporting to VESK Player...", a bar, no buttons, deaf to Escape) shows how far it got. The job
// owns itself: it is made with new, launched, and deletes itself once onFinished has run on the
// message thread. It holds a copy of the template, never the processor or the editor.
//
// When the window's modal state ends while the package is written (a quit), the job asks the
// writer to stop, which removes its half-written file, and waits for it; the completion then
// hears cancelled. Jobs still running when the framework shuts down are stopped and waited for
// there, without their completion, so none outlives the program's code.
class PlayerExportJob : public juce::ThreadWithProgressWindow
{
public:
    PlayerExportJob (GenerativeTemplate snapshot, juce::StringArray instrumentNames, juce::File target);
    ~PlayerExportJob() override;

    // Set before the launch; runs once on the message thread, then the job is deleted.
    std::function<void (PlayerExportJob&, bool cancelled)> onFinished;

    // The writer's result, read once the job's thread has ended.
    bool isOk() const;
    juce::String getError() const;
    const juce::File& getTarget() const noexcept;

    // The writer's progress, 0..1, readable on any thread.
    double getProgress() const noexcept;

    // Jobs launched and not yet finished.
    static int runningJobs();

    void run() override;
    void threadComplete (bool cancelled) override;

private:
    // What the worker shares with the job's thread; the worker holds it as long as it runs.
    struct Shared
    {
        GenerativeTemplate snapshot;
        juce::StringArray instrumentNames;
        juce::File target;
        PackageWriting writing;
        bool ok = false;
        juce::String error;
        std::atomic<bool> done { false }; // set after ok and error
    };

    class Registry;
    friend class Registry;

    std::shared_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayerExportJob)
};
