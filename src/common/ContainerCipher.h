#pragma once

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

#include <memory>

/*  The one cipher key shared by every locked container the program writes and reads: template
    containers, instrument files and sample containers. Files on users' disks depend on the
    built-in value, so it must never change.

    The built-in key can be replaced by a setting: either programmatically through
    setKeyOverride(), or once per process through the environment variable VESK_CONTAINER_KEY
    holding 64 hex digits. An invalid override is ignored and the built-in key stays in force.
    A programmatic override takes precedence over the environment one.

    The key is secret material: nothing here logs it, and callers must not log or display it.
    All functions are thread-safe; none is meant for the audio thread (they allocate and lock).
*/
namespace ContainerCipher
{
    /** Length of the key in bytes. */
    constexpr size_t keySize = 32;

    /** Name of the environment variable that can replace the built-in key. */
    constexpr const char* keyEnvironmentVariable = "VESK_CONTAINER_KEY";

    /** The key currently in force: the override if one is set, otherwise the built-in key. */
    juce::MemoryBlock key();

    /** Replaces the built-in key for this process. A block that is not exactly keySize bytes
        is not a key: it removes any programmatic override instead, and false is returned.
    */
    bool setKeyOverride (const juce::MemoryBlock& key32);

    /** Removes a programmatic override; the environment override (if valid) or the built-in
        key is used again.
    */
    void clearKeyOverride();

    /** A freshly keyed cipher for one operation. The caller owns it and discards it afterwards. */
    std::unique_ptr<juce::BlowFish> makeCipher();

    /** Size of one cipher block in bytes. */
    constexpr size_t blockSize = 8;

    /** The bytes padded with 1 to 8 bytes, each holding the padding's length, then enciphered
        block by block (Blowfish, ECB, each block read as two little-endian 32-bit words) under a
        freshly keyed cipher. The result is always a whole number of blocks, at least one.
    */
    juce::MemoryBlock encipherWithPadding (const void* data, size_t size);

    /** The reverse of encipherWithPadding(), in place. A block whose size isn't a whole number of
        cipher blocks can't have been enciphered and is left as stored. Otherwise every block is
        deciphered and, when the last byte v is 1 to 8 (and no more than the size), the last v
        bytes are dropped without being compared; any other last byte drops nothing.
    */
    void decipherInPlace (juce::MemoryBlock& bytes);
}
