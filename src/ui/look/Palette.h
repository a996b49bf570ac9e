#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The fixed interface colours that every drawing of the editor uses. */
namespace Palette
{
inline const juce::Colour black { 0xff000000 };
inline const juce::Colour nearBlack { 0xff121317 };
inline const juce::Colour window { 0xff1c1e24 };
inline const juce::Colour panel { 0xff23262e };
inline const juce::Colour blueAccent { 0xff4c8dff };
inline const juce::Colour purpleAccent { 0xff9b6bff };
inline const juce::Colour outline { 0xff3a3d47 };
inline const juce::Colour text { 0xffe7e9ee };
inline const juce::Colour dimText { 0xff9a9dab };
inline const juce::Colour white { 0xffffffff };
} // namespace Palette
