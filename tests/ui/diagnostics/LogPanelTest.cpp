/*
 * Drives the log panel from capture to screen: entries written through Debug go into a static
 * list, and the panel shows them in reused rows, filtered by type and search text. Most tests open
 * the panel, write entries and read the rows from top to bottom. Entries from the main thread show
 * at once, while those from a worker need a frame step before their notice reaches the panel.
 * Others cover scrolling, copying, list cuts and a font that is asked for before or after the
 * panel exists.
 */
#include "DiagnosticsTestSupport.h"

#include "startup/lua/framework/ConfSerialization.h"
#include "startup/lua/framework/RefConf.h"

#include "kiln/engine/Clipboard.h"
#include "kiln/engine/assets/Font.h"
#include "kiln/engine/assets/Prefab.h"

#include <thread>

namespace DiagnosticsTests {
namespace {

using PanelTest = DiagnosticsTest;

TEST_F(PanelTest, ShowingWithoutThePanelRootLogsAnErrorAndMakesNothing) {
    LogPanel::SetLogEnable(true);
    LogPanel::ShowLogPanel();
    EXPECT_FALSE(LogPanel::_instance());
    EXPECT_TRUE(logs.Contains(LogPanel::kNoPanelRootError));
    // Looks for a stray instance too: a failed show must not leave one outside the canvas.
    EXPECT_FALSE(SceneObject::Find("LogPanel(Clone)"));
}

TEST_F(PanelTest, ThePanelIsMadeOnceOnTopOfThePanelRoot) {
    Ref<SceneObject> root = MakePanelRoot();
    MakeRect("Earlier", root);
    LogPanel::ShowLogPanel();
    Ref<LogPanel> panel = LogPanel::_instance();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->transform()->parent(), root->transform());
    // "Earlier" holds index 0, and UI siblings draw in order, so the last one lies on top.
    EXPECT_EQ(panel->transform()->GetSiblingIndex(), 1);
    LogPanel::CloseLogPanel();
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    LogPanel::ShowLogPanel();
    EXPECT_EQ(LogPanel::_instance(), panel);
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_EQ(root->transform()->childCount(), 2);
}

TEST_F(PanelTest, CaptureIsOnOnlyWhileEnabledAndRegisteredOnce) {
    LogPanel::SetLogEnable(true);
    // A second enable must not register the capture again, or the one message below would be
    // stored twice.
    LogPanel::SetLogEnable(true);
    Debug::Log("one");
    EXPECT_EQ(LogPanel::_allLogs().Count(), 1u);
    LogPanel::SetLogEnable(false);
    Debug::Log("two");
    EXPECT_EQ(LogPanel::_allLogs().Count(), 1u);
    LogInfo info;
    ASSERT_TRUE(LogPanel::_allLogs().TryGet(0, info));
    EXPECT_EQ(info.logContent(), "one");
    // The line break after the message is there even when the trace is empty.
    EXPECT_EQ(info.fullLogWithStacktrace, "one\n");
    EXPECT_EQ(info.frame, static_cast<int32_t>(Time::frameCount()));
}

TEST_F(PanelTest, TheFiltersPassTheirTypes) {
    Ref<LogPanel> panel = OpenPanel();
    Debug::Write(LogType::Error, "e");
    Debug::Write(LogType::Assert, "a");
    Debug::Write(LogType::Warning, "w");
    Debug::Write(LogType::Log, "l");
    Debug::Write(LogType::Exception, "x");
    struct Case {
        int filter;
        std::vector<std::string> shown;
    };
    // The error filter takes in asserts and exceptions as well. Each expected list keeps the order
    // of writing, because ShownCells sorts the rows from top to bottom.
    const Case cases[] = {{LogPanel::kFilterError, {"e", "a", "x"}},
                          {LogPanel::kFilterWarning, {"w"}},
                          {LogPanel::kFilterAll, {"e", "a", "w", "l", "x"}}};
    for (const Case& c : cases) {
        panel->ChangeLogType(c.filter);
        std::vector<std::string> shown;
        for (const Ref<LogCell>& cell : ShownCells(panel)) shown.emplace_back(cell->log.logContent());
        EXPECT_EQ(shown, c.shown) << "filter " << c.filter;
        EXPECT_EQ(panel->showsAllLogs(), c.filter == LogPanel::kFilterAll);
    }
}

TEST_F(PanelTest, ASearchInCapitalsFindsTheStackTraceInLowerCase) {
    Ref<LogPanel> panel = OpenPanel();
    Debug::Write(LogType::Log, "plain message", "at loader.lua:12");
    Debug::Write(LogType::Log, "other message", "at main.lua:3");
    // The spaces around the text are dropped but its capitals are kept in currSearchContent; only
    // the matching ignores case. The word stands in the first entry's trace and not in its
    // message, so the hit proves that traces are searched.
    Search(panel, "  LOADER  ");
    EXPECT_EQ(panel->currSearchContent(), "LOADER");
    std::vector<Ref<LogCell>> cells = ShownCells(panel);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0]->log.logContent(), "plain message");
    // A new entry that passes joins the filtered view; one that does not stays out.
    Debug::Write(LogType::Warning, "loader again");
    Debug::Write(LogType::Warning, "nothing");
    EXPECT_EQ(panel->showLogCount(), 2);
    // Showing again clears the search and goes back to the whole list.
    LogPanel::ShowLogPanel();
    EXPECT_TRUE(panel->showsAllLogs());
    EXPECT_EQ(panel->_inputSearch->text(), "");
    // All four entries written above are back, including the two that the search had left out.
    EXPECT_EQ(panel->showLogCount(), 4);
}

TEST_F(PanelTest, RowsShowTheShortFormAndTheTypeColour) {
    Ref<LogPanel> panel = OpenPanel();
    // One entry at the short form's limit of 400 units and one just below it, so only the first
    // gets the ellipsis.
    Debug::Write(LogType::Warning, std::string(400, 'w'));
    Debug::Write(LogType::Error, std::string(399, 'e'));
    std::vector<Ref<LogCell>> cells = ShownCells(panel);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0]->shownText(), std::string(400, 'w') + "...");
    EXPECT_EQ(cells[0]->GetComponent<UI::Image>()->color(), LogCell::kWarningColor);
    EXPECT_EQ(cells[1]->shownText(), std::string(399, 'e'));
    EXPECT_EQ(cells[1]->GetComponent<UI::Image>()->color(), LogCell::kErrorColor);
}

TEST_F(PanelTest, AWorkerThreadsCaptureArrivesInALaterFrame) {
    Ref<LogPanel> panel = OpenPanel();
    std::thread worker([] { Debug::Log("from the worker"); });
    // Joining first makes sure the entry is stored before the checks. It is in the list at once,
    // but no row shows it until the main thread takes the notice.
    worker.join();
    LogInfo info;
    ASSERT_TRUE(LogPanel::_allLogs().TryGet(0, info));
    // An entry captured off the main thread carries -1 in place of a frame number.
    EXPECT_EQ(info.frame, -1);
    EXPECT_TRUE(ShownCells(panel).empty());
    frames.Step();
    std::vector<Ref<LogCell>> cells = ShownCells(panel);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0]->log.logContent(), "from the worker");
}

TEST_F(PanelTest, AFilterWalkTakesAQueuedCaptureOnce) {
    Ref<LogPanel> panel = OpenPanel();
    panel->ChangeLogType(LogPanel::kFilterWarning);
    std::thread worker([] { Debug::LogWarning("queued warning"); });
    worker.join();
    // The walk finds the entry while its notice still waits for the main thread.
    panel->OnSearchClicked();
    EXPECT_EQ(panel->showLogCount(), 1);
    // Delivers the waiting notice. The walk has already counted this entry, so the count must stay
    // at 1; only the later warning makes it 2.
    frames.Step();
    EXPECT_EQ(panel->showLogCount(), 1);
    Debug::LogWarning("later warning");
    EXPECT_EQ(panel->showLogCount(), 2);
}

TEST_F(PanelTest, TheEnginesMainThreadRecordWinsOverTheFirstCaller) {
    // The first SetLogEnable comes from a worker; the engine knows better.
    System::Threading::MainThread::SetCurrentAsMain();
    std::thread worker([] { LogPanel::SetLogEnable(true); });
    worker.join();
    Debug::Log("on the main thread");
    LogInfo info;
    ASSERT_TRUE(LogPanel::_allLogs().TryGet(0, info));
    EXPECT_NE(info.frame, -1);
}

TEST_F(PanelTest, TheViewFollowsNewEntriesOnlyAtTheBottom) {
    Ref<LogPanel> panel = OpenPanel();
    for (int i = 0; i < 200; ++i) Debug::Log("line " + std::to_string(i));
    LogListStandIn& list = List(panel);
    // Position 0 is the bottom and 1 the top. The view was at the bottom while the lines came in,
    // so it has moved along with them.
    EXPECT_LE(list.verticalNormalizedPosition(), LogPanel::kBottomTolerance);
    std::vector<Ref<LogCell>> cells = ShownCells(panel);
    EXPECT_EQ(cells.back()->log.logContent(), "line 199");

    list.set_verticalNormalizedPosition(0.5f);
    // Read back from the list, so the later comparison uses the position it really took.
    const float before = list.verticalNormalizedPosition();
    const std::string top(ShownCells(panel).front()->log.logContent());
    for (int i = 200; i < 210; ++i) Debug::Log("line " + std::to_string(i));
    // Ten new lines leave the reader's top row alone. The normalized position still changes,
    // because the same offset is now a different share of a taller content.
    EXPECT_EQ(ShownCells(panel).front()->log.logContent(), top);
    EXPECT_GT(list.verticalNormalizedPosition(), LogPanel::kBottomTolerance);
    EXPECT_NE(list.verticalNormalizedPosition(), before); // the content grew under the reader

    // Returning to the bottom makes the view follow again, without any other call.
    list.set_verticalNormalizedPosition(0.0f);
    Debug::Log("newest");
    EXPECT_EQ(ShownCells(panel).back()->log.logContent(), "newest");
}

TEST_F(PanelTest, CopyTakesTheSelectedEntryAfterItsRowWasReused) {
    Ref<LogPanel> panel = OpenPanel();
    for (int i = 0; i < 200; ++i) Debug::Write(LogType::Log, "line " + std::to_string(i), "trace " + std::to_string(i));
    LogListStandIn& list = List(panel);
    list.set_verticalNormalizedPosition(1.0f);
    ASSERT_TRUE(panel->SelectShownLog(0));
    EXPECT_TRUE(panel->_logDetailGo->activeSelf());
    EXPECT_EQ(panel->_txtDetail->text(), "line 0\ntrace 0");
    // Keeps the row's cell, not its entry, to show below that the same cell gets another entry
    // after scrolling.
    const Ref<LogCell> selected = ShownCells(panel).front();
    EXPECT_EQ(selected->log.logContent(), "line 0");

    // Scrolled to the bottom: the selected row now shows another entry.
    list.set_verticalNormalizedPosition(0.0f);
    frames.Step();
    // The cell must still exist, since rows are reused for other entries and not destroyed.
    ASSERT_TRUE(selected);
    EXPECT_NE(selected->log.logContent(), "line 0");
    // Copy has to read the stored selection; the row that was tapped no longer shows it.
    panel->OnCopyClicked();
    EXPECT_EQ(Clipboard::text(), "line 0\ntrace 0");
    // Back up: the marker is on the row showing the selection again.
    list.set_verticalNormalizedPosition(1.0f);
    std::vector<Ref<LogCell>> cells = ShownCells(panel);
    ASSERT_FALSE(cells.empty());
    // The marker belongs to the entry: it has to come back on whichever row shows the selection
    // and be off on its neighbour.
    EXPECT_TRUE(cells.front()->transform()->Find(LogCell::SelectChildName)->gameObject()->activeSelf());
    EXPECT_FALSE(cells[1]->transform()->Find(LogCell::SelectChildName)->gameObject()->activeSelf());
}

TEST_F(PanelTest, CopyBeforeAnySelectionCopiesNothing) {
    Ref<LogPanel> panel = OpenPanel();
    Debug::Log("x");
    // A known text in the clipboard shows whether the copy wrote anything, even an empty string.
    Clipboard::set_text("kept");
    panel->OnCopyClicked();
    EXPECT_EQ(Clipboard::text(), "kept");
}

TEST_F(PanelTest, RowsPastACutListShowEmptyAndACutRefreshesEveryRow) {
    Ref<LogPanel> panel = OpenPanel();
    for (int i = 0; i < 30; ++i) Debug::Log("line " + std::to_string(i));
    // Another thread cut the list; its notice has not come yet.
    LogPanel::_allLogs().Clear();
    // Binds rows to 30 indexes that the emptied list no longer has. Each lookup fails, and the row
    // must go blank instead of keeping its old text.
    List(panel).SetDataCount(30, true);
    for (const Ref<LogCell>& cell : ShownCells(panel)) {
        EXPECT_FALSE(cell->hasLog());
        EXPECT_EQ(cell->shownText(), "");
    }
    // Brings the view's count back in line with the empty list before the second half starts.
    panel->OnClearClicked();

    // A cut while the whole list shows: each row shows its new entry.
    for (int i = 0; i < 10999; ++i) Debug::Log("entry " + std::to_string(i));
    List(panel).set_verticalNormalizedPosition(1.0f);
    EXPECT_EQ(ShownCells(panel).front()->log.logContent(), "entry 0");
    // The 11000th entry removes the oldest 1000. Row 0 keeps its index but now stands for "entry
    // 1000", so rows already on screen must be filled again.
    Debug::Log("entry 10999");
    EXPECT_EQ(List(panel).dataCount(), 10000);
    EXPECT_EQ(ShownCells(panel).front()->log.logContent(), "entry 1000");
}

TEST_F(PanelTest, ClearEmptiesTheCaptureAndTheView) {
    Ref<LogPanel> panel = OpenPanel();
    Debug::Log("x");
    panel->OnClearClicked();
    EXPECT_EQ(LogPanel::_allLogs().Count(), 0u);
    EXPECT_EQ(List(panel).dataCount(), 0);
    EXPECT_TRUE(ShownCells(panel).empty());
}

// A font holder as the content's font template is: a RefConf with a font.
class FontContext final : public AssetLoadContext {
public:
    explicit FontContext(Ref<Font> font) : m_Font(std::move(font)) {}
    const std::string& bundleName() const override { return m_Name; }
    const std::string& sourceName() const override { return m_Name; }
    // Gives the same font for every name and type, so asset 0 in the prefab's JSON resolves to it.
    Ref<Object> Resolve(std::string_view, const AssetType&) const override { return m_Font; }

private:
    Ref<Font> m_Font;
    std::string m_Name = "fonts";
};

TEST_F(PanelTest, AFontAskedForBeforeThePanelIsSetWhenItIsFirstShown) {
    // Goes before the prefab is read, because its JSON names the LuaFramework.RefConf component.
    LuaFramework::RegisterConfSerialization();
    Ref<Font> font = Font::CreateBoxFont();
    FontContext context(font);
    loader->assets[LogPanel::FontPrefabPath] = Prefab::FromJson(
        R"({"kilnPrefab": 1, "assets": [{"name": "Assets/Fonts/f.ttf", "type": "Font"}],
            "objects": [{"id": 1, "name": "content_zh", "components": [
              {"id": 2, "type": "LuaFramework.RefConf", "fields": {"font": {"asset": 0}}}]}]})",
        "content_zh", &context);
    // Without a panel this only raises the flag and requests nothing. The first show then makes
    // the one request and clears the flag.
    LogPanel::ChangeFont();
    EXPECT_TRUE(LogPanel::_isCanChangeFonts());
    EXPECT_TRUE(loader->requests.empty());
    Ref<LogPanel> panel = OpenPanel();
    EXPECT_FALSE(LogPanel::_isCanChangeFonts());
    ASSERT_EQ(loader->requests.size(), 1u);
    EXPECT_EQ(loader->requests[0].level, Assets::AssetCacheLevel::Resident);
    // Inactive labels too (the detail view is hidden).
    for (const Ref<UI::Text>& text : panel->gameObject()->GetComponentsInChildren<UI::Text>(true))
        EXPECT_EQ(text->font(), font) << text->gameObject()->name();
    // Taking the font must not leave an instance of its template in the scene.
    EXPECT_FALSE(SceneObject::Find("content_zh(Clone)"));
}

TEST_F(PanelTest, AFontArrivingAfterThePanelIsGoneChangesNothing) {
    Ref<LogPanel> panel = OpenPanel();
    loader->holdRequests = true;
    LogPanel::ChangeFont();
    ASSERT_EQ(loader->requests.size(), 1u);
    // Destroyed while the request is still held, so the answer arrives with no panel left to take
    // it. It carries an empty asset as well.
    Object::DestroyImmediate(panel->gameObject());
    loader->Answer(0, Ref<Object>());
    EXPECT_FALSE(LogPanel::_instance());
}

TEST_F(PanelTest, TheDetailMaskHidesTheDetail) {
    Ref<LogPanel> panel = OpenPanel();
    Debug::Log(std::string(16000, 'z'));
    ASSERT_TRUE(panel->SelectShownLog(0));
    // The message and the line break after it make 16001 units, so the cap of 16000 drops the
    // break and adds the ellipsis.
    EXPECT_EQ(panel->_txtDetail->text(), std::string(16000, 'z') + "...");
    panel->_btnDetailMask->OnPointerClick();
    EXPECT_FALSE(panel->_logDetailGo->activeSelf());
}

} // namespace
} // namespace DiagnosticsTests
