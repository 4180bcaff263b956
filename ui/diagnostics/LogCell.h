#pragma once
// LogCell: one row of the debug log panel's list, added to a row object on
// first use. It finds its button and background on the row, its label on
// the child "Text" and its selection marker on the child "Select" (hidden
// at wake-up); a click calls OnLogClickedCallback with the cell. A row
// past the end of the list shows nothing and ignores clicks.

#include "ui/diagnostics/LogInfo.h"

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"
#include "kiln/engine/math/Color.h"

namespace KilnEngine {

class SceneObject;
namespace UI {
class Button;
class Image;
class Text;
} // namespace UI

class LogCell : public MonoBehaviour {
public:
    static constexpr const char* TypeName = "KilnEngine.LogCell";
    static constexpr const char* TextChildName = "Text";
    static constexpr const char* SelectChildName = "Select";
    static constexpr Color kErrorColor{0.311f, 0.0f, 0.007f, 1.0f};
    static constexpr Color kWarningColor{0.264f, 0.207f, 0.0f, 1.0f};
    static constexpr Color kLogColor{0.207f, 0.207f, 0.207f, 1.0f};

    LogInfo log;
    System::Action<Ref<LogCell>> OnLogClickedCallback;

    void Awake() override;
    void SetLog(const LogInfo& info);
    // No entry: an empty label, no marker.
    void SetEmpty();
    void SetSelect(bool selected);
    bool hasLog() const noexcept { return m_HasLog; }
    // What the label shows.
    std::string shownText() const;
    void OnClicked();

    static Color ColorOf(LogType type);

private:
    void Bind();

    Ref<UI::Button> _btn;
    Ref<UI::Text> _txtContent;
    Ref<UI::Image> _imgBg;
    Ref<SceneObject> _selectGo;
    bool m_HasLog = false;
    bool m_Bound = false;
};

} // namespace KilnEngine
