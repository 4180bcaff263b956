#pragma once
// QualitySettings: the project's quality levels by name and the current
// one. The host sets the names from its project settings; the defaults are
// "Very Low" .. "Ultra" at level 5. Main thread only.

#include <string>
#include <vector>

namespace KilnEngine {

class QualitySettings {
public:
    static const std::vector<std::string>& names();
    // An empty list is refused (System::ArgumentException); the level is
    // clamped into the new list.
    static void set_names(std::vector<std::string> value);
    static int GetQualityLevel() noexcept;
    // Out of range: clamped to the nearest level.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static void ResetForTests();
};

} // namespace KilnEngine
