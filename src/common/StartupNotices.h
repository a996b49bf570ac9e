#pragma once

#include <juce_core/juce_core.h>

/*  Things the program had to decide on its own while starting (a settings file set aside, say),
    kept until a window can tell the user. Any thread may post; the editor takes them when it
    shows and says each once. Posting the same text again while it waits adds nothing, nor does
    posting an empty text.
*/
namespace StartupNotices
{
    void post (const juce::String& text);

    /** Every waiting notice in the order posted; none waits afterwards. */
    juce::StringArray takeAll();
}
