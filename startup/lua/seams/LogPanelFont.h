#pragma once
// What the Lua host's start needs of the debug log panel in debug mode:
// LogPanel.ChangeFont(). The panel comes with the UI components; until it
// installs itself the default changes nothing. Main thread only.

#include <memory>

namespace LuaFramework::Seams {

class ILogPanelFont {
public:
    virtual ~ILogPanelFont() = default;
    virtual void ChangeFont() = 0;
};

class LogPanelFont {
public:
    static void ChangeFont();
    // Null goes back to the default.
    static void Set(std::shared_ptr<ILogPanelFont> font);
    static void Reset();
};

} // namespace LuaFramework::Seams
