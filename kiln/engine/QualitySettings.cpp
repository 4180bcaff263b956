/*
 * Holds the level names and the current index in one shared static, and both setters clamp the
 * index so that it stays within the list.
 */
#include "kiln/engine/QualitySettings.h"

#include "kiln/base/Exceptions.h"

#include <algorithm>

namespace KilnEngine {

namespace {

struct Levels {
    std::vector<std::string> names{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    int current = 5;
};

Levels& State() {
    static Levels levels;
    return levels;
}

} // namespace

const std::vector<std::string>& QualitySettings::names() { return State().names; }

void QualitySettings::set_names(std::vector<std::string> value) {
    // Checked before anything changes, so a refused list keeps the old names; with no names the
    // clamp below would have an upper bound of -1.
    if (value.empty()) throw System::ArgumentException("QualitySettings needs at least one level");
    Levels& levels = State();
    levels.names = std::move(value);
    // At level 5, a new list of three names moves the level to 2.
    levels.current = std::clamp(levels.current, 0, static_cast<int>(levels.names.size()) - 1);
}

int QualitySettings::GetQualityLevel() noexcept { return State().current; }

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
    (void)applyExpensiveChanges; // nothing is rendered headless
    Levels& levels = State();
    levels.current = std::clamp(index, 0, static_cast<int>(levels.names.size()) - 1);
}

void QualitySettings::ResetForTests() { State() = Levels{}; }

} // namespace KilnEngine
