#pragma once

#include "editor/tools/CommitField.h"
#include "engine/AutomationLane.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class VeskSamplerAudioProcessor;
namespace vesk
{
class DialogSeam;
}

// The call-out editor of one automation lane of one part: how it plays (Off, Loop, Timeline), the
// loop's length, end and chance, and its points as rows of numbers and as dots in a graph. Every
// edit goes to the processor at once; the editor follows changes made elsewhere on a 50 ms timer,
// except while the user types in one of its fields or drags a point.
class AutomationLaneEditor : public juce::Component, private juce::Timer
{
public:
    AutomationLaneEditor (VeskSamplerAudioProcessor& processor, int part, AutomationTarget target,
                          vesk::DialogSeam& seam);
    ~AutomationLaneEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The one way a control changes the lane: sorted and clamped, stored here and in the
    // processor, and shown again on the next turn of the message loop. An edit begun on a template
    // that has since been replaced is dropped.
    void apply (AutomationLane newLane);
    void refreshFromLane();
    void rebuildRows();
    void layoutRows();

    // What the point rows add to x: the bars before the part enters, in Timeline mode.
    float timelineBarOffset() const;
    bool isEditingText() const;
    // The knob's level for the lane's part, normalised; 0.5 without its parameter.
    float currentKnobLevel() const;

    void modeChosen();
    void clearPoints();
    void addPoint();

    int getPartIndex() const noexcept { return part; }
    AutomationTarget getTarget() const noexcept { return target; }
    const AutomationLane& getWorkingLane() const noexcept { return lane; }

    // The lane drawn as a curve with its points and the play position; click to add a point,
    // drag one (Shift: finer steps), right-click one to remove it.
    class Graph : public juce::Component
    {
    public:
        struct PlotArea
        {
            float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
            float xMin = 0.0f, xMax = 1.0f;

            juce::Point<float> toScreen (float x, float y) const;
            float xAt (float screenX) const;
            float yAt (float screenY) const;
        };

        ~Graph() override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

        PlotArea plotArea() const;
        void dragPointTo (juce::Point<float> position, bool fine);
        bool isDragging() const noexcept { return dragging; }
        int getDragIndex() const noexcept { return dragIndex; }

        AutomationLaneEditor* owner = nullptr;

    private:
        float levelAt (double x) const;

        bool dragging = false;
        PlotArea frozenArea;
        int dragIndex = -1;
    };

    struct PointRow
    {
        CommitField bar, level;
        juce::TextButton remove { "x" };
    };

    // The list's viewport, which tells the editor when the user scrolls.
    class RowViewport : public juce::Viewport
    {
    public:
        std::function<void()> onVisibleAreaChanged;
        void visibleAreaChanged (const juce::Rectangle<int>&) override;
    };

    // The controls, for the tests.
    juce::Label title, modeLabel, lengthLabel, endLabel, chanceLabel, barColumnLabel, levelColumnLabel, help;
    juce::ComboBox modeCombo, endCombo;
    CommitField loopLengthField, chanceField;
    Graph graph;
    RowViewport viewport;
    juce::Component rowContainer;
    // One slot per point. A lane read from a file may have a great many points, so a slot holds
    // its row only while the row is in view or one of its fields has the focus; an empty slot
    // stands for a row showing its entry of rowPoints.
    std::vector<std::unique_ptr<PointRow>> rows;
    juce::TextButton addPointButton { "Add point" }, clearPointsButton { "Clear points" };

private:
    void timerCallback() override;
    void endChosen();
    void commitLoopLength();
    void commitChance();
    void commitRows();
    void showRowsInView();
    std::unique_ptr<PointRow> makeRow (size_t index);
    AutomationLane::Point readRow (const juce::String& barText, const juce::String& levelText) const;
    void removePoint (size_t index);
    void turnOff (bool keepPoints);
    int entryMeasure() const;
    bool laneDiffers (const AutomationLane& other) const;

    VeskSamplerAudioProcessor& processor;
    vesk::DialogSeam& seam;
    const int part;
    const AutomationTarget target;
    AutomationLane lane;
    bool rowsStale = false;
    float rowBarOffset = 0.0f;
    // The points as the rows were last written (by a rebuild or a drag): what a row shows when it
    // is made, and what a row without its fields reads back as.
    std::vector<AutomationLane::Point> rowPoints;
    // The template and part layout the working copy was read from: an edit begun on another is dropped.
    juce::uint32 templateGeneration = 0, partLayoutGeneration = 0;
    bool readFromCurrentParts() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationLaneEditor)
};
