/*
 * Runs the package writer on a plain worker thread, while the job's own thread polls it to move
 * the progress bar and pass on a stop request. Both threads meet in the Shared block, whose
 * atomics carry progress, stop and done. A registry lists the living jobs, so that shutdown can
 * end them before the code they run is unloaded.
 */
#include "editor/tools/PlayerExportJob.h"

#include <algorithm>
#include <thread>

// Every job not yet finished, stopped and waited for when the framework shuts down: a job's
// threads must never run on after the program's code (a plug-in's library) is gone.
class PlayerExportJob::Registry final : public juce::DeletedAtShutdown
{
public:
    ~Registry() override
    {
        // The list is emptied first because each deleted job erases itself from the registry,
        // which would otherwise change the vector during this loop. The singleton pointer is
        // cleared last, so those destructors still find this registry.
        auto left = std::move (jobs);
        jobs.clear();
        for (auto* job : left)
        {
            // The writer is told directly as well, so it need not wait for the job's next poll.
            // The endless wait then makes the delete safe from a running thread.
            job->shared->writing.stop.store (true);
            job->signalThreadShouldExit();
            job->waitForThreadToExit (-1);
            job->onFinished = nullptr;
            delete job;
        }
        clearSingletonInstance();
    }

    std::vector<PlayerExportJob*> jobs;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (Registry)
};

JUCE_IMPLEMENT_SINGLETON (PlayerExportJob::Registry)

PlayerExportJob::PlayerExportJob (GenerativeTemplate snapshot, juce::StringArray instrumentNames, juce::File target)
    : juce::ThreadWithProgressWindow ("Exporting to VESK Player...", true, false, 10000), shared (std::make_shared<Shared>())
{
    shared->snapshot = std::move (snapshot);
    shared->instrumentNames = std::move (instrumentNames);
    shared->target = std::move (target);
    // Entered at construction, so runningJobs counts a job even before its launch.
    Registry::getInstance()->jobs.push_back (this);
}

PlayerExportJob::~PlayerExportJob()
{
    // The base's destructor stops the thread with its time-out; run never needs it, as it always
    // waits for the writer, which a stop ends between reads.
    shared->writing.stop.store (true);
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    if (auto* registry = Registry::getInstanceWithoutCreating())
        registry->jobs.erase (std::remove (registry->jobs.begin(), registry->jobs.end(), this), registry->jobs.end());
}

bool PlayerExportJob::isOk() const
{
    // ok is a plain bool written by the worker, so it is read only after done has been seen true.
    return shared->done.load() && shared->ok;
}

juce::String PlayerExportJob::getError() const
{
    return shared->done.load() ? shared->error : juce::String();
}

const juce::File& PlayerExportJob::getTarget() const noexcept
{
    return shared->target;
}

double PlayerExportJob::getProgress() const noexcept
{
    return shared->writing.progress.load();
}

int PlayerExportJob::runningJobs()
{
    auto* registry = Registry::getInstanceWithoutCreating();
    return registry != nullptr ? (int) registry->jobs.size() : 0;
}

void PlayerExportJob::run()
{
    auto state = shared;
    std::thread worker ([state]
    {
        juce::String error;
        const auto ok = exportTemplatePackage (state->snapshot, state->instrumentNames, state->target, &state->writing, error);
        state->error = error;
        state->ok = ok;
        // Stored last: whoever sees done as true also sees the finished error and ok.
        state->done.store (true);
    });

    // Polls about every 100 ms. A stop request does not leave the loop; the writer has to finish
    // first, so the join below returns promptly.
    while (! state->done.load())
    {
        if (threadShouldExit())
            state->writing.stop.store (true);
        setProgress (juce::jlimit (0.0, 1.0, state->writing.progress.load()));
        wait (100);
    }
    worker.join();
    setProgress (juce::jlimit (0.0, 1.0, state->writing.progress.load()));
}

void PlayerExportJob::threadComplete (bool cancelled)
{
    // The callback is moved to a local and called while the job is still whole, as it reads the
    // result from it. Deleting must stay the last step, since no member may be touched afterwards.
    if (auto finished = std::move (onFinished))
        finished (*this, cancelled);
    delete this;
}
