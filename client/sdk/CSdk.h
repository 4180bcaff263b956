#pragma once
// CustomSdk::CSdk: the platform service locator, a component on the
// persistent "Manager" object. It finds the class for a service interface
// by the running platform's tag or a provider name (remembering the choice
// per interface), makes at most one object per class and keeps it for its
// own lifetime, and passes frame, pause, resume and destroy on to every
// service it made, in the order they were made. Main thread only.
//
// Lookup by type (GetService(type, provider)):
// - a class of the table is itself the choice, whatever its tags;
// - an interface already bound gets its remembered class, whatever the provider;
// - otherwise, over the interface's classes in registry order: P = first
//   tagged with the running platform, Q = first tagged with the provider;
//   a provider given chooses Q when Q exists and P is absent or is Q; no
//   provider chooses P. A choice is remembered for the interface.
// Nothing chosen is null; a chosen abstract class throws
// System::InvalidOperationException to the caller.
//
// Lookup by name puts "CustomSdk." in front of a name that does not begin
// with "CustomSdk", and is null on any failure. Only classes of the
// registration table (SdkServiceRegistry.h) are ever made: a script naming
// any other class gets null.
//
// A failure raised by a service during a fan-out ends that pass (the
// services after it miss the event) and goes to the engine's log.

#include "client/sdk/ISdkService.h"
#include "client/sdk/SdkServiceRegistry.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace CustomSdk {

class CSdk : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "CustomSdk.CSdk";
    static constexpr std::string_view ServiceNamespace = "CustomSdk";

    struct InterfaceClasses {
        SdkInterfaceInfo interfaceInfo;
        std::vector<const SdkServiceClass*> classes;
    };
    // Interface -> its classes in registry order; interfaces in order of first appearance.
    using InterfaceIndex = std::vector<InterfaceClasses>;

    CSdk();

    // The component, made on "Manager" on first request and again after it was destroyed.
    static KilnEngine::Ref<CSdk> Instance();

    ISdkService* GetService(std::type_index type, std::string_view provider);
    ISdkService* GetService(const std::type_info& type, std::string_view provider) {
        return GetService(std::type_index(type), provider);
    }
    // Never throws; null for a null or unknown name and for any failure.
    ISdkService* GetService(std::string_view typeName, std::string_view provider);
    ISdkService* GetService(const char* typeName, const char* provider);
    template <class T>
    T* GetService(std::string_view provider = {}) {
        return dynamic_cast<T*>(GetService(std::type_index(typeid(T)), provider));
    }

    // The same lookups, sharing ownership of the service.
    std::shared_ptr<ISdkService> GetSharedService(std::type_index type, std::string_view provider);
    template <class T>
    std::shared_ptr<T> GetSharedService(std::string_view provider = {}) {
        return std::dynamic_pointer_cast<T>(GetSharedService(std::type_index(typeid(T)), provider));
    }

    // The registry index, built on first use.
    const InterfaceIndex& InterfaceToDerivedClasses();
    // The services made so far, in the order they were made.
    std::vector<std::shared_ptr<ISdkService>> Services() const;

    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    // Forgets the cached component (tests).
    static void ResetForTests();

private:
    enum class FanOut { Frame, Pause, Resume, Destroy };

    const SdkServiceClass* FindClass(std::type_index type) const;
    const SdkServiceClass* FindClass(std::string_view fullName) const;
    const InterfaceClasses* FindInterface(std::type_index type);
    std::optional<std::type_index> FindInterfaceType(std::string_view fullName) const;
    const SdkServiceClass* Choose(std::type_index type, std::string_view provider);
    void Notify(FanOut event);

    std::shared_ptr<const SdkServiceTable> m_Table;
    std::vector<std::pair<const SdkServiceClass*, std::shared_ptr<ISdkService>>> m_CalssTypeToService;
    std::map<std::type_index, const SdkServiceClass*> m_InterfaceTypeToClass;
    std::optional<InterfaceIndex> m_InterfaceToDerivedClasses;

    static inline KilnEngine::Ref<CSdk> s_Instance;
};

} // namespace CustomSdk
