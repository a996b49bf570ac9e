#pragma once

#include "editor/DialogSeam.h"
#include "editor/instruments/FlowAlerts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

class VeskSamplerAudioProcessor;

/*  The part actions: the "+ Part" menu, the part list menu of the readout, the part actions menu
    (duplicate, move, name, replace the MIDI file), the naming dialog and the "- Part" dialog.
    Every change is a processor operation; the flow asks, reports and then has the window refresh.

    A dialog acts only on the part list it showed: when the parts changed while it was open (OSC,
    the host, a template load), it changes nothing and says so. Every menu, alert and dialog goes
    through the dialog seam and answers only while the flow lives; the dialogs still open when it
    goes are dismissed. Message thread only.
*/
class PartActionsFlow
{
public:
    struct Host
    {
        virtual ~Host() = default;
        virtual juce::Component* dialogParent() = 0;
        virtual juce::Component* addPartAnchor() = 0;
        virtual juce::Component* partReadoutAnchor() = 0;
        // The part tab shown (0 Generative, 1 MIDI, 2 Drums), also while Arrange is in front.
        virtual int currentPartView() = 0;
        // A part was added and selected: leave Arrange for the tab of this view.
        virtual void showAddedPart (int view) = 0;
        // The part at index was selected: show its tab.
        virtual void showSelectedPart (int index) = 0;
        // The part list changed (or a change was refused): status, title, row and panels.
        virtual void partsChanged() = 0;
        virtual void refreshPartSelector() = 0;
        virtual void chooseImportedMidiFile() = 0;
        virtual void replaceSelectedPartMidiFile() = 0;
    };

    PartActionsFlow (VeskSamplerAudioProcessor& processor, vesk::DialogSeam& seam, Host& host);
    ~PartActionsFlow();

    void showAddPartMenu();
    void handleAddPartResult (int result);
    void showPartListMenu();
    void buildPartActionsMenu (juce::PopupMenu& menu);
    void showPartActionsMenu();
    void performPartAction (int actionId);
    void renameSelectedPart();
    void showRemovePartDialog();

    // A part number typed by the user: digits only, with spaces around; nothing else.
    static std::optional<int> readPartNumber (const juce::String& text);

    // What a dialog compares to tell the parts it showed from the parts there are now.
    struct PartListShape
    {
        juce::uint32 generation = 0;
        std::vector<std::pair<int, juce::String>> parts; // kind and name, in order

        bool operator== (const PartListShape& other) const
        {
            return generation == other.generation && parts == other.parts;
        }
    };
    static PartListShape shapeOf (const VeskSamplerAudioProcessor& processor);

private:
    void handleRemoveAnswer (juce::AlertWindow& window, const juce::String& kindWord, const std::vector<int>& candidates,
                             const PartListShape& shown);
    void handleRenameAnswer (juce::AlertWindow& window, int index, const juce::String& oldName, const PartListShape& shown);
    std::function<void (int)> whileAlive (std::function<void (int)> action);

    VeskSamplerAudioProcessor& processor;
    vesk::DialogSeam& seam;
    Host& host;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    juce::Component::SafePointer<juce::AlertWindow> renameDialog, removeDialog;
    FlowAlerts alerts { seam };

    JUCE_DECLARE_NON_COPYABLE (PartActionsFlow)
};
