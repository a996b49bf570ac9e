/*
 * Turns menu choices and dialog answers into processor calls, then tells the host what to refresh.
 * Answers arrive later through callbacks, which first check that the flow still lives. The two
 * dialogs record the shape of the part list when they open and hand it to their answer handler,
 * which compares it with a fresh one before it changes a part. Positions come in two forms:
 * selecting, naming and reading a part count from 0, while duplicating, moving and removing count
 * from 1.
 */
#include "editor/parts/PartActionsFlow.h"

#include "editor/parts/PartRow.h"
#include "editor/templates/AlertButtonHighlighter.h"
#include "engine/GenerativeTemplate.h"
#include "processor/UndoHistory.h"
#include "processor/VeskSamplerAudioProcessor.h"

namespace
{
// Checked before duplicating. The refusal text in performPartAction spells out 15 itself, so a new
// limit has to be entered there too.
constexpr int maxParts = 15;
// Feeds both the dialog's message and the field's input limit, so the two agree.
constexpr int maxNameLength = 24;
// Parts and actions share one menu in showPartListMenu: 100 + i is the part at index i, so action
// ids have to stay between 1 and 99. A menu closed without a choice returns 0.
constexpr int firstPartItem = 100;

// Takes the same numbers as PartInfo::kind; a value other than 1 or 2 reads as generative.
juce::String removeKindWord (int view) { return view == 1 ? "MIDI" : view == 2 ? "Drum" : "Generative"; }

// Kept with the window so the answer can still read its field.
juce::Component::SafePointer<juce::AlertWindow> showWindow (vesk::DialogSeam& seam, std::unique_ptr<juce::AlertWindow> window,
                                                            const vesk::AlertRequest& request,
                                                            std::function<void (int, juce::AlertWindow&)> answer)
{
    // Taken before the window is moved into the seam, because the unique_ptr is empty afterwards.
    // It becomes null by itself when the window is deleted.
    juce::Component::SafePointer<juce::AlertWindow> kept (window.get());
    return seam.showAlert (std::move (window), request, [kept, answer = std::move (answer)] (int result)
    {
        // An answer that comes after the window has gone is dropped, as there is no field left to
        // read.
        if (auto* shown = kept.getComponent())
            answer (result, *shown);
    });
}

void focusField (juce::AlertWindow* window, const juce::String& name)
{
    if (window == nullptr)
        return;
    if (auto* field = window->getTextEditor (name))
    {
        // The whole text is selected on focus, so typing replaces the old name at once.
        field->setSelectAllWhenFocused (true);
        // JUCE expects a component to be on screen before it grabs the keyboard focus.
        if (field->isShowing())
            field->grabKeyboardFocus();
    }
}
} // namespace

PartActionsFlow::PartActionsFlow (VeskSamplerAudioProcessor& p, vesk::DialogSeam& s, Host& h)
    : processor (p), seam (s), host (h)
{
}

PartActionsFlow::~PartActionsFlow()
{
    // First, so that the dialogs dismissed below answer nothing.
    alive.reset();
    seam.dismissAlert (renameDialog);
    seam.dismissAlert (removeDialog);
}

std::function<void (int)> PartActionsFlow::whileAlive (std::function<void (int)> action)
{
    // The callback holds a weak pointer, so a menu still waiting does not keep the flag alive.
    // Once the destructor has reset it, lock() gives null and the action, which captured this, is
    // not run.
    return [token = std::weak_ptr<bool> (alive), action = std::move (action)] (int result)
    {
        if (token.lock() != nullptr)
            action (result);
    };
}

std::optional<int> PartActionsFlow::readPartNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Nine digits at most, since 999999999 fits in a 32-bit int and ten digits may not. " 07 "
    // gives 7, while "-1", "1.5" and an empty text give no value. Zero gets through, so the caller
    // checks the range.
    if (trimmed.isEmpty() || trimmed.length() > 9 || ! trimmed.containsOnly ("0123456789"))
        return std::nullopt;
    return trimmed.getIntValue();
}

// Mute and solo are left out, so toggling them behind an open dialog does not make its answer
// stale. The generation is compared as well, so two lists with equal kinds and names still differ
// when that number does.
PartActionsFlow::PartListShape PartActionsFlow::shapeOf (const VeskSamplerAudioProcessor& processor)
{
    PartListShape shape;
    shape.generation = processor.getTemplateGeneration();
    for (const auto& part : PartRow::snapshot (processor))
        shape.parts.emplace_back (part.kind, part.name);
    return shape;
}

//==================================================================================================
// Menus.

void PartActionsFlow::showAddPartMenu()
{
    juce::PopupMenu menu;
    menu.addItem (1, "Generative part");
    menu.addItem (2, "MIDI part from a file...");
    menu.addItem (3, "Drum part");
    seam.showMenu (menu, juce::PopupMenu::Options().withTargetComponent (host.addPartAnchor()),
                   whileAlive ([this] (int result) { handleAddPartResult (result); }));
}

void PartActionsFlow::handleAddPartResult (int result)
{
    // The host is told only when the processor reports success, so a refused part leaves the view
    // as it is. The MIDI choice adds nothing yet and just opens the file chooser.
    if (result == 1 && processor.addPart())
        host.showAddedPart (0);
    else if (result == 3 && processor.addDrumPart())
        host.showAddedPart (2);
    else if (result == 2)
        host.chooseImportedMidiFile();
}

void PartActionsFlow::showPartListMenu()
{
    const auto parts = PartRow::snapshot (processor);
    // Leaves early without parts, because the actions appended below are about a selected part.
    if (parts.empty())
        return;
    const auto selected = processor.getSelectedPartIndex();
    juce::PopupMenu menu;
    for (int i = 0; i < (int) parts.size(); ++i)
        menu.addItem (firstPartItem + i, PartRow::partListItemText (parts[(size_t) i], i), true, i == selected);
    menu.addSeparator();
    buildPartActionsMenu (menu);

    auto* anchor = host.partReadoutAnchor();
    auto options = juce::PopupMenu::Options().withTargetComponent (anchor);
    if (anchor != nullptr)
        options = options.withMinimumWidth (anchor->getWidth());
    // The list may have changed while the menu was open, so the index is checked against the
    // present count. A result of 102 gives i = 2, which needs at least three parts. Picking the
    // part already selected does nothing, and 0 fits neither branch.
    seam.showMenu (menu, options, whileAlive ([this] (int result)
    {
        if (result >= 1 && result < firstPartItem)
            performPartAction (result);
        else if (const auto i = result - firstPartItem;
                 result >= firstPartItem && juce::isPositiveAndBelow (i, processor.getPartCount())
                 && i != processor.getSelectedPartIndex())
        {
            processor.selectPart (i);
            host.showSelectedPart (i);
        }
    }));
}

void PartActionsFlow::buildPartActionsMenu (juce::PopupMenu& menu)
{
    const auto count = processor.getPartCount();
    // Counts from 1, as movePart does; isMidiPart counts from 0, hence n - 1 below.
    const auto n = processor.getSelectedPartIndex() + 1;
    menu.addItem (1, "Duplicate Part");
    menu.addSeparator();
    // A move is offered only where there is room for it: with three parts, the first cannot go up,
    // the third cannot go down, and a single part gets all four moves disabled.
    menu.addItem (2, "Move Part Up", n > 1);
    menu.addItem (3, "Move Part Down", n < count);
    menu.addItem (4, "Move Part to Top", n > 1);
    menu.addItem (5, "Move Part to Bottom", n < count);
    menu.addSeparator();
    menu.addItem (6, "Name Part...");
    if (processor.isMidiPart (n - 1))
    {
        menu.addSeparator();
        menu.addItem (7, "Replace MIDI File...");
    }
}

void PartActionsFlow::showPartActionsMenu()
{
    if (processor.getPartCount() == 0)
        return;
    juce::PopupMenu menu;
    buildPartActionsMenu (menu);
    seam.showMenu (menu, juce::PopupMenu::Options(), whileAlive ([this] (int result)
    {
        if (result > 0)
            performPartAction (result);
    }));
}

// Takes the ids given out by buildPartActionsMenu, for both menus that include them. It acts on
// the part selected when the answer arrives, not on the one selected when the menu opened.
void PartActionsFlow::performPartAction (int actionId)
{
    const auto count = processor.getPartCount();
    const auto n = count > 0 ? processor.getSelectedPartIndex() + 1 : 1;
    switch (actionId)
    {
        case 1:
            if (count >= maxParts)
            {
                alerts.tell (juce::MessageBoxIconType::InfoIcon, "Can't duplicate", "A template holds up to 15 parts.",
                             host.dialogParent());
                return;
            }
            processor.duplicatePart (n);
            break;
        // Targets are positions from 1: with part 3 of 5 selected, the four moves go to 2, 4, 1
        // and 5.
        case 2: processor.movePart (n, n - 1); break;
        case 3: processor.movePart (n, n + 1); break;
        case 4: processor.movePart (n, 1); break;
        case 5: processor.movePart (n, count); break;
        // Returns without a refresh because only a dialog opens here; handleRenameAnswer refreshes
        // once there is an answer.
        case 6: renameSelectedPart(); return;
        case 7: host.replaceSelectedPartMidiFile(); return;
        default: return;
    }
    host.partsChanged();
}

//==================================================================================================
// Naming a part.

void PartActionsFlow::renameSelectedPart()
{
    if (processor.getPartCount() == 0)
        return;
    const auto index = processor.getSelectedPartIndex();
    const auto oldName = processor.getPartClamped (index).name;

    vesk::AlertRequest request;
    request.title = "Name this part";
    request.message = "Give part " + juce::String (index + 1) + " a name, up to " + juce::String (maxNameLength)
                      + " characters. Leave it empty to remove the name.";
    request.buttons = { vesk::returnButton ("OK", 1), vesk::escapeButton ("Cancel", 0) };
    request.associatedComponent = host.dialogParent();
    auto window = vesk::makeAlertWindow (request);
    // An automatic name is shown as an empty field, so the user does not have to delete it first.
    window->addTextEditor ("name", isAutomaticPartName (oldName) ? juce::String() : oldName, "Name");
    window->getTextEditor ("name")->setInputRestrictions (maxNameLength);
    AlertButtonHighlighter::attach (*window);

    // The earlier dialog is closed before its pointer is overwritten; otherwise the destructor
    // could no longer reach it.
    seam.dismissAlert (renameDialog);
    // The index and the shape are those of the moment of opening, so the answer goes to the part
    // named in the message even if another one has been selected since. The token is tested before
    // this is used.
    renameDialog = showWindow (seam, std::move (window), request,
                               [this, token = std::weak_ptr<bool> (alive), index, oldName, shown = shapeOf (processor)]
                               (int result, juce::AlertWindow& w)
    {
        if (token.lock() != nullptr && result == 1)
            handleRenameAnswer (w, index, oldName, shown);
    });
    focusField (renameDialog.getComponent(), "name");
}

void PartActionsFlow::handleRenameAnswer (juce::AlertWindow& window, int index, const juce::String& oldName,
                                          const PartListShape& shown)
{
    if (! (shapeOf (processor) == shown))
    {
        alerts.tell (juce::MessageBoxIconType::WarningIcon, "Couldn't rename part",
                     "The parts changed while this dialog was open, so no part was renamed. Please try again.",
                     host.dialogParent());
        host.refreshPartSelector();
        return;
    }

    processor.setPartName (index, window.getTextEditorContents ("name"));
    // Read back so that the undo step holds the name the processor stored, not the typed text.
    // Equal names record no step.
    const auto newName = processor.getPartClamped (index).name;
    if (newName != oldName)
    {
        auto& p = processor;
        // The name is already set at this point; the first function undoes it and the second
        // redoes it. Both capture the processor and not the flow, so the step does not depend on
        // the flow still existing.
        processor.getUndoHistory().perform ("Part Name", [&p, index, oldName] { p.setPartName (index, oldName); },
                                            [&p, index, newName] { p.setPartName (index, newName); });
    }
    host.refreshPartSelector();
}

//==================================================================================================
// Removing a part.

void PartActionsFlow::showRemovePartDialog()
{
    const auto view = host.currentPartView();
    const auto kindWord = removeKindWord (view);
    const auto parts = PartRow::snapshot (processor);
    const auto selected = processor.getSelectedPartIndex();
    // Holds indexes into the whole part list, and the user types a position within it, from 1.
    // With kinds 0, 1, 1, 0 and view 1 it is {1, 2}; if the part at index 2 is selected, the field
    // starts with 2.
    std::vector<int> candidates;
    // Stays 1 when the selected part is of another kind than the tab shown.
    int k0 = 1;
    for (int i = 0; i < (int) parts.size(); ++i)
        if (parts[(size_t) i].kind == view)
        {
            candidates.push_back (i);
            if (i == selected)
                k0 = (int) candidates.size();
        }

    if (candidates.empty())
    {
        alerts.tell (juce::MessageBoxIconType::WarningIcon, "Couldn't remove part",
                     "There are no " + kindWord + " parts to remove.", host.dialogParent());
        return;
    }

    vesk::AlertRequest request;
    request.icon = juce::MessageBoxIconType::QuestionIcon;
    request.title = "Remove Part";
    request.message = "Which " + kindWord + " part number would you like to remove? (1-" + juce::String ((int) candidates.size()) + ")";
    request.buttons = { vesk::returnButton ("Remove", 1), vesk::escapeButton ("Cancel", 0) };
    request.associatedComponent = host.dialogParent();
    auto window = vesk::makeAlertWindow (request);
    window->addTextEditor ("partNumber", juce::String (k0));

    seam.dismissAlert (removeDialog);
    removeDialog = showWindow (seam, std::move (window), request,
                               [this, token = std::weak_ptr<bool> (alive), kindWord, candidates, shown = shapeOf (processor)]
                               (int result, juce::AlertWindow& w)
    {
        if (token.lock() != nullptr && result == 1)
            handleRemoveAnswer (w, kindWord, candidates, shown);
    });
}

void PartActionsFlow::handleRemoveAnswer (juce::AlertWindow& window, const juce::String& kindWord,
                                          const std::vector<int>& candidates, const PartListShape& shown)
{
    const auto k = readPartNumber (window.getTextEditorContents ("partNumber"));
    // Bounds the number by the captured candidates, which keeps the lookup further down within the
    // vector.
    if (! k.has_value() || *k < 1 || *k > (int) candidates.size())
    {
        alerts.tell (juce::MessageBoxIconType::WarningIcon, "Couldn't remove part",
                     "Enter a valid " + kindWord + " part number.", host.dialogParent());
        return;
    }
    // The number counted the parts the dialog showed; with others there now it names another one.
    if (! (shapeOf (processor) == shown))
    {
        alerts.tell (juce::MessageBoxIconType::WarningIcon, "Couldn't remove part",
                     "The parts changed while this dialog was open, so no part was removed. Please try again.",
                     host.dialogParent());
        host.refreshPartSelector();
        return;
    }
    // Turns the typed number into a position in the whole list: with candidates {1, 2}, the answer
    // 2 picks index 2 and removePart gets 3.
    if (! processor.removePart (candidates[(size_t) (*k - 1)] + 1))
    {
        alerts.tell (juce::MessageBoxIconType::WarningIcon, "Couldn't remove part",
                     "There must always be at least one part left.", host.dialogParent());
        return;
    }
    host.partsChanged();
}
