/*
 * Hands the framework a newly allocated application object, which the framework later deletes.
 */
#include "standalone/VeskStandaloneApp.h"

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new VeskStandaloneApp();
}
