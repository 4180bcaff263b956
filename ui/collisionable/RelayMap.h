#pragma once
// RelayMap<T>: transform to relay component of type T (or none), the lookup
// the contact and cast paths share. A transform seen the first time is
// searched once and remembered, also as "none"; a relay enters itself when
// it wakes (replacing a remembered "none", so a relay added later is found)
// and leaves when destroyed. Entries of destroyed transforms are pruned
// whenever the map has doubled since the last sweep, so it stays in
// proportion to the live transforms touched. Warm lookups allocate nothing.
// Keys are instance ids, never reused, so a new transform at a freed
// address is not mistaken for the old one. Main thread only.

#include "kiln/engine/Ref.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace UC::Collisionable {

template <class T>
class RelayMap {
public:
    static constexpr size_t kFirstSweep = 64;

    // Success only when the entry is a live relay.
    bool TryGetTarget(const KilnEngine::Ref<KilnEngine::Transform>& transform, KilnEngine::Ref<T>& target) {
        target = nullptr;
        KilnEngine::Transform* raw = transform.TryGet();
        if (!raw) return false;
        const auto found = m_Entries.find(raw->GetInstanceID());
        if (found != m_Entries.end() && found->second.transform.TryGet() == raw) {
            target = found->second.relay;
        } else {
            target = raw->gameObject()->template GetComponent<T>();
            if (found != m_Entries.end())
                found->second = Entry{transform, target};
            else
                Insert(transform, target);
        }
        return target.IsAlive();
    }

    void Enter(const KilnEngine::Ref<KilnEngine::Transform>& transform, const KilnEngine::Ref<T>& relay) {
        KilnEngine::Transform* raw = transform.TryGet();
        if (!raw) return;
        const auto found = m_Entries.find(raw->GetInstanceID());
        if (found != m_Entries.end())
            found->second = Entry{transform, relay};
        else
            Insert(transform, relay);
    }

    // Removes the transform's entry when it is this relay's.
    void Leave(int64_t transformId, const T* relay) {
        const auto found = m_Entries.find(transformId);
        if (found != m_Entries.end() && found->second.relay.TryGet() == relay) m_Entries.erase(found);
    }

    size_t size() const noexcept { return m_Entries.size(); }
    void Clear() {
        m_Entries.clear();
        m_NextSweep = kFirstSweep;
    }

private:
    struct Entry {
        KilnEngine::Ref<KilnEngine::Transform> transform;
        KilnEngine::Ref<T> relay;
    };

    void Insert(const KilnEngine::Ref<KilnEngine::Transform>& transform, const KilnEngine::Ref<T>& relay) {
        if (m_Entries.size() >= m_NextSweep) Sweep();
        m_Entries.emplace(transform->GetInstanceID(), Entry{transform, relay});
    }
    void Sweep() {
        std::erase_if(m_Entries, [](const auto& item) { return !item.second.transform.IsAlive(); });
        m_NextSweep = std::max(kFirstSweep, m_Entries.size() * 2);
    }

    std::unordered_map<int64_t, Entry> m_Entries;
    size_t m_NextSweep = kFirstSweep;
};

} // namespace UC::Collisionable
