#pragma once

#include <juce_core/juce_core.h>

/*  A settings file in the framework's properties-file layout (a PROPERTIES element of VALUE
    elements, each with a name and either a "val" attribute or the value's XML as its child), read
    and written here rather than by the framework's properties file: its reader hands the raw bytes
    to the XML parser unchecked, which hostile bytes send past its buffer or round a loop for ever,
    and it formats a value that mixes text and elements through a null pointer.

    The file is read whole when opened. A file that can't be read as settings (unreadable, too
    large, not UTF-8, not such XML) is set aside under its name plus ".damaged", the defaults are
    used, and a start-up notice says so. A path that names a folder, a FIFO or a device is neither
    read nor ever written. Saving writes a temporary file beside the target and renames it over.
*/
class SettingsFile : public juce::PropertySet
{
public:
    /** Reads the file. With saveWhenClosed the destructor saves what was changed and not saved. */
    explicit SettingsFile (const juce::File& file, bool saveWhenClosed = false, bool ignoreCaseOfKeyNames = false);
    ~SettingsFile() override;

    const juce::File& getFile() const noexcept { return file; }

    /** Writes every value now; false, with the file as it was, when that failed or the path is
        no place for a file.
    */
    bool save();

    /** Saves only when a value changed since the last save; true when nothing needed saving. */
    bool saveIfNeeded();

    bool needsToBeSaved() const;

    /** Called on the changing thread after each change, for owners that save after a delay. */
    std::function<void()> onChange;

    /** What the file name of a set-aside file ends with. */
    static constexpr const char* damagedSuffix = ".damaged";

protected:
    void propertyChanged() override;

private:
    bool read();
    void setAside();

    juce::File file;
    bool writable = true;
    bool needsWriting = false;
    bool saveOnClose = false;
};
