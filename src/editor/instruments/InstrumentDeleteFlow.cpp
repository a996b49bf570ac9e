/*
 * Lets the user pick a library instrument, asks for confirmation, deletes the file and then prunes
 * the recent list. The three steps are chained callbacks, and the instrument list and the resolved
 * folder path taken at the start are copied along, so later steps judge the file against what was
 * listed. Each callback holds a weak token and touches the object only while that token can still
 * be locked; the destructor drops the token first.
 */
#include "editor/instruments/InstrumentDeleteFlow.h"

#include "common/FileConstants.h"
#include "editor/instruments/InstrumentMenus.h"
#include "library/VeskLibrary.h"
#include "processor/TemplateSession.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int deleteButton = 1, cancelButton = 0;
}

InstrumentDeleteFlow::InstrumentDeleteFlow (VeskSamplerAudioProcessor& p, vesk::DialogSeam& s, Host& h)
    : processor (p), seam (s), host (h)
{
}

InstrumentDeleteFlow::~InstrumentDeleteFlow()
{
    // First, so that the alerts dismissed below answer nothing.
    alive.reset();
}

// Failure of any kind, such as a missing folder or a link that leads nowhere, comes back as an
// empty string, so callers must treat empty as unknown and not as a path to compare.
juce::String InstrumentDeleteFlow::realPathOf (const juce::File& folder)
{
    if (folder == juce::File())
        return {};
    char resolved[PATH_MAX];
    if (::realpath (folder.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    return juce::String::fromUTF8 (resolved);
}

// Checks the entry as it is now, not as it was when listed. An entry that vanishes before or
// during the call counts as deleted, since the wanted end is reached; any other system error is a
// refusal.
InstrumentDeleteFlow::Outcome InstrumentDeleteFlow::deleteListedFile (const juce::File& entry, const juce::String& folderRealPath)
{
    // lstat describes a link itself instead of following it, so a link whose target is missing is
    // still found and can be removed.
    struct stat info {};
    if (::lstat (entry.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT ? Outcome::deleted : Outcome::refused;

    // The empty check comes first because two folders that both fail to resolve would otherwise
    // compare equal and let the deletion through.
    if (folderRealPath.isEmpty() || realPathOf (entry.getParentDirectory()) != folderRealPath || S_ISDIR (info.st_mode)
        || ! FileConstants::fileBeginsWith (entry, FileConstants::instrumentTag))
        return Outcome::refused;

    // unlink takes a link itself away, never the file it points at.
    return ::unlink (entry.getFullPathName().toRawUTF8()) == 0 || errno == ENOENT ? Outcome::deleted : Outcome::refused;
}

void InstrumentDeleteFlow::deleteInstrument()
{
    const auto instruments = listLibraryInstruments();
    if (instruments.empty())
    {
        alerts.tell (juce::MessageBoxIconType::InfoIcon, "No Instruments", "Your VESK Library has no instruments to delete.",
                     host.menuAnchor());
        return;
    }

    // Resolved now, while the menu is being built, so that a folder swapped or relinked while the
    // picker or the warning is open no longer matches.
    const auto folderRealPath = realPathOf (VeskLibrary::instrumentsFolder());
    juce::PopupMenu menu;
    // Ids start at 1 because a dismissed menu answers 0.
    addLibraryInstrumentsToMenu (menu, instruments, 1);

    seam.showMenu (menu, juce::PopupMenu::Options().withTargetComponent (host.menuAnchor()),
                   [token = std::weak_ptr<bool> (alive), this, instruments, folderRealPath] (int result)
    {
        // With three instruments, results 1 to 3 give indexes 0 to 2; a dismissed menu gives -1
        // and is turned away here.
        if (token.lock() == nullptr || ! juce::isPositiveAndBelow (result - 1, (int) instruments.size()))
            return;
        const auto& chosen = instruments[(size_t) (result - 1)];
        confirm (chosen.file, chosen.name, folderRealPath);
    });
}

void InstrumentDeleteFlow::confirm (const juce::File& file, const juce::String& name, const juce::String& folderRealPath)
{
    vesk::AlertRequest request;
    request.icon = juce::MessageBoxIconType::WarningIcon;
    request.title = "Delete Instrument?";
    request.message = "This permanently deletes \"" + name + "\" from your VESK Library. This cannot be undone.";
    request.buttons = { vesk::returnButton ("Delete", deleteButton), vesk::escapeButton ("Cancel", cancelButton) };
    request.associatedComponent = host.menuAnchor();

    // File, name and folder path are captured by value, as the menu callback that supplied them
    // has ended by the time the user answers.
    alerts.show (request, [token = std::weak_ptr<bool> (alive), this, file, name, folderRealPath] (int result)
    {
        if (token.lock() == nullptr || result != deleteButton)
            return;

        if (deleteListedFile (file, folderRealPath) == Outcome::refused)
            alerts.tell (juce::MessageBoxIconType::WarningIcon, "Couldn't delete instrument", "\"" + name + "\" couldn't be deleted.",
                         host.menuAnchor());

        // Runs after a refusal too, and it tests every recent path, so entries that went missing
        // for other reasons are dropped as well.
        removeRecentsThatAreGone();
    });
}

void InstrumentDeleteFlow::removeRecentsThatAreGone()
{
    auto& session = processor.getTemplateSession();
    auto recents = session.getRecentInstruments();
    // Walks from the end, so removing an entry doesn't shift those still to be visited.
    for (int i = recents.size(); --i >= 0;)
    {
        // A relative path names nothing the program could open.
        const auto& path = recents[i];
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).exists())
            recents.remove (i);
    }
    session.setRecentInstruments (recents);
}
