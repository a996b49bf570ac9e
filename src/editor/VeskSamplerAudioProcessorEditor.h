#pragma once

#include "editor/DialogSeam.h"
#include "editor/FrameClock.h"
#include "editor/HoverOnlyTooltips.h"
#include "editor/OneShotCall.h"
#include "editor/callouts/CallOutEditors.h"
#include "editor/instruments/AudioDeviceBanner.h"
#include "editor/instruments/AutoMapImportFlow.h"
#include "editor/instruments/InstrumentAboutDialogContent.h"
#include "editor/instruments/InstrumentDeleteFlow.h"
#include "editor/instruments/InstrumentMenuFlow.h"
#include "editor/instruments/InstrumentSaveFlow.h"
#include "editor/instruments/LibraryLocationFlow.h"
#include "editor/instruments/PartStripCallbacks.h"
#include "editor/instruments/RecordingFlow.h"
#include "editor/instruments/SettingsMenuFlow.h"
#include "editor/product/ControlHelp.h"
#include "editor/product/InstrumentNaming.h"
#include "editor/product/MeterCheckFlow.h"
#include "editor/rules/DrumPatternPanel.h"
#include "editor/product/ProductMenuFlow.h"
#include "editor/parts/ControlMenu.h"
#include "editor/parts/MidiImportFlow.h"
#include "editor/parts/PartActionsFlow.h"
#include "editor/parts/TabSettingsClipboard.h"
#include "editor/rules/RuleTablePanel.h"
#include "editor/templates/TemplateFileFlow.h"
#include "editor/tools/PlayerExportFlow.h"
#include "editor/ProcessorPartBindings.h"
#include "editor/ScrollWheelGuard.h"
#include "editor/TapTempoGesture.h"
#include "editor/UiPoll.h"
#include "editor/tools/ModelessToolWindow.h"
#include "engine/AutomationLane.h"
#include "processor/VeskSamplerAudioProcessor.h"
#include "ui/look/VeskLookAndFeel.h"
#include "ui/skins/SkinManager.h"
#include "ui/widgets/AutomationChanceRingSlider.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/KnobSliders.h"
#include "ui/widgets/SmallDisplays.h"
#include "ui/widgets/VelocityRangeKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <optional>

/*  The one main window, 1240 x 1000 and not resizable: the header strip (menus, key, scale and
    meter, transport, recording), the centre column (play/stop word-mark, template title, envelope
    arcs around the master gain, the part row), the three effect columns, four folder tabs whose
    section sub-tabs hold the selected part's controls, the filter, glide and tempo knobs, and the
    part range strip over the on-screen keyboard.

    Every control is a direct member, declared in the order the window is built; each attachment
    follows the control it drives, so it goes first. The editor never listens to the model: it is
    told through the processor's two callbacks and otherwise polls on its timers.

    The class is split by concern over several files: construction (this header's .cpp), layout
    and painting (EditorLayout.cpp), the combo and toggle helpers and the MIDI re-import
    (EditorControls.cpp), the knob factories (ControlFactories.cpp), tabs and visibility
    (EditorVisibility.cpp), keys and the window hook-up (EditorKeys.cpp), the forwards to its flows
    and their host methods (EditorFlows.cpp), and the handlers whose flows come later
    (EditorHandlers.cpp).

    The multi-step flows (library location, product menu, meter check, call-outs, instruments,
    templates, export) are members of their own; every chooser, alert and menu they show goes
    through the one dialog seam the window is given.
*/
class VeskSamplerAudioProcessorEditor : public juce::AudioProcessorEditor,
                                        private vesk::LibraryLocationFlow::Host,
                                        private MeterCheckFlow::Host,
                                        private TemplateFlowHost,
                                        private InstrumentMenuFlow::Host,
                                        private InstrumentDeleteFlow::Host,
                                        private PartStripHost,
                                        private AutoMapImportFlow::Host,
                                        private InstrumentSaveFlow::Host,
                                        private UiPoll::Host,
                                        private PartActionsFlow::Host,
                                        private MidiImportFlow::Host,
                                        private RecordingFlow::Host
{
public:
    explicit VeskSamplerAudioProcessorEditor (VeskSamplerAudioProcessor& processor);
    VeskSamplerAudioProcessorEditor (VeskSamplerAudioProcessor& processor, vesk::DialogSeam& dialogSeam);
    ~VeskSamplerAudioProcessorEditor() override;

    // Opens a template file in the processor; problems are shown here. An empty path or a folder
    // is ignored.
    void loadTemplateFile (const juce::File& file, bool smooth);

    // Says what waits in the start-up notices, once this window shows (the constructor asks too).
    void sayStartupNotices();

    // The processor asks for a template file to be opened while this window is open.
    void onLoadTemplateRequest (const juce::File& file);

    // The tab view that shows a part: 1 a MIDI part, 2 a Drum part, 0 anything else.
    int partViewForPart (int index) const;

    // One pass of the 250 ms poll and one tick of the 33 ms animation, as the timers run them,
    // for measuring them without waiting for the timers.
    void runPollPass() { pollProcessor(); }
    void runAnimationTick() { animateKnobs(); }

    // Opens the States window, or brings the open one to the front; nothing without parts.
    void showStatesDialog() override;

    // No slider on or under the component answers the mouse wheel.
    static void disableScrollWheelRecursively (juce::Component& component);

    // The body of the processor's state-changed callback.
    void onProcessorStateChanged();

    // The hint a tab shows instead of controls (tab kind 0 Generative, 1 MIDI, 2 Drums).
    juce::String updateTabHint (int tabKind) const;
    static juce::String partKindName (int kind);

    // Each bound control and the ID of the host parameter it drives.
    const std::map<const juce::Component*, juce::String>& getControlParameterIds() const noexcept { return controlParameterIds; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    //==============================================================================================
    // The knob records the factories fill.
    struct KnobControl
    {
        KnobControl();
        ~KnobControl();
        juce::Slider slider;
        juce::Label caption { {}, {} };
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    struct TickKnobControl
    {
        TickKnobControl();
        ~TickKnobControl();
        VelocityInnerKnobSlider slider;
        juce::Label caption { {}, {} };
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    struct ArcKnobControl
    {
        ArcKnobControl (float radius, float innerRadius, float outerRadius, float startAngle, float endAngle);
        ~ArcKnobControl();
        ArcSlider slider;
        juce::Label caption { {}, {} };
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    struct CircularKnobControl
    {
        CircularKnobControl();
        ~CircularKnobControl();
        CircularHitTestSlider slider;
        juce::Label caption { {}, {} };
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    // While showingRing, the knob inside an automation ring shows the ring's value; the knob's
    // own text comes back a second after the last touch.
    struct RingDisplay
    {
        int generation = 0;
        bool showingRing = false;
        std::function<juce::String (double)> savedTextFromValue;
    };

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    // Right-click on the six knobs of the automation targets.
    class AutomationRightClickListener : public juce::MouseListener
    {
    public:
        explicit AutomationRightClickListener (VeskSamplerAudioProcessorEditor& e) : editor (&e) {}
        void addControl (juce::Component& control, AutomationTarget target);
        void mouseDown (const juce::MouseEvent&) override;
        const std::map<const juce::Component*, AutomationTarget>& controls() const noexcept { return targets; }

    private:
        VeskSamplerAudioProcessorEditor* editor;
        std::map<const juce::Component*, AutomationTarget> targets;
    };

    // Clicks on the tempo knob tap in a tempo.
    class TapTempoListener : public juce::MouseListener
    {
    public:
        explicit TapTempoListener (VeskSamplerAudioProcessorEditor& e) : editor (&e) {}
        void mouseUp (const juce::MouseEvent&) override;

    private:
        VeskSamplerAudioProcessorEditor* editor;
    };

    //==============================================================================================
    // Construction helpers (EditorControls.cpp, ControlFactories.cpp).
    void registerControlParameter (juce::Component* control, const juce::String& parameterId);
    void addChoiceCombo (juce::ComboBox& box, const juce::String& parameterId, std::unique_ptr<ComboAttachment>& slot,
                         const juce::StringArray& items);
    void addChoiceCombo (juce::ComboBox& box, juce::Label& label, const juce::String& caption, const juce::String& parameterId,
                         std::unique_ptr<ComboAttachment>& slot, const juce::StringArray& items);
    void addToggleButton (juce::Button& button, juce::Label& label, const juce::String& parameterId,
                          std::unique_ptr<ButtonAttachment>& slot, juce::Colour onColour, std::function<void()> onClick);
    void fillScaleBox();
    void scheduleMidiReimport();

    void addKnob (KnobControl&, const juce::String& parameterId, const juce::String& caption, juce::Colour colour);
    void addTickKnob (TickKnobControl&, const juce::String& parameterId, const juce::String& caption);
    void addArcKnob (ArcKnobControl&, const juce::String& parameterId, const juce::String& caption, juce::Colour colour,
                     bool arcOnLeft, bool pointerOnRight);
    void addCircularKnob (CircularKnobControl&, const juce::String& parameterId, const juce::String& caption,
                          juce::Colour colour, float hitRadius);
    void addVelocityRangeKnob (VelocityRangeKnob&, const juce::String& minimumId, const juce::String& maximumId,
                               const juce::String& caption);
    void addAutomationRing (AutomationChanceRingSlider& ring, TickKnobControl& inner, AutomationTarget target,
                            std::unique_ptr<SliderAttachment>& slot, RingDisplay& display);
    void wireRingDisplay (AutomationChanceRingSlider& ring, TickKnobControl& inner, RingDisplay& display);
    void armMidiLearn (const juce::String& parameterId);
    void showEnvelopeBubble (ArcSlider& knob, bool arcOnLeft, bool pointerOnRight);
    void hideEnvelopeBubble();
    static juce::String arcValueText (juce::Slider& knob);

    void buildHeader();
    void buildEffectSwitches();
    void buildTabsAndPartRow();
    void buildKnobs();
    void buildBottom();

    //==============================================================================================
    // Layout (EditorLayout.cpp).
    void placeKnobWithRing (juce::Slider& knob, VelocityInnerKnobSlider* innerKnob, AutomationChanceRingSlider& ring,
                            juce::Rectangle<int> box);
    void placeEffectColumn (int x, int width, int top, juce::Component& switchButton, juce::Component& typeBox,
                            juce::Component& leftKnob, juce::Component& rightKnob, juce::Component& bottomKnob,
                            juce::Component* toggle, juce::Component* toggleLabel);
    void placeTabPanel (juce::Rectangle<int> middle, int rightX, int rightWidth, int bottomS);

    //==============================================================================================
    // Tabs, sections and visibility (EditorVisibility.cpp).
    void updatePanelVisibility();
    void selectTab (int tab); // 0 Generative, 1 MIDI, 2 Drums, 3 Arrange
    void refreshTabButtons() override;
    void selectGenerativeSection (int section);
    void selectMidiSection (int section);
    void selectDrumSection (int section);
    juce::String keyScaleSummaryText() const;
    void delayTypeChosen();
    void delaySyncToggled();
    void modulationSyncToggled();
    float parameterValue (const juce::String& parameterId) const;

    //==============================================================================================
    // Handlers whose flows are built elsewhere or later (EditorHandlers.cpp).
    void playStopClicked();
    void midiLearnToggled();
    void masterFxClicked();
    void nudgeMasterGain (float stepDb);
    void showVeskMenu();
    void showTemplateMenu();
    void showInstrumentMenu();
    void showSettingsMenu();
    void showTempoBlinkMenu();
    void recordButtonClicked();
    void finishAutomationRecording();
    void showInstrumentAboutWindow();
    void checkMeterChange();
    void scaleChosen();
    void selectPartRelative (int delta);
    void toggleMute();
    void toggleSolo();
    void showMuteMenu();
    void showSoloMenu();
    void showAddPartMenu();
    void showRemovePartDialog();
    void showPartActionsMenu();
    void showControlMenu (juce::Component& control, std::optional<AutomationTarget> target);
    void showImportResultsWindow (const juce::File& folder);
    void closeImportResultsWindow();
    void keepImportWindowInFront();
    void showKeyScaleArrangementEditor();
    void showArrangementGrid();
    void showAutomationLaneEditor (AutomationTarget target, juce::Component& anchor);
    void saveTemplateShortcut();
    bool requireVeskLibrary() override;
    void updateInstrumentStatusLabel() override;
    void positionInstrumentInfoIcon();
    void syncKeyboardToSelectedPart();
    void updateWindowTitle() override;
    void syncMasterFxButton();
    void refreshPartSelector() override;
    void applyPartColour();
    void updateRecordingControls();
    void syncAutomationRecordButton();
    // Ends the drag of every knob still held, so the host and the undo history see its gesture end.
    void endHeldKnobGestures();
    void applyControlHelp();
    void setControlHelpShown (bool shown);
    void installKnobValueTexts();
    void tapTempoClicked();
    // Every frame: the display's queued input, the knobs' animation and the metronome flash, the
    // keyboard's lights and the drum pattern; every 66 ms the range strip, every 125 ms the rule
    // table and every 250 ms the poll of the processor (each on the first frame after).
    void frameTick();
    void pollProcessor();
    void animateKnobs();
    bool followingHostTempo() const;

    //==============================================================================================
    // Forwards to the flows (EditorFlows.cpp).
    void chooseVeskLibraryLocation();
    bool libraryPromptOpen() const;
    void handleProductMenuResult (int result);
    void showAboutDialog();
    void showInstrumentCreditsWindow();
    void showNameInstrumentDialog (const juce::String& title, const juce::String& message,
                                   NameInstrumentContinuation continuation);
    void showLoudnessWindow() override;
    void showCheckTemplateWindow() override;
    void exportToVeskPlayer() override;
    void exportToVeskPlayerWith();
    void showOscMappingDialog();
    void showCcMappingsWindow();
    void showInstrumentPicker();
    void chooseInstrumentFile();
    void loadInstrumentFileWithFeedback (const juce::File& file);
    void deleteInstrument() override;
    void loadTemplateNow (const juce::File& file);
    void confirmDiscardUnsavedChangesThen (std::function<void()> action);
    // The settings menu and what it leads to (EditorSettings.cpp).
    void handleSettingsMenuResult (int result, const juce::StringArray& shownSkinNames, bool followTempoTickShown);
    void resetCcMappingsWithConfirmation();
    void reportSkinLoad (const juce::String& name);
    void askSkinTemplateName();
    juce::Image createSkinLayoutImage();
    void outlineSkinnableControls (juce::Graphics& g, juce::Component& parent);
    void showAudioMidiSettingsWindow();
    SettingsMenuFlow::Hooks settingsMenuHooks();
    juce::SettableTooltipClient* helpTarget (HelpControl control);

    // LibraryLocationFlow::Host
    juce::Component* alertParent() override { return this; }
    void showLibraryRoot (const juce::String& fullPath) override;
    // MeterCheckFlow::Host
    int getSelectedMeterId() override { return meterBox.getSelectedId(); }
    void selectMeterIdQuietly (int id) override { meterBox.setSelectedId (id, juce::dontSendNotification); }
    juce::Component* getWarningParent() override { return this; }
    // TemplateFlowHost
    juce::Component* dialogParent() override { return this; }
    juce::Component* templateMenuTarget() override { return &templateMenuButton; }
    void updateTempoBlink() override;
    void setPartView (int view) override;
    void setGenerativeSection (int section) override { generativeSection = section; }
    void clearMidiKeyTaken() override { midiKeyTaken = false; }
    void syncPlayStopButton() override;
    void reportSkippedAutoMapFiles (const juce::StringArray& files) override;
    // InstrumentMenuFlow::Host, InstrumentDeleteFlow::Host
    juce::Component* menuAnchor() override { return &instrumentMenuButton; }
    std::unique_ptr<juce::FileChooser>& chooserHolder() override { return fileChooser; }
    void setInstrumentStatusText (const juce::String& text, juce::Colour colour) override;
    void chooseInstrumentFolder() override;
    // PartStripHost
    void showPartViewOf (int partIndex) override;
    void buildPartActionsMenu (juce::PopupMenu& menu) override;
    void handlePartActionsResult (int result) override;
    // AutoMapImportFlow::Host, InstrumentSaveFlow::Host (EditorAutoMap.cpp)
    void finishAutoMapImport (const juce::File& folder, bool drumKit, bool ok, const juce::StringArray& skippedFiles,
                              const juce::StringArray& listedFiles, const juce::String& error);
    void updateImportBannerText (const juce::String& report);
    void adjustAutoMappedPitch (int semitones);
    void showAutoMapSaveOrOverwriteMenu (const juce::File& folder, juce::Component* anchor) override;
    void showOverwriteInstrumentPicker (const InstrumentSaveFlow::Instruments& instruments);
    void showSavingInstrumentProgress (const juce::String& message);
    void closeSavingInstrumentProgress();
    void askInstrumentNameThen (const juce::String& title, const juce::String& proposedName,
                                NameInstrumentContinuation continuation) override;
    juce::Component* openImportResultsWindow() override { return importResultsWindow.getComponent(); }
    juce::Component& importBannerComponent() override { return importBanner; }
    void restoreImportAfterFailedSave (const juce::File& folder, bool fromResultsWindow) override;
    // UiPoll::Host (EditorTimers.cpp)
    UiPoll::Reading pollRead() override;
    void pollImportWindow() override { keepImportWindowInFront(); }
    void pollScrollWheel() override { scrollWheelGuard.update(); }
    void pollKeyboardFocus() override;
    void pollWindowTitle() override { updateWindowTitle(); }
    void pollTapGesture() override { tapTempoGesture.endIfIdle(); }
    void pollShowPartView (int view) override;
    void pollRebuildPartRow() override;
    void pollShowPlaying (bool playing) override;
    void pollShowTempo (double bpm) override;
    void pollShowTempoFollowing (bool following) override;
    void pollSelectMeterItem (int id) override;
    void pollShowMeterFollowing (bool following) override;
    void pollSetKeyRootParameter (int root) override;
    void pollSetKeyModeParameter (int mode) override;
    void pollSelectScaleItem (int id) override;
    void pollShowNonFinite (const juce::String& text, bool visible) override;
    void pollShowLearnBanner (const juce::String& text, bool visible) override;
    // The knob animation's steps (EditorTimers.cpp).
    void showAutomatedKnobValue (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                 std::optional<float> automatedValue, juce::Slider& knob);
    void updateRingStatuses (int selectedPart);
    void updateMeasureCounter();
    void updateMetronomeFlash();

    //==============================================================================================
    // The part flows (EditorParts.cpp).
    void showPartListMenu();
    void performPartAction (int actionId);
    void renameSelectedPart();
    void chooseImportedMidiFile() override;
    void replaceSelectedPartMidiFile() override;
    // PartActionsFlow::Host
    juce::Component* addPartAnchor() override { return &addPartButton; }
    juce::Component* partReadoutAnchor() override { return &partReadout; }
    int currentPartView() override { return partView; }
    void showAddedPart (int view) override;
    void showSelectedPart (int index) override;
    void partsChanged() override;
    // Copy and paste of a tab's settings, and the control whose caption is under a press.
    void showTabMenu (const juce::String& sectionKey, const juce::String& title);
    bool copyTabSettings (const juce::String& sectionKey);
    bool pasteTabSettings (const juce::String& sectionKey, const juce::String& title);
    juce::Component* captionControlAt (juce::Point<int> position) const;
    // RecordingFlow::Host
    int recordingFormatId() override { return recordFormatBox.getSelectedId(); }
    bool recordingPreFxOn() override { return preFxToggle.getToggleState(); }
    void showRecordingState() override { updateRecordingControls(); }
    juce::Component* recordingAlertAnchor() override { return this; }

    //==============================================================================================
    // The seam every flow below shows its choosers, alerts and menus through.
    vesk::DialogSeam& dialogSeam;
    // 2
    juce::TooltipWindow tooltipWindow { this, 500 };
    HoverOnlyTooltips hoverOnlyTooltips { *this, tooltipWindow };
    // 3
    InfoIconButton instrumentInfoButton;
    // 4
    juce::Component::SafePointer<juce::Component> importResultsWindow;
    // 5
    AutomationRightClickListener automationRightClickListener { *this };
    TapTempoListener tapTempoListener { *this };
    // 7
    std::map<const juce::Component*, juce::String> controlParameterIds;
    // 10
    juce::Component::SafePointer<ModelessToolWindow> loudnessWindow, checkTemplateWindow, oscMappingWindow,
        ccMappingsWindow, statesWindow, arrangementGridWindow;
    // 11
    VeskSamplerAudioProcessor& processor;
    // 12
    juce::ImageButton logoButton;
    juce::TextButton templateMenuButton, instrumentMenuButton, settingsMenuButton;
    // 13
    WordmarkImageButton playStopButton;
    MetronomeIconButton metronomeButton;
    MeasureCounterDisplay measureCounter;
    std::unique_ptr<ButtonAttachment> metronomeAttachment;
    // 14
    juce::TextButton midiLearnButton { "CC" };
    juce::Label midiLearnBanner;
    AudioDeviceBanner audioDeviceBanner;
    // 15
    juce::ComboBox recordFormatBox;
    juce::Label preFxLabel;
    SquareCheckboxButton preFxToggle { "Pre FX" };
    RecordIconButton recordButton;
    juce::File recordingFile;
    std::unique_ptr<juce::FileChooser> recordingChooser;
    // 16
    AutomationRecordButton automationRecordButton;
    // 17
    std::array<float, 5> headerSeparatorX {};
    juce::Rectangle<int> headerBounds;
    // 18
    juce::Label templateTitleLabel;
    juce::TextButton masterFxButton { "Master FX" };
    // 19
    juce::ComboBox keyRootBox;
    std::unique_ptr<ComboAttachment> keyRootAttachment;
    juce::ComboBox scaleBox;
    juce::ComboBox meterBox;
    std::unique_ptr<ComboAttachment> meterAttachment;
    // 20
    juce::TextButton previousPartButton { "<" }, nextPartButton { ">" };
    PartReadoutLabel partReadout;
    juce::Label instrumentStatusLabel, midiFileStatusLabel;
    juce::File lastReplacedMidiFile;
    RightClickTextButton soloButton { "Solo" }, muteButton { "Mute" };
    juce::TextButton addPartButton { "+ Part" }, removePartButton { "- Part" };
    juce::ComboBox clockDivisionBox;
    std::unique_ptr<ComboAttachment> clockDivisionAttachment;
    // 21
    ArcKnobControl attackKnob, decayKnob, sustainKnob, releaseKnob;
    TickKnobControl cutoffKnob, resonanceKnob;
    CircularKnobControl masterGainKnob;
    AutomationChanceRingSlider cutoffChanceRing, resonanceChanceRing;
    std::unique_ptr<SliderAttachment> cutoffChanceAttachment, resonanceChanceAttachment;
    RingDisplay cutoffRingDisplay, resonanceRingDisplay;
    ArcValueBubble envelopeValueBubble;
    ArcSlider* envelopeBubbleOwner = nullptr;
    juce::TextButton gainDownButton { "-dB" }, gainUpButton { "+dB" };
    KnobControl glideKnob, tempoKnob;
    // 22
    juce::TextButton performanceSectionButton { "Performance" }, runsSectionButton { "Runs" },
        chordsSectionButton { "Chords" }, lookAheadSectionButton { "Look Ahead" }, rulesSectionButton { "Rules" };
    int generativeSection = 0;
    int partView = 0;
    int drumSection = 0;
    juce::TextButton patternSectionButton { "Pattern" }, mixSectionButton { "Mix" };
    // 23: the places of the drum pattern and rule table editors
    vesk::rules::DrumPatternPanel drumPatternPanel { processor, dialogSeam };
    RuleTablePanel ruleTablePanel { processor, dialogSeam };
    bool arrangeView = false;
    // 24
    KnobControl midiPlayPercentKnob;
    juce::Label snapToLabel;
    juce::ComboBox noteLengthQuantizeBox;
    std::unique_ptr<ComboAttachment> noteLengthQuantizeAttachment;
    juce::TextButton tripletsToggle;
    juce::Label tripletsLabel { {}, "Triplets" };
    std::unique_ptr<ButtonAttachment> tripletsAttachment;
    juce::TextButton snapToScaleToggle;
    juce::Label snapToScaleLabel { {}, "Snap To Scale" };
    std::unique_ptr<ButtonAttachment> snapToScaleAttachment;
    juce::TextButton melodyOnlyToggle;
    juce::Label melodyOnlyLabel { {}, "Melody Only" };
    std::unique_ptr<ButtonAttachment> melodyOnlyAttachment;
    TickKnobControl midiVolumeKnob;
    VelocityRangeKnob midiVelocityRangeKnob;
    KnobControl midiMicroDelayKnob, midiArticulationKnob;
    TickKnobControl midiPanKnob;
    // 25
    int midiSection = 0;
    juce::TextButton midiPerformanceSectionButton { "Performance" }, midiMelodySectionButton { "Melody" };
    // 26
    juce::Label midiEmptyHint, drumEmptyHint, generativeEmptyHint;
    // 27
    KnobControl restKnob, articulationKnob, microDelayKnob;
    TickKnobControl partVolumeKnob, partPanKnob;
    AutomationChanceRingSlider partVolumeChanceRing, partPanChanceRing, midiVolumeChanceRing, midiPanChanceRing;
    std::unique_ptr<SliderAttachment> partVolumeChanceAttachment, partPanChanceAttachment, midiVolumeChanceAttachment,
        midiPanChanceAttachment;
    RingDisplay partVolumeRingDisplay, partPanRingDisplay, midiVolumeRingDisplay, midiPanRingDisplay;
    VelocityRangeKnob velocityRangeKnob;
    // 28
    KnobControl phraseLengthKnob, phraseLengthRangeKnob, runChanceKnob, repeatGapKnob, enterAtMeasureKnob, playForKnob,
        restForKnob;
    // 29
    juce::TextButton keyScaleArrangementButton { "Key/Scale Arrangement..." }, arrangementGridButton { "Arrangement Grid..." };
    juce::Label keyScaleSummaryLabel;
    // 30
    juce::TextButton chordsButton { "Chords: OFF" };
    std::unique_ptr<ButtonAttachment> chordsAttachment;
    juce::Label chordTypeLabel;
    juce::ComboBox chordTypeBox;
    std::unique_ptr<ComboAttachment> chordTypeAttachment;
    juce::Label arpTypeLabel;
    juce::ComboBox arpTypeBox;
    std::unique_ptr<ComboAttachment> arpTypeAttachment;
    juce::Label holdLengthLabel;
    juce::ComboBox holdLengthBox;
    std::unique_ptr<ComboAttachment> holdLengthAttachment;
    juce::Label voicingLabel;
    juce::ComboBox voicingBox;
    std::unique_ptr<ComboAttachment> voicingAttachment;
    KnobControl arpChanceKnob;
    juce::Label runNoteLengthLabel;
    juce::ComboBox runNoteLengthBox;
    std::unique_ptr<ComboAttachment> runNoteLengthAttachment;
    juce::TextButton randomLengthToggle;
    juce::Label randomLengthLabel { {}, "Random Length" };
    std::unique_ptr<ButtonAttachment> randomLengthAttachment;
    // 31
    juce::Label watchPartLabel;
    juce::ComboBox watchPartBox;
    std::unique_ptr<ComboAttachment> watchPartAttachment;
    juce::Label lookAheadModeLabel;
    juce::ComboBox lookAheadModeBox;
    std::unique_ptr<ComboAttachment> lookAheadModeAttachment;
    juce::TextButton lookAheadSyncButton { "Sync: OFF" };
    std::unique_ptr<ButtonAttachment> lookAheadSyncAttachment;
    juce::Label lookAheadMeasuresLabel;
    juce::ComboBox lookAheadMeasuresBox;
    std::unique_ptr<ComboAttachment> lookAheadMeasuresAttachment;
    KnobControl watchChanceKnob;
    juce::Label generativePauseLabel;
    juce::ComboBox generativePauseBox;
    std::unique_ptr<ComboAttachment> generativePauseAttachment;
    juce::Label midiPauseLabel;
    juce::ComboBox midiPauseBox;
    std::unique_ptr<ComboAttachment> midiPauseAttachment;
    juce::Label drumPauseLabel;
    juce::ComboBox drumPauseBox;
    std::unique_ptr<ComboAttachment> drumPauseAttachment;
    // 32
    RightClickTextButton modulationButton { "Modulation" }, delayButton { "Delay" }, reverbButton { "Reverb" };
    std::unique_ptr<ButtonAttachment> modulationAttachment, delayAttachment, reverbAttachment;
    KnobControl modRateKnob, modDepthKnob, modMixKnob, delayTimeKnob, delayFeedbackKnob, delayMixKnob, reverbSizeKnob,
        reverbDampingKnob, reverbMixKnob;
    juce::ComboBox modulationTypeBox, delayTypeBox, reverbTypeBox;
    std::unique_ptr<ComboAttachment> modulationTypeAttachment, delayTypeAttachment, reverbTypeAttachment;
    juce::TextButton delaySyncToggle, modulationSyncToggle;
    juce::Label delaySyncLabel { {}, "Sync" }, modulationSyncLabel { {}, "Sync" };
    std::unique_ptr<ButtonAttachment> delaySyncAttachment, modulationSyncAttachment;
    KnobControl delaySyncDivisionKnob, modulationSyncDivisionKnob;
    juce::TextButton diffuseToggle, freezeToggle, reverbBeforeDelayToggle;
    juce::Label diffuseLabel { {}, "Diffuse" }, freezeLabel { {}, "Freeze" }, reverbBeforeDelayLabel { {}, "Rev > Delay" };
    std::unique_ptr<ButtonAttachment> diffuseAttachment, freezeAttachment, reverbBeforeDelayAttachment;
    // 33
    FolderTabButton generativeTabButton { "Generative" }, midiTabButton { "MIDI" }, arrangeTabButton { "Arrange" },
        drumsTabButton { "Drums" };
    // 34: the range strip sees the parts through its model
    VeskKeyboardComponent keyboard;
    ProcessorPartRangeModel partRangeModel;
    PartRangeStrip partRangeStrip;
    // 35
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<juce::Component> midiImportOptions, autoMapOptions;
    bool midiKeyTaken = false;
    // 36
    ImportConfirmationBanner importBanner;
    juce::Label nonFiniteLabel;
    // The MIDI re-import after an option change; it goes before anything it touches.
    OneShotCall midiReimportCall;
    // Tells a meter chosen in the box (whose attachment sets the parameter inside a gesture) from
    // the box following the parameter.
    class MeterGestureWatch : private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit MeterGestureWatch (juce::AudioProcessorParameter* p) : parameter (p)
        {
            if (parameter != nullptr)
                parameter->addListener (this);
        }
        ~MeterGestureWatch() override
        {
            if (parameter != nullptr)
                parameter->removeListener (this);
        }
        bool takeGesture() noexcept { return gestured.exchange (false); }

    private:
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override
        {
            if (starting)
                gestured = true;
        }

        juce::AudioProcessorParameter* parameter;
        std::atomic<bool> gestured { false };
    };
    MeterGestureWatch meterGestureWatch { processor.parameters.getParameter ("generativeMeter") };
    // 37
    static constexpr int frameMs = 33;
    // A pass the frame runs less often, once its period has gone by.
    struct SlowerPass
    {
        double periodMs;
        double last = -1.0e9;
        bool due (double now) noexcept;
    };
    SlowerPass rangeStripPass { 66.0 }, ruleTablePass { (double) RuleTablePanel::refreshMilliseconds }, pollPass { 250.0 };
    // The window's one periodic pass (frameTick): the widgets' passes share it instead of running
    // timers of their own.
    FrameClock frameClock { *this, frameMs, [this] { frameTick(); } };
    // 38: the skin manager goes first, then the look, after the window has dropped it
    VeskLookAndFeel lookAndFeel;
    SkinManager skinManager;
    // 39
    juce::Rectangle<int> panelFrame;

    // The copies the control and tab menus paste.
    CopiedTabSettings copiedTabSettings;
    CopiedValueClipboard copiedValue;

    // The flows go first, before anything their host methods touch.
    juce::Component::SafePointer<juce::AlertWindow> nameInstrumentAlert;
    vesk::LibraryLocationFlow libraryFlow { dialogSeam, fileChooser, *this };
    PlayerExportFlow playerExportFlow { processor, dialogSeam };
    ProductMenuFlow productMenuFlow { dialogSeam, *this };
    MeterCheckFlow meterCheckFlow { dialogSeam, processor, *this };
    CallOutEditors callOutEditors { processor, *this, dialogSeam };
    InstrumentMenuFlow instrumentMenuFlow { processor, dialogSeam, *this };
    InstrumentDeleteFlow instrumentDeleteFlow { processor, dialogSeam, *this };
    InstrumentAboutWindows instrumentAboutWindows;
    TemplateFileFlow templateFlow { processor, *this, dialogSeam };
    AutoMapImportFlow autoMapImportFlow { processor, dialogSeam, *this,
                                          { importBanner, keyboard, autoMapOptions, importResultsWindow } };
    InstrumentSaveFlow instrumentSaveFlow { processor, dialogSeam, *this };
    TapTempoGesture tapTempoGesture { dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter ("generativeTempo")),
                                      [this] { return followingHostTempo(); }, [this] { return dialogSeam.nowMilliseconds(); } };
    ScrollWheelGuard scrollWheelGuard { *this };
    UiPoll uiPoll { *this };
    PartActionsFlow partActionsFlow { processor, dialogSeam, *this };
    MidiImportFlow midiImportFlow { processor, dialogSeam, *this, { fileChooser, midiImportOptions, midiKeyTaken, lastReplacedMidiFile } };
    RecordingFlow recordingFlow { processor, dialogSeam, *this, recordingChooser, recordingFile };
    SettingsMenuFlow settingsFlow { processor, skinManager, dialogSeam, settingsMenuHooks() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskSamplerAudioProcessorEditor)
};
