/*
 * Saves the template either over its own file or to a place picked in a chooser. Moods, state and
 * kind are put into the processor before anything is written, so the saved file includes them. The
 * kind can change the name, as Core templates carry a prefix, so the rename is worked out between
 * the chooser and the write. Both ways end in saveTemplateTo(), and a refused rename or a failed
 * state store stops the save before it.
 */
#include "editor/templates/TemplateFileFlow.h"

#include "editor/EditorHelpers.h"
#include "library/VeskLibrary.h"
#include "processor/TemplateFolderSave.h"
#include "processor/VeskSamplerAudioProcessor.h"

namespace
{
const juce::String corePrefix ("VC-");

juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }

// The folder a template's folder sits in: the file's own folder, or its parent when the folder
// carries the template's name.
juce::File containingFolder (const juce::File& file, const juce::String& name)
{
    // For the name Cave, both T/Cave/Cave.vtp and T/Cave.vtp give T. Without the step up, a
    // renamed template would end up inside the old one's folder.
    const auto parent = file.getParentDirectory();
    return parent.getFileName().equalsIgnoreCase (name) ? parent.getParentDirectory() : parent;
}

// False when the engine holds no template, so callers needn't test for one.
bool isGameAudio (const VeskSamplerAudioProcessor& p)
{
    return p.getEngine().tmpl.has_value() && p.getEngine().tmpl->gameAudio;
}

juce::StringArray toArray (const std::vector<juce::String>& v)
{
    juce::StringArray a;
    for (const auto& s : v)
        a.add (s);
    return a;
}
} // namespace

void TemplateFileFlow::saveTemplateShortcut()
{
    if (processor.getPartCount() == 0)
        return;

    const auto cur = processor.getCurrentTemplateFile();
    const auto folder = cur.getParentDirectory();
    // The quick way needs an existing .vtp in a writable folder of the same name: Cave/Cave.vtp
    // qualifies, while Downloads/Cave.vtp goes to the chooser.
    const auto quick = cur.existsAsFile() && cur.hasFileExtension ("vtp")
                       && folder.getFileName().equalsIgnoreCase (cur.getFileNameWithoutExtension())
                       && folder.hasWriteAccess();
    if (! quick)
    {
        chooseSaveTemplateLocation (true);
        return;
    }

    showMoodsDialog ("Overwrite " + quoted (cur.getFileNameWithoutExtension()) + "?",
                     "This replaces the saved template with your current changes. The old version can't be recovered.",
                     { { "Overwrite", 1 }, { "Save As...", 2 }, { "Cancel", 0 } },
                     [this, cur] (int result, std::vector<juce::String> moods, StateSaveChoice choice)
    {
        if (result == 0)
            return;
        // Overwrite and Save As... both keep the answers given here, which is why the chooser
        // below is told not to ask for them again.
        processor.setTemplateMoods (toArray (moods));
        // The warning has been shown by then. Stopping here keeps the template from being written
        // without the state the user asked for.
        if (! saveIntoChosenState (choice))
            return;
        if (result == 1)
            saveTemplateTo (cur);
        else
            chooseSaveTemplateLocation (false);
    }, false);
}

void TemplateFileFlow::chooseSaveTemplateLocation (bool askQuestions)
{
    launchSaveTemplateChooser (askQuestions);
}

void TemplateFileFlow::launchSaveTemplateChooser (bool askQuestions)
{
    if (! host.requireVeskLibrary())
        return;

    const auto texts = chooserTexts (ChooserKind::templateSave, "Save Generative Template as...");
    vesk::ChooserRequest request;
    request.title = texts.title;
    request.patterns = texts.patterns;
    request.startFile = VeskLibrary::hasValidRoot() ? VeskLibrary::templatesFolder() : juce::File();
    request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::warnAboutOverwriting;

    seam.launchChooser (fileChooser, request, [weak = Weak (this), askQuestions] (const juce::Array<juce::File>& results)
    {
        if (weak == nullptr || results.isEmpty() || results[0] == juce::File())
            return;
        auto& flow = *weak;
        const auto picked = results[0];
        // A name typed as Cave becomes Cave.vtp. The path as picked is kept too, because that is
        // the one the chooser warned about.
        const auto chosen = picked.hasFileExtension ("vtp") ? picked : picked.withFileExtension ("vtp");

        // The kind is asked when an existing template is saved to a chosen place, and for a new
        // one whose kind isn't settled yet.
        const auto askKind = flow.processor.getCurrentTemplateFile().existsAsFile()
                             || ! (flow.processor.isTemplateKindSettled() || isGameAudio (flow.processor));

        // The common end of the three branches below: rename for the kind, then go on to the
        // overwrite check. samplerChosen is true only if the user has just answered Sampler.
        const auto saveAs = [weak, picked, chosen] (bool coreKind, bool samplerChosen)
        {
            if (weak == nullptr)
                return;
            const auto renamed = weak->renameTemplateForKind (chosen, coreKind, samplerChosen);
            if (renamed.allowed)
                weak->saveAfterChooser (picked, renamed.target);
        };

        if (askQuestions)
        {
            // askKind is passed along so that one dialog covers moods, state and kind, and no
            // second question follows.
            flow.showMoodsDialog ("Save " + quoted (chosen.getFileNameWithoutExtension()), {},
                                  { { "Save", 1 }, { "Cancel", 0 } },
                                  [weak, saveAs] (int result, std::vector<juce::String> moods, StateSaveChoice choice)
            {
                if (result != 1 || weak == nullptr)
                    return;
                weak->processor.setTemplateMoods (toArray (moods));
                // This call also applies the kind answer, so isGameAudio() must be read after it.
                // An answer of 0 means Sampler was chosen; -1 means the question wasn't asked.
                if (weak->saveIntoChosenState (choice))
                    saveAs (isGameAudio (weak->processor), choice.gameAudioAnswer == 0);
            }, askKind);
        }
        else if (askKind)
        {
            // Reached when the moods and state were already answered in the overwrite dialog and
            // only the kind is open.
            flow.askTemplateType ("Save As", "Is this a VESK Sampler template, or a VESK Core template for a video game?",
                                  isGameAudio (flow.processor), [weak, saveAs] (int result)
            {
                if (result == 0 || weak == nullptr)
                    return;
                weak->processor.setTemplateGameAudio (result == 2);
                saveAs (isGameAudio (weak->processor), result == 1);
            });
        }
        else
        {
            // No kind was asked, so a Sampler template that is named with the prefix keeps its
            // name.
            saveAs (isGameAudio (flow.processor), false);
        }
    });
}

void TemplateFileFlow::saveAfterChooser (const juce::File& picked, const juce::File& target)
{
    // The save writes into the template's own folder, which the chooser did not look at: a
    // template already there that is not this one is replaced only when the user says so. The
    // chooser itself warned about the path it was given.
    const auto name = target.getFileNameWithoutExtension();
    const auto written = TemplateFolderSave::folderFor (target, name).getChildFile (name + ".vtp");
    // No question is needed if nothing is there, if it is the open template's own file, or if it
    // is exactly the path the chooser was given.
    if (! written.existsAsFile() || written == processor.getCurrentTemplateFile() || written == picked)
    {
        saveTemplateTo (target);
        return;
    }

    showAlert ({ "Overwrite " + quoted (name) + "?",
                 "This replaces the saved template with your current changes. The old version can't be recovered.",
                 juce::MessageBoxIconType::WarningIcon,
                 { vesk::returnButton ("Overwrite", 1), vesk::escapeButton ("Cancel", 0) } },
               [this, target] (int result)
    {
        if (result == 1)
            saveTemplateTo (target);
    });
}

// True means the save may go on, which includes the case where no state was chosen. False comes
// only after a failed store and its warning.
bool TemplateFileFlow::saveIntoChosenState (const StateSaveChoice& choice)
{
    // An answer of -1 leaves the kind as it is.
    if (choice.gameAudioAnswer >= 0)
        processor.setTemplateGameAudio (choice.gameAudioAnswer == 1);

    // A typed name wins over the state picked in the list.
    const auto name = choice.newStateName.isNotEmpty() ? choice.newStateName : choice.existingState;
    if (name.isEmpty())
        return true;

    juce::String error;
    if (processor.storeState (name, error))
        return true;
    showWarning ("Couldn't save the state", error);
    return false;
}

TemplateFileFlow::RenameResult TemplateFileFlow::renameTemplateForKind (const juce::File& file, bool coreKind,
                                                                        bool samplerChosen)
{
    const auto name = file.getFileNameWithoutExtension();
    RenameResult result { file, true };
    if (coreKind)
        result.target = coreTemplateFile (file);
    else if (samplerChosen && name.startsWith (corePrefix) && name.length() > corePrefix.length())
        result.target = containingFolder (file, name).getChildFile (name.substring (corePrefix.length()) + ".vtp");

    const auto targetName = result.target.getFileNameWithoutExtension();
    // Only a changed path is tested. If T/VC-Cave is already a folder, the rename to T/VC-Cave.vtp
    // is refused, because the user never picked that name.
    if (! result.target.getFullPathName().equalsIgnoreCase (file.getFullPathName())
        && result.target.getParentDirectory().getChildFile (targetName).isDirectory())
    {
        showWarning ("That name is taken",
                     "Changing the type renames the template to " + quoted (targetName)
                         + ", and a template with that name already exists. Nothing was saved. Save again under a "
                           "different name.");
        result.allowed = false;
    }
    return result;
}

juce::File TemplateFileFlow::coreTemplateFile (const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();
    // A name that has the prefix is returned unchanged, so repeated saves don't stack it up as
    // VC-VC-Cave.
    if (name.startsWith (corePrefix))
        return file;
    return containingFolder (file, name).getChildFile (corePrefix + file.getFileName());
}

void TemplateFileFlow::saveTemplateTo (const juce::File& file)
{
    juce::String error;
    // A file named only by its extension would give the template no name.
    const auto name = file.getFileName();
    // For ".vtp" the four characters are dropped and nothing remains; a name of spaces before the
    // extension is trimmed to the same result.
    const auto unnamed = name.dropLastCharacters (name.endsWithIgnoreCase (".vtp") ? 4 : 0).trim().isEmpty();
    if (unnamed)
        error = "A template needs a name: " + file.getFullPathName();
    else if (processor.saveTemplateToFolder (file, error))
    {
        // The edit is committed only after a successful write. A failed one goes to the warning
        // below and leaves the title as it was.
        processor.commitEdit();
        host.updateWindowTitle();
        return;
    }
    showWarning ("Couldn't save template", error);
}
