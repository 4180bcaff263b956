/*
 * Keeps one process-wide table from class name to simulated Java class behind a single mutex. Each
 * table operation first goes through State(), which fills the table with the simulated device
 * once, and then takes the lock. Find hands out shared ownership, so a class stays usable after it
 * is replaced or removed.
 */
#include "platform/android/AndroidJavaRegistry.h"

#include "platform/android/simulated/SimulatedAndroidDevice.h"

#include <map>
#include <mutex>

namespace KilnEngine {

namespace {

struct RegistryState {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<SimulatedJavaClass>, std::less<>> classes;
};

// The state, with the simulated device put in on first use.
RegistryState& State() {
    static RegistryState s_State;
    static std::once_flag s_Installed;
    std::call_once(s_Installed, [] {
        // Runs without the lock: call_once makes other threads wait until the table is filled. On
        // a duplicate name emplace keeps the first class.
        for (auto& cls : SimulatedAndroidDevice::MakeClasses({})) s_State.classes.emplace(cls->Name(), cls);
    });
    return s_State;
}

} // namespace

void AndroidJavaRegistry::Register(std::shared_ptr<SimulatedJavaClass> cls) {
    if (!cls) return;
    RegistryState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.classes.insert_or_assign(cls->Name(), std::move(cls));
}

bool AndroidJavaRegistry::Unregister(std::string_view name) {
    RegistryState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.classes.find(name);
    if (found == state.classes.end()) return false;
    state.classes.erase(found);
    return true;
}

std::shared_ptr<SimulatedJavaClass> AndroidJavaRegistry::Find(std::string_view name) {
    RegistryState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    auto found = state.classes.find(name);
    return found == state.classes.end() ? nullptr : found->second;
}

std::vector<std::string> AndroidJavaRegistry::ClassNames() {
    RegistryState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    std::vector<std::string> names;
    for (const auto& entry : state.classes) names.push_back(entry.first);
    return names;
}

void AndroidJavaRegistry::Clear() {
    RegistryState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // State() has already spent the one-time install, so the table stays empty until something
    // registers a class.
    state.classes.clear();
}

void AndroidJavaRegistry::ResetForTests() {
    SimulatedAndroidDevice::Install({});
}

} // namespace KilnEngine
