#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/*  The small buttons of the header, the part row and the tab bar. Each changes only its painting
    and, for some, the right mouse button; clicking, toggling and attachments stay the framework's.
*/

/** A text button whose right click runs onRightClick instead of pressing it. */
class RightClickTextButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    std::function<void()> onRightClick;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
};

/** The metronome switch, whose outline flashes with the beat. */
class MetronomeIconButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    /** Runs on a right click, which neither presses nor toggles the button. */
    std::function<void()> onRightClick;

    /** Quantises level to 24 steps and repaints only when the step or the accent changed. */
    void setBeatPulse (float level, bool accent);

    float getPulse() const noexcept { return pulse; }
    bool isAccent() const noexcept { return accent; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    float pulse = 0.0f;
    bool accent = false;
};

/** The record dot. */
class RecordIconButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
};

/** The record dot with an "A": automation recording. */
class AutomationRecordButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
};

/** A square check box without text; the right button never toggles it. */
class SquareCheckboxButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;
    void mouseDown (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
};

/** A tab with rounded top corners; an unselected one sits lower than a selected one. */
class FolderTabButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    /** The top of the tab's face: lower while the tab is off. */
    float faceTop() const;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
};

/** A round "i". */
class InfoIconButton : public juce::Button
{
public:
    InfoIconButton();
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
};

/** The word-mark picture that starts and stops playback. */
class WordmarkImageButton : public juce::Button
{
public:
    WordmarkImageButton();

    juce::Image wordmark;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
};
