#pragma once

#include "editor/DialogSeam.h"
#include "editor/rules/UserRulePresets.h"
#include "engine/GenerativePart.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class VeskSamplerAudioProcessor;

/*  Edits the four weighted rule tables of the selected Generative part, one table at a time, as a
    row of bars painted with the mouse; a status line says whether the table is stock and which
    preset made it; the presets menu applies, saves and deletes presets.

    The panel never owns the rules: it reads them from the processor at every use and writes them
    only through `setPartRules`. Each user change is one named undo step. A mouse gesture edits the
    part that was selected when it began, and only that part; a selection change, hiding or
    destroying the panel ends the gesture as a release would. The presets menu's answer goes to the
    part selected when the menu opened (nothing when the part list changed meanwhile). Every menu,
    dialog and question goes through the dialog seam; those still open when the panel goes are
    closed, and no answer runs after it. Message thread only.
*/
class RuleTablePanel final : public juce::Component, public juce::Timer
{
public:
    RuleTablePanel (VeskSamplerAudioProcessor& processor, vesk::DialogSeam& seam);
    ~RuleTablePanel() override;

    // Which preset last produced a table of a part: shown while the weights still match.
    struct AppliedPreset
    {
        int partIndex = 0;
        int tableIndex = 0;
        juce::String presetName;
        std::vector<int> weights;
    };

    static constexpr int tableCount = 4;
    static constexpr juce::uint32 defaultAccent = 0xffd6a23a;
    static constexpr int refreshMilliseconds = 125;

    static juce::String tableName (int table);
    static juce::String helpText (int table);
    static juce::String columnLabel (int table, int column);
    static int columnCount (int table) { return table == 3 ? 9 : 12; }

    // Called by the editor.
    void refreshFromPart();
    // The pass over the part its timer makes every refreshMilliseconds. takeTicksFromOwner stops
    // that timer: the owner calls tick from a tick of its own, so that one wake-up a frame serves
    // all the owner's widgets.
    void tick() { timerCallback(); }
    void takeTicksFromOwner() { stopTimer(); }
    void setAccentColour (juce::Colour colour);
    juce::Colour getAccentColour() const noexcept { return accentColour; }

    int getCurrentTable() const noexcept { return currentTable; }
    void selectTable (int table);
    void resetCurrentTable();
    void resetAllTables();

    // The note name over Scale column c: pitch class (c + key root) mod 12.
    juce::String noteNameForColumn (int column) const;
    bool isStockTable (int table) const;
    // The name after "Preset: " in the status line; empty for none.
    juce::String presetNameForCurrentTable() const;
    // "Follows the key" / "Custom" for Scale, else "Stock" / "Edited".
    juce::String statusText() const;

    // The mouse mapping onto the grid.
    int columnForX (int x) const;
    int weightForY (int y) const;

    // The strips `resized` cuts.
    struct Areas
    {
        juce::Rectangle<int> help, value, grid, label, note, status;
    };
    const Areas& getAreas() const noexcept { return areas; }

    // The presets menu and what it leads to.
    void showPresetsMenu();
    void handlePresetsMenuResult (int itemId);
    void askToSavePreset (bool asVoice);
    void savePreset (const UserRulePresets::Entry& entry);
    void confirmDeleteUserPreset (int index);
    juce::String presetDescription() const;
    const std::vector<UserRulePresets::Entry>& getUserPresets() const noexcept { return userPresets; }
    const std::vector<AppliedPreset>& getAppliedPresets() const noexcept { return appliedPresets; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;

private:
    void timerCallback() override;

    PartRules rulesNow (int part) const;
    PartRules stockRules() const;
    void applyRules (int part, const PartRules& rules);
    void pushUndo (int part, const PartRules& before, const PartRules& after, const juce::String& name);
    void setCellFromPoint (int x, int y, bool rightButton);
    void endGesture();
    void updateTabButtons();
    void handlePresetsMenuResult (int itemId, int part);
    void askToSavePreset (bool asVoice, int part);
    void storePreset (const UserRulePresets::Entry& entry);
    void rememberAppliedPreset (int part, const juce::String& name, const PartRules& rules, bool isVoice);
    void tell (const juce::String& title, const juce::String& message);
    void askToConfirm (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                       bool confirmIsDefault, std::function<void()> onConfirm);
    juce::Component* dialogParent();
    juce::String defaultPresetName (bool asVoice, int part) const;
    void keepOpen (juce::Component::SafePointer<juce::AlertWindow> alert);

    VeskSamplerAudioProcessor& processor;
    vesk::DialogSeam& seam;

    juce::TextButton tabButtons[tableCount] { juce::TextButton ("Scale"), juce::TextButton ("Next Note"),
                                              juce::TextButton ("Harmony"), juce::TextButton ("Rhythm") };
    juce::TextButton presetsButton { "Presets..." }, resetButton { "Reset Scale" }, resetAllButton { "Reset All Rules" };

    int currentTable = 0;
    juce::Colour accentColour { defaultAccent };
    bool dragging = false;
    // The part a gesture edits, fixed when it begins.
    int gesturePart = -1;
    PartRules gestureStartRules;
    int lastEditedColumn = -1;

    int shownPartIndex = -1;
    PartRules shownRules;
    int shownKeyRoot = -1, shownMode = -1;

    Areas areas;

    std::vector<UserRulePresets::Entry> userPresets;
    std::vector<AppliedPreset> appliedPresets;

    // The dialogs and questions still open, closed when the panel goes; the token tells their
    // answers (and the menu's) whether the panel is still there.
    std::vector<juce::Component::SafePointer<juce::AlertWindow>> openAlerts;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RuleTablePanel)
};
