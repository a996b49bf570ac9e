#pragma once

#include "editor/DialogSeam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class VeskSamplerAudioProcessor;

// "Export to VESK Player...": refuses a Game Audio template, asks where to save the package
// (the desktop, named after the template), writes it in a PlayerExportJob under its progress
// window and tells the result, offering to show the file. The chooser and the alerts go through
// the dialog seam. The flow owns its chooser and its refusal alert; the job and its result alert
// need nothing of the flow or the editor, so closing the editor while a package is written neither
// stops the job nor loses its result. Message thread only.
class PlayerExportFlow
{
public:
    // Where the save dialog starts; the system's desktop folder unless given.
    using FolderSource = std::function<juce::File()>;

    // The seam must outlive every job the flow starts (the real one lives for the program).
    PlayerExportFlow (VeskSamplerAudioProcessor& processor, vesk::DialogSeam& seam, FolderSource desktop = {});
    ~PlayerExportFlow();

    // The template menu's entry.
    void exportToVeskPlayer();

    // The save dialog; its answer starts the job.
    void exportToVeskPlayerWith();

    // The file the dialog suggests for a template name: "<name>.veskpack" in the folder, or
    // "My Template.veskpack" for an empty name or one that would leave the folder.
    static juce::File suggestedFile (const juce::File& folder, const juce::String& templateName);

    // The chosen file with the package's extension.
    static juce::File withPackageExtension (const juce::File& chosen);

    // The result alert's message for a written package.
    static juce::String readyMessage (const juce::File& package);

private:
    void startJob (const juce::File& target);

    VeskSamplerAudioProcessor& processor;
    vesk::DialogSeam& dialogs;
    FolderSource desktopFolder;
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::Component::SafePointer<juce::AlertWindow> refusal;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (PlayerExportFlow)
};
