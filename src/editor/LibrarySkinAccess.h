#pragma once

#include "ui/skins/SkinManager.h"

/** The skin manager's view of the user's library: its "Skins" folder (none without a valid
    root), the "selectedSkin" setting and the copying of the starter skins.
*/
SkinLibraryAccess makeLibrarySkinAccess();
