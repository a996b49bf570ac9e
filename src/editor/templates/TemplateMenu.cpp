/*
 * Builds the popup menu and records which file each of its numbered entries stands for. Fixed
 * actions use the small constants of ItemId, while mood and Recent entries take ids counted up
 * from firstMood and firstRecent, so an id minus its base is an index into the list returned with
 * the menu. The mood entries come from a recursive scan of the templates folder, which reads moods
 * through a cache shared by all builds.
 */
#include "editor/templates/TemplateMenu.h"

#include "editor/templates/MoodChecklist.h"
#include "engine/TemplateMoods.h"
#include "processor/TemplateFolderSave.h"

#include <algorithm>
#include <map>

namespace TemplateMenu
{
namespace
{
struct CachedMoods
{
    juce::Time modified;
    std::vector<juce::String> moods;
};

// Kept for the life of the process, by full path (exactly), message thread only.
std::map<juce::String, CachedMoods>& moodCache()
{
    static std::map<juce::String, CachedMoods> cache;
    return cache;
}

std::vector<juce::String> moodsOf (const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto modified = file.getLastModificationTime();
    auto& cache = moodCache();
    // The times must be equal, so a file replaced by an older copy is read again too.
    if (auto found = cache.find (path); found != cache.end() && found->second.modified == modified)
        return found->second.moods;

    std::vector<juce::String> moods;
    for (const auto& m : TemplateMoods::fromFile (file))
        moods.push_back (m);
    // An empty result is stored as well: a file that gives no moods is not reopened at every
    // build.
    cache[path] = { modified, moods };
    return moods;
}
} // namespace

std::vector<MoodBrowserEntry> moodBrowserEntries (const juce::File& templatesFolder)
{
    std::vector<MoodBrowserEntry> entries;
    // Without a folder the list is empty, no mood gets a submenu, and Browse by Mood is shown
    // disabled.
    if (templatesFolder == juce::File() || ! templatesFolder.isDirectory())
        return entries;

    // A link cycle is walked once; what is not a regular file within the text cap is never opened.
    for (const auto& file : templatesFolder.findChildFiles (juce::File::findFiles, true, "*.vtp",
                                                            juce::File::FollowSymlinks::noCycles))
        entries.push_back ({ file.getFileNameWithoutExtension(), file.getFullPathName(), moodsOf (file) });

    // Names that differ only in case keep the order in which the scan found them.
    std::stable_sort (entries.begin(), entries.end(), [] (const MoodBrowserEntry& a, const MoodBrowserEntry& b)
                      { return a.displayName.compareIgnoreCase (b.displayName) < 0; });
    return entries;
}

Built build (const Inputs& inputs)
{
    Built built;
    auto& menu = built.menu;
    const auto hasParts = inputs.partCount > 0;

    menu.addItem (newTemplate, "New Template");
    menu.addItem (loadTemplate, "Load Template...");
    menu.addSeparator();
    {
        juce::PopupMenu::Item save ("Save Template");
        save.itemID = saveTemplate;
        save.isEnabled = hasParts;
        save.shortcutKeyDescription = juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0).getTextDescription();
        menu.addItem (std::move (save));
    }
    menu.addItem (saveTemplateAs, "Save Template As...");
    menu.addItem (exportToPlayer, "Export to VESK Player...", hasParts);
    menu.addItem (loudness, "Loudness...", hasParts);
    menu.addItem (states, "States...", hasParts);
    menu.addItem (checkTemplate, "Check Template...", hasParts);
    menu.addSeparator();
    menu.addItem (resetTemplate, "Reset Template");
    menu.addSeparator();

    juce::PopupMenu byMood;
    const auto entries = moodBrowserEntries (inputs.templatesFolder);
    for (const auto* mood : MoodChecklist::moodNames)
    {
        const auto listed = filterTemplatesByMood (entries, mood);
        if (listed.empty())
            continue;
        juce::PopupMenu sub;
        for (const auto& entry : listed)
        {
            // The id uses the list's size before the path is pushed, so both must stay in step. If
            // the first mood lists three files they get 5000 to 5002, and the next mood starts at
            // 5003. A template listed under two moods gets two ids with the same path.
            sub.addItem (firstMood + (int) built.moodMenuFiles.size(), entry.displayName);
            built.moodMenuFiles.push_back (entry.path);
        }
        byMood.addSubMenu (mood, sub);
    }
    menu.addSubMenu ("Browse by Mood", byMood, byMood.getNumItems() > 0);

    // A restored host state may hold paths written on another system: the name is read as text.
    juce::PopupMenu recent;
    built.recentFiles = inputs.recentTemplates;
    // The upper limit keeps Recent ids below firstMood: index 3999 gives 4999, and later entries
    // get no item.
    for (int j = 0; j < built.recentFiles.size() && firstRecent + j <= lastRecent; ++j)
        recent.addItem (firstRecent + j, TemplateFolderSave::fileNameWithoutExtensionOf (built.recentFiles[j]));
    // Checked before Clear Recents is added, so an empty list leaves the submenu empty and
    // therefore disabled below.
    if (recent.getNumItems() > 0)
    {
        recent.addSeparator();
        recent.addItem (clearRecents, "Clear Recents");
    }
    menu.addSubMenu ("Recent", recent, recent.getNumItems() > 0);
    return built;
}
} // namespace TemplateMenu
