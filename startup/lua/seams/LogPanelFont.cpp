/*
 * Keeps one shared font handler that is never null: it starts as a default that does nothing, and
 * Set(nullptr) restores that default.
 */
#include "startup/lua/seams/LogPanelFont.h"

#include <utility>

namespace LuaFramework::Seams {

namespace {

class NoLogPanelFont final : public ILogPanelFont {
public:
    void ChangeFont() override {}
};

std::shared_ptr<ILogPanelFont>& Installed() {
    static std::shared_ptr<ILogPanelFont> s_Font = std::make_shared<NoLogPanelFont>();
    return s_Font;
}

} // namespace

void LogPanelFont::ChangeFont() {
    // The copy keeps the handler alive if its call installs another.
    std::shared_ptr<ILogPanelFont> font = Installed();
    font->ChangeFont();
}

void LogPanelFont::Set(std::shared_ptr<ILogPanelFont> font) {
    Installed() = font ? std::move(font) : std::make_shared<NoLogPanelFont>();
}

void LogPanelFont::Reset() { Set(nullptr); }

} // namespace LuaFramework::Seams
