/*
 * Passes text between callers and one replaceable host, cutting it at the size cap in both
 * directions. The host sits in a function-local static that starts as an in-memory store and is
 * never left null.
 */
#include "kiln/engine/Clipboard.h"

namespace KilnEngine {

namespace {

class MemoryClipboard final : public ClipboardHost {
public:
    std::string GetText() override { return m_Text; }
    void SetText(const std::string& text) override { m_Text = text; }

private:
    std::string m_Text;
};

std::shared_ptr<ClipboardHost>& Host() {
    static std::shared_ptr<ClipboardHost> host = std::make_shared<MemoryClipboard>();
    return host;
}

bool IsContinuation(char c) noexcept { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

std::string_view Clipboard::Capped(std::string_view text) noexcept {
    if (text.size() <= kMaxBytes) return text;
    // text[end] is readable because text is longer than the cap. If a 3-byte character starts at
    // 1048575, text[1048576] is a continuation byte, so end steps back to 1048575 and the whole
    // character is dropped.
    size_t end = kMaxBytes;
    while (end > 0 && IsContinuation(text[end])) --end;
    return text.substr(0, end);
}

std::string Clipboard::text() {
    // The local copy keeps the host alive if SetHost replaces it during the call.
    const std::shared_ptr<ClipboardHost> host = Host();
    std::string value = host->GetText();
    if (value.size() > kMaxBytes) value.resize(Capped(value).size());
    return value;
}

void Clipboard::set_text(std::string_view value) {
    const std::shared_ptr<ClipboardHost> host = Host();
    host->SetText(std::string(Capped(value)));
}

void Clipboard::SetHost(std::shared_ptr<ClipboardHost> host) {
    Host() = host ? std::move(host) : std::make_shared<MemoryClipboard>();
}

void Clipboard::ResetForTests() { Host() = std::make_shared<MemoryClipboard>(); }

} // namespace KilnEngine
