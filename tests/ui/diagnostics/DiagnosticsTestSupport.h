#pragma once
// Shared helpers of the debug panel and overlay tests: a clean panel,
// overlay and main-thread queue per test, the scene root "Panel" under a
// canvas, and the panel opened with capture on.

#include "ui/UIComponentTestSupport.h"

#include "ui/diagnostics/DebugInfoShower.h"
#include "ui/diagnostics/DiagnosticsServices.h"
#include "ui/diagnostics/LogCell.h"
#include "ui/diagnostics/LogListStandIn.h"
#include "ui/diagnostics/LogPanel.h"
#include "ui/diagnostics/LogPanelTemplate.h"
#include "ui/diagnostics/seams/LogListView.h"

#include "foundation/manager/DelegateManager.h"
#include "foundation/ui/SceneRoot.h"

#include "kiln/base/MainThread.h"
#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/InputField.h"
#include "kiln/engine/ui/Text.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace DiagnosticsTests {

using namespace KilnEngine;

class DiagnosticsTest : public UITests::UIComponentTest {
protected:
    DiagnosticsTest() {
        ResetStatics();
        DiagnosticsServices::RegisterComponents();
        Make("Manager")->AddComponent<DelegateManager>();
    }
    ~DiagnosticsTest() override { ResetStatics(); }

    static void ResetStatics() {
        DiagnosticsServices::ResetForTests();
        DelegateManager::ResetForTests();
        SceneRoot::ResetForTests();
        System::Threading::MainThread::ResetForTests();
    }

    // The canvas root "Panel" the panel and the overlay go under.
    Ref<SceneObject> MakePanelRoot() {
        Ref<SceneObject> canvas = Make("Canvas");
        canvas->AddComponent<Canvas>();
        return MakeRect(SceneRoot::CanvasRootName, canvas, {750, 1334});
    }

    // Capture on, the panel shown and laid out.
    Ref<LogPanel> OpenPanel() {
        MakePanelRoot();
        LogPanel::SetLogEnable(true);
        LogPanel::ShowLogPanel();
        frames.Step();
        return LogPanel::_instance();
    }

    static LogListStandIn& List(const Ref<LogPanel>& panel) {
        return *dynamic_cast<LogListStandIn*>(panel->listView());
    }

    // The cells of the active rows, top to bottom.
    static std::vector<Ref<LogCell>> ShownCells(const Ref<LogPanel>& panel) {
        std::vector<std::pair<float, Ref<LogCell>>> rows;
        for (const Ref<SceneObject>& row : List(panel).rows()) {
            if (!row || !row->activeSelf()) continue;
            if (Ref<LogCell> cell = row->GetComponent<LogCell>())
                rows.emplace_back(-row->GetComponent<RectTransform>()->anchoredPosition().y, cell);
        }
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Ref<LogCell>> cells;
        for (auto& row : rows) cells.push_back(row.second);
        return cells;
    }

    static void Search(const Ref<LogPanel>& panel, const std::string& text) {
        panel->SetSearchText(text);
        panel->OnSearchClicked();
    }
};

} // namespace DiagnosticsTests
