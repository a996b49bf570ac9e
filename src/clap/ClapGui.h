#pragma once

#include "clap/ClapInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class ClapHostEventLoop;

// The framework's message thread while no host drives it: a thread of the plug-in's own that
// dispatches the framework's messages. One for the whole module, shared by every instance.
class ClapMessageThread final : public juce::Thread
{
public:
    ClapMessageThread();
    ~ClapMessageThread() override;
    void start();
    void stop();

private:
    void run() override;
    juce::WaitableEvent started;
};

// The plug-in's editor inside a host's X11 window. While an editor is open, the host's main
// thread is the framework's message thread: the framework's file descriptors (its message queue
// and the display connection) are registered with the host, which calls back when they are ready,
// and a host timer dispatches whatever is pending, as the framework's VST3 wrapper has the host's
// run loop drive it on Linux. When the last editor of the module closes, the plug-in's own message
// thread takes over again.
class ClapGui final : private juce::ComponentListener
{
public:
    ClapGui (const clap_host& host, juce::AudioProcessor& processor);
    ~ClapGui() override;

    // An embedded X11 editor, whatever the host offers when it asks; floating windows and other
    // window systems are not offered.
    bool isApiSupported (const char* api, bool isFloating) const;
    // Fails, and opens nothing, when the host cannot drive the event loop (no file descriptor or
    // timer support).
    bool create (const char* api, bool isFloating);
    void destroy();
    bool getSize (uint32_t& width, uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (clap_gui_resize_hints& hints) const;
    bool adjustSize (uint32_t& width, uint32_t& height) const;
    bool setSize (uint32_t width, uint32_t height);
    bool setParent (const clap_window* window);
    bool show();
    bool hide();

    void onFd (int fd);
    void onTimer (clap_id timer);

    // For the module's event loop: hands the framework's file descriptors to this instance's host.
    bool registerFd (int fd);
    void unregisterFd (int fd);

private:
    // The host's file descriptor and timer support, looked up afresh; false when it lacks either.
    bool findHostEventLoop();
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    const clap_host& host;
    juce::AudioProcessor& processor;
    const clap_host_gui* hostGui = nullptr;
    const clap_host_posix_fd_support* hostFds = nullptr;
    const clap_host_timer_support* hostTimers = nullptr;

    juce::SharedResourcePointer<ClapHostEventLoop> eventLoop;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    clap_id timer = CLAP_INVALID_ID;
    bool attached = false; // to the module's event loop, from create to destroy
    bool sizingFromHost = false;
};
