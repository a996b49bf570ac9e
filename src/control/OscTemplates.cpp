/*
 * Looks up a template file by name, loads it and answers the sender. A TemplateLoadRequest sends
 * full progress and then the ready message, both only after a successful load. Its run returns an
 * empty text for success and a problem text otherwise, which apply hands to the target. The reply
 * makers return an empty function when there is nobody to answer, so their result must be tested
 * before it is called.
 */
#include "control/OscCommands.h"

#include "control/OscCommandTarget.h"

// Finding a template by the name a sender gives, loading it, and the replies that tell the
// sender about it.

namespace OscCommands
{
namespace
{
const char* const progressAddress = "/vesk/template/progress";
const char* const readyAddress = "/vesk/template/ready";
} // namespace

// Case and surrounding spaces in the name are ignored. A top-level folder holding a file of its
// own name wins over a loose file anywhere in the tree, and an empty File means that nothing was
// found.
juce::File findTemplateInLibrary (const juce::File& templatesFolder, const juce::String& name)
{
    const auto n = name.trim();
    if (n.isEmpty() || ! templatesFolder.isDirectory())
        return {};

    // A template saved into its own folder: the folder's name, in its own case, names the file.
    for (const auto& entry : juce::RangedDirectoryIterator (templatesFolder, false, "*", juce::File::findDirectories,
                                                            juce::File::FollowSymlinks::noCycles))
    {
        const auto folder = entry.getFile();
        if (! folder.getFileName().equalsIgnoreCase (n))
            continue;
        // A matching folder without this file does not end the search; the second pass still looks
        // through all levels.
        const auto file = folder.getChildFile (folder.getFileName() + ".vtp");
        if (file.existsAsFile())
            return file;
    }

    for (const auto& entry : juce::RangedDirectoryIterator (templatesFolder, true, "*.vtp", juce::File::findFiles,
                                                            juce::File::FollowSymlinks::noCycles))
        if (entry.getFile().getFileNameWithoutExtension().equalsIgnoreCase (n))
            return entry.getFile();
    return {};
}

juce::File findTemplateInLibrary (OscCommandTarget& target, const juce::String& name)
{
    return findTemplateInLibrary (target.getTemplatesFolder(), name);
}

std::function<void (float)> progressReply (std::shared_ptr<OscCommandTarget> target, const juce::String& sender,
                                           const juce::String& name)
{
    if (sender.isEmpty() || target == nullptr)
        return {};
    // The function shares ownership of the target, so it can be kept and called later.
    return [target = std::move (target), sender, name] (float fraction)
    {
        target->sendOscReply (sender, progressAddress, { osc::Argument (name), osc::Argument (fraction) });
    };
}

std::function<void()> readyReply (std::shared_ptr<OscCommandTarget> target, const juce::String& sender, const juce::String& name)
{
    if (sender.isEmpty() || target == nullptr)
        return {};
    return [target = std::move (target), sender, name] { target->sendOscReply (sender, readyAddress, { osc::Argument (name) }); };
}

juce::String TemplateLoadRequest::run() const
{
    juce::String error;
    const auto opened = target->loadTemplate (file, error);

    // Comes after the load and happens whether or not the file opened.
    if (hasMeasure)
        startAtNearestMeasure (*target, measure);

    // Ready means loaded: a file that did not open is answered by nothing.
    if (! opened)
        return error.isNotEmpty() ? error : "/vesk/template/load: \"" + name + "\" could not be opened";

    if (const auto progress = progressReply (target, sender, name))
        progress (1.0f);
    if (const auto ready = readyReply (target, sender, name))
        ready();
    // After a successful load the result is empty even if loadTemplate left a text in error.
    return {};
}

void TemplateLoadRequest::apply() const
{
    if (const auto error = run(); error.isNotEmpty())
        target->reportOscProblem (error);
}
} // namespace OscCommands
