#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// What an automation lane moves. The value is also the index of the lane within its part.
enum class AutomationTarget : int
{
    Cutoff = 0,    // filter cutoff in Hz
    Resonance = 1, // filter resonance (Q)
    Volume = 2,    // part gain in dB
    Pan = 3        // -1 left .. +1 right
};

// A short curve that moves one control of a part, played either as a repeating loop or along the
// song's timeline. A plain value type: copy it freely.
struct AutomationLane
{
    enum Mode : int
    {
        off = 0,
        loop = 1,
        timeline = 2
    };

    // x is a position in measures (loop: 0..length from the start of a cycle; timeline: 1-based
    // measure counted from the part's entry), y the normalised level 0..1 of the target's range.
    struct Point
    {
        float x = 0.0f;
        float y = 0.0f;

        bool operator== (const Point& other) const;
        bool operator!= (const Point& other) const { return ! operator== (other); }
    };

    int mode = off;
    float length = 1.0f;   // loop length in measures
    float chance = 1.0f;   // probability that one loop cycle plays
    bool snapBack = false; // loop end: true jumps back to the first point, false glides back
    std::vector<Point> points;

    bool operator== (const AutomationLane& other) const;
    bool operator!= (const AutomationLane& other) const { return ! operator== (other); }

    // The skewed value range of a target (no step). These are also the ranges of the host
    // parameters of the part's cutoff, resonance, volume and pan. Unknown targets get 0..1.
    static juce::NormalisableRange<float> valueRange (int target);
    static float fromNormalised (int target, float normalised);
    static float toNormalised (int target, float value);

    // Clamps every point into the bounds of the lane's mode and y into 0..1, then sorts the
    // points by x, keeping the order of points with equal x.
    void sortAndClamp();

    // The normalised level at a 0-based position in measures; 0.5 when the lane has no points.
    float valueAt (double positionMeasures) const;

    // The piecewise-linear curve through the points at x.
    float interpolate (double x) const;
};

// The four lanes of a part, indexed by AutomationTarget.
using AutomationLaneSet = std::array<AutomationLane, 4>;

// "loop", "timeline", or "off" for anything else.
juce::String automationModeName (int mode);

namespace AutomationJson
{
// The part's "automation" object, or an undefined var when no lane needs writing.
juce::var lanesToJson (const AutomationLaneSet& lanes);

// Reads the filter-automation keys of older template files from a part object into the cutoff
// and resonance lanes. Keys that are absent leave the lanes unchanged.
void legacyFilterAutomationFromJson (const juce::var& partObject, AutomationLaneSet& lanes);

// Reads the "automation" object of a part object into the lanes it names. Timeline lanes of older
// files, which hold absolute song measures, are moved relative to the object's
// "arrangeEnterMeasure".
void lanesFromJson (const juce::var& partObject, AutomationLaneSet& lanes);
} // namespace AutomationJson
