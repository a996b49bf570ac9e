#pragma once

#include "common/SettingsFile.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

/*  The user's library on disk: where it is, its sub-folders, the small settings file that
    remembers its place and a few interface choices, and the copying of the starter content that
    ships beside the program into it.

    There is no object and no cached state: every call reads the settings file afresh, so every
    deliverable and every instance in a host sees a change the moment one of them saves it. Within
    one process every open-change-save of the file runs under one lock; between processes the last
    save wins.

    Folder layout under the root ("VESK"): "Templates", "VESK Sample Libraries"/"Instruments",
    "Skins". The starter content is the folder "StarterContent" beside the program's own module
    file (the executable, or the plug-in's shared object inside its bundle), holding "Instruments",
    "Extra Instruments", "Templates" and "Skins".
*/
namespace VeskLibrary
{
    /** A freshly loaded "VESK Library.settings". The caller changes values, saves at once when
        anything changed and destroys it (which saves what is left); nothing keeps it open. A
        settings path that names something other than a regular file (a folder, a FIFO) reads as
        empty and never saves; a file that can't be read is set aside and reads as empty.
        Calls that go through the functions below hold the process-wide lock; a caller of this one
        is on its own.
    */
    std::unique_ptr<SettingsFile> openSettings();

    /** The settings file's path, whether or not it exists. */
    juce::File settingsFile();

    /** The folder named by "veskLibraryRoot", or an empty path when it is missing, empty or not
        an absolute path.
    */
    juce::File getRoot();

    /** True when the root is set and names an existing folder. */
    bool hasValidRoot();

    /** root/"Templates", root/"VESK Sample Libraries"/"Instruments" and root/"Skins", whether or
        not they exist; empty paths while no root is set.
    */
    juce::File templatesFolder();
    juce::File instrumentsFolder();
    juce::File skinsFolder();

    /** Makes parentFolder/"VESK" the library: creates it with its Templates and Instruments
        folders, copies the starter templates and instruments into whichever of the two was empty,
        stores the root and starts the seeding job. False with "Couldn't create <path>: <reason>"
        in error (the stored root unchanged) when a folder can't be made.
    */
    bool setRoot (const juce::File& parentFolder, juce::String& error);

    /** "StarterContent" beside the program's module file (it need not exist). */
    juce::File starterContentFolder();

    /** The names of the "*.vin" files directly in "StarterContent"/"Instruments", in listing
        order; empty when the folder is missing.
    */
    juce::StringArray bundledInstrumentNames();

    /** Starts the seeding job on its own thread unless one is running. The job copies starter
        instruments (and extra instruments) and templates not yet placed in this library. A
        request while a job runs starts no second one; when the stored root has changed by the
        time the job ends, the same job runs once more for the new root.
    */
    void installBundledInstrumentsInBackground();

    /** Called on the seeding thread before each starter item is considered, with the run's root
        and the item; empty by default. Lets a caller watch or hold the job between items.
    */
    void setBeforeEachSeedingItem (std::function<void (const juce::File& root, const juce::File& item)> hook);

    /** Waits for a running seeding job to end; with stopFirst it asks the job to stop after the
        item it is copying. The module's own unload and exit do this with stopFirst, so the job
        never outlives the code it runs.
    */
    void waitForSeeding (bool stopFirst);

    /** Copies the starter skins not yet placed in this library, on the calling thread. */
    void installBundledSkins();

    juce::String getSelectedSkin();
    void setSelectedSkin (const juce::String& name);

    bool getShowControlHelp();
    void setShowControlHelp (bool show);

    bool wasPrompted();
    void setPrompted();
}
