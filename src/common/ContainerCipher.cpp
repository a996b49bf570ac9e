#include "common/ContainerCipher.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>

namespace ContainerCipher
{
namespace
{
    // The built-in key is expanded from two seeds rather than stored, so it never appears as one
    // readable run of bytes in the binary. The expansion is plain 64-bit integer arithmetic, so
    // it gives the same bytes on every compiler and platform. Changing any constant here makes
    // every existing container unreadable.
    constexpr std::uint64_t seedA = 0x5f3a91c46e27d0b8ull;
    constexpr std::uint64_t seedB = 0xa4c1e9073b5d62f1ull;

    std::uint64_t mix (std::uint64_t& state) noexcept
    {
        state += 0x9e3779b97f4a7c15ull;
        auto z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    juce::MemoryBlock builtInKey()
    {
        juce::MemoryBlock result (keySize);
        auto* bytes = static_cast<std::uint8_t*> (result.getData());
        auto state = seedA ^ (seedB << 1);

        for (size_t word = 0; word < keySize / 8; ++word)
        {
            const auto value = mix (state) ^ (seedB >> (word * 7));

            for (size_t i = 0; i < 8; ++i)
                bytes[word * 8 + i] = static_cast<std::uint8_t> (value >> (8 * i));
        }

        return result;
    }

    std::optional<juce::MemoryBlock> parseHexKey (const juce::String& text)
    {
        const auto hex = text.trim();

        if (hex.length() != (int) keySize * 2 || ! hex.containsOnly ("0123456789abcdefABCDEF"))
            return std::nullopt;

        juce::MemoryBlock result (keySize);
        auto* bytes = static_cast<std::uint8_t*> (result.getData());

        for (int i = 0; i < (int) keySize; ++i)
            bytes[i] = static_cast<std::uint8_t> (hex.substring (i * 2, i * 2 + 2).getHexValue32());

        return result;
    }

    void wipe (juce::MemoryBlock& block) noexcept
    {
        block.fillWith (0);
    }

    struct State
    {
        // The environment is read exactly once, when the key is first needed.
        State() : environment (parseHexKey (juce::SystemStats::getEnvironmentVariable (keyEnvironmentVariable, {}))) {}

        std::mutex lock;
        std::optional<juce::MemoryBlock> programmatic;
        const std::optional<juce::MemoryBlock> environment;
    };

    State& state()
    {
        static State s;
        return s;
    }

    // The framework's own block helpers read the two words in the machine's byte order and, when
    // deciphering, refuse a block whose padding looks wrong; containers need little-endian words
    // on every machine and their own padding rule, so the blocks are handled one by one here.
    template <typename Operation>
    void applyToBlocks (std::uint8_t* data, size_t size, Operation&& operation)
    {
        for (size_t offset = 0; offset + blockSize <= size; offset += blockSize)
        {
            auto* block = data + offset;
            auto left = juce::ByteOrder::littleEndianInt (block);
            auto right = juce::ByteOrder::littleEndianInt (block + 4);

            operation (left, right);

            left = juce::ByteOrder::swapIfBigEndian (left);
            right = juce::ByteOrder::swapIfBigEndian (right);
            std::memcpy (block, &left, 4);
            std::memcpy (block + 4, &right, 4);
        }
    }
}

juce::MemoryBlock key()
{
    auto& s = state();
    std::lock_guard<std::mutex> guard (s.lock);

    if (s.programmatic)
        return *s.programmatic;

    if (s.environment)
        return *s.environment;

    return builtInKey();
}

bool setKeyOverride (const juce::MemoryBlock& key32)
{
    auto& s = state();
    std::lock_guard<std::mutex> guard (s.lock);

    if (s.programmatic)
        wipe (*s.programmatic);

    if (key32.getSize() != keySize)
    {
        s.programmatic.reset();
        return false;
    }

    s.programmatic = key32;
    return true;
}

void clearKeyOverride()
{
    auto& s = state();
    std::lock_guard<std::mutex> guard (s.lock);

    if (s.programmatic)
        wipe (*s.programmatic);

    s.programmatic.reset();
}

std::unique_ptr<juce::BlowFish> makeCipher()
{
    auto k = key();
    auto cipher = std::make_unique<juce::BlowFish> (k.getData(), (int) k.getSize());
    wipe (k);
    return cipher;
}

juce::MemoryBlock encipherWithPadding (const void* data, size_t size)
{
    const auto padding = blockSize - size % blockSize;
    juce::MemoryBlock result (size + padding);
    auto* bytes = static_cast<std::uint8_t*> (result.getData());

    if (size > 0)
        std::memcpy (bytes, data, size);

    std::fill (bytes + size, bytes + size + padding, (std::uint8_t) padding);

    const auto cipher = makeCipher();
    applyToBlocks (bytes, result.getSize(), [&cipher] (juce::uint32& l, juce::uint32& r) { cipher->encrypt (l, r); });
    return result;
}

void decipherInPlace (juce::MemoryBlock& bytes)
{
    const auto size = bytes.getSize();

    if (size == 0 || size % blockSize != 0)
        return;

    auto* data = static_cast<std::uint8_t*> (bytes.getData());
    const auto cipher = makeCipher();
    applyToBlocks (data, size, [&cipher] (juce::uint32& l, juce::uint32& r) { cipher->decrypt (l, r); });

    const auto padding = (size_t) data[size - 1];

    if (padding >= 1 && padding <= blockSize && padding <= size)
        bytes.setSize (size - padding);
}
}
