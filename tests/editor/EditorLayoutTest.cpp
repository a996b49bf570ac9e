/*
 * Opens the editor on the demo processor and checks where its controls sit, which lies in front,
 * and what is painted behind them. Small finder functions turn an ID, caption, bound parameter or
 * type into a lookup that runs on a given window, so one table can pair each control with its
 * expected rectangle. The later tests check that the size is fixed, that tab clicks move nothing,
 * that snapshots show the expected colours, and that the header divides its spare width. Each test
 * opens its own window, so nothing carries over between them.
 */
#include "EditorTestSupport.h"

using namespace EditorTest;
using Rect = juce::Rectangle<int>;

namespace
{
// One line of the layout table. The lookup is stored as a function rather than a pointer, so
// finders and one-off lambdas fit the same column and are run against the window only when the row
// is checked.
struct Row
{
    const char* what;
    std::function<juce::Component* (const Window&)> find;
    // Relative to the control's parent, as getBounds() gives it, not to the screen.
    Rect bounds;
};

// The number picks among controls with the same ID: generativePartGain 0 is the knob of the
// Generative tab, 1 the one of the MIDI tab.
std::function<juce::Component* (const Window&)> id (const char* i, int n = 0)
{
    // Captures by value, because the finder outlives this call. The ID is kept as a bare pointer,
    // so pass a string literal or something else that lives as long as the table.
    return [=] (const Window& w) { return w.byId (i, n); };
}
std::function<juce::Component* (const Window&)> text (const char* t, int n = 0)
{
    // The caption is decoded as UTF-8 because some buttons have a symbol such as the guitar as
    // their text, which a plain char conversion would garble.
    return [=] (const Window& w) { return w.button (juce::String::fromUTF8 (t), n); };
}
std::function<juce::Component* (const Window&)> boundTo (const char* p, int n = 0)
{
    // Asks for the base class, so combo boxes, buttons and toggles can all be found by their
    // parameter alone.
    return [=] (const Window& w) { return w.boundAs<juce::Component> (p, n); };
}
template <typename T>
std::function<juce::Component* (const Window&)> ofType (int n = 0)
{
    // A number past the last match gives a null pointer, which the table test reports under the
    // row's name instead of reading out of range.
    return [=] (const Window& w) { auto all = w.every<T>(); return (int) all.size() > n ? all[(size_t) n] : nullptr; };
}
// The italic 13 pt status labels of the part row, in their order.
std::function<juce::Component* (const Window&)> statusLabel (int n)
{
    // These labels are told apart by their font, so restyling one, or adding another italic label
    // of the same height, shifts or breaks the numbering.
    return [=] (const Window& w)
    {
        auto all = w.every<juce::Label> ([] (juce::Label& l)
        {
            // The height is a float, so it is compared with a small tolerance rather than for
            // equality.
            return l.getFont().isItalic() && std::abs (l.getFont().getHeight() - 13.0f) < 0.01f;
        });
        return (int) all.size() > n ? all[(size_t) n] : nullptr;
    };
}

// The row cells of the tab panel: knob cells y 523 / 624, combo cells y 544 / 645.
Rect knobCell (int row, int column) { return { 874 + 120 * column, row == 1 ? 523 : 624, 102, 70 }; }
// A combo is 28 px high and centred in the 70 px of a knob cell: 523 + 21 = 544 and 624 + 21 =
// 645. Columns start at 874, 994 and 1114, leaving 18 px between cells. Any row other than 1 means
// the lower one.
Rect comboCell (int row, int column) { return { 874 + 120 * column, row == 1 ? 544 : 645, 102, 28 }; }
} // namespace

// Every row of the layout's table for the 1240 x 1000 window, and every cell of the tab panel's
// sections, with the demo open.
TEST (EditorLayout, EveryControlSitsInItsPlace)
{
    Window w (demoProcessor());
    // Hidden controls are listed too, so rows may share a rectangle, as the delay time and delay
    // division knobs do; only bounds are checked, not visibility. Toggles are given by their
    // centre: cell (2, 2) is 1114, 624, 102 x 70 with its centre at 1165, 659, so the 18 px box
    // lies at 1156, 650.
    const Row rows[] = {
        { "logoButton", ofType<juce::ImageButton>(), { 15, 30, 52, 45 } },
        { "templateMenuButton", text (floppy), { 73, 30, 52, 45 } },
        { "instrumentMenuButton", text (guitar), { 131, 30, 52, 45 } },
        { "playStopButton", ofType<WordmarkImageButton>(), { 528, 120, 185, 45 } },
        { "templateTitleLabel", [] (const Window& x) { return x.first<juce::Label> ([&x] (juce::Label& l) { return l.getText().contains (x.processor->getTemplateName()); }); }, { 450, 171, 340, 28 } },
        { "masterFxButton", text ("Master FX"), { 564, 203, 113, 28 } },
        { "attackKnob", id ("attack"), { 355, 224, 420, 420 } },
        { "decayKnob", id ("decay"), { 383, 224, 420, 420 } },
        { "sustainKnob", id ("sustain"), { 437, 224, 420, 420 } },
        { "releaseKnob", id ("release"), { 465, 224, 420, 420 } },
        { "masterGainKnob", id ("masterGain"), { 523, 337, 195, 195 } },
        { "gainDownButton", text ("-dB"), { 554, 514, 30, 18 } },
        { "gainUpButton", text ("+dB"), { 656, 514, 30, 18 } },
        { "previousPartButton", text ("<"), { 427, 635, 36, 24 } },
        { "partReadout", ofType<PartReadoutLabel>(), { 463, 626, 314, 42 } },
        { "nextPartButton", text (">"), { 777, 635, 36, 24 } },
        { "instrumentStatusLabel", statusLabel (0), { 427, 674, 386, 18 } },
        { "midiFileStatusLabel", statusLabel (1), { 427, 698, 386, 16 } },
        { "soloButton", text ("Solo"), { 427, 722, 66, 24 } },
        { "muteButton", text ("Mute"), { 499, 722, 66, 24 } },
        { "clockDivisionBox", boundTo ("generativeClockDiv"), { 571, 722, 98, 24 } },
        { "removePartButton", text ("- Part"), { 675, 722, 66, 24 } },
        { "addPartButton", text ("+ Part"), { 747, 722, 66, 24 } },
        { "reverbButton", text ("Reverb"), { 139, 120, 113, 28 } },
        { "reverbTypeBox", boundTo ("generativeReverbType"), { 120, 156, 150, 22 } },
        { "reverbMixKnob", id ("generativeReverbMix"), { 20, 212, 110, 88 } },
        { "reverbSizeKnob", id ("generativeReverbRoomSize"), { 260, 212, 110, 88 } },
        { "reverbDampingKnob", id ("generativeReverbDamping"), { 140, 277, 110, 88 } },
        { "delayButton", text ("Delay"), { 989, 120, 113, 28 } },
        { "delayTypeBox", boundTo ("generativeDelayType"), { 970, 156, 150, 22 } },
        { "delayMixKnob", id ("generativeDelayMix"), { 870, 212, 110, 88 } },
        { "delayTimeKnob", id ("generativeDelayTime"), { 1110, 212, 110, 88 } },
        { "delaySyncDivisionKnob", id ("generativeDelaySyncDivision"), { 1110, 212, 110, 88 } },
        { "delayFeedbackKnob", id ("generativeDelayFeedback"), { 990, 277, 110, 88 } },
        { "delaySyncToggle", boundTo ("generativeDelaySyncEnabled"), { 1156, 334, 18, 18 } },
        { "delaySyncLabel", [] (const Window& x) { return x.label ("Sync", 0); }, { 1105, 320, 120, 12 } },
        { "modulationButton", text ("Modulation"), { 139, 430, 113, 28 } },
        { "modulationTypeBox", boundTo ("generativeChorusType"), { 120, 466, 150, 22 } },
        { "modMixKnob", id ("generativeChorusMix"), { 20, 522, 110, 88 } },
        { "modRateKnob", id ("generativeChorusRate"), { 260, 522, 110, 88 } },
        { "modulationSyncDivisionKnob", id ("generativeChorusSyncDivision"), { 260, 522, 110, 88 } },
        { "modDepthKnob", id ("generativeChorusDepth"), { 140, 587, 110, 88 } },
        { "generativeTabButton", text ("Generative"), { 871, 430, 93, 28 } },
        { "midiTabButton", text ("MIDI"), { 956, 430, 93, 28 } },
        { "drumsTabButton", text ("Drums"), { 1041, 430, 93, 28 } },
        { "arrangeTabButton", text ("Arrange"), { 1126, 430, 93, 28 } },
        { "performanceSectionButton", text ("Performance", 0), { 867, 466, 76, 24 } },
        { "runsSectionButton", text ("Runs"), { 947, 466, 60, 24 } },
        { "chordsSectionButton", text ("Chords"), { 1011, 466, 64, 24 } },
        { "lookAheadSectionButton", text ("Look Ahead"), { 1079, 466, 72, 24 } },
        { "rulesSectionButton", text ("Rules"), { 1155, 466, 68, 24 } },
        { "midiPerformanceSectionButton", text ("Performance", 1), { 867, 466, 176, 24 } },
        { "midiMelodySectionButton", text ("Melody"), { 1047, 466, 176, 24 } },
        { "mixSectionButton", text ("Mix"), { 867, 466, 176, 24 } },
        { "patternSectionButton", text ("Pattern"), { 1047, 466, 176, 24 } },
        { "ruleTablePanel", ofType<RuleTablePanel>(), { 865, 496, 360, 258 } },
        { "drumPatternPanel", ofType<vesk::rules::DrumPatternPanel>(), { 865, 496, 360, 202 } },
        { "cutoffKnob", id ("generativeFilterCutoff"), { 23, 799, 104, 77 } },
        { "resonanceKnob", id ("generativeFilterResonance"), { 23, 905, 104, 77 } },
        { "glideKnob", id ("glideTimeMs"), { 1113, 799, 104, 77 } },
        { "tempoKnob", id ("generativeTempo"), { 1113, 905, 104, 77 } },
        { "partRangeStrip", ofType<PartRangeStrip>(), { 155, 773, 930, 70 } },
        { "keyboard", ofType<VeskKeyboardComponent>(), { 155, 878, 930, 80 } },
        { "importBanner", ofType<ImportConfirmationBanner>(), { 15, 6, 1210, 54 } },
        { "nonFiniteLabel",
          [] (const Window& x)
          { return x.first<juce::Label> ([] (juce::Label& l) { return l.findColour (juce::Label::textColourId) == juce::Colour (0xffff0000); }); },
          { 1024, 2, 212, 22 } },
        // Generative Performance
        { "restKnob", id ("generativeRest"), knobCell (1, 0) },
        { "articulationKnob", id ("generativeArticulation"), knobCell (1, 1) },
        { "microDelayKnob", id ("generativeMicroDelay", 0), knobCell (1, 2) },
        { "partVolumeKnob", id ("generativePartGain", 0), knobCell (2, 0) },
        { "partPanKnob", id ("generativePartPan", 0), knobCell (2, 1) },
        { "velocityRangeKnob", ofType<VelocityRangeKnob> (0), knobCell (2, 2) },
        // Runs
        { "runChanceKnob", id ("generativeRunProbability"), knobCell (1, 0) },
        { "phraseLengthKnob", id ("generativePhraseLength"), knobCell (1, 1) },
        { "phraseLengthRangeKnob", id ("generativePhraseLengthRange"), knobCell (1, 2) },
        { "repeatGapKnob", id ("generativeRunRoundRobinCount"), knobCell (2, 0) },
        { "runNoteLengthBox", boundTo ("generativeRunNoteLength"), comboCell (2, 1) },
        { "randomLengthToggle", boundTo ("generativeRandomizeRunNoteLength"), Rect (18, 18).withCentre (knobCell (2, 2).getCentre()) },
        // Chords
        { "chordsButton", boundTo ("generativeChordMode"), comboCell (1, 0) },
        { "chordTypeBox", boundTo ("generativeChordType"), comboCell (1, 1) },
        { "holdLengthBox", boundTo ("generativeChordRate"), comboCell (1, 2) },
        { "arpChanceKnob", id ("generativeChordArpProbability"), knobCell (2, 0) },
        { "arpTypeBox", boundTo ("generativeArpStyle"), comboCell (2, 1) },
        { "voicingBox", boundTo ("generativeVoicing"), comboCell (2, 2) },
        // Look Ahead
        { "watchChanceKnob", id ("generativeLookAheadProbability"), knobCell (1, 0) },
        { "watchPartBox", boundTo ("generativeLookAheadWatchPart"), comboCell (1, 1) },
        { "lookAheadModeBox", boundTo ("generativeLookAheadMode"), comboCell (1, 2) },
        { "lookAheadSyncButton", boundTo ("generativeLookAheadSync"), comboCell (2, 0) },
        { "lookAheadMeasuresBox", boundTo ("generativeLookAheadMeasures"), comboCell (2, 1) },
        { "generativePauseBox", boundTo ("generativePauseTargetPart", 0), comboCell (2, 2) },
        // Arrange
        { "enterAtMeasureKnob", id ("generativeArrangeEnter"), knobCell (1, 0) },
        { "playForKnob", id ("generativeArrangeLength"), knobCell (1, 1) },
        { "restForKnob", id ("generativeArrangeRest"), knobCell (1, 2) },
        { "keyScaleArrangementButton", text ("Key/Scale Arrangement..."), { 874, 636, 200, 28 } },
        { "arrangementGridButton", text ("Arrangement Grid..."), { 1080, 636, 136, 28 } },
        // MIDI Performance and Melody
        { "midiPlayPercentKnob", id ("generativeMidiPlayPercent"), knobCell (1, 0) },
        { "midiArticulationKnob", id ("generativeMidiArticulation"), knobCell (1, 1) },
        { "midiMicroDelayKnob", id ("generativeMicroDelay", 1), knobCell (1, 2) },
        { "midiVolumeKnob", id ("generativePartGain", 1), knobCell (2, 0) },
        { "midiPanKnob", id ("generativePartPan", 1), knobCell (2, 1) },
        { "midiVelocityRangeKnob", ofType<VelocityRangeKnob> (1), knobCell (2, 2) },
        { "melodyOnlyToggle", boundTo ("generativeMidiMelodyOnly"), Rect (18, 18).withCentre (knobCell (1, 1).getCentre()) },
        { "snapToScaleToggle", boundTo ("generativeMidiSnapToScale"), Rect (18, 18).withCentre (knobCell (1, 2).getCentre()) },
        { "midiPauseBox", boundTo ("generativePauseTargetPart", 1), comboCell (2, 0) },
        { "noteLengthQuantizeBox", boundTo ("generativeMidiNoteLengthQuantize"), comboCell (2, 1) },
        { "tripletsToggle", boundTo ("generativeMidiSnapTriplets"), Rect (18, 18).withCentre (knobCell (2, 2).getCentre()) },
        // Drums Mix
        { "drumPauseBox", boundTo ("generativePauseTargetPart", 2), comboCell (1, 1) },
    };
    // A missing control ends the test, since there is nothing to measure, while a misplaced one is
    // reported and the remaining rows are still checked.
    for (const auto& row : rows)
    {
        auto* c = row.find (w);
        ASSERT_NE (c, nullptr) << row.what;
        EXPECT_EQ (c->getBounds(), row.bounds) << row.what;
    }

    // The hints cover both rows.
    for (const auto& hint : { "No MIDI parts yet", "No Drum parts yet", "You have a" })
        for (auto* l : w.every<juce::Label> ([&] (juce::Label& l) { return l.getText().startsWith (hint); }))
            EXPECT_EQ (l->getBounds(), Rect (865, 519, 360, 179)) << hint;

    // The labels of the toggles sit where their places say.
    EXPECT_EQ (w.label ("Random Length")->getY(), w.label ("Note Length")->getY());
    // Compared with a neighbour's label instead of a number, so a change of the label height moves
    // both and still passes.
    EXPECT_EQ (w.label ("Triplets")->getY(), w.label ("Snap to")->getY());
    // 994 and 102 are the left edge and width of the middle column; the row and height are taken
    // from the label beside it.
    EXPECT_EQ (w.label ("Watch Part #")->getBounds(), Rect (994, w.label ("Mode")->getY(), 102, w.label ("Mode")->getHeight()));
}

// The window keeps its size: neither the user nor a host can change it.
TEST (EditorLayout, TheWindowIsFixedAt1240By1000)
{
    Window w (demoProcessor());
    EXPECT_EQ (w.editor->getWidth(), 1240);
    EXPECT_EQ (w.editor->getHeight(), 1000);
    EXPECT_FALSE (w.editor->isResizable());
    // This call goes through the editor's constrainer, unlike a plain setBounds, so a request for
    // 1300 x 1100 must come back as 1240 x 1000.
    w.editor->setBoundsConstrained ({ 0, 0, 1300, 1100 });
    EXPECT_EQ (w.editor->getWidth(), 1240);
    EXPECT_EQ (w.editor->getHeight(), 1000);
    // Equal minimum and maximum are what pin the size; a range on either axis would let a host
    // resize the window.
    auto* limits = w.editor->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 1240);
    EXPECT_EQ (limits->getMaximumWidth(), 1240);
    EXPECT_EQ (limits->getMinimumHeight(), 1000);
    EXPECT_EQ (limits->getMaximumHeight(), 1000);
}

// Showing any tab or section moves no control; the rings lie above their knobs and the master
// gain above the envelope arcs, so clicks reach them first.
TEST (EditorLayout, TabsAndSectionsMoveNothingAndTheStackingHolds)
{
    Window w (demoProcessor());
    // The bounds right after opening, keyed by component, are the reference for each later round
    // of clicks.
    std::map<juce::Component*, Rect> before;
    for (auto* c : w.all())
        before[c] = c->getBounds();

    // Generative comes first and last, so the way back to the opening tab is covered as well.
    for (const auto* caption : { "Generative", "MIDI", "Drums", "Arrange", "Generative" })
    {
        // triggerClick only posts the click as a message. The clicks of a whole round queue up and
        // are carried out in the pump below, before the bounds are read.
        w.button (caption)->triggerClick();
        for (const auto* section : { "Runs", "Chords", "Look Ahead", "Rules", "Melody", "Mix", "Pattern" })
            w.button (section)->triggerClick();
        // Two section buttons have this caption, the first on the Generative tab and the second on
        // the MIDI tab, so both are clicked by number.
        w.button ("Performance", 0)->triggerClick();
        w.button ("Performance", 1)->triggerClick();
        WidgetTest::pump (10);
        // Only direct children of the editor are compared, as what lies inside a panel may
        // rearrange itself. The count check skips components made since the start, for which
        // before[c] would add an empty rectangle and fail.
        for (auto* c : w.all())
            if (before.count (c) != 0 && c->getParentComponent() == w.editor.get())
                EXPECT_EQ (c->getBounds(), before[c]) << caption << " moved " << c->getComponentID() << " "
                                                      << typeid (*c).name();
    }

    // The rings in the order they are made, each over the knob it circles (same centre); the MIDI
    // tab's knobs share cells with the Generative tab's, which never show together.
    const std::pair<const char*, int> ringOverKnob[] = { { "generativeFilterCutoff", 0 }, { "generativeFilterResonance", 0 },
                                                         { "generativePartGain", 0 },     { "generativePartPan", 0 },
                                                         { "generativePartGain", 1 },     { "generativePartPan", 1 } };
    const auto rings = w.every<AutomationChanceRingSlider>();
    // Stops here if the numbers differ, because the loop reads both lists with one index. A new
    // ring needs its knob added to the table at the same position.
    ASSERT_EQ (rings.size(), std::size (ringOverKnob));
    for (size_t i = 0; i < rings.size(); ++i)
    {
        auto* knob = w.byId (ringOverKnob[i].first, ringOverKnob[i].second);
        ASSERT_NE (knob, nullptr);
        // The dial may not fill the whole knob, since a text box can take part of the height. The
        // look and feel gives the dial's area relative to the knob, so the knob's position is
        // added before comparing centres.
        const auto area = dynamic_cast<juce::Slider*> (knob)->getLookAndFeel().getSliderLayout (*dynamic_cast<juce::Slider*> (knob)).sliderBounds;
        EXPECT_EQ (rings[i]->getBounds().getCentre(), knob->getPosition() + area.getCentre()) << ringOverKnob[i].first;
        // A higher index means further in front, which is what lets the ring get the mouse before
        // the knob below it.
        EXPECT_GT (w.indexOf (rings[i]), w.indexOf (knob)) << ringOverKnob[i].first;
    }
    // Each arc's 420 px square contains the whole master gain knob: the knob spans 523 to 718
    // across, and even the release arc, furthest right, starts at 465. Behind an arc it would get
    // no clicks.
    for (const auto* arc : { "attack", "decay", "sustain", "release" })
        EXPECT_GT (w.indexOf (w.byId ("masterGain")), w.indexOf (w.byId (arc))) << arc;
}

// The painting: the background gradient with its vignette, the main panel outlined on its frame,
// the header separators; and a skin that has only a 2x background still shows it.
TEST (EditorLayout, PaintsTheBackgroundPanelAndSeparators)
{
    Window w (demoProcessor());
    const auto image = WidgetTest::snapshot (*w.editor);

    // Along the middle column, at the top and bottom edges (nothing else is drawn there).
    const auto cx = 620.0f, cy = 500.0f, reach = std::hypot (cx, cy);
    // The vignette darkens in proportion to the distance from the centre, reaching 89/255 in the
    // corners. At (620, 1) the distance is 499 of about 796.5, so about 22 % black lies over the
    // gradient's colour.
    const auto expected = [&] (juce::Colour base, float x, float y)
    {
        const auto alpha = 89.0f / 255.0f * std::hypot (x - cx, y - cy) / reach;
        return base.overlaidWith (juce::Colours::black.withAlpha (alpha));
    };
    EXPECT_TRUE (WidgetTest::near (WidgetTest::at (image, 620, 1), expected (Palette::window.brighter (0.02f), 620, 1), 4));
    EXPECT_TRUE (WidgetTest::near (WidgetTest::at (image, 620, 998), expected (Palette::nearBlack, 620, 998), 4));
    // In the corner the vignette has practically its full strength, so the alpha is written
    // directly. The gradient's colour there is given as a value of its own, not taken from the
    // palette.
    EXPECT_TRUE (WidgetTest::near (WidgetTest::at (image, 1, 1), juce::Colour (0xff1d1f25).overlaidWith (juce::Colours::black.withAlpha (89.0f / 255.0f)), 5));

    // The panel: its outline lies on the frame's top edge, between a darker outside and inside.
    const auto edge = WidgetTest::at (image, 620, 110), outside = WidgetTest::at (image, 620, 106),
               inside = WidgetTest::at (image, 620, 114);
    // Compared with pixels 4 px to either side, so the check holds for any outline colour that is
    // brighter than its surroundings.
    EXPECT_GT (edge.getBrightness(), outside.getBrightness());
    EXPECT_GT (edge.getBrightness(), inside.getBrightness());
    // The fill is lighter near the top of the panel and darker near its bottom, so these two
    // points catch a flat or reversed gradient.
    EXPECT_TRUE (WidgetTest::near (WidgetTest::at (image, 620, 113), Palette::panel.brighter (0.03f), 4));
    EXPECT_TRUE (WidgetTest::near (WidgetTest::at (image, 20, 752), Palette::panel.darker (0.15f), 4));

    // A separator between the menu buttons and the key box, drawn in the dim text colour.
    const auto menuRight = w.button (emoji (guitar))->getRight();
    const auto keyLeft = w.boundAs<juce::Component> ("generativeKeyRoot")->getX();
    // Halfway between the two controls, worked out from their actual bounds because the gap
    // depends on how the header shares its width.
    const auto x = (float) menuRight + (float) (keyLeft - menuRight) * 0.5f;
    // The position may be a half pixel, so it is rounded down to the column that is read. The
    // pixel 4 px away shows the background at the same height.
    const auto line = WidgetTest::at (image, std::floor (x), 50), beside = WidgetTest::at (image, std::floor (x) + 4, 50);
    EXPECT_GT (line.getBrightness(), beside.getBrightness() + 0.15f);
    EXPECT_TRUE (WidgetTest::near (WidgetTest::at (image, std::floor (x), 20), WidgetTest::at (image, std::floor (x) + 4, 20), 3))
        << "the line ends 12 px inside the header";

    // Only a 2x background: on a 1x display it is scaled down to fill the window.
    WidgetTest::SkinFolder folder;
    // 248 x 200 has the window's own proportion of 1.24, so filling the window neither crops the
    // picture nor leaves a border.
    folder.picture ("back@2x.png", 248, 200, "#208040");
    // The skin names the plain file, which does not exist in the folder; the loader has to find
    // the @2x one by itself.
    folder.json (R"({ "background": "back.png" })");
    juce::String error;
    auto skin = Skin::loadFromFolder (folder.dir.dir, error);
    ASSERT_NE (skin, nullptr) << error;
    // These two make sure the skin really has just the 2x picture, or the colours below would
    // prove nothing about that case.
    ASSERT_TRUE (skin->background.doubleScale.isValid());
    ASSERT_FALSE (skin->background.normalScale.isValid());
    auto* look = dynamic_cast<VeskLookAndFeel*> (&w.editor->getLookAndFeel());
    ASSERT_NE (look, nullptr);
    look->setSkin (skin);
    const auto skinned = WidgetTest::snapshot (*w.editor);
    // Both points must show the picture's plain colour within 3, which also means no vignette lies
    // over it: at the lower left corner it would darken the colour by about a third.
    EXPECT_TRUE (WidgetTest::near (WidgetTest::at (skinned, 620, 2), juce::Colour (0xff208040), 3));
    EXPECT_TRUE (WidgetTest::near (WidgetTest::at (skinned, 2, 998), juce::Colour (0xff208040), 3));
    // The window was created before the folder and outlives it, so the skin is taken off before
    // the folder goes.
    look->setSkin (nullptr);
}

// The header after the key box: each slot follows the one before by its fixed gap, and what the
// fixed widths leave is shared by the five separator gaps, equally, the remainder to the first.
TEST (EditorLayout, TheHeaderSharesItsSpareWidthBetweenTheSeparators)
{
    Window w (demoProcessor());
    auto* key = w.boundAs<juce::Component> ("generativeKeyRoot");
    auto* meter = w.boundAs<juce::Component> ("generativeMeter");
    // The scale box is recognised by its first item, as is the recording format box further down,
    // so renaming either item breaks the lookup.
    juce::Component* scale = nullptr;
    for (auto* box : w.every<juce::ComboBox>())
        if (box->getItemText (0) == "Major (Ionian)")
            scale = box;
    ASSERT_NE (scale, nullptr);
    auto* metronome = w.first<MetronomeIconButton>();
    auto* counter = w.first<MeasureCounterDisplay>();
    auto* automation = w.first<AutomationRecordButton>();
    auto* learn = w.button ("CC");
    auto* record = w.first<RecordIconButton>();
    auto* preFx = w.first<SquareCheckboxButton>();
    auto* format = w.first<juce::ComboBox> ([] (juce::ComboBox& b) { return b.getItemText (0) == "WAV"; });
    auto* settings = w.button (emoji (gear));
    auto* menu = w.button (emoji (guitar));

    EXPECT_GE (scale->getWidth(), 120);
    EXPECT_EQ (scale->getX(), key->getRight() + 8);
    EXPECT_EQ (meter->getX(), scale->getRight() + 8);
    EXPECT_EQ (metronome->getX(), meter->getRight() + 8);
    EXPECT_EQ (counter->getX(), metronome->getRight() + 8);
    // The x is zeroed because it depends on the shared gaps and was checked just above; height,
    // width and top are fixed.
    EXPECT_EQ (counter->getBounds().withX (0), Rect (0, 27, 92, 51));
    // The checkbox sits 8 px inside a slot that is 44 px wide with 10 px on either side, which is
    // why the format box follows at 10 + 44 + 10.
    EXPECT_EQ (preFx->getX(), record->getRight() + 10 + 8);
    EXPECT_EQ (format->getX(), record->getRight() + 10 + 44 + 10);
    // The last control ends 15 px from the right edge, the same margin the logo keeps on the left.
    EXPECT_EQ (settings->getRight(), 1225);

    // Left to right, the five gaps that hold a separator. The order matters, because the loop
    // below expects the wider ones first.
    const int gaps[] = { key->getX() - menu->getRight(), automation->getX() - counter->getRight(),
                         learn->getX() - automation->getRight(), record->getX() - learn->getRight(),
                         settings->getX() - format->getRight() };
    // 1210 is the width between the two margins, and 799 is what the other controls and the fixed
    // gaps take of it. A new header control or a changed width must be added to 799.
    const auto spare = 1210 - scale->getWidth() - 799;
    EXPECT_EQ (gaps[0] + gaps[1] + gaps[2] + gaps[3] + gaps[4], spare);
    // Never growing, and at most 1 px below the first, leaves one possible split for each sum. A
    // scale box of 120 leaves 291, so 59, 58, 58, 58, 58; one of 123 leaves 288, so 58, 58, 58,
    // 57, 57.
    for (int k = 1; k < 5; ++k)
    {
        EXPECT_LE (gaps[k], gaps[k - 1]);
        EXPECT_GE (gaps[k], gaps[0] - 1);
    }
}
