/*
 * Keeps a process-wide list of reset callbacks behind a mutex and runs them all on request.
 */
#include "luart/LuaDelegateSlots.h"

#include <mutex>
#include <vector>

namespace LuaInterface {

namespace {
std::mutex s_ResetMutex;
std::vector<void (*)()>& Resets() {
    static std::vector<void (*)()> s_Resets;
    return s_Resets;
}
} // namespace

namespace detail {
void AddDelegateSlotsReset(void (*reset)()) {
    std::lock_guard<std::mutex> lock(s_ResetMutex);
    Resets().push_back(reset);
}
} // namespace detail

void LuaDelegateSlotsReset() {
    std::vector<void (*)()> resets;
    {
        std::lock_guard<std::mutex> lock(s_ResetMutex);
        // Running from a copy keeps the lock free during resets; entries stay listed.
        resets = Resets();
    }
    for (void (*reset)() : resets) reset();
}

} // namespace LuaInterface
