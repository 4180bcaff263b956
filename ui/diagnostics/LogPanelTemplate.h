#pragma once
// The debug log panel's template "LogPanel": a packaged resource of that
// name when the build ships one ("LogPanel.prefab"), else the built-in one,
// made on first use from its source here and kept while it lives. A damaged
// packaged file is logged by the loader and the built-in one is used.
//
// The built-in layout (750 x 1334 design units): a tool bar (the three
// filters with their "Select" markers, the search field and button, clear,
// close), the list of rows (LogListStandIn over a scroll view, rows 40
// units high) and the detail view (a dimming mask button, the scrolled
// detail text, copy), hidden at first.
//
// Main thread only.

#include "kiln/engine/Ref.h"
#include "kiln/engine/assets/Prefab.h"

#include <string_view>

namespace KilnEngine {

class LogPanelTemplate {
public:
    // Null (with an error log) only when even the built-in copy can't be read.
    static Ref<Prefab> Load();
    static std::string_view BuiltInSource();
    // The panel's components, registered with the prefab serialization once.
    static void RegisterComponents();
    static void ResetForTests();
};

} // namespace KilnEngine
