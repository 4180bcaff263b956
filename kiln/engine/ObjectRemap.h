#pragma once
// ObjectRemap: the original-to-copy table Instantiate hands to
// Component::RemapReferences, so a copied component can retarget Refs that
// pointed into the original hierarchy.

#include "kiln/engine/Object.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace KilnEngine {

class ObjectRemap {
public:
    // The copy of `original` when it was part of the copied hierarchy (and
    // is a T), else `original` unchanged.
    template <class T>
    Ref<T> operator()(const Ref<T>& original) const {
        Object* copy = Find(original.GetInstanceID());
        if (!copy) return original;
        T* typed = dynamic_cast<T*>(copy);
        return typed ? Ref<T>(typed) : original;
    }

    Object* Find(int64_t originalInstanceId) const {
        auto it = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), originalInstanceId,
                                   [](const Pair& pair, int64_t id) { return pair.first < id; });
        return it != m_Pairs.end() && it->first == originalInstanceId ? it->second : nullptr;
    }
    size_t size() const noexcept { return m_Pairs.size(); }

    // Engine internals: filled while copying, then sorted once.
    void Add(int64_t originalInstanceId, Object* copy) { m_Pairs.emplace_back(originalInstanceId, copy); }
    void Seal() { std::sort(m_Pairs.begin(), m_Pairs.end()); }

private:
    using Pair = std::pair<int64_t, Object*>;
    std::vector<Pair> m_Pairs;
};

} // namespace KilnEngine
