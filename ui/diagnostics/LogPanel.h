#pragma once
// LogPanel: the debug log panel. While capture is on (SetLogEnable(true))
// every message the process logs, on any thread, joins the capture list
// (LogCaptureList); the panel shows it with a type filter, a text search,
// a detail view, copy to the clipboard and clear.
//
// - Capture runs on the logging thread. A main-thread capture carries the
//   frame number and is announced (OnRecvNewLog) at once; another thread's
//   carries -1 and is announced through DelegateManager in a later frame
//   (one queued action announces every such capture made until it runs).
//   The main thread is the engine's record when set, else the thread of the
//   first SetLogEnable call.
// - ShowLogPanel makes the panel once from the template "LogPanel" (a
//   packaged resource, else the built-in one) under the scene object
//   "Panel", drawn on top; without that object it logs an error and makes
//   nothing. Later calls activate it again. Each show empties the search,
//   selects the all filter and scrolls to the newest entries.
// - The view shows the capture list itself for the all filter without
//   search text, else a filtered copy. A row past the end of the capture
//   list (cut meanwhile by another thread) shows empty; a cut while the
//   whole list shows refreshes every row.
// - Copy copies the selected entry (the one the detail view shows) with its
//   stack trace.
//
// Everything but the capture runs on the main thread.

#include "ui/diagnostics/LogCaptureList.h"
#include "ui/diagnostics/LogInfo.h"

#include "kiln/base/Event.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KilnEngine {

class LogCell;
class SceneObject;
namespace Seams {
class ILogListView;
}
namespace UI {
class Button;
class InputField;
class ScrollRect;
class Text;
} // namespace UI

class LogPanel : public MonoBehaviour {
public:
    using LogInfo = KilnEngine::LogInfo;

    static constexpr const char* TypeName = "KilnEngine.LogPanel";
    static constexpr const char* TemplateName = "LogPanel";
    static constexpr const char* FontPrefabPath = "Prefabs/font/content_zh.prefab";
    static constexpr const char* SelectChildName = "Select";
    static constexpr const char* kNoPanelRootError = "LogPanel.ShowLogPanel, no scene object \"Panel\" to show it under";
    static constexpr const char* kNoTemplateError = "LogPanel.ShowLogPanel, the template \"LogPanel\" is missing";
    // Filters (_currLogType).
    static constexpr int kFilterAll = 3;
    static constexpr int kFilterWarning = 2;
    static constexpr int kFilterError = 0;
    // At or below this the list counts as scrolled to the bottom.
    static constexpr float kBottomTolerance = 0.001f;
    static constexpr size_t kHelperListRoom = 256;

    // ---- statics ----
    static void SetLogEnable(bool isEnable);
    static void ShowLogPanel();
    static void CloseLogPanel();
    static void ChangeFont();
    static Ref<LogPanel> _instance();
    static LogCaptureList& _allLogs();
    // Raised on the main thread for every capture.
    static System::Event<LogInfo>& OnRecvNewLog();
    static bool _isCanChangeFonts();
    static bool IsCapturing();
    // The capture handler (the process log's notification).
    static void OnRecvKilnLog(const std::string& condition, const std::string& stackTrace, LogType type);
    // Raises OnRecvNewLog for the captures of other threads, in capture order.
    static void RaiseNotices();
    // Capture off, no panel, empty list, no main thread recorded.
    static void ResetForTests();

    // ---- template fields ----
    Ref<UI::Button> _btnClose;
    Ref<UI::Button> _btnClear;
    Ref<UI::Button> _btnSearch;
    Ref<UI::InputField> _inputSearch;
    Ref<SceneObject> _logTemplate;
    Ref<SceneObject> _logDetailGo;
    Ref<UI::Button> _btnCopy;
    Ref<UI::Text> _txtDetail;
    // The recycling list: a component implementing Seams::ILogListView.
    Ref<MonoBehaviour> _logScrollRect;
    Ref<UI::ScrollRect> _detailScrollRect;
    Ref<UI::Button> _btnLogAll;
    Ref<UI::Button> _btnLogWarning;
    Ref<UI::Button> _btnLogError;
    Ref<UI::Button> _btnDetailMask;

    // ---- operations ----
    void Show();
    void ChangeLogType(int type, const Ref<UI::Button>& button);
    // The filter by number (3 all, 2 warnings, 0 errors) with its button.
    void ChangeLogType(int type);
    void OnSearchClicked();
    void SetSearchText(const std::string& text);
    void OnLogCellClicked(const Ref<LogCell>& cell);
    // Clicks the row showing entry `index` of the view; false when no row shows it.
    bool SelectShownLog(int index);
    void OnCopyClicked();
    void OnClearClicked();
    void HideDetail();
    void ChangeAllFonts();

    int currLogType() const noexcept { return _currLogType; }
    const std::string& currSearchContent() const noexcept { return _currSearchContent; }
    bool showsAllLogs() const noexcept { return m_ShowsAll; }
    int showLogCount() const;
    std::optional<int32_t> selectLogSequence() const noexcept { return _selectLogSequence; }
    Seams::ILogListView* listView() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void RegisterSerialization();

protected:
    void RemapReferences(const ObjectRemap& remap) override;

private:
    void OnNewLogComing(const LogInfo& newLog);
    void OnRefreshLogCell(const Ref<SceneObject>& go, int index);
    bool Passes(const LogInfo& info) const;
    void Wire(const Ref<UI::Button>& button, void (LogPanel::*handler)());
    void OnCloseClicked();
    void OnLogAllClicked();
    void OnLogWarningClicked();
    void OnLogErrorClicked();

    bool m_ShowsAll = true;
    std::vector<LogInfo> _helperList;
    std::optional<int32_t> _selectLogSequence;
    std::optional<LogInfo> _selectLog;
    Ref<LogCell> _lastSelectCell;
    int _currLogType = kFilterAll;
    Ref<UI::Button> _currLogBtn;
    std::string _currSearchContent;
    uint64_t m_SeenTrims = 0;
    // The last number the filter's walk saw.
    int32_t m_WalkedThrough = 0;
    System::Action<LogInfo> m_OnNewLog;
};

} // namespace KilnEngine
