#pragma once
// Connects the debug log panel and the overlay to the layers below, which
// reach them through seams: the configuration's DebugMode switch
// (LogPanelSwitch), the Lua host's font request (LogPanelFont), the
// launcher's debug button (LogPanelView) and the game connection's
// registration (DebugInfoShowerNetMgr). Also registers the prefab fields of
// the panel, the list stand-in and the overlay. The executables call Install
// at start; Reset puts the seams' defaults back. Main thread only.

namespace KilnEngine {

class DiagnosticsServices {
public:
    static void Install();
    static void Reset();
    static void RegisterComponents();
    // The panel, its template and the overlay back to their start.
    static void ResetForTests();
};

} // namespace KilnEngine
