/*
 * Captures engine log messages on whichever thread raises them and shows them in a panel with
 * level filters, text search and a detail view. SetLogEnable installs OnRecvKilnLog, which stores
 * into the shared capture list and raises OnRecvNewLog, directly or through a queued main-thread
 * action. An enabled panel listens to that event and tells its list view the new count; the view
 * calls back OnRefreshLogCell to fill rows. Without a filter the rows read the capture list
 * itself, otherwise the copies in _helperList. Capturing goes on while no panel exists, so one
 * opened later finds the earlier messages.
 */
#include "ui/diagnostics/LogPanel.h"

#include "ui/diagnostics/LogCell.h"
#include "ui/diagnostics/LogPanelTemplate.h"
#include "ui/diagnostics/seams/LogListView.h"
#include "ui/seams/UIAssetLoader.h"

#include "foundation/manager/DelegateManager.h"
#include "foundation/ui/SceneRoot.h"
#include "startup/lua/framework/CSToLua.h"
#include "startup/lua/framework/RefConf.h"

#include "kiln/base/MainThread.h"
#include "kiln/base/StringUtil.h"
#include "kiln/engine/Object.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/assets/Prefab.h"
#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/InputField.h"
#include "kiln/engine/ui/ScrollRect.h"
#include "kiln/engine/ui/Text.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace KilnEngine {

namespace {

constexpr int64_t kNoHandler = -1;

struct PanelStatics {
    Ref<LogPanel> instance;
    bool isCanChangeFonts = false;
    int64_t handlerId = kNoHandler;
    System::Event<LogInfo> onRecvNewLog;
};

// Main-thread state; leaked so no handle is released after the engine is gone.
PanelStatics& Statics() {
    static auto* s_Statics = new PanelStatics();
    return *s_Statics;
}

// Read by every logging thread, written by the first SetLogEnable.
std::atomic<std::thread::id>& RecordedMainThread() {
    static std::atomic<std::thread::id> s_MainThreadId{};
    return s_MainThreadId;
}

// With no recorded thread at all the answer is false, so a capture is queued for the main thread
// rather than raised on an unknown one.
bool OnMainThread() {
    using System::Threading::MainThread;
    if (MainThread::IsSet()) return MainThread::IsMainThread();
    const std::thread::id recorded = RecordedMainThread().load();
    return recorded != std::thread::id() && recorded == std::this_thread::get_id();
}

void SetMarker(const Ref<UI::Button>& button, bool shown) {
    const UI::Button* b = button.TryGet();
    if (!b) return;
    if (Ref<Transform> marker = b->transform()->Find(LogPanel::SelectChildName))
        if (SceneObject* go = marker->gameObject().TryGet(); go && go->activeSelf() != shown) go->SetActive(shown);
}

} // namespace

// ---- statics ----

Ref<LogPanel> LogPanel::_instance() { return Statics().instance; }

LogCaptureList& LogPanel::_allLogs() {
    static auto* s_AllLogs = new LogCaptureList();
    return *s_AllLogs;
}

System::Event<LogInfo>& LogPanel::OnRecvNewLog() { return Statics().onRecvNewLog; }

bool LogPanel::_isCanChangeFonts() { return Statics().isCanChangeFonts; }

bool LogPanel::IsCapturing() { return Statics().handlerId != kNoHandler; }

void LogPanel::SetLogEnable(bool isEnable) {
    KILN_ASSERT_MAIN_THREAD();
    std::thread::id none{};
    // Succeeds while no thread is recorded, so the first caller's id stays through later switches.
    RecordedMainThread().compare_exchange_strong(none, std::this_thread::get_id());
    PanelStatics& statics = Statics();
    // The old handler goes first, so enabling twice does not store each message twice.
    if (statics.handlerId != kNoHandler) Debug::RemoveLogHandler(statics.handlerId);
    statics.handlerId = kNoHandler;
    if (isEnable) statics.handlerId = Debug::AddLogHandler(&LogPanel::OnRecvKilnLog);
}

// Runs on the thread that logged, so the frame counter and the event are left alone unless that is
// the main thread.
void LogPanel::OnRecvKilnLog(const std::string& condition, const std::string& stackTrace, LogType type) {
    LogInfo info(condition, stackTrace, type);
    if (OnMainThread()) {
        info.frame = static_cast<int32_t>(Time::frameCount());
        const LogCaptureList::Entry stored = _allLogs().Append(std::move(info));
        // The lock is released by now, so a listener may read the list; the held entry stays valid
        // even if a later capture trims it.
        if (!OnRecvNewLog().IsEmpty()) OnRecvNewLog().Invoke(*stored);
        return;
    }
    info.frame = -1;
    // One main-thread action announces every capture made until it runs.
    if (_allLogs().AppendWithNotice(std::move(info))) DelegateManager::Add(System::Action<>(&LogPanel::RaiseNotices));
}

// Runs on the main thread. Taking the queue empties it before a listener runs, so a capture
// arriving meanwhile sees an empty queue and asks for another action.
void LogPanel::RaiseNotices() {
    std::vector<LogCaptureList::Entry> notices;
    _allLogs().TakeNotices(notices);
    if (OnRecvNewLog().IsEmpty()) return;
    for (const LogCaptureList::Entry& info : notices) OnRecvNewLog().Invoke(*info);
}

void LogPanel::ShowLogPanel() {
    KILN_ASSERT_MAIN_THREAD();
    PanelStatics& statics = Statics();
    if (LogPanel* panel = statics.instance.TryGet()) {
        panel->gameObject()->SetActive(true);
        // Rebuilds the rows, which brings in what was captured while the closed panel was not
        // listening.
        panel->Show();
        return;
    }
    Ref<SceneObject> root = SceneObject::Find(SceneRoot::CanvasRootName);
    if (!root) {
        Debug::LogError(kNoPanelRootError);
        return;
    }
    Ref<Prefab> prefab = LogPanelTemplate::Load();
    if (!prefab) {
        Debug::LogError(kNoTemplateError);
        return;
    }
    Ref<SceneObject> go = prefab->Instantiate(root->transform());
    if (!go) return;
    go->transform()->SetAsLastSibling();
    Ref<LogPanel> panel = go->GetComponent<LogPanel>();
    // Set here too, as Awake has not run yet if the root is inactive, and a second call would
    // build another panel.
    statics.instance = panel;
    if (LogPanel* p = panel.TryGet()) p->Show();
}

void LogPanel::CloseLogPanel() {
    if (LogPanel* panel = Statics().instance.TryGet()) panel->gameObject()->SetActive(false);
}

void LogPanel::ChangeFont() {
    if (LogPanel* panel = Statics().instance.TryGet()) {
        panel->ChangeAllFonts();
        return;
    }
    // No panel yet: Awake picks the request up and clears it.
    Statics().isCanChangeFonts = true;
}

void LogPanel::ResetForTests() {
    PanelStatics& statics = Statics();
    if (statics.handlerId != kNoHandler) Debug::RemoveLogHandler(statics.handlerId);
    statics.handlerId = kNoHandler;
    statics.instance = nullptr;
    statics.isCanChangeFonts = false;
    statics.onRecvNewLog.Clear();
    RecordedMainThread().store(std::thread::id());
    _allLogs().ResetForTests();
}

// ---- instance ----

Seams::ILogListView* LogPanel::listView() const {
    // The field holds a plain component, so the list interface is reached by a cast; null when the
    // field is empty or the component is no list view, which callers check for.
    return dynamic_cast<Seams::ILogListView*>(_logScrollRect.TryGet());
}

void LogPanel::Wire(const Ref<UI::Button>& button, void (LogPanel::*handler)()) {
    UI::Button* b = button.TryGet();
    if (!b) return;
    // By handle: a click after the panel is gone does nothing.
    Ref<LogPanel> self(this);
    b->onClick().AddListener(System::Action<>([self, handler] {
        if (LogPanel* panel = self.TryGet()) (panel->*handler)();
    }));
}

void LogPanel::Awake() {
    Wire(_btnDetailMask, &LogPanel::HideDetail);
    Wire(_btnClose, &LogPanel::OnCloseClicked);
    Wire(_btnClear, &LogPanel::OnClearClicked);
    Wire(_btnSearch, &LogPanel::OnSearchClicked);
    Wire(_btnCopy, &LogPanel::OnCopyClicked);
    Wire(_btnLogAll, &LogPanel::OnLogAllClicked);
    Wire(_btnLogWarning, &LogPanel::OnLogWarningClicked);
    Wire(_btnLogError, &LogPanel::OnLogErrorClicked);
    Statics().instance = Ref<LogPanel>(this);
    _helperList.reserve(kHelperListRoom);
    // A font request made before the panel existed is served once here.
    if (Statics().isCanChangeFonts) {
        Statics().isCanChangeFonts = false;
        ChangeAllFonts();
    }
    // Removed again on disable and destroy, so it never outlives the panel.
    m_OnNewLog = System::Action<LogInfo>([this](LogInfo info) { OnNewLogComing(info); });
    if (Seams::ILogListView* list = listView()) {
        Ref<LogPanel> self(this);
        list->Init(Seams::ILogListView::RowRefresher([self](Ref<SceneObject> go, int index) {
            if (LogPanel* panel = self.TryGet()) panel->OnRefreshLogCell(go, index);
        }));
    }
}

// The stored action is kept so that OnDisable removes the same one; a hidden panel does no work
// per message.
void LogPanel::OnEnable() { OnRecvNewLog() += m_OnNewLog; }

void LogPanel::OnDisable() { OnRecvNewLog() -= m_OnNewLog; }

void LogPanel::OnDestroy() {
    OnRecvNewLog() -= m_OnNewLog;
    // A newer panel may have taken the slot, and then it must stay.
    if (Statics().instance.TryGet() == this) Statics().instance = nullptr;
}

void LogPanel::OnCloseClicked() { gameObject()->SetActive(false); }
void LogPanel::OnLogAllClicked() { ChangeLogType(kFilterAll, _btnLogAll); }
void LogPanel::OnLogWarningClicked() { ChangeLogType(kFilterWarning, _btnLogWarning); }
void LogPanel::OnLogErrorClicked() { ChangeLogType(kFilterError, _btnLogError); }

// Opens on the unfiltered list at its newest end. The input is emptied first because ChangeLogType
// runs the search again and reads it.
void LogPanel::Show() {
    if (UI::InputField* input = _inputSearch.TryGet()) input->set_text("");
    _currSearchContent.clear();
    ChangeLogType(kFilterAll, _btnLogAll);
    if (Seams::ILogListView* list = listView()) list->set_verticalNormalizedPosition(0.0f);
}

void LogPanel::ChangeLogType(int type, const Ref<UI::Button>& button) {
    // Unmark before mark: when both are the same button it ends up marked.
    SetMarker(_currLogBtn, false);
    SetMarker(button, true);
    _currLogType = type;
    _currLogBtn = button;
    // Filters again with whatever the input holds, including text typed but not yet searched for.
    OnSearchClicked();
}

void LogPanel::ChangeLogType(int type) {
    if (type == kFilterWarning) return ChangeLogType(type, _btnLogWarning);
    if (type == kFilterError) return ChangeLogType(type, _btnLogError);
    ChangeLogType(kFilterAll, _btnLogAll);
}

// Fills the input alone; the rows change at the next search or level change.
void LogPanel::SetSearchText(const std::string& text) {
    if (UI::InputField* input = _inputSearch.TryGet()) input->set_text(text);
}

// Level and text must both match; the text is looked for in the stack trace as well as the
// message, ignoring case.
bool LogPanel::Passes(const LogInfo& info) const {
    switch (_currLogType) {
    case kFilterWarning:
        if (info.type != LogType::Warning) return false;
        break;
    case kFilterError:
        if (info.type != LogType::Error && info.type != LogType::Assert && info.type != LogType::Exception)
            return false;
        break;
    default:
        break;
    }
    return _currSearchContent.empty() || System::StringUtil::ContainsIgnoreCase(info.fullLogWithStacktrace, _currSearchContent);
}

void LogPanel::OnSearchClicked() {
    const UI::InputField* input = _inputSearch.TryGet();
    // Trimmed, so an input of blanks counts as no search.
    _currSearchContent = input ? System::StringUtil::Trim(input->text()) : std::string();
    _helperList.clear();
    // Nothing to filter: the rows read the capture list directly and no copy of up to 10999
    // entries is made.
    m_ShowsAll = _currSearchContent.empty() && _currLogType == kFilterAll;
    if (!m_ShowsAll) {
        // The walk holds the list's lock, so the callback must not call back into the list. The
        // number returned marks where it stopped: if that is 50, a queued notice for 48 is skipped
        // later and 51 is tested.
        m_WalkedThrough = _allLogs().ForEach([this](const LogInfo& info) {
            if (Passes(info)) _helperList.push_back(info);
        });
    }
    m_SeenTrims = _allLogs().TrimCount();
    if (Seams::ILogListView* list = listView()) list->SetDataCount(showLogCount(), true);
}

int LogPanel::showLogCount() const {
    return static_cast<int>(m_ShowsAll ? _allLogs().Count() : _helperList.size());
}

void LogPanel::OnNewLogComing(const LogInfo& newLog) {
    Seams::ILogListView* list = listView();
    // Whether the reader is at the bottom is read before the list grows.
    const bool atBottom = list && list->verticalNormalizedPosition() <= kBottomTolerance;
    bool refreshAll = false;
    if (m_ShowsAll) {
        // A cut moved every index of the capture list: every row shows another entry.
        const uint64_t trims = _allLogs().TrimCount();
        // After a cut of 1000, row 10 shows what used to be entry 1010, though its index is
        // unchanged.
        refreshAll = trims != m_SeenTrims;
        m_SeenTrims = trims;
    } else if (LogCaptureList::IsAfter(newLog.sequence, m_WalkedThrough) && Passes(newLog)) {
        // An entry the filter's walk already took (its notice was still queued) is not added twice.
        _helperList.push_back(newLog);
    }
    if (!list) return;
    // The copies in _helperList are not trimmed with the capture list, so a filtered view keeps
    // its indexes and refreshAll stays false.
    list->SetDataCount(showLogCount(), refreshAll);
    if (atBottom) list->set_verticalNormalizedPosition(0.0f);
}

void LogPanel::OnRefreshLogCell(const Ref<SceneObject>& go, int index) {
    SceneObject* row = go.TryGet();
    if (!row) return;
    Ref<LogCell> cell = row->GetComponent<LogCell>();
    if (!cell) {
        cell = row->AddComponent<LogCell>();
        Ref<LogPanel> self(this);
        cell->OnLogClickedCallback = System::Action<Ref<LogCell>>([self](Ref<LogCell> clicked) {
            if (LogPanel* panel = self.TryGet()) panel->OnLogCellClicked(clicked);
        });
    }
    LogInfo info;
    bool found = false;
    if (index >= 0) {
        const size_t at = static_cast<size_t>(index);
        if (m_ShowsAll) {
            found = _allLogs().TryGet(at, info);
        } else if (at < _helperList.size()) {
            info = _helperList[at];
            found = true;
        }
    }
    // Another thread can trim the list between the count and this read, so an index may be past
    // the end and the row stays blank.
    if (!found) {
        cell->SetEmpty();
        return;
    }
    cell->SetLog(info);
    // Compared by number because rows are recycled and a trim shifts indexes.
    cell->SetSelect(_selectLogSequence && *_selectLogSequence == info.sequence);
}

void LogPanel::OnLogCellClicked(const Ref<LogCell>& cell) {
    LogCell* clicked = cell.TryGet();
    if (!clicked || !clicked->hasLog()) return;
    _selectLogSequence = clicked->log.sequence;
    // A copy, so the detail text and the copy button still work after the entry is trimmed or
    // cleared.
    _selectLog = clicked->log;
    // Unmarked before the new one is marked, so a second click on the same row leaves it selected.
    if (LogCell* last = _lastSelectCell.TryGet()) last->SetSelect(false);
    clicked->SetSelect(true);
    _lastSelectCell = cell;
    if (UI::Text* detail = _txtDetail.TryGet()) detail->set_text(_selectLog->DetailText());
    if (UI::ScrollRect* scroll = _detailScrollRect.TryGet()) scroll->set_normalizedPosition({0.0f, 0.0f});
    if (SceneObject* view = _logDetailGo.TryGet()) view->SetActive(true);
}

// Acts as a click on the entry at an index of the shown list. It needs a row found holding that
// entry, so a valid index outside the view can give false.
bool LogPanel::SelectShownLog(int index) {
    if (index < 0) return false;
    const size_t at = static_cast<size_t>(index);
    LogInfo target;
    if (m_ShowsAll) {
        if (!_allLogs().TryGet(at, target)) return false;
    } else {
        if (at >= _helperList.size()) return false;
        target = _helperList[at];
    }
    for (const Ref<LogCell>& cell : gameObject()->GetComponentsInChildren<LogCell>(false)) {
        const LogCell* c = cell.TryGet();
        if (!c || !c->hasLog() || c->log.sequence != target.sequence) continue;
        OnLogCellClicked(cell);
        return true;
    }
    return false;
}

void LogPanel::OnCopyClicked() {
    if (!_selectLog) return;
    LuaFramework::CSToLua::SetCopyContent(_selectLog->fullLogWithStacktrace);
}

// The selection stays, so an open detail view and the copy button keep their message.
void LogPanel::OnClearClicked() {
    _allLogs().Clear();
    _helperList.clear();
    if (Seams::ILogListView* list = listView()) list->SetDataCount(0, true);
}

void LogPanel::HideDetail() {
    if (SceneObject* view = _logDetailGo.TryGet()) view->SetActive(false);
}

// The load answers through a callback, by which time the panel may be gone, hence the handle.
void LogPanel::ChangeAllFonts() {
    Ref<LogPanel> self(this);
    UC::Seams::UIAssetLoader::Load<Prefab>(
        FontPrefabPath, Assets::AssetCacheLevel::Resident, System::Action<Ref<Prefab>>([self](Ref<Prefab> prefab) {
            LogPanel* panel = self.TryGet();
            const Prefab* source = prefab.TryGet();
            if (!panel || !source) return;
            // The font sits on the template's RefConf; a copy is the way to read it.
            Ref<SceneObject> copy = source->Instantiate();
            if (!copy) return;
            Ref<Font> font;
            if (Ref<LuaFramework::RefConf> conf = copy->GetComponent<LuaFramework::RefConf>()) font = conf->font;
            Object::DestroyImmediate(copy);
            if (!font) return;
            for (const Ref<UI::Text>& text : panel->gameObject()->GetComponentsInChildren<UI::Text>(true))
                if (UI::Text* t = text.TryGet()) t->set_font(font);
        }));
}

void LogPanel::RemapReferences(const ObjectRemap& remap) {
    MonoBehaviour::RemapReferences(remap);
    ComponentSerialization::RemapReferences(*this, remap);
}

void LogPanel::RegisterSerialization() {
    using S = ComponentSerialization;
    using T = LogPanel;
    // Each prefab field name is paired with its member by hand, so a new one needs an entry here.
    S::Register<T>(TypeName, S::Field<T>("_btnClose", &T::_btnClose), S::Field<T>("_btnClear", &T::_btnClear),
                   S::Field<T>("_btnSearch", &T::_btnSearch), S::Field<T>("_inputSearch", &T::_inputSearch),
                   S::Field<T>("_logTemplate", &T::_logTemplate), S::Field<T>("_logDetailGo", &T::_logDetailGo),
                   S::Field<T>("_btnCopy", &T::_btnCopy), S::Field<T>("_txtDetail", &T::_txtDetail),
                   S::Field<T>("_logScrollRect", &T::_logScrollRect),
                   S::Field<T>("_detailScrollRect", &T::_detailScrollRect), S::Field<T>("_btnLogAll", &T::_btnLogAll),
                   S::Field<T>("_btnLogWarning", &T::_btnLogWarning), S::Field<T>("_btnLogError", &T::_btnLogError),
                   S::Field<T>("_btnDetailMask", &T::_btnDetailMask));
}

} // namespace KilnEngine
