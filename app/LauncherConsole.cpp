#include "app/LauncherConsole.h"

#include "startup/launch/UpdateUI.h"

#include "kiln/engine/Object.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace App {

namespace {
constexpr char kBarDone = '#';
constexpr char kBarLeft = '.';
constexpr const char* kSeparator = "  ";
// Carriage return, then erase to the end of the line.
constexpr const char* kRedraw = "\r\x1b[K";

bool ActiveInHierarchy(const KilnEngine::Ref<KilnEngine::SceneObject>& go) { return go && go->activeInHierarchy(); }
} // namespace

std::string LauncherLine::Render(bool animated) const {
    std::string line;
    if (barActive) {
        const float share = std::clamp(std::isfinite(shownProgress) ? shownProgress : 0.0f, 0.0f, 1.0f);
        const int done = static_cast<int>(std::lround(share * LauncherConsole::kBarWidth));
        line += '[';
        line.append(static_cast<size_t>(done), kBarDone);
        line.append(static_cast<size_t>(LauncherConsole::kBarWidth - done), kBarLeft);
        line += "] ";
        line += progressText;
    }
    if (tipsActive && !tips.empty()) {
        if (!line.empty()) line += kSeparator;
        line += tips;
        if (animated) line += ellipsis;
    }
    return line;
}

bool LauncherLine::SameText(const LauncherLine& other) const {
    return barActive == other.barActive && progressText == other.progressText && tipsActive == other.tipsActive &&
           tips == other.tips;
}

LauncherConsole::LauncherConsole(std::ostream* out, bool terminal) : m_Out(out), m_Terminal(terminal) {}

void LauncherConsole::Awake() {
    m_Launcher = KilnEngine::Object::FindObjectOfType<UpdateUI>();
    if (!m_Launcher) return;
    m_StateHandler = System::Action<const std::string&>(
        [this](const std::string& state) { OnStateEntered(state); });
    m_Launcher->OnLaunchStateEntered.Add(m_StateHandler);
}

LauncherLine LauncherConsole::Read(const KilnEngine::Ref<UpdateUI>& launcher) {
    LauncherLine line;
    if (!launcher) return line;
    const UpdateUIReferences& refs = launcher->References();
    if (refs.ProgressBar && refs.ProgressBar->gameObject()->activeInHierarchy()) {
        line.barActive = true;
        line.shownProgress = refs.ProgressBar->normalizedValue();
        if (refs.ProgressTxt) line.progressText = refs.ProgressTxt->text();
    }
    if (ActiveInHierarchy(refs.TipsGo)) {
        line.tipsActive = true;
        if (refs.TipsTxt) line.tips = refs.TipsTxt->text();
        if (refs.EllipsisTxt && refs.EllipsisTxt->gameObject()->activeInHierarchy())
            line.ellipsis = refs.EllipsisTxt->text();
    }
    return line;
}

void LauncherConsole::LateUpdate() {
    if (m_Out == nullptr) return;
    if (!m_Launcher) {
        // The launcher is gone (the game took over): leave the line as it stands.
        EndLine();
        return;
    }
    const LauncherLine line = Read(m_Launcher);
    if (m_Terminal) {
        const std::string text = line.Render(true);
        if (m_Printed && text == m_Last.Render(true)) return;
        // Nothing to show and nothing shown: the terminal stays as it is.
        if (!text.empty() || m_LineOpen) *m_Out << kRedraw << text << std::flush;
        m_LineOpen = !text.empty();
    } else {
        if (m_Printed && line.SameText(m_Last)) return;
        const std::string text = line.Render(false);
        if (!text.empty()) *m_Out << text << '\n' << std::flush;
    }
    m_Last = line;
    m_Printed = true;
}

void LauncherConsole::OnStateEntered(const std::string& state) {
    if (m_Out == nullptr) return;
    if (m_Terminal && m_LineOpen) *m_Out << kRedraw;
    *m_Out << kStatePrefix << state << '\n' << std::flush;
    m_LineOpen = false;
    // The bar goes below the state line again at the next frame.
    if (m_Terminal) m_Printed = false;
}

void LauncherConsole::EndLine() {
    if (m_Out != nullptr && m_LineOpen) *m_Out << '\n' << std::flush;
    m_LineOpen = false;
}

void LauncherConsole::OnDestroy() {
    if (m_Launcher) m_Launcher->OnLaunchStateEntered.Remove(m_StateHandler);
    EndLine();
}

} // namespace App
