#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

// Small helpers shared by the tests.
namespace TestSupport
{
// Sets or clears an environment variable for as long as it lives, then restores it.
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameToSet, std::optional<std::string> value) : name (nameToSet)
    {
        if (const auto* old = std::getenv (name))
            saved = std::string (old);
        if (value.has_value())
            setenv (name, value->c_str(), 1);
        else
            unsetenv (name);
    }

    ~ScopedEnvironment()
    {
        if (saved.has_value())
            setenv (name, saved->c_str(), 1);
        else
            unsetenv (name);
    }

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

private:
    const char* name;
    std::optional<std::string> saved;
};

// A new folder under the temporary folder whose name no other test process can choose: the
// tests run side by side in separate processes, which would otherwise pick the same free name.
inline juce::File makeScratchFolder (const juce::String& prefix)
{
    const auto name = prefix + "-" + juce::String ((int) getpid()) + "-"
                    + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, "", false);
    dir.createDirectory();
    return dir;
}

// A fresh folder under the temporary folder, removed with everything in it at the end.
struct TempFolder
{
    juce::File dir = makeScratchFolder ("vesk-test");
    TempFolder() = default;
    ~TempFolder() { dir.deleteRecursively(); }
    juce::File operator/ (const juce::String& name) const { return dir.getChildFile (name); }
};

// While it lives, the process acts as a user without rights to other users' files ("nobody"), so
// that a file of mode 000 is refused as it is to a person: the tests run as root, who may read
// anything. Not needed, and inactive, when the process doesn't run as root.
struct AsUnprivilegedUser
{
    AsUnprivilegedUser()
    {
        if (::geteuid() == 0)
            active = ::setegid (65534) == 0 && ::seteuid (65534) == 0;
    }

    ~AsUnprivilegedUser()
    {
        if (::geteuid() != 0 && ::seteuid (0) == 0)
            (void) ::setegid (0);
    }

    // True when files of mode 000 are now refused to this process.
    bool refusesUnreadableFiles() const { return active || ::geteuid() != 0; }

    bool active = false;
};

// Limits the size of files this process may write, as a full disk would, for as long as it
// lives. Writes past the limit fail instead of raising SIGXFSZ.
struct ScopedFileSizeLimit
{
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        ok = getrlimit (RLIMIT_FSIZE, &saved) == 0;
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        ok = ok && setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &saved);
        std::signal (SIGXFSZ, previousHandler);
    }

    bool ok = false;
    rlimit saved {};
    void (*previousHandler) (int) = nullptr;
};

struct ProcessResult
{
    int exitCode = -1;
    juce::String output;
};

// Runs a command and collects its output; a command that cannot start gives exit code -1.
inline ProcessResult runProcess (const juce::StringArray& args, int timeoutMs = 120000)
{
    ProcessResult result;
    juce::ChildProcess process;
    if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;

    result.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (timeoutMs);
    result.exitCode = (int) process.getExitCode();
    return result;
}

// Runs the system's Python (the one with Debian's packages) on a script of tests/tools.
inline ProcessResult runPythonTool (const juce::String& script, const juce::StringArray& arguments)
{
    juce::StringArray args { VESK_SYSTEM_PYTHON, juce::File (VESK_TEST_SOURCE_DIR).getChildFile ("tools").getChildFile (script).getFullPathName() };
    args.addArray (arguments);
    return runProcess (args);
}
} // namespace TestSupport
