#pragma once
// LogListStandIn: a plain recycling list behind ILogListView, one column of
// rows of a fixed height over an engine scroll view. Row i sits i heights
// below the content's top; only the rows inside the view (and one more)
// exist, copied from the row template and reused as the view moves: each
// LateUpdate that finds the content moved or the view resized binds the
// rows that now show another index.

#include "ui/diagnostics/seams/LogListView.h"

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Vector2.h"

#include <vector>

namespace KilnEngine {

class SceneObject;
namespace UI {
class ScrollRect;
}

class LogListStandIn : public MonoBehaviour, public Seams::ILogListView {
public:
    static constexpr const char* TypeName = "KilnEngine.LogListStandIn";

    Ref<UI::ScrollRect> _scrollRect;
    // The row copied for each visible row (kept inactive).
    Ref<SceneObject> _cellTemplate;
    float _cellHeight = 40.0f;

    void Init(RowRefresher refresher) override;
    void SetDataCount(int num, bool refreshAll) override;
    float verticalNormalizedPosition() const override;
    void set_verticalNormalizedPosition(float value) override;

    int dataCount() const noexcept { return m_Count; }
    // The rows made so far (active ones show data).
    const std::vector<Ref<SceneObject>>& rows() const noexcept { return m_Rows; }

    void LateUpdate() override;

    static void RegisterSerialization();

protected:
    void RemapReferences(const ObjectRemap& remap) override;

private:
    void Layout(bool refreshAll);

    RowRefresher m_Refresher;
    int m_Count = 0;
    std::vector<Ref<SceneObject>> m_Rows;
    std::vector<int> m_Bound;
    Vector2 m_LastContentPosition;
    float m_LastViewHeight = -1.0f;
};

} // namespace KilnEngine
