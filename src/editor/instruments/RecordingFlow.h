#pragma once

#include "editor/DialogSeam.h"
#include "editor/instruments/FlowAlerts.h"

#include <array>
#include <functional>
#include <memory>

class VeskSamplerAudioProcessor;

/*  Recording the program's output from the window's header: the record button starts a take into
    a temporary file and stops it again, and the stop offers the take in a save dialog with a dated
    name in the library's "Recordings" folder. The take is moved there so that it is never lost: a
    failed move leaves it where it was and says where.

    The take belongs to the processor's recorder, which keeps its file and format, so a window
    opened while a take runs can stop it and save it as well as the one that started it.

    The editor owns one and forwards recordButtonClicked to it; the chooser and the take's file are
    the editor's members, handed in. Message thread only.
*/
class RecordingFlow
{
public:
    struct Host
    {
        virtual ~Host() = default;
        // The format box's selected id (1 WAV .. 4 OGG) and the "Pre FX" toggle.
        virtual int recordingFormatId() = 0;
        virtual bool recordingPreFxOn() = 0;
        // Brings the record button, format box and toggle in line with the recorder.
        virtual void showRecordingState() = 0;
        virtual juce::Component* recordingAlertAnchor() = 0;
    };

    RecordingFlow (VeskSamplerAudioProcessor& processor, vesk::DialogSeam& seam, Host& host,
                   std::unique_ptr<juce::FileChooser>& chooserHolder, juce::File& pendingFile);
    ~RecordingFlow();

    // Starts a take when none runs; else stops it and opens the save dialog. Returns at once.
    void recordButtonClicked();

    // The local time the dialog's default name carries; the system's clock unless replaced.
    void setClock (std::function<juce::Time()> localNow) { clock = std::move (localNow); }

    // "wav", "aiff", "flac", "ogg" by format index.
    static const std::array<juce::String, 4>& recordingFileExtensions();
    // The format index of a format box id: id - 1, clamped to 0..3.
    static int formatIndexForId (int formatBoxId);
    // "VESK Recording " + 32 hex digits + "." + extension in the system's temporary folder.
    static juce::File newTemporaryTakeFile (int formatIndex);
    // "VESK Recording 2026-03-03 14-05-09.wav" for that local time and WAV.
    static juce::String defaultRecordingName (juce::Time localTime, int formatIndex);
    // The library's "Recordings" folder (created) when there is a library and it can be made;
    // else the user's Documents folder.
    static juce::File defaultRecordingFolder();

private:
    void startTake();
    void stopTakeAndOfferSave();
    void saveTake (const juce::File& take, const juce::File& chosen);

    VeskSamplerAudioProcessor& processor;
    vesk::DialogSeam& seam;
    Host& host;
    std::unique_ptr<juce::FileChooser>& chooser;
    juce::File& pendingRecordingFile;
    std::function<juce::Time()> clock { [] { return juce::Time::getCurrentTime(); } };
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
    FlowAlerts alerts { seam };

    JUCE_DECLARE_NON_COPYABLE (RecordingFlow)
};
