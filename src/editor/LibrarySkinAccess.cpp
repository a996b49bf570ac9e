/*
 * Forwards the skin manager's callbacks to VeskLibrary's static functions, which run at each call,
 * so a library root that becomes valid later is picked up.
 */
#include "editor/LibrarySkinAccess.h"

#include "library/VeskLibrary.h"

SkinLibraryAccess makeLibrarySkinAccess()
{
    SkinLibraryAccess access;
    access.skinsRoot = [] { return VeskLibrary::hasValidRoot() ? VeskLibrary::skinsFolder() : juce::File(); };
    access.getSelectedSkin = [] { return VeskLibrary::getSelectedSkin(); };
    access.setSelectedSkin = [] (const juce::String& name) { VeskLibrary::setSelectedSkin (name); };
    access.installBundledSkins = [] { VeskLibrary::installBundledSkins(); };
    return access;
}
