#pragma once

#include "ui/skins/Skin.h"

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

/*  The user's choice of skin: remembered in the library settings, loaded from the library's
    "Skins" folder, and watched once a second while selected, so that a designer who saves a
    picture sees it within a second and a deleted folder brings back the built-in look.

    The library is reached through SkinLibraryAccess, which the editor fills in (this layer knows
    no library code) and tests set to folders of their own.

    Listing the selected folder can take long on a network drive, so the fingerprint is computed
    on a thread the manager owns; the timer on the message thread only compares the latest value
    and reloads there.
*/
struct SkinLibraryAccess
{
    /** root/"Skins", or an empty path when there is no valid library root. */
    std::function<juce::File()> skinsRoot;
    std::function<juce::String()> getSelectedSkin;
    std::function<void (const juce::String&)> setSelectedSkin;
    std::function<void()> installBundledSkins;
};

class SkinManager : public juce::Timer
{
public:
    explicit SkinManager (SkinLibraryAccess library);
    ~SkinManager() override;

    /** Called after every change of the skin in use; may be empty. */
    std::function<void()> onSkinChanged;

    /** Selects the skin folder called name ("" for the built-in look). False with error set when
        the name is invalid or the folder doesn't load; nothing changes then. warnings, when
        given, receives the loaded skin's warnings.
    */
    bool selectSkin (const juce::String& name, juce::String& error, juce::StringArray* warnings);

    /** Folders directly in the skins root that hold a "skin.json" file, in natural order. */
    juce::StringArray availableSkinNames() const;

    static bool isValidSkinName (const juce::String& name);

    /** The skin in use; empty for the built-in look. */
    std::shared_ptr<const Skin> currentSkin() const { return current; }

    juce::String getSelectedName() const { return selectedName; }

    /** Why the skin chosen earlier couldn't be used when the manager started (the built-in look
        is used instead), once: empty after the first call, and when there was nothing to say.
    */
    juce::String takeStartProblem() { return std::exchange (startProblem, {}); }
    bool isWatching() const { return isTimerRunning(); }

    /** Compares the latest fingerprint of the selected folder and reloads or falls back. */
    void timerCallback() override;

    /** Reads the selected folder's fingerprint on the calling thread now, as the watch thread
        does once a second, so that the next timerCallback sees it.
    */
    void checkFolderNow();

    static constexpr int watchPeriodMs = 1000;

private:
    /** The direct child of the skins root called name, or an empty path. */
    juce::File folderFor (const juce::String& name) const;
    void useBuiltInLook();
    void watch (const juce::File& folder);
    void watchLoop();
    void storeReading (const juce::File& folder);

    SkinLibraryAccess library;
    std::shared_ptr<Skin> current;
    juce::String selectedName;
    juce::int64 fingerprint = 0;

    struct Reading
    {
        juce::File folder;
        bool valid = false, exists = false;
        juce::int64 fingerprint = 0;
    };

    std::mutex lock;
    std::condition_variable wake;
    juce::File watchedFolder;   // empty: nothing to watch
    Reading latest;
    bool stopping = false;
    std::thread watcher;
    juce::String startProblem;
};
