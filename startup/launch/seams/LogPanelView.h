#pragma once
// What the launcher's debug button needs of the debug log panel:
// LogPanel.ShowLogPanel(). The panel comes with the UI components; until
// then the default shows nothing. Main thread only.

#include <memory>

namespace Launch::Seams {

class ILogPanelView {
public:
    virtual ~ILogPanelView() = default;
    virtual void ShowLogPanel() = 0;
};

class LogPanelView {
public:
    static void ShowLogPanel();
    // Null goes back to the default.
    static void Set(std::shared_ptr<ILogPanelView> view);
    static void Reset();
};

} // namespace Launch::Seams
