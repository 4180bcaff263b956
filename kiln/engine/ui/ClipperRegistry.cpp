/*
 * Holds one process-wide list of clippers and runs their clipping one after another. While that
 * walk is on, removal only blanks an entry, so the walk's index stays in step with the list; the
 * blanks are erased when it ends. The list stores plain pointers and owns nothing, so a clipper
 * must leave it before it is freed.
 */
#include "kiln/engine/ui/ClipperRegistry.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"

#include <algorithm>
#include <vector>

namespace KilnEngine::UI {

namespace {
struct ClipperState {
    std::vector<IClipper*> clippers;
    bool culling = false;
};

ClipperState& State() {
    // Never freed, so objects destroyed at program exit can still unregister.
    static auto* s_State = new ClipperState();
    return *s_State;
}
} // namespace

void ClipperRegistry::Register(IClipper* clipper) {
    if (!clipper) return;
    auto& list = State().clippers;
    if (std::find(list.begin(), list.end(), clipper) == list.end()) list.push_back(clipper);
}

void ClipperRegistry::Unregister(IClipper* clipper) {
    auto& list = State().clippers;
    auto it = std::find(list.begin(), list.end(), clipper);
    if (it == list.end()) return;
    if (State().culling)
        *it = nullptr; // the walk skips it; swept below
    else
        list.erase(it);
}

void ClipperRegistry::Cull() {
    ClipperState& state = State();
    if (state.culling) return;
    state.culling = true;
    // By index: a clipper registered by another's clipping runs too.
    for (size_t i = 0; i < state.clippers.size(); ++i) {
        IClipper* clipper = state.clippers[i];
        if (!clipper) continue;
        // A throwing clipper is logged and the next one still runs.
        try {
            clipper->PerformClipping();
        } catch (...) {
            Debug::Write(LogType::Exception, System::DescribeException(std::current_exception()),
                         "ClipperRegistry.Cull");
        }
    }
    state.culling = false;
    std::erase(state.clippers, nullptr);
}

size_t ClipperRegistry::count() noexcept { return State().clippers.size(); }

void ClipperRegistry::ResetForTests() { State() = ClipperState(); }

} // namespace KilnEngine::UI
