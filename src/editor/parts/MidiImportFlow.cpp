/*
 * Brings MIDI files into parts in two ways: importing adds a new part, replacing changes the file
 * of the selected one. Both open a chooser, hand the file to the processor to load asynchronously,
 * and end in a finish step that reports a failure or compares the file's key with the template's.
 * Callbacks are wrapped so that they do nothing after the flow is gone. Most parameter writes here
 * act on the selected part, so the moment at which the selection is read matters.
 */
#include "editor/parts/MidiImportFlow.h"

#include "editor/instruments/MidiImportOptionsComponent.h"
#include "processor/VeskSamplerAudioProcessor.h"

#include <filesystem>

namespace
{
const char* const midiPatterns = "*.mid;*.midi";

// The framework's own dialog shows the options panel; the Linux native one (zenity) cannot.
#if JUCE_LINUX
constexpr bool nativeImportDialog = false;
#else
constexpr bool nativeImportDialog = true;
#endif
} // namespace

MidiImportFlow::MidiImportFlow (VeskSamplerAudioProcessor& p, vesk::DialogSeam& s, Host& h, WindowState state)
    : processor (p), seam (s), host (h), window (state)
{
}

// Only the chooser last launched here is closed. If the window state holds a different one by now,
// the addresses differ and it is left open.
MidiImportFlow::~MidiImportFlow()
{
    // First, so that the alerts dismissed below and any late callback answer nothing.
    alive.reset();
    // The chooser this flow opened shows the options panel: it goes before the panel does.
    if (launchedChooser != nullptr && window.chooser.get() == launchedChooser)
        window.chooser.reset();
}

// A template, because the chooser, the loader and the alerts call back with different arguments;
// these are forwarded unchanged. The token is held weakly, so a waiting callback does not keep it
// alive.
template <typename Fn>
auto MidiImportFlow::whileAlive (Fn action)
{
    return [token = std::weak_ptr<bool> (alive), action = std::move (action)] (auto&&... args)
    {
        if (token.lock() != nullptr)
            action (std::forward<decltype (args)> (args)...);
    };
}

// The root counts semitones up from C, so 9 with minor set gives "A Minor". Values outside 0 to 11
// are clamped and cannot index past the names.
juce::String MidiImportFlow::describeKey (int root, bool isMinor)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return juce::String (names[juce::jlimit (0, 11, root)]) + (isMinor ? " Minor" : " Major");
}

bool MidiImportFlow::isReadableFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;
    // Passing an error code makes a file system failure return false instead of throwing. Folders
    // and missing files also give false.
    std::error_code error;
    return std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error);
}

// Takes a value in the parameter's own units, snaps it to a legal step and converts it to the 0 to
// 1 the host expects. On a linear range of 0 to 11, a 9 is sent as about 0.82. An unknown id is
// ignored.
void MidiImportFlow::setPlain (const juce::String& parameterId, float value)
{
    if (auto* parameter = processor.parameters.getParameter (parameterId))
    {
        const auto& range = parameter->getNormalisableRange();
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
    }
}

int MidiImportFlow::templateRoot() const
{
    const auto* value = processor.parameters.getRawParameterValue ("generativeKeyRoot");
    return value != nullptr ? juce::roundToInt (value->load()) : 0;
}

bool MidiImportFlow::templateIsMinor() const
{
    // Only the Minor scale counts as minor; Dorian, Phrygian and the rest count as major.
    const auto* value = processor.parameters.getRawParameterValue ("generativeKeyMode");
    return value != nullptr && juce::roundToInt (value->load()) == 1;
}

// Writes only major or minor, so a template in another mode, such as Dorian, loses that mode when
// it takes a file's key.
void MidiImportFlow::applyImportedMidiKey (int root, bool isMinor)
{
    setPlain ("generativeKeyRoot", (float) root);
    setPlain ("generativeKeyMode", isMinor ? 1.0f : 0.0f);
}

void MidiImportFlow::tellAboutFile (const juce::String& report)
{
    if (report.isNotEmpty())
        alerts.tell (juce::MessageBoxIconType::InfoIcon, "About this MIDI file", report, host.dialogParent());
}

//==================================================================================================
// A new MIDI part from a file.

void MidiImportFlow::chooseImportedMidiFile()
{
    // Read before a part is added. Afterwards the same id addresses the new part, so the old
    // choice is carried along in the callback and written there.
    const auto* melody = processor.parameters.getRawParameterValue ("generativeMidiMelodyOnly");
    const auto melodyOnly = melody != nullptr && melody->load() >= 0.5f;

    auto options = std::make_unique<MidiImportOptionsComponent>();
    vesk::ChooserRequest request;
    request.title = "Select a MIDI file to import";
    request.patterns = midiPatterns;
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    request.useNativeDialog = nativeImportDialog;
    // With no file a native dialog opens at the desktop's default place; the framework's own dialog
    // would open in the program's working folder, so it is sent where the native one would go.
    if (! nativeImportDialog)
        request.startFile = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    request.previewComponent = options.get();
    // The old chooser may still show the old panel: it goes first.
    window.chooser.reset();
    // This assignment deletes the previous panel. The request's raw pointer to the new one stays
    // good, since moving the owner does not move the panel.
    window.options = std::move (options);
    seam.launchChooser (window.chooser, request, whileAlive ([this, melodyOnly] (const juce::Array<juce::File>& results)
    {
        if (! results.isEmpty())
            importChosenFile (results.getFirst(), melodyOnly);
    }));
    // Read after the launch, when the slot holds the new chooser; the destructor compares against
    // this address.
    launchedChooser = window.chooser.get();
}

void MidiImportFlow::importChosenFile (const juce::File& file, bool melodyOnly)
{
    auto* options = dynamic_cast<MidiImportOptionsComponent*> (window.options.get());
    // Without an options panel, quantizing falls back to index 0.
    const auto quantize = options != nullptr ? options->quantizeIndex() : 0;
    // Checked before the part is added, so an unreadable choice does not leave an empty part
    // behind.
    if (! isReadableFile (file))
        return;

    if (! processor.addPart())
    {
        alerts.tell (juce::MessageBoxIconType::WarningIcon, "Couldn't add a MIDI part", "Already at the 15-part limit.",
                     host.dialogParent());
        return;
    }
    // The import reads both options from the new part's parameters.
    const auto part = processor.getSelectedPartIndex();
    // Both options must be in place before the load starts, and they reach the new part because it
    // is the selected one at this point.
    setPlain ("generativeMidiNoteLengthQuantize", (float) quantize);
    setPlain ("generativeMidiMelodyOnly", melodyOnly ? 1.0f : 0.0f);
    // The callback carries the part's index and the file, since the selection may be different
    // when the load ends.
    processor.loadImportedMidiAsync (file, whileAlive ([this, part, file] (bool ok, const juce::String& error,
                                                                          const juce::String& report, int root, bool minor)
    {
        finishImport (part, file, ok, error, report, root, minor);
    }));
    host.showAddedPart (1);
}

void MidiImportFlow::finishImport (int part, const juce::File& file, bool ok, const juce::String& error,
                                   const juce::String& report, int keyRoot, bool minor)
{
    // Returns before the key is handled, so a failed first import leaves midiKeyTaken false and
    // the next good file still sets the key.
    if (! ok)
    {
        alerts.tell (juce::MessageBoxIconType::WarningIcon, "Couldn't import MIDI file", error, host.dialogParent());
        host.refreshPartSelector();
        return;
    }

    // Later files ask only if root or major/minor differs. A C major file raises no question in a
    // C Dorian template, because Dorian counts as major here, and the mode stays Dorian.
    if (! window.midiKeyTaken)
    {
        // The first file of a template gives it its key without asking.
        applyImportedMidiKey (keyRoot, minor);
        window.midiKeyTaken = true;
    }
    else if (keyRoot != templateRoot() || minor != templateIsMinor())
    {
        vesk::AlertRequest request;
        request.icon = juce::MessageBoxIconType::QuestionIcon;
        request.title = "Different key";
        request.message = "This file is in " + describeKey (keyRoot, minor) + ", but the template is currently in "
                          + describeKey (templateRoot(), templateIsMinor()) + ". Change the template's key to match this file?";
        request.buttons = { vesk::returnButton ("Change Key", 1), vesk::escapeButton ("Keep Current Key", 0) };
        request.associatedComponent = host.dialogParent();
        alerts.show (request, whileAlive ([this, keyRoot, minor, part, file] (int answer)
        {
            // Any answer but 1, Escape included, keeps the template's key and makes the part fit
            // it instead.
            if (answer == 1)
                applyImportedMidiKey (keyRoot, minor);
            else
                keepKeyOnImportedPart (part, file);
        }));
    }
    // The report and the refresh do not depend on the answer about the key.
    tellAboutFile (report);
    host.refreshPartSelector();
}

void MidiImportFlow::keepKeyOnImportedPart (int part, const juce::File& file)
{
    // The new part plays in the template's key. The user may have selected another part since
    // the import began, so the option goes to the imported part, while it still holds the file.
    if (part == processor.getSelectedPartIndex() && processor.isMidiPart (part)
        && processor.getPartClamped (part).importedMidi == file)
        setPlain ("generativeMidiSnapToScale", 1.0f);
    else
        processor.snapMidiPartToScale (part, file);
}

//==================================================================================================
// A new file for the selected MIDI part.

void MidiImportFlow::replaceSelectedPartMidiFile()
{
    // Remembered so that the answer can be checked against the selection at that time.
    const auto index = processor.getSelectedPartIndex();
    if (! processor.isMidiPart (index))
        return;

    vesk::ChooserRequest request;
    request.title = "Replace this part's MIDI file";
    // Opens at the last file used for a replacement if it still exists, else at the part's current
    // file.
    request.startFile = window.lastReplacedMidiFile.existsAsFile() ? window.lastReplacedMidiFile
                                                                   : processor.getPartClamped (index).importedMidi;
    request.patterns = midiPatterns;
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    seam.launchChooser (window.chooser, request, whileAlive ([this, index] (const juce::Array<juce::File>& results)
    {
        if (results.isEmpty())
            return;
        const auto file = results.getFirst();
        // A selection changed meanwhile ignores the file without a word.
        if (! isReadableFile (file) || processor.getSelectedPartIndex() != index || ! processor.isMidiPart (index))
            return;
        // Stored before the load, so even a file that then fails to load becomes the next starting
        // point.
        window.lastReplacedMidiFile = file;
        processor.replaceSelectedPartMidiAsync (file, whileAlive ([this] (bool ok, const juce::String& error,
                                                                          const juce::String& report, int root, bool minor)
        {
            finishReplace (ok, error, report, root, minor);
        }));
    }));
    launchedChooser = window.chooser.get();
}

// Unlike an import, a replacement never sets the key unasked and leaves midiKeyTaken as it is.
void MidiImportFlow::finishReplace (bool ok, const juce::String& error, const juce::String& report, int keyRoot, bool minor)
{
    if (! ok)
    {
        alerts.tell (juce::MessageBoxIconType::WarningIcon, "Couldn't replace the MIDI file",
                     error + "\n\nThe part keeps its old file.", host.dialogParent());
        host.refreshPartSelector();
        return;
    }

    if (keyRoot != templateRoot() || minor != templateIsMinor())
    {
        vesk::AlertRequest request;
        request.icon = juce::MessageBoxIconType::QuestionIcon;
        request.title = "Different key";
        request.message = "The new file is in " + describeKey (keyRoot, minor) + ", but the template is in "
                          + describeKey (templateRoot(), templateIsMinor())
                          + ". Change the template's key to match it? The part plays in the template's key either way.";
        request.buttons = { vesk::returnButton ("Change Key", 1), vesk::escapeButton ("Keep Current Key", 0) };
        request.associatedComponent = host.dialogParent();
        alerts.show (request, whileAlive ([this, keyRoot, minor] (int answer)
        {
            // Keeping the key needs no further step here, whereas an import then has to switch on
            // snapping to the scale.
            if (answer == 1)
                applyImportedMidiKey (keyRoot, minor);
        }));
    }
    tellAboutFile (report);
    host.refreshPartSelector();
    // Reached only after a successful replacement; the failure path refreshes just the part
    // selector.
    host.updateInstrumentStatusLabel();
}
