/*
 * Resolves a requested type or name to a row of the registration table, creates the service behind
 * it once and forwards engine events to it. Name lookups are turned into type lookups, which go
 * through Choose to find the row and then through GetSharedService to reuse or create the object.
 * The list of created services is both the cache for lookups and the order in which Notify walks.
 * Choices per interface and the interface index are cached separately, and both hold pointers into
 * the table.
 */
#include "client/sdk/CSdk.h"

#include "foundation/manager/ManagerBuilder.h"
#include "kiln/base/Exceptions.h"
#include "kiln/engine/Application.h"
#include "kiln/engine/Debug.h"

#include <algorithm>

namespace CustomSdk {

// The table is held for the component's lifetime, because the caches keep raw pointers to its
// entries.
CSdk::CSdk() : m_Table(SdkServiceRegistry::Table()) {}

// The reference tests false before the first request and after OnDestroy or ResetForTests cleared
// it, and then the builder is asked again.
KilnEngine::Ref<CSdk> CSdk::Instance() {
    if (!s_Instance) s_Instance = ManagerBuilder::Get<CSdk>();
    return s_Instance;
}

void CSdk::ResetForTests() {
    s_Instance = nullptr;
}

// ---- table lookups ----

const SdkServiceClass* CSdk::FindClass(std::type_index type) const {
    for (const SdkServiceClass& entry : *m_Table)
        if (entry.type == type) return &entry;
    return nullptr;
}

const SdkServiceClass* CSdk::FindClass(std::string_view fullName) const {
    for (const SdkServiceClass& entry : *m_Table)
        if (entry.fullName == fullName) return &entry;
    return nullptr;
}

// Interfaces have no table of their own, so the type is taken from the first class that lists an
// interface of this name.
std::optional<std::type_index> CSdk::FindInterfaceType(std::string_view fullName) const {
    for (const SdkServiceClass& entry : *m_Table)
        for (const SdkInterfaceInfo& info : entry.interfaces)
            if (info.fullName == fullName) return info.type;
    return std::nullopt;
}

const CSdk::InterfaceIndex& CSdk::InterfaceToDerivedClasses() {
    if (!m_InterfaceToDerivedClasses) {
        InterfaceIndex index;
        for (const SdkServiceClass& entry : *m_Table) {
            for (const SdkInterfaceInfo& info : entry.interfaces) {
                auto list = std::find_if(index.begin(), index.end(),
                                         [&](const InterfaceClasses& item) { return item.interfaceInfo.type == info.type; });
                // The iterator is taken from insert because growing the vector invalidates older
                // ones.
                if (list == index.end()) list = index.insert(index.end(), InterfaceClasses{info, {}});
                list->classes.push_back(&entry);
            }
        }
        m_InterfaceToDerivedClasses = std::move(index);
    }
    return *m_InterfaceToDerivedClasses;
}

const CSdk::InterfaceClasses* CSdk::FindInterface(std::type_index type) {
    for (const InterfaceClasses& item : InterfaceToDerivedClasses())
        if (item.interfaceInfo.type == type) return &item;
    return nullptr;
}

// Suppose class X carries the running platform's tag and class Y only the provider tag asked for.
// With no provider X is chosen; with Y's provider the two disagree and the result is null. If no
// class had the platform tag, Y would be chosen.
const SdkServiceClass* CSdk::Choose(std::type_index type, std::string_view provider) {
    if (const SdkServiceClass* cls = FindClass(type)) return cls;
    if (auto bound = m_InterfaceTypeToClass.find(type); bound != m_InterfaceTypeToClass.end()) return bound->second;
    const InterfaceClasses* candidates = FindInterface(type);
    if (!candidates) return nullptr;

    const KilnEngine::RuntimePlatform platform = KilnEngine::Application::platform();
    const SdkServiceClass* byPlatform = nullptr;
    for (const SdkServiceClass* cls : candidates->classes) {
        if (cls->HasPlatformTag(platform)) {
            byPlatform = cls;
            break;
        }
    }
    const SdkServiceClass* chosen = nullptr;
    if (!provider.empty()) {
        const SdkServiceClass* byProvider = nullptr;
        for (const SdkServiceClass* cls : candidates->classes) {
            const std::string* tag = cls->ProviderTag();
            if (tag && *tag == provider) {
                byProvider = cls;
                break;
            }
        }
        if (byProvider && (!byPlatform || byProvider == byPlatform)) chosen = byProvider;
    } else {
        chosen = byPlatform;
    }
    // Only a success is remembered. After a null result, a later call with another provider is
    // worked out afresh.
    if (chosen) m_InterfaceTypeToClass.emplace(type, chosen);
    return chosen;
}

// ---- lookups ----

std::shared_ptr<ISdkService> CSdk::GetSharedService(std::type_index type, std::string_view provider) {
    const SdkServiceClass* chosen = Choose(type, provider);
    if (!chosen) return nullptr;
    // Compared by class and not by requested type, so two interfaces served by the same class
    // share one object.
    for (const auto& [cls, service] : m_CalssTypeToService)
        if (cls == chosen) return service;
    // An empty create function marks a class that can't be instantiated.
    if (!chosen->create)
        throw System::InvalidOperationException("CSdk.GetService, cannot create an instance of the abstract class " +
                                                chosen->fullName);
    std::shared_ptr<ISdkService> service = chosen->create();
    if (!service) return nullptr;
    // Added only after creation succeeded, so a failed attempt leaves no entry and the next
    // request tries again.
    m_CalssTypeToService.emplace_back(chosen, service);
    return service;
}

// The pointer is borrowed: the locator's list owns the service. Use GetSharedService to hold one
// beyond the locator's life.
ISdkService* CSdk::GetService(std::type_index type, std::string_view provider) {
    return GetSharedService(type, provider).get();
}

ISdkService* CSdk::GetService(std::string_view typeName, std::string_view provider) {
    try {
        std::string fullName(typeName);
        // "IVoiceService" becomes "CustomSdk.IVoiceService", while a name that already has the
        // prefix is used as it is. Class names are tried before interface names.
        if (!typeName.starts_with(ServiceNamespace)) fullName = std::string(ServiceNamespace) + "." + fullName;
        if (const SdkServiceClass* cls = FindClass(fullName)) return GetService(cls->type, provider);
        if (std::optional<std::type_index> interfaceType = FindInterfaceType(fullName))
            return GetService(*interfaceType, provider);
        return nullptr;
    } catch (...) {
        return nullptr;
    }
}

ISdkService* CSdk::GetService(const char* typeName, const char* provider) {
    if (!typeName) return nullptr;
    // A null provider becomes an empty view, which means no provider; building a string_view from
    // a null pointer would be undefined.
    return GetService(std::string_view(typeName), provider ? std::string_view(provider) : std::string_view());
}

// Returns a copy that shares ownership, so the caller may keep or walk it while the locator goes
// on adding services.
std::vector<std::shared_ptr<ISdkService>> CSdk::Services() const {
    std::vector<std::shared_ptr<ISdkService>> services;
    services.reserve(m_CalssTypeToService.size());
    for (const auto& entry : m_CalssTypeToService) services.push_back(entry.second);
    return services;
}

// ---- fan-out ----

void CSdk::Notify(FanOut event) {
    // Services made during the pass join from the next one.
    const size_t count = m_CalssTypeToService.size();
    // Walks by index because a service may request another one during its event, and the append
    // can move the vector's storage.
    for (size_t i = 0; i < count && i < m_CalssTypeToService.size(); ++i) {
        // The local copy keeps the service alive and reachable through the call, even if the list
        // is reallocated meanwhile.
        std::shared_ptr<ISdkService> service = m_CalssTypeToService[i].second;
        try {
            switch (event) {
            case FanOut::Frame:
                service->OnFrame();
                break;
            case FanOut::Pause:
                service->OnPause();
                break;
            case FanOut::Resume:
                service->OnResume();
                break;
            case FanOut::Destroy:
                service->OnDestroy();
                break;
            }
        } catch (...) {
            KilnEngine::Debug::Write(KilnEngine::LogType::Exception, System::DescribeException(std::current_exception()),
                                     "CSdk fan-out to " + m_CalssTypeToService[i].first->fullName);
            return;
        }
    }
}

void CSdk::Update() {
    Notify(FanOut::Frame);
}

void CSdk::OnApplicationPause(bool paused) {
    Notify(paused ? FanOut::Pause : FanOut::Resume);
}

// Services hear of the destruction but stay in the list; the locator's references to them go when
// the component itself is destructed.
void CSdk::OnDestroy() {
    Notify(FanOut::Destroy);
    // Cleared even when a service failed, so Instance makes a new locator.
    if (s_Instance.TryGet() == this || !s_Instance) s_Instance = nullptr;
}

} // namespace CustomSdk
