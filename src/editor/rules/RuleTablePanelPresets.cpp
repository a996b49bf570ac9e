// The rule table panel's presets menu: applying built-in and saved presets, saving the shown
// table or all four as a preset, deleting saved ones, and the names the status line shows.
#include "editor/rules/RuleTablePanel.h"

#include "editor/rules/BuiltInRulePresets.h"
#include "editor/templates/AlertButtonHighlighter.h"
#include "engine/GenerativeTemplate.h"
#include "processor/VeskSamplerAudioProcessor.h"

namespace
{
// An id is a base plus an index, so the third built-in voice is 1002. handlePresetsMenuResult
// takes a block of 1000 ids from each base, which the index must stay inside. The two save ids lie
// above the last block, and 0 stays free because it is the menu's answer when nothing was picked.
enum MenuIds
{
    builtInVoiceBase = 1000,
    builtInPresetBase = 2000,
    userEntryBase = 3000,
    deleteBase = 4000,
    saveTable = 5001,
    saveVoice = 5002
};

// Copies as many weights as both sides have: a list of 9 into a table of 12 leaves the last three
// cells as they were.
void setTable (PartRules& rules, int table, const std::vector<int>& weights)
{
    auto copy = [&weights] (auto& into)
    {
        for (size_t i = 0; i < into.size() && i < weights.size(); ++i)
            into[i] = weights[i];
    };
    switch (table)
    {
        case 0: copy (rules.scale); break;
        case 1: copy (rules.nextNote); break;
        case 2: copy (rules.harmony); break;
        default: copy (rules.rhythm); break;
    }
}

juce::String entryText (const UserRulePresets::Entry& e)
{
    return e.name + " - " + e.description;
}
} // namespace

//==================================================================================================
void RuleTablePanel::showPresetsMenu()
{
    if (processor.getPartCount() == 0)
        return;
    // Read again so that presets saved since the last load are offered. The ids below are
    // positions in this list, and handlePresetsMenuResult looks them up in userPresets again, so
    // its order must hold until the answer.
    userPresets = UserRulePresets::load();

    const auto tableText = tableName (currentTable);
    juce::PopupMenu menu;

    juce::PopupMenu voices;
    const auto& builtInVoices = BuiltInRulePresets::voicePresets();
    for (int v = 0; v < (int) builtInVoices.size(); ++v)
    {
        const auto& voice = builtInVoices[(size_t) v];
        voices.addItem (builtInVoiceBase + v, BuiltInRulePresets::menuLabel (voice.name, voice.description, voice.keyKind));
    }
    menu.addSubMenu ("Whole voice: sets all four tables", voices);

    juce::PopupMenu myVoices;
    // The id takes the position in the whole list, not in the submenu: a voice at position 4 is
    // 3004 even if it's the first voice found.
    for (int i = 0; i < (int) userPresets.size(); ++i)
        if (userPresets[(size_t) i].kind == RulePresetKind::voice)
            myVoices.addItem (userEntryBase + i, entryText (userPresets[(size_t) i]));
    if (myVoices.getNumItems() > 0)
        menu.addSubMenu ("My voices", myVoices);

    menu.addSeparator();
    menu.addSectionHeader (tableText + " rule: this table only");
    const auto& presets = BuiltInRulePresets::presetsOfTable (currentTable);
    for (int p = 0; p < (int) presets.size(); ++p)
    {
        const auto& preset = presets[(size_t) p];
        menu.addItem (builtInPresetBase + p, BuiltInRulePresets::menuLabel (preset.name, preset.description, preset.keyKind));
    }

    // An entry for one table has that table's number as its kind, so this counts the presets that
    // fit the shown table; with none, the heading is left out.
    const auto ofTable = std::count_if (userPresets.begin(), userPresets.end(),
                                        [this] (const auto& e) { return e.kind == currentTable; });
    if (ofTable > 0)
    {
        menu.addSeparator();
        menu.addSectionHeader ("My " + tableText + " presets");
        for (int i = 0; i < (int) userPresets.size(); ++i)
            if (userPresets[(size_t) i].kind == currentTable)
                menu.addItem (userEntryBase + i, entryText (userPresets[(size_t) i]));
    }

    menu.addSeparator();
    menu.addItem (saveTable, "Save this " + tableText + " table as a preset...");
    menu.addItem (saveVoice, "Save all four tables as a voice...");

    if (! userPresets.empty())
    {
        juce::PopupMenu deleting;
        for (int i = 0; i < (int) userPresets.size(); ++i)
        {
            const auto& e = userPresets[(size_t) i];
            // Entries of all kinds share this list, so the kind in brackets tells two of the same
            // name apart.
            const auto kind = e.kind == RulePresetKind::voice ? juce::String ("voice") : UserRulePresets::kindText (e.kind);
            deleting.addItem (deleteBase + i, e.name + " (" + kind + ")");
        }
        menu.addSubMenu ("Delete a saved preset", deleting);
    }

    // The answer goes to the part selected now, and to nothing once the part list changed.
    const auto part = processor.getSelectedPartIndex();
    const auto generation = processor.getPartLayoutGeneration();
    seam.showMenu (menu, juce::PopupMenu::Options().withTargetComponent (&presetsButton),
                   [this, token = std::weak_ptr<bool> (alive), part, generation] (int result)
    {
        // The token comes first: once it's gone the panel is too, and even reading the processor
        // member would reach into a deleted object. A result of 0 means the menu closed without a
        // choice.
        if (token.lock() == nullptr || result == 0 || processor.getPartLayoutGeneration() != generation)
            return;
        handlePresetsMenuResult (result, part);
    });
}

void RuleTablePanel::handlePresetsMenuResult (int itemId)
{
    handlePresetsMenuResult (itemId, processor.getSelectedPartIndex());
}

// Saving and deleting branch off first, since they leave the part's rules alone. The other ids
// change a copy of the rules and set the names, then share the end of the method: write, read
// back, undo step, record. An id outside the blocks or an index past its list returns before
// anything is written.
void RuleTablePanel::handlePresetsMenuResult (int id, int part)
{
    if (id == saveTable || id == saveVoice)
    {
        if (processor.getPartCount() > 0)
            askToSavePreset (id == saveVoice, part);
        return;
    }
    if (id >= deleteBase && id < deleteBase + 1000)
    {
        confirmDeleteUserPreset (id - deleteBase);
        return;
    }

    const auto before = rulesNow (part);
    const auto stock = stockRules();
    auto rules = before;
    juce::String undoName, presetName;
    bool isVoice = false;

    if (id >= builtInVoiceBase && id < builtInVoiceBase + 1000)
    {
        const auto& voices = BuiltInRulePresets::voicePresets();
        const auto v = id - builtInVoiceBase;
        if (v >= (int) voices.size())
            return;
        const auto& voice = voices[(size_t) v];
        // Tables the voice doesn't carry go to stock instead of keeping the part's own, so the
        // result doesn't depend on what the part held before.
        for (int t = 0; t < tableCount; ++t)
            setTable (rules, t, voice.carries (t) ? voice.tables[t] : UserRulePresets::tableOf (stock, t));
        // A voice without a Scale of its own leaves the part following the key.
        rules.scaleIsDefault = ! voice.carries (0);
        presetName = voice.name;
        undoName = "Rules Voice: " + voice.name;
        isVoice = true;
    }
    else if (id >= userEntryBase && id < userEntryBase + 1000)
    {
        const auto e = id - userEntryBase;
        if (e >= (int) userPresets.size())
            return;
        const auto& entry = userPresets[(size_t) e];
        isVoice = entry.kind == RulePresetKind::voice;
        if (isVoice || entry.kind == RulePresetKind::scale)
        {
            const auto hasScale = entry.hasScale;
            // A saved voice without a Scale also puts the part back to following the key. A Scale
            // preset without weights of its own leaves the part's Scale as it is.
            if (hasScale || isVoice)
            {
                rules.scale = hasScale ? entry.scale : stock.scale;
                rules.scaleIsDefault = ! hasScale;
            }
        }
        // Starts at 1 because the Scale, with its flag, is settled above. A voice sets tables 1 to
        // 3, a single preset just the one matching its kind.
        for (int t = 1; t < tableCount; ++t)
            if (isVoice || entry.kind == t)
                setTable (rules, t, UserRulePresets::tableOf (entry, t));
        presetName = entry.name;
        undoName = "My Preset: " + entry.name;
    }
    else if (id >= builtInPresetBase && id < builtInPresetBase + 1000)
    {
        const auto& presets = BuiltInRulePresets::presetsOfTable (currentTable);
        const auto p = id - builtInPresetBase;
        if (p >= (int) presets.size())
            return;
        const auto& preset = presets[(size_t) p];
        setTable (rules, currentTable, preset.weights);
        // Weights chosen from a preset are fixed ones, even where they equal the stock Scale.
        if (currentTable == 0)
            rules.scaleIsDefault = false;
        presetName = preset.name;
        undoName = tableName (currentTable) + " Preset: " + preset.name;
    }
    else
    {
        return;
    }

    applyRules (part, rules);
    // Read back after the write, so the undo step and the remembered weights are what the part
    // really holds; presetNameForCurrentTable looks for exactly these.
    const auto after = rulesNow (part);
    pushUndo (part, before, after, undoName);
    rememberAppliedPreset (part, presetName, after, isVoice);
    repaint();
}

//==================================================================================================
void RuleTablePanel::rememberAppliedPreset (int part, const juce::String& name, const PartRules& rules, bool isVoice)
{
    std::vector<int> tables { currentTable };
    if (isVoice)
        tables = { 0, 1, 2, 3 };
    for (auto t : tables)
    {
        // An earlier record for the same part and table goes first, which leaves at most one for
        // each pair.
        appliedPresets.erase (std::remove_if (appliedPresets.begin(), appliedPresets.end(),
                                              [part, t] (const AppliedPreset& a) { return a.partIndex == part && a.tableIndex == t; }),
                              appliedPresets.end());
        // The weights are stored with the name. An edit makes the record stop matching without
        // removing it, and undoing the edit brings the name back.
        appliedPresets.push_back ({ part, t, name, UserRulePresets::tableOf (rules, t) });
    }
}

juce::String RuleTablePanel::presetNameForCurrentTable() const
{
    const auto part = processor.getSelectedPartIndex();
    const auto rules = rulesNow (part);
    const auto t = currentTable;
    const auto weights = UserRulePresets::tableOf (rules, t);

    // Asked first because several presets can hold the same weights: the one that was applied wins
    // over a lookalike. It also names a voice whose Scale follows the key, which the next test
    // would leave without a name.
    for (const auto& a : appliedPresets)
        if (a.partIndex == part && a.tableIndex == t && a.weights == weights)
            return a.presetName;
    // A Scale that follows the key is not credited to a preset, even if its weights happen to
    // match one.
    if (t == 0 && rules.scaleIsDefault)
        return {};
    for (const auto& p : BuiltInRulePresets::presetsOfTable (t))
        if (p.weights == weights)
            return p.name;
    // Saved entries come last, so a built-in preset with the same weights gives the name. A Scale
    // entry without weights of its own is passed over.
    for (const auto& e : userPresets)
        if (e.kind == t && (t != 0 || e.hasScale) && UserRulePresets::tableOf (e, t) == weights)
            return e.name;
    return {};
}

//==================================================================================================
juce::String RuleTablePanel::presetDescription() const
{
    const auto part = processor.getSelectedPartIndex();
    const auto& name = processor.getPartClamped (part).name;
    const auto label = isAutomaticPartName (name) ? "part " + juce::String (part + 1) : name;
    const auto& engine = processor.getEngine();
    return "saved from " + label + ", " + TemplateNames::pitchClassName (engine.currentKey()) + " "
         + TemplateNames::modes()[juce::jlimit (0, 31, engine.currentMode())];
}

juce::String RuleTablePanel::defaultPresetName (bool asVoice, int part) const
{
    const auto& name = processor.getPartClamped (part).name;
    // A part called Harp suggests "Harp voice" or, with Next Note shown, "Harp next note"; an
    // automatic name gives way to "My".
    const auto start = isAutomaticPartName (name) ? juce::String ("My") : name;
    return start + (asVoice ? juce::String (" voice") : " " + tableName (currentTable).toLowerCase());
}

juce::Component* RuleTablePanel::dialogParent()
{
    return getTopLevelComponent();
}

void RuleTablePanel::keepOpen (juce::Component::SafePointer<juce::AlertWindow> alert)
{
    // Entries whose window is gone are dropped on each addition, so the list doesn't grow with
    // every dialog opened.
    openAlerts.erase (std::remove_if (openAlerts.begin(), openAlerts.end(), [] (const auto& a) { return a == nullptr; }),
                      openAlerts.end());
    openAlerts.push_back (alert);
}

void RuleTablePanel::askToSavePreset (bool asVoice)
{
    askToSavePreset (asVoice, processor.getSelectedPartIndex());
}

void RuleTablePanel::askToSavePreset (bool asVoice, int part)
{
    // What is saved is what the part holds now, not when "Save" is pressed.
    const auto kind = asVoice ? (int) RulePresetKind::voice : currentTable;
    const auto rules = rulesNow (part);
    const auto description = presetDescription();

    vesk::AlertRequest request;
    request.title = asVoice ? juce::String ("Save all four tables as a voice")
                            : "Save this " + tableName (currentTable) + " table as a preset";
    request.message = asVoice ? "Name this voice. It will be in the Presets menu under My voices, ready for any part."
                              : "Name this preset. It will be in the Presets menu, ready for any part.";
    request.buttons = { vesk::returnButton ("Save", 1), vesk::escapeButton ("Cancel", 0) };
    request.associatedComponent = dialogParent();
    auto window = vesk::makeAlertWindow (request);
    window->addTextEditor ("name", defaultPresetName (asVoice, part), "Name");
    auto* field = window->getTextEditor ("name");
    field->setInputRestrictions (UserRulePresets::maxNameLength);
    field->setSelectAllWhenFocused (true);
    AlertButtonHighlighter::attach (*window);

    // Taken before the move, which leaves window empty. The callback reads the name out of the
    // text field through it, and it turns null if the window is deleted.
    juce::Component::SafePointer<juce::AlertWindow> kept (window.get());
    auto shown = seam.showAlert (std::move (window), request,
                                 [this, token = std::weak_ptr<bool> (alive), kept, kind, rules, description] (int result)
    {
        if (token.lock() == nullptr || result != 1 || kept == nullptr)
            return;
        // If cleaning leaves an empty name, the dialog ends without saving.
        const auto name = UserRulePresets::cleanName (kept->getTextEditorContents ("name"));
        if (name.isEmpty())
            return;
        savePreset (kind == RulePresetKind::voice ? UserRulePresets::makeVoiceEntry (name, description, rules)
                                                  : UserRulePresets::makeEntry (kind, name, description, rules));
    });
    keepOpen (shown);
    // The window may already be gone here, and a field can take the focus only while it's on
    // screen.
    if (auto* w = shown.getComponent())
        if (auto* f = w->getTextEditor ("name"); f != nullptr && f->isShowing())
            f->grabKeyboardFocus();
}

void RuleTablePanel::savePreset (const UserRulePresets::Entry& entry)
{
    // Loaded again, so the search for a namesake covers presets written since the menu opened.
    userPresets = UserRulePresets::load();
    if (! UserRulePresets::containsName (userPresets, entry.kind, entry.name))
    {
        storePreset (entry);
        return;
    }
    // The answer comes later, so the entry is copied into the callback and this method returns
    // with nothing stored yet.
    askToConfirm ("Replace this preset?",
                  "You already have a preset called \"" + entry.name + "\". Replace it with this one?", "Replace", true,
                  [this, entry]
    {
        // Another instance may have saved in the meantime.
        userPresets = UserRulePresets::load();
        storePreset (entry);
    });
}

void RuleTablePanel::storePreset (const UserRulePresets::Entry& entry)
{
    const auto target = UserRulePresets::file();
    switch (UserRulePresets::store (userPresets, entry, target))
    {
        case UserRulePresets::StoreResult::stored:
            // The status line may now find the new preset's name for the weights on show.
            repaint();
            break;
        case UserRulePresets::StoreResult::full:
            tell ("Can't save the preset", "You already have " + juce::String (UserRulePresets::maxEntries)
                                               + " saved presets. Delete one from the Presets menu first.");
            break;
        case UserRulePresets::StoreResult::writeFailed:
            tell ("Can't save the preset", "VESK could not write " + target.getFullPathName());
            break;
    }
}

void RuleTablePanel::confirmDeleteUserPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) userPresets.size()))
        return;
    // Name and kind are copied because the callback loads the list again, after which the index
    // could point at another entry.
    const auto name = userPresets[(size_t) index].name;
    const auto kind = userPresets[(size_t) index].kind;
    askToConfirm ("Delete this preset?", "Delete your saved preset \"" + name + "\"? This can't be undone.", "Delete", false,
                  [this, name, kind]
    {
        userPresets = UserRulePresets::load();
        // The entry is removed from a copy, and userPresets takes that over only when the write
        // succeeded, so a failed write leaves the list as it was loaded.
        auto copy = userPresets;
        const auto found = std::find_if (copy.begin(), copy.end(),
                                         [&] (const UserRulePresets::Entry& e) { return e.kind == kind && e.name == name; });
        if (found != copy.end())
        {
            copy.erase (found);
            if (UserRulePresets::write (copy, UserRulePresets::file()))
                userPresets = std::move (copy);
        }
        // Records are matched ahead of the saved list, so one left here would keep the deleted
        // name in the status line.
        appliedPresets.erase (std::remove_if (appliedPresets.begin(), appliedPresets.end(),
                                              [&name] (const AppliedPreset& a) { return a.presetName == name; }),
                              appliedPresets.end());
        repaint();
    });
}

//==================================================================================================
void RuleTablePanel::tell (const juce::String& title, const juce::String& message)
{
    vesk::AlertRequest request;
    request.icon = juce::MessageBoxIconType::WarningIcon;
    request.title = title;
    request.message = message;
    request.buttons = { vesk::returnButton ("OK", 1) };
    request.associatedComponent = dialogParent();
    keepOpen (seam.showAlert (vesk::makeAlertWindow (request), request, {}));
}

// Shows a two-button question without waiting for its answer. onConfirm runs for the confirm
// button only, and only while the panel exists, so the callers' lambdas may capture the panel.
void RuleTablePanel::askToConfirm (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                                   bool confirmIsDefault, std::function<void()> onConfirm)
{
    vesk::AlertRequest request;
    request.title = title;
    request.message = message;
    request.associatedComponent = dialogParent();
    // With confirmIsDefault, Return confirms. Otherwise the confirm button has no key and both
    // Escape and Return cancel, so a deletion isn't confirmed by a stray Return.
    if (confirmIsDefault)
        request.buttons = { vesk::returnButton (confirmText, 1), vesk::escapeButton ("Cancel", 0) };
    else
        request.buttons = { { confirmText, 1, {}, {} },
                            { "Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey) } };
    auto window = vesk::makeAlertWindow (request);
    AlertButtonHighlighter::attach (*window);

    auto shown = seam.showAlert (std::move (window), request,
                                 [token = std::weak_ptr<bool> (alive), onConfirm = std::move (onConfirm)] (int result)
    {
        if (token.lock() != nullptr && result == 1 && onConfirm)
            onConfirm();
    });
    keepOpen (shown);

    // Cancel gets the focus too, so a key sent to the focused button doesn't confirm. It's found
    // by its text, which has to match the one given above.
    if (! confirmIsDefault)
        if (auto* w = shown.getComponent())
            for (auto* child : w->getChildren())
                if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == "Cancel"
                                                                        && b->isShowing())
                    b->grabKeyboardFocus();
}
