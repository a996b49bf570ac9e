#include "library/VeskLibrary.h"

#include "common/SaveTemporary.h"
#include "common/SettingsFolder.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace VeskLibrary
{
namespace
{
    constexpr const char rootKey[] = "veskLibraryRoot";
    constexpr const char promptedKey[] = "veskLibraryPrompted";
    constexpr const char controlHelpKey[] = "showControlHelp";
    constexpr const char skinKey[] = "selectedSkin";
    constexpr const char seededInstrumentsKey[] = "seededInstruments";
    constexpr const char seededTemplatesKey[] = "seededTemplates";
    constexpr const char seededSkinsKey[] = "seededSkins";

    // Held from opening the settings file until it is saved and closed, so that two writers in
    // this process never interleave and none writes a stale copy over another's change.
    std::mutex& settingsLock()
    {
        static std::mutex lock;
        return lock;
    }

    juce::File settingsPath()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "VESK Library";
        options.filenameSuffix = "settings";
        options.folderName = "VESK Audio";
        options.osxLibrarySubFolder = "Application Support";
        options.commonToAllUsers = false;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        SettingsFolder::applyTo (options);
        return options.getDefaultFile();
    }

    // Runs f on the open settings file under the process-wide lock, then saves what it changed.
    template <typename Function>
    auto withSettings (Function&& f)
    {
        const std::lock_guard<std::mutex> guard (settingsLock());
        auto settings = openSettings();
        struct SaveOnExit
        {
            SettingsFile& file;
            ~SaveOnExit() { file.saveIfNeeded(); }
        } saver { *settings };
        return f (*settings);
    }

    juce::String readValue (const char* key, const juce::String& fallback = {})
    {
        return withSettings ([&] (SettingsFile& s) { return s.getValue (key, fallback); });
    }

    bool readBool (const char* key, bool fallback)
    {
        return withSettings ([&] (SettingsFile& s) { return s.getBoolValue (key, fallback); });
    }

    void writeValue (const char* key, const juce::var& value)
    {
        withSettings ([&] (SettingsFile& s) { s.setValue (key, value); return 0; });
    }

    juce::StringArray readList (const char* key)
    {
        return juce::StringArray::fromTokens (readValue (key), "|", "");
    }

    void writeList (const char* key, const juce::StringArray& list)
    {
        writeValue (key, list.joinIntoString ("|"));
    }

    juce::String seedingKey (const juce::File& item, const juce::File& root)
    {
        return item.getFileName() + "@" + root.getFullPathName();
    }

    bool isAbsolute (const juce::String& path)
    {
       #if JUCE_WINDOWS
        return juce::File::isAbsolutePath (path);
       #else
        // The framework's test would also take a path starting with a tilde.
        return path.startsWithChar ('/');
       #endif
    }

    juce::File underRoot (const char* first, const char* second = nullptr)
    {
        const auto root = getRoot();
        if (root == juce::File())
            return {};
        const auto child = root.getChildFile (first);
        return second != nullptr ? child.getChildFile (second) : child;
    }

    // Copies a file or a folder under a temporary name beside the target and renames it into
    // place only once it is whole, so a stopped or crashed copy never leaves a partial item that a
    // later run would take for one already placed. Whatever is at the target is replaced.
    bool placeCopy (const juce::File& source, const juce::File& target)
    {
        if (! target.getParentDirectory().createDirectory())
            return false;

        const auto temporary = SaveTemporary::besideTarget (target);
        auto ok = source.isDirectory() ? source.copyDirectoryTo (temporary) : source.copyFileTo (temporary);
        ok = ok && temporary.moveFileTo (target);

        if (! ok)
            temporary.deleteRecursively();

        return ok;
    }

    bool hasEntries (const juce::File& folder)
    {
        return folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0;
    }

    void copyContents (const juce::File& from, const juce::File& into)
    {
        for (const auto& item : from.findChildFiles (juce::File::findFilesAndDirectories, false))
            placeCopy (item, into.getChildFile (item.getFileName()));
    }

    //==============================================================================================
    // One seeding job at a time in the process; the flag is true while one runs. A request made
    // while it runs is noted, and when the job ends for a root that is no longer the stored one it
    // runs once more for the root stored then, so a library chosen mid-job is seeded as well. The
    // flag and the note change together under their own lock. The thread is kept so that it can
    // be joined, and the holder's destructor (at exit, or when a plug-in's module is unloaded)
    // stops and joins it before the job's code goes away.
    std::atomic<bool> seeding { false };
    bool requestedWhileSeeding = false;

    std::mutex& requestLock()
    {
        static std::mutex lock;
        return lock;
    }

    std::mutex hookLock;
    std::function<void (const juce::File&, const juce::File&)> beforeEachItem;

    void callItemHook (const juce::File& root, const juce::File& item)
    {
        std::function<void (const juce::File&, const juce::File&)> hook;
        {
            const std::lock_guard<std::mutex> guard (hookLock);
            hook = beforeEachItem;
        }
        if (hook)
            hook (root, item);
    }

    struct SeedingThread
    {
        std::mutex lock;
        std::thread thread;
        std::atomic<bool> stopRequested { false };

        ~SeedingThread() { stopAndJoin (true); }

        void stopAndJoin (bool stop)
        {
            const std::lock_guard<std::mutex> guard (lock);
            if (stop)
                stopRequested = true;
            if (thread.joinable())
                thread.join();
            stopRequested = false;
        }
    };

    SeedingThread& seedingThread()
    {
        // The job takes the settings lock until it stops, so the lock must outlive the holder
        // that joins it: made first, it is destroyed last.
        settingsLock();
        static SeedingThread holder;
        return holder;
    }

    // Places each item not yet recorded for this root, recording it when placed. recordWhenPresent
    // says what counts as already there: for instruments only a file, for templates anything.
    void seedItems (const juce::Array<juce::File>& items, const juce::File& root, const juce::File& targetFolder,
                    const char* listKey, const std::function<bool (const juce::File&)>& alreadyThere)
    {
        auto list = readList (listKey);

        for (const auto& item : items)
        {
            if (seedingThread().stopRequested.load())
                return;

            callItemHook (root, item);
            const auto key = seedingKey (item, root);
            if (list.contains (key))
                continue;

            const auto target = targetFolder.getChildFile (item.getFileName());
            if (alreadyThere (target) || placeCopy (item, target))
            {
                list.add (key);
                writeList (listKey, list);
            }
        }
    }

    void seedBundledContent (const juce::File& root)
    {
        const auto instruments = root.getChildFile ("VESK Sample Libraries").getChildFile ("Instruments");
        const auto starter = starterContentFolder();

        if (root != juce::File() && instruments.isDirectory())
        {
            juce::Array<juce::File> files;
            for (const auto* sub : { "Instruments", "Extra Instruments" })
                if (const auto folder = starter.getChildFile (sub); folder.isDirectory())
                    files.addArray (folder.findChildFiles (juce::File::findFiles, false, "*.vin"));

            seedItems (files, root, instruments, seededInstrumentsKey,
                       [] (const juce::File& target) { return target.existsAsFile(); });

            const auto templates = root.getChildFile ("Templates");
            const auto starterTemplates = starter.getChildFile ("Templates");
            if (templates.isDirectory() && starterTemplates.isDirectory())
                seedItems (starterTemplates.findChildFiles (juce::File::findDirectories, false), root, templates,
                           seededTemplatesKey, [] (const juce::File& target) { return target.exists(); });
        }
    }

    void seedBundledContentJob()
    {
        for (;;)
        {
            // Each run reads the root once; all keys of the run use it.
            const auto root = getRoot();
            seedBundledContent (root);

            const std::lock_guard<std::mutex> guard (requestLock());
            const auto again = requestedWhileSeeding && ! seedingThread().stopRequested.load() && getRoot() != root;
            requestedWhileSeeding = false;
            if (! again)
            {
                seeding = false;
                return;
            }
        }
    }
} // namespace

//==================================================================================================
std::unique_ptr<SettingsFile> openSettings()
{
    // Every change is saved when the object goes, straight after its use.
    return std::make_unique<SettingsFile> (settingsPath(), true);
}

juce::File settingsFile()
{
    return settingsPath();
}

juce::File getRoot()
{
    const auto path = readValue (rootKey);
    return isAbsolute (path) ? juce::File (path) : juce::File();
}

bool hasValidRoot()
{
    const auto root = getRoot();
    return root != juce::File() && root.isDirectory();
}

juce::File templatesFolder()   { return underRoot ("Templates"); }
juce::File instrumentsFolder() { return underRoot ("VESK Sample Libraries", "Instruments"); }
juce::File skinsFolder()       { return underRoot ("Skins"); }

bool setRoot (const juce::File& parentFolder, juce::String& error)
{
    error.clear();
    const auto root = parentFolder.getChildFile ("VESK");
    const auto templates = root.getChildFile ("Templates");
    const auto instruments = root.getChildFile ("VESK Sample Libraries").getChildFile ("Instruments");

    const auto templatesWasEmpty = ! hasEntries (templates);
    const auto instrumentsWasEmpty = ! hasEntries (instruments);

    for (const auto& folder : { root, templates, instruments })
    {
        const auto made = folder.createDirectory();
        if (made.failed())
        {
            error = "Couldn't create " + folder.getFullPathName() + ": " + made.getErrorMessage();
            return false;
        }
    }

    if (const auto starter = starterContentFolder(); starter.isDirectory())
    {
        if (templatesWasEmpty && starter.getChildFile ("Templates").isDirectory())
            copyContents (starter.getChildFile ("Templates"), templates);
        if (instrumentsWasEmpty && starter.getChildFile ("Instruments").isDirectory())
            copyContents (starter.getChildFile ("Instruments"), instruments);
    }

    writeValue (rootKey, root.getFullPathName());
    installBundledInstrumentsInBackground();
    return true;
}

juce::File starterContentFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("StarterContent");
}

juce::StringArray bundledInstrumentNames()
{
    juce::StringArray names;
    const auto folder = starterContentFolder().getChildFile ("Instruments");
    if (folder.isDirectory())
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.vin"))
            names.add (file.getFileName());
    return names;
}

void installBundledInstrumentsInBackground()
{
    {
        const std::lock_guard<std::mutex> guard (requestLock());
        if (seeding.exchange (true))
        {
            requestedWhileSeeding = true;
            return;
        }
    }

    // The request lock is free again before the thread's lock is taken: a job that ends takes
    // the first while a wait for it holds the second.
    auto& holder = seedingThread();
    const std::lock_guard<std::mutex> guard (holder.lock);
    // The previous job has cleared the flag, so its thread is at its end.
    if (holder.thread.joinable())
        holder.thread.join();
    holder.thread = std::thread (seedBundledContentJob);
}

void waitForSeeding (bool stopFirst)
{
    seedingThread().stopAndJoin (stopFirst);
}

void setBeforeEachSeedingItem (std::function<void (const juce::File& root, const juce::File& item)> hook)
{
    const std::lock_guard<std::mutex> guard (hookLock);
    beforeEachItem = std::move (hook);
}

void installBundledSkins()
{
    // Nothing is made under a root that is missing (or no folder): there is no library then.
    const auto root = getRoot();
    const auto starterSkins = starterContentFolder().getChildFile ("Skins");
    if (! hasValidRoot() || ! starterSkins.isDirectory())
        return;

    auto list = readList (seededSkinsKey);
    auto changed = false;
    const auto skins = root.getChildFile ("Skins");

    for (const auto& skin : starterSkins.findChildFiles (juce::File::findDirectories, false))
    {
        const auto key = seedingKey (skin, root);
        if (list.contains (key))
            continue;

        // A skin that fails to copy is recorded all the same and not tried again.
        list.add (key);
        changed = true;
        if (const auto target = skins.getChildFile (skin.getFileName()); ! target.exists())
            placeCopy (skin, target);
    }

    if (changed)
        writeList (seededSkinsKey, list);
}

juce::String getSelectedSkin()                  { return readValue (skinKey); }
void setSelectedSkin (const juce::String& name) { writeValue (skinKey, name); }
bool getShowControlHelp()                       { return readBool (controlHelpKey, true); }
void setShowControlHelp (bool show)             { writeValue (controlHelpKey, show); }
bool wasPrompted()                              { return readBool (promptedKey, false); }
void setPrompted()                              { writeValue (promptedKey, true); }
} // namespace VeskLibrary
