/*
 * Groups are collected under a start order and numbered from it by UpdateByYAxis, which reads
 * positions only when called, so it has to run again after groups move.
 */
#include "ui/framework/SortingGroupsOrder.h"

#include "kiln/engine/Transform.h"

#include <algorithm>

namespace LuaFramework {

using KilnEngine::Ref;
using KilnEngine::Rendering::SortingGroup;

void SortingGroupsOrder::AddSortingGroups(int32_t startOrder, const Groups& sortingGroups) {
    Groups& list = _sortingGroupsDic[startOrder];
    list.insert(list.end(), sortingGroups.begin(), sortingGroups.end());
}

void SortingGroupsOrder::UpdateByYAxis() {
    for (auto& [start, list] : _sortingGroupsDic) {
        // Must precede the sort, whose comparison dereferences every entry.
        list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<SortingGroup>& g) { return !g; }), list.end());
        if (list.empty()) continue;
        // Stable, so groups at equal height keep their relative order from call to call.
        std::stable_sort(list.begin(), list.end(), [](const Ref<SortingGroup>& a, const Ref<SortingGroup>& b) {
            return a->transform()->position().y > b->transform()->position().y;
        });
        // With start 10 and heights 3, 7 and 5, the group at 7 gets 10, the one at 5 gets 11 and
        // the one at 3 gets 12.
        for (size_t i = 0; i < list.size(); ++i) list[i]->set_sortingOrder(start + static_cast<int32_t>(i));
    }
}

void SortingGroupsOrder::Clear() {
    for (auto& [start, list] : _sortingGroupsDic) list.clear();
}

} // namespace LuaFramework
