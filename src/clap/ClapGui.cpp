/*
 * Opens the plug-in's editor inside a host's X11 window and settles which thread runs the
 * framework's messages. ClapHostEventLoop stops ClapMessageThread when the first ClapGui attaches,
 * makes the calling thread the message thread, and starts the plug-in's own thread again after the
 * last detach. A ClapGui attaches in create and detaches in destroy; in between, the host calls
 * onFd for ready descriptors and onTimer for pending messages. Sizes travel both ways, through
 * setSize from the host and componentMovedOrResized to it, with sizingFromHost keeping the two
 * apart.
 */
#include "clap/ClapGui.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace juce
{
// The framework's own dispatch of one round of ready messages and file descriptors; false when
// nothing was pending.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

//==============================================================================
ClapMessageThread::ClapMessageThread() : juce::Thread ("VESK Plug-in Message Thread")
{
    start();
}

ClapMessageThread::~ClapMessageThread()
{
    stop();
}

// Returns once run has taken the message thread role, or after ten seconds. The event is reset
// first because start runs again after stop, and an old signal would end the wait too early.
void ClapMessageThread::start()
{
    started.reset();
    startThread();
    started.wait (10000);
}

void ClapMessageThread::stop()
{
    signalThreadShouldExit();
    // -1 waits without a time limit, so the thread has ended when stop returns. attach relies on
    // that before it claims the role for the host's thread.
    stopThread (-1);
}

void ClapMessageThread::run()
{
    // The role is claimed before the signal, so whoever waits in start finds it already taken.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    started.signal();
    // Rounds follow each other while messages are pending; the thread sleeps 1 ms only after an
    // empty round, and looks at the exit flag between rounds.
    while (! threadShouldExit())
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

//==============================================================================
// The module's one connection of the framework's event loop to a host. Every file descriptor goes
// to the host of the first instance with an open editor; when that one closes, to the next.
class ClapHostEventLoop final : private juce::LinuxEventLoopInternal::Listener
{
public:
    ClapHostEventLoop() { juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this); }

    ~ClapHostEventLoop() override
    {
        // Each ClapGui holds a shared pointer to this object and detaches in its destructor body,
        // before that pointer is released.
        jassert (attached.empty());
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
    }

    // Called on the host's main thread, which becomes the framework's message thread.
    void attach (ClapGui& gui)
    {
        if (attached.empty())
        {
            // The old message thread has to be gone before the role moves, or two threads would
            // dispatch at once. Later editors skip this, as the role has already moved.
            messageThread->stop();
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        }
        attached.push_back (&gui);
        refresh();
    }

    void detach (ClapGui& gui)
    {
        // The instance leaves the list first, so refresh picks the next one. It must still be
        // alive here, because registeredWith may point to it and refresh calls its unregisterFd.
        attached.erase (std::remove (attached.begin(), attached.end(), &gui), attached.end());
        refresh();
        // The plug-in's own thread starts only after refresh has taken the descriptors back from
        // the host.
        if (attached.empty())
            messageThread->start();
    }

private:
    void fdCallbacksChanged() override { refresh(); }

    // Takes every descriptor back from the host that has them and gives the current set to the
    // first attached instance's host.
    void refresh()
    {
        // Goes by registeredWith and not by the front of the list, which is already another
        // instance when the serving one has just detached.
        if (registeredWith != nullptr)
            for (auto fd : registeredFds)
                registeredWith->unregisterFd (fd);
        registeredFds.clear();
        registeredWith = nullptr;

        if (attached.empty())
            return;
        registeredWith = attached.front();
        // Only descriptors the host accepted are remembered, so the next refresh takes back just
        // those.
        for (auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            if (registeredWith->registerFd (fd))
                registeredFds.push_back (fd);
    }

    juce::SharedResourcePointer<ClapMessageThread> messageThread;
    // In order of attaching and not owned; the front one's host serves the descriptors.
    std::vector<ClapGui*> attached;
    ClapGui* registeredWith = nullptr;
    std::vector<int> registeredFds;
};

//==============================================================================
ClapGui::ClapGui (const clap_host& h, juce::AudioProcessor& proc)
    : host (h), processor (proc)
{
    // hostGui stays null for a host without this extension, and componentMovedOrResized then asks
    // for nothing.
    if (host.get_extension != nullptr)
        hostGui = static_cast<const clap_host_gui*> (host.get_extension (&host, CLAP_EXT_GUI));
}

ClapGui::~ClapGui()
{
    destroy();
}

bool ClapGui::isApiSupported (const char* api, bool isFloating) const
{
    return api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0 && ! isFloating && processor.hasEditor();
}

// Both pointers are cleared first and set only when both tables are complete, so they are either
// both usable or both null.
bool ClapGui::findHostEventLoop()
{
    hostFds = nullptr;
    hostTimers = nullptr;
    if (host.get_extension == nullptr)
        return false;
    const auto* fds = static_cast<const clap_host_posix_fd_support*> (host.get_extension (&host, CLAP_EXT_POSIX_FD_SUPPORT));
    const auto* timers = static_cast<const clap_host_timer_support*> (host.get_extension (&host, CLAP_EXT_TIMER_SUPPORT));
    if (fds == nullptr || fds->register_fd == nullptr || fds->unregister_fd == nullptr
        || timers == nullptr || timers->register_timer == nullptr || timers->unregister_timer == nullptr)
        return false;
    hostFds = fds;
    hostTimers = timers;
    return true;
}

bool ClapGui::create (const char* api, bool isFloating)
{
    // Hosts ask which window systems are supported while they scan, often with a host object that
    // cannot run an event loop; the one that opens the editor must, and is asked here.
    if (editor != nullptr || ! isApiSupported (api, isFloating) || ! findHostEventLoop())
        return false;

    // Attaching comes before the editor is made, so that its components are built on what is
    // already the message thread.
    eventLoop->attach (*this);
    attached = true;
    // A period of 16 ms gives about 60 rounds a second. If the host refuses, the invalid id makes
    // destroy skip the unregistering.
    if (! hostTimers->register_timer (&host, 16, &timer))
        timer = CLAP_INVALID_ID;

    editor.reset (processor.createEditorIfNeeded());
    if (editor == nullptr)
    {
        destroy();
        return false;
    }
    // Listening starts after construction, so sizes set while the editor is built do not reach the
    // host as requests.
    editor->addComponentListener (this);
    return true;
}

// Undoes create in the order editor, timer, event loop. Each part tests its own state, so a
// half-finished create and a second call both work. The detach comes last because it may hand the
// message thread role back to the plug-in's own thread, and the editor has to be deleted before
// that.
void ClapGui::destroy()
{
    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        editor = nullptr;
    }
    if (timer != CLAP_INVALID_ID)
    {
        hostTimers->unregister_timer (&host, timer);
        timer = CLAP_INVALID_ID;
    }
    if (attached)
    {
        attached = false;
        eventLoop->detach (*this);
    }
}

bool ClapGui::getSize (uint32_t& width, uint32_t& height) const
{
    if (editor == nullptr)
        return false;
    width = (uint32_t) juce::jmax (0, editor->getWidth());
    height = (uint32_t) juce::jmax (0, editor->getHeight());
    return true;
}

bool ClapGui::canResize() const
{
    return editor != nullptr && editor->isResizable();
}

bool ClapGui::getResizeHints (clap_gui_resize_hints& hints) const
{
    if (! canResize())
        return false;
    hints = {};
    hints.can_resize_horizontally = true;
    hints.can_resize_vertically = true;
    if (auto* constrainer = editor->getConstrainer(); constrainer != nullptr && constrainer->getFixedAspectRatio() > 0.0)
    {
        hints.preserve_aspect_ratio = true;
        // The ratio becomes a fraction over 1000: 1.5 gives 1500 to 1000.
        hints.aspect_ratio_width = (uint32_t) juce::roundToInt (constrainer->getFixedAspectRatio() * 1000.0);
        hints.aspect_ratio_height = 1000;
    }
    return true;
}

bool ClapGui::adjustSize (uint32_t& width, uint32_t& height) const
{
    if (! canResize())
        return false;
    // Capped at 32768 while still unsigned, as a huge value could turn negative in the cast to
    // int.
    auto w = (int) juce::jmin (width, (uint32_t) 1 << 15);
    auto h = (int) juce::jmin (height, (uint32_t) 1 << 15);
    if (auto* constrainer = editor->getConstrainer())
    {
        w = juce::jlimit (constrainer->getMinimumWidth(), constrainer->getMaximumWidth(), w);
        h = juce::jlimit (constrainer->getMinimumHeight(), constrainer->getMaximumHeight(), h);
    }
    width = (uint32_t) w;
    height = (uint32_t) h;
    return true;
}

bool ClapGui::setSize (uint32_t width, uint32_t height)
{
    if (editor == nullptr)
        return false;
    // An editor of fixed size agrees only to the size it already has.
    if (! canResize())
        return width == (uint32_t) editor->getWidth() && height == (uint32_t) editor->getHeight();
    auto w = width, h = height;
    adjustSize (w, h);
    // setSize calls componentMovedOrResized before it returns. The flag stops that call from
    // sending the host's own request back to it, and is restored at the end of the scope.
    const juce::ScopedValueSetter<bool> fromHost (sizingFromHost, true);
    editor->setSize ((int) w, (int) h);
    return true;
}

bool ClapGui::setParent (const clap_window* window)
{
    if (editor == nullptr || window == nullptr || window->api == nullptr
        || std::strcmp (window->api, CLAP_WINDOW_API_X11) != 0 || window->x11 == 0)
        return false;
    editor->setOpaque (true);
    // The X11 window id is an integer carried in a pointer argument; it becomes the parent of the
    // editor's window. Style flags of 0 ask for no title bar or border.
    editor->addToDesktop (0, reinterpret_cast<void*> (window->x11));
    editor->setVisible (true);
    return true;
}

bool ClapGui::show()
{
    if (editor == nullptr)
        return false;
    editor->setVisible (true);
    return true;
}

bool ClapGui::hide()
{
    if (editor == nullptr)
        return false;
    editor->setVisible (false);
    return true;
}

void ClapGui::onFd (int fd)
{
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
}

void ClapGui::onTimer (clap_id id)
{
    // With no timer registered, timer is itself the invalid id, so equality alone would let that
    // id through.
    if (id != timer || timer == CLAP_INVALID_ID)
        return;
    // Whatever is ready, a bounded number of rounds so that the host's loop keeps its turn.
    for (int round = 0; round < 64 && juce::dispatchNextMessageOnSystemQueue (true); ++round)
    {
    }
}

bool ClapGui::registerFd (int fd)
{
    return hostFds != nullptr && hostFds->register_fd (&host, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR);
}

void ClapGui::unregisterFd (int fd)
{
    if (hostFds != nullptr)
        hostFds->unregister_fd (&host, fd);
}

// Moves are ignored; only a size change that did not come from setSize is passed on.
void ClapGui::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // The editor changed its own size: the host's window follows.
    if (wasResized && ! sizingFromHost && hostGui != nullptr && hostGui->request_resize != nullptr)
        hostGui->request_resize (&host, (uint32_t) component.getWidth(), (uint32_t) component.getHeight());
}
