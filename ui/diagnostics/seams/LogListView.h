#pragma once
// What the debug log panel needs of its recycling list (the grid scroll
// list UC.ScrollRect_.XScrollRect, which comes with the scroll views):
// a row-refresh callback, the data count and the vertical position. The
// panel's template carries LogListStandIn until the grid list implements
// this too. Main thread only.

#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"

namespace KilnEngine {
class SceneObject;
}

namespace KilnEngine::Seams {

class ILogListView {
public:
    // (row object, data index), whenever a row becomes visible or is refreshed.
    using RowRefresher = System::Action<Ref<SceneObject>, int>;

    virtual ~ILogListView() = default;
    // Stores the callback, then lays the list out (no data yet).
    virtual void Init(RowRefresher refresher) = 0;
    // Recomputes the rows and the content size and refreshes the visible
    // rows: all of them when refreshAll, else those that show another index.
    virtual void SetDataCount(int num, bool refreshAll) = 0;
    // 0 = bottom, 1 = top.
    virtual float verticalNormalizedPosition() const = 0;
    virtual void set_verticalNormalizedPosition(float value) = 0;
};

} // namespace KilnEngine::Seams
