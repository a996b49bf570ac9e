#pragma once

#include "editor/DialogSeam.h"
#include "editor/instruments/FlowAlerts.h"

#include <memory>

class VeskSamplerAudioProcessor;

/*  Deleting an instrument from the library's Instruments folder: the picker of the library's
    instruments by category, the warning, the deletion, and the recent instruments cleaned of paths
    that no longer exist. Parts playing the instrument keep their sounds.

    What the picker listed is what the warning names and what goes: the file is deleted only while
    its folder is still the Instruments folder it was listed in (links resolved) and it is still an
    instrument file; a link goes, never what it points at.

    The editor owns one and forwards deleteInstrument to it. Message thread only.
*/
class InstrumentDeleteFlow
{
public:
    struct Host
    {
        virtual ~Host() = default;
        // The instrument menu button: the picker opens at it.
        virtual juce::Component* menuAnchor() = 0;
    };

    InstrumentDeleteFlow (VeskSamplerAudioProcessor& processor, vesk::DialogSeam& seam, Host& host);
    ~InstrumentDeleteFlow();

    // Returns at once; the picker, the warning and the deletion follow in their answers.
    void deleteInstrument();

    enum class Outcome
    {
        deleted,     // gone now, or already gone
        refused      // not deleted: moved, replaced by a folder or another file, or the system refused
    };

    // Deletes the entry when it still sits directly in the folder whose real path this is and
    // still begins with the instrument tag.
    static Outcome deleteListedFile (const juce::File& entry, const juce::String& folderRealPath);

    // The folder's path with every link resolved; empty when it does not exist.
    static juce::String realPathOf (const juce::File& folder);

private:
    void confirm (const juce::File& file, const juce::String& name, const juce::String& folderRealPath);
    void removeRecentsThatAreGone();

    VeskSamplerAudioProcessor& processor;
    vesk::DialogSeam& seam;
    Host& host;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    FlowAlerts alerts { seam };

    JUCE_DECLARE_NON_COPYABLE (InstrumentDeleteFlow)
};
