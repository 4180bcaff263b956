#pragma once
// The sources of the shell's own prefabs: prefab JSON (PrefabFormat.h) kept
// in the repository, decoded by the engine's prefab loader on first use.

#include <string_view>

namespace Launch::ShellPrefabSources {

// The launcher's message box: its own canvas, a dimming mask, a window with
// title, message and two buttons; the AlertPanel component on the root.
std::string_view BuiltinMsgBox();

// The age-rating notice: a full-screen "_AnyClickClose" button under a
// window with the notice's title and text. The root is stored inactive so
// that the component added at run time wakes when the notice is shown.
std::string_view AgeTips();

} // namespace Launch::ShellPrefabSources
