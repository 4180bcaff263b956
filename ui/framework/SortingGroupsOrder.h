#pragma once
// SortingGroupsOrder: orders sorting groups by their height on screen. Each
// start order keeps a list; UpdateByYAxis gives the group at index i of the
// list, sorted highest first, the order start + i, so what stands lower is
// drawn over what stands higher. Destroyed groups leave their lists first.
// Main thread only.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/render/SortingGroup.h"

#include <cstdint>
#include <map>
#include <vector>

namespace LuaFramework {

class SortingGroupsOrder : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "LuaFramework.SortingGroupsOrder";
    using Groups = std::vector<KilnEngine::Ref<KilnEngine::Rendering::SortingGroup>>;
    SortingGroupsOrder() = default;
    SortingGroupsOrder(const SortingGroupsOrder& other) = default;

    void AddSortingGroups(int32_t startOrder, const Groups& sortingGroups);
    void UpdateByYAxis();
    // Empties every list and keeps the start orders.
    void Clear();

private:
    std::map<int32_t, Groups> _sortingGroupsDic;
};

} // namespace LuaFramework
