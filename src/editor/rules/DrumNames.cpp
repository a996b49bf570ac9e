/*
 * Supplies the fallback drum names, looked up by key in a fixed table.
 */
#include "DrumNames.h"

namespace vesk::rules
{
// Indexed by key minus 35, so order matters: key 42 is entry 7, "Closed Hat". There must be 50
// entries, since a shorter list would compile and leave null pointers at the end.
const char* const drumKeyNames[lastNamedDrumKey - firstNamedDrumKey + 1] = {
    "Kick 2",     "Kick",         "Side Stick", "Snare",      "Clap",       "Snare 2",     "Low Tom",   "Closed Hat",
    "Low Tom 2",  "Pedal Hat",    "Mid Tom",    "Open Hat",   "Mid Tom 2",  "Hi Tom",      "Crash",     "Hi Tom 2",
    "Ride",       "China",        "Ride Bell",  "Tambourine", "Splash",     "Cowbell",     "Crash 2",   "Vibraslap",
    "Ride 2",     "Bongo Hi",     "Bongo Lo",   "Conga Mute", "Conga Open", "Conga Lo",    "Timbale Hi", "Timbale Lo",
    "Agogo Hi",   "Agogo Lo",     "Cabasa",     "Maracas",    "Whistle",    "Whistle Long", "Guiro",     "Guiro Long",
    "Claves",     "Wood Block",   "Wood Block 2", "Cuica",    "Cuica Open", "Triangle",    "Triangle Open", "Shaker",
    "Jingle Bell", "Bell Tree",
};

juce::String defaultDrumName (int key)
{
    // Keeps the index inside the table; key 34 gives "Drum 34".
    if (key >= firstNamedDrumKey && key <= lastNamedDrumKey)
        return drumKeyNames[key - firstNamedDrumKey];
    return "Drum " + juce::String (key);
}
} // namespace vesk::rules
