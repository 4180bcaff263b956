#pragma once
// What the configuration's DebugMode setter needs of the debug log panel:
// LogPanel.SetLogEnable(bool). The panel comes with the UI step; until then
// the default does nothing.

#include <memory>

namespace Foundation::Seams {

class ILogPanelSwitch {
public:
    virtual ~ILogPanelSwitch() = default;
    virtual void SetLogEnable(bool enable) = 0;
};

class LogPanelSwitch {
public:
    static void SetLogEnable(bool enable);
    // Null goes back to the default.
    static void Set(std::shared_ptr<ILogPanelSwitch> panel);
    static void Reset();
};

} // namespace Foundation::Seams
