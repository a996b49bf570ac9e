/*
 * Keeps one skin in use and swaps it when another is picked or its files change. The watch thread
 * reads the watched folder and leaves a Reading in latest; timerCallback compares that with
 * fingerprint, then reloads or returns to the built-in look. The two threads share watchedFolder,
 * latest and stopping, which lock guards. The fields current, selectedName and fingerprint are
 * used without it, so the watch thread must not touch them.
 */
#include "ui/skins/SkinManager.h"

SkinManager::SkinManager (SkinLibraryAccess access)
    : library (std::move (access))
{
    // All that watchLoop uses is constructed by now. With watchedFolder still empty it just waits
    // until selectSkin calls watch.
    watcher = std::thread ([this] { watchLoop(); });

    // Runs before the stored choice is loaded, so a choice that names a freshly installed skin can
    // be found.
    if (library.installBundledSkins)
        library.installBundledSkins();

    const auto stored = library.getSelectedSkin ? library.getSelectedSkin() : juce::String();

    if (stored.isNotEmpty())
    {
        juce::String error;
        if (! isValidSkinName (stored) || ! selectSkin (stored, error, nullptr))
        {
            if (library.setSelectedSkin)
                library.setSelectedSkin ({});

            // The choice is dropped, so this is the one start that can say why.
            startProblem = "The skin '" + stored + "' chosen earlier couldn't be used, so the default look is shown"
                         + (error.isNotEmpty() ? ": " + error : juce::String());
        }
    }
}

SkinManager::~SkinManager()
{
    stopTimer();
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Set under lock so that watchLoop can't test stopping, miss the notification and then
        // sleep a full period. The join below still waits for a folder read in progress.
        stopping = true;
    }
    wake.notify_all();
    watcher.join();
    current.reset();
}

bool SkinManager::isValidSkinName (const juce::String& name)
{
    // "." passes this test, so selectSkin and folderFor each refuse it themselves. Two dots are
    // refused anywhere, even in "a..b".
    return name.isNotEmpty() && ! name.containsAnyOf ("/\\:") && ! name.contains ("..");
}

juce::File SkinManager::folderFor (const juce::String& name) const
{
    const auto root = library.skinsRoot ? library.skinsRoot() : juce::File();

    if (root == juce::File() || name == ".")
        return {};

    // Not getChildFile: it reads "~" as the home folder and "." as the root itself.
    const juce::File folder (root.getFullPathName() + juce::File::getSeparatorString() + name);

    // The path must come back unchanged: a name that File turns into another name or another
    // parent isn't a direct child of the root.
    if (folder.getParentDirectory() != root || folder.getFileName() != name)
        return {};

    return folder;
}

void SkinManager::useBuiltInLook()
{
    // State is cleared before the callbacks run, so onSkinChanged already finds currentSkin()
    // empty.
    current.reset();
    selectedName.clear();
    fingerprint = 0;
    stopTimer();
    watch ({});

    if (library.setSelectedSkin)
        library.setSelectedSkin ({});

    if (onSkinChanged)
        onSkinChanged();
}

bool SkinManager::selectSkin (const juce::String& name, juce::String& error, juce::StringArray* warnings)
{
    if (name.isEmpty())
    {
        useBuiltInLook();
        return true;
    }

    if (! isValidSkinName (name) || name == ".")
    {
        error = "That isn't a valid skin name";
        return false;
    }

    const auto root = library.skinsRoot ? library.skinsRoot() : juce::File();

    if (root == juce::File())
    {
        error = "The skin folder doesn't exist";
        return false;
    }

    const auto folder = folderFor (name);

    if (folder == juce::File())
    {
        error = "That isn't a valid skin name";
        return false;
    }

    auto skin = Skin::loadFromFolder (folder, error);

    if (skin == nullptr)
        return false;

    // Every failing return lies above this line, which is what leaves the old skin untouched on an
    // error. Holders of the old pointer keep their skin alive.
    current = std::move (skin);
    selectedName = name;
    fingerprint = skinFolderFingerprint (folder);

    if (library.setSelectedSkin)
        library.setSelectedSkin (name);

    if (warnings != nullptr)
        warnings->addArray (current->warnings);

    // Also clears latest, so the timer can't judge this skin by a reading of the previous folder.
    watch (folder);
    startTimer (watchPeriodMs);

    if (onSkinChanged)
        onSkinChanged();

    return true;
}

juce::StringArray SkinManager::availableSkinNames() const
{
    juce::StringArray names;
    const auto root = library.skinsRoot ? library.skinsRoot() : juce::File();

    if (root == juce::File() || ! root.isDirectory())
        return names;

    for (const auto& entry : juce::RangedDirectoryIterator (root, false, "*", juce::File::findDirectories))
        if (entry.getFile().getChildFile ("skin.json").existsAsFile())
            names.add (entry.getFile().getFileName());

    std::sort (names.begin(), names.end(),
               [] (const juce::String& a, const juce::String& b) { return a.compareNatural (b) < 0; });
    return names;
}

void SkinManager::timerCallback()
{
    if (selectedName.isEmpty())
    {
        stopTimer();
        return;
    }

    const auto folder = folderFor (selectedName);
    Reading reading;
    {
        const std::lock_guard<std::mutex> guard (lock);
        reading = latest;
    }

    // Nothing read yet for this folder: wait for the watch thread's next look.
    if (! reading.valid || reading.folder != folder)
        return;

    if (! reading.exists)
    {
        useBuiltInLook();
        return;
    }

    if (reading.fingerprint == fingerprint)
        return;

    // A folder that fails to load is not tried again until it changes once more.
    fingerprint = reading.fingerprint;
    juce::String ignoredError;

    // When the load fails, current stays as it is and the last good pictures remain in use.
    if (auto skin = Skin::loadFromFolder (folder, ignoredError))
    {
        current = std::move (skin);
        if (onSkinChanged)
            onSkinChanged();
    }
}

void SkinManager::watch (const juce::File& folder)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        watchedFolder = folder;
        latest = {};
    }
    wake.notify_all();
}

void SkinManager::storeReading (const juce::File& folder)
{
    Reading reading;
    reading.folder = folder;
    reading.valid = true;
    reading.exists = folder.isDirectory();
    reading.fingerprint = skinFolderFingerprint (folder);

    const std::lock_guard<std::mutex> guard (lock);

    // The selection may have moved on while the folder was read.
    if (watchedFolder == folder)
        latest = reading;
}

void SkinManager::checkFolderNow()
{
    juce::File folder;
    {
        const std::lock_guard<std::mutex> guard (lock);
        folder = watchedFolder;
    }

    if (folder != juce::File())
        storeReading (folder);
}

void SkinManager::watchLoop()
{
    std::unique_lock<std::mutex> guard (lock);

    while (! stopping)
    {
        // Gives up lock while waiting. A notification from watch ends the wait early, so a new
        // folder is read at once; a spurious wake only costs one extra read.
        wake.wait_for (guard, std::chrono::milliseconds (watchPeriodMs));

        if (stopping)
            break;

        const auto folder = watchedFolder;

        if (folder == juce::File())
            continue;

        // storeReading takes lock itself, and std::mutex can't be locked twice by one thread.
        // Unlocking also keeps a slow folder read from blocking timerCallback.
        guard.unlock();
        storeReading (folder);
        guard.lock();
    }
}
