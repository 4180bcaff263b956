#pragma once
// KilnEngine::AndroidJavaRegistry: the Java classes the interop stand-in can
// reach, by fully qualified name. A process starts with the simulated
// Android device installed (SimulatedAndroidDevice.h: the player class, the
// activity, the system services and the vendor HTTP-DNS plug-in); tests
// replace classes with their own fakes, remove one to play a missing Java
// side, and put the device back with ResetForTests. Any thread.

#include "platform/android/SimulatedJavaClass.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

class AndroidJavaRegistry {
public:
    // Adds the class, replacing one of the same name. A null class is ignored.
    static void Register(std::shared_ptr<SimulatedJavaClass> cls);
    // Whether a class of that name was there.
    static bool Unregister(std::string_view name);
    // The class, or null.
    static std::shared_ptr<SimulatedJavaClass> Find(std::string_view name);
    template <class T>
    static std::shared_ptr<T> Find(std::string_view name) {
        return std::dynamic_pointer_cast<T>(Find(name));
    }
    static std::vector<std::string> ClassNames();

    // No classes at all (a platform without Java).
    static void Clear();
    // A fresh simulated device, every earlier class dropped.
    static void ResetForTests();
};

} // namespace KilnEngine
