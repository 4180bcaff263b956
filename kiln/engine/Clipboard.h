#pragma once
// Clipboard: the system clipboard as UI text fields read and write it
// (copy, cut, paste). The host installs its own store (ClipboardHost); the
// default keeps the text in memory, so tests and headless runs behave like
// a real clipboard of one entry. Text is UTF-8 and capped at kMaxBytes both
// ways (cut at a whole character), so a huge paste can't stall a frame.
// Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace KilnEngine {

class ClipboardHost {
public:
    virtual ~ClipboardHost() = default;
    virtual std::string GetText() = 0;
    virtual void SetText(const std::string& text) = 0;
};

class Clipboard {
public:
    static constexpr size_t kMaxBytes = 1024 * 1024;

    static std::string text();
    static void set_text(std::string_view value);

    // Null restores the in-memory store.
    static void SetHost(std::shared_ptr<ClipboardHost> host);
    // The in-memory store, emptied.
    static void ResetForTests();

    // The longest prefix of `text` of at most kMaxBytes that ends on a whole
    // UTF-8 character.
    static std::string_view Capped(std::string_view text) noexcept;
};

} // namespace KilnEngine
