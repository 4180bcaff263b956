#pragma once
// A persistent single component of type T (CRTP):
//
//   class NetworkRequestHelper : public MonoSingleton<NetworkRequestHelper> {
//   public:
//       static constexpr const char* TypeName = "Quillon.BrennSDK.Native.Server.Svimpl.Net.NetworkRequestHelper";
//   };
//
// Instance() returns the registered component; else the first one found in
// the loaded scenes; else it adds one to the scene object
// "MonoSingleton<NetworkRequestHelper>" (made when missing), which is kept
// across scene loads.
//
// The creation hook is Awake: a component that wakes while another one is
// the instance takes its whole object out at once. The engine refuses to
// destroy an object from inside its own Awake, so the object is deactivated
// there (no OnEnable, Start or Update, not found by lookups) and destroyed at
// the end of the frame. A subclass that overrides Awake calls
// MonoSingleton<T>::Awake() first and stops when IsDuplicate().
// Main thread only.

#include "kiln/engine/ComponentType.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/SceneObject.h"

#include <string>
#include <string_view>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Net {

template <class T>
class MonoSingleton : public KilnEngine::MonoBehaviour {
public:
    static KilnEngine::Ref<T> Instance() {
        if (s_Instance) return s_Instance;
        if (auto found = KilnEngine::Object::FindObjectOfType<T>()) {
            s_Instance = found;
            return s_Instance;
        }
        const std::string objectName = HostObjectName();
        KilnEngine::Ref<KilnEngine::SceneObject> host = KilnEngine::SceneObject::Find(objectName);
        if (!host) host = KilnEngine::SceneObject::Create(objectName);
        s_Instance = host->AddComponent<T>();
        KilnEngine::Object::DontDestroyOnLoad(host);
        return s_Instance;
    }

    // "MonoSingleton<" + the type's short name + ">".
    static std::string HostObjectName() {
        return "MonoSingleton<" + std::string(ShortName(KilnEngine::TypeOf<T>().name())) + ">";
    }

    void Awake() override {
        if (s_Instance && s_Instance.TryGet() != this) {
            m_IsDuplicate = true;
            KilnEngine::Ref<KilnEngine::SceneObject> own = gameObject();
            own->SetActive(false);
            KilnEngine::Object::Destroy(own);
            return;
        }
        s_Instance = KilnEngine::Ref<T>(static_cast<T*>(this));
        KilnEngine::Object::DontDestroyOnLoad(gameObject());
    }

    // True for a component that woke while another one was the instance.
    bool IsDuplicate() const noexcept { return m_IsDuplicate; }

    // Forgets the instance (tests; the engine reset frees the objects).
    static void ResetForTests() { s_Instance = nullptr; }

protected:
    MonoSingleton() = default;
    MonoSingleton(const MonoSingleton& other) = default;

private:
    static std::string_view ShortName(std::string_view name) {
        size_t dot = name.find_last_of(".:");
        return dot == std::string_view::npos ? name : name.substr(dot + 1);
    }

    static inline KilnEngine::Ref<T> s_Instance;
    bool m_IsDuplicate = false;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Net
