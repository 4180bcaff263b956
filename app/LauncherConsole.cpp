/*
 * Mirrors the launcher screen as text. Each late update samples the launcher's widgets into a
 * LauncherLine and writes it only when it differs from the last one: a terminal gets a single line
 * redrawn in place, other output a new line for each change of text. State changes and alerts are
 * printed as whole lines in between. m_Last, m_Printed and m_LineOpen tie the two kinds of output
 * together: what was sampled last, whether that still stands, and whether the cursor is on an
 * unfinished line.
 */
#include "app/LauncherConsole.h"

#include "startup/launch/AlertPanel.h"
#include "startup/launch/UpdateUI.h"

#include "foundation/manager/SaveManager.h"

#include "kiln/engine/Object.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string_view>
#include <tuple>

namespace App {

namespace {
constexpr char kBarDone = '#';
constexpr char kBarLeft = '.';
constexpr const char* kSeparator = "  ";
// Carriage return, then erase to the end of the line.
constexpr const char* kRedraw = "\r\x1b[K";

bool ActiveInHierarchy(const KilnEngine::Ref<KilnEngine::SceneObject>& go) { return go && go->activeInHierarchy(); }

constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = 1024 * 1024;
constexpr size_t kListFields = 4;

// path -> (version, md5, size) of a list's lines.
std::map<std::string, std::tuple<std::string, std::string, int64_t>> ParseList(std::string_view text) {
    // "12;ui/a.bin;ab12;2048" becomes ui/a.bin -> (12, ab12, 2048). A path listed twice keeps its
    // later line.
    std::map<std::string, std::tuple<std::string, std::string, int64_t>> entries;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view fields[kListFields];
        size_t count = 0;
        size_t from = 0;
        while (count < kListFields) {
            const size_t semicolon = line.find(';', from);
            fields[count++] = line.substr(from, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - from);
            if (semicolon == std::string_view::npos) break;
            from = semicolon + 1;
        }
        // A line with too few fields or no path is skipped, and the rest of the list is still
        // read.
        if (count < kListFields || fields[1].empty()) continue;
        // A further field would follow the size after another ';'.
        std::string_view sizeText = fields[3].substr(0, fields[3].find(';'));
        // Stays 0 when the text is no number, so the file still counts but adds no bytes.
        int64_t size = 0;
        std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
        entries[std::string(fields[1])] = {std::string(fields[0]), std::string(fields[2]), size};
    }
    return entries;
}

// Units of 1024 with one decimal: 1536 gives "1.5 KB", while 1023 stays "1023 B".
std::string HumanBytes(int64_t bytes) {
    char text[32];
    if (bytes >= kMiB) std::snprintf(text, sizeof(text), "%.1f MB", static_cast<double>(bytes) / kMiB);
    else if (bytes >= kKiB) std::snprintf(text, sizeof(text), "%.1f KB", static_cast<double>(bytes) / kKiB);
    else std::snprintf(text, sizeof(text), "%lld B", static_cast<long long>(bytes));
    return text;
}
} // namespace

// Counts the entries of the new list that are missing from the old one or differ in version, md5
// or size. Files count whole: one that grew from 100 to 120 adds 120 bytes. Paths found only in
// the old list are not counted.
HotUpdateTally HotUpdateTally::Between(const std::string& oldList, const std::string& newList) {
    const auto before = ParseList(oldList);
    HotUpdateTally tally;
    for (const auto& [path, entry] : ParseList(newList)) {
        const auto it = before.find(path);
        if (it != before.end() && it->second == entry) continue;
        ++tally.files;
        tally.bytes += std::max<int64_t>(std::get<2>(entry), 0);
    }
    return tally;
}

std::string HotUpdateTally::Describe() const {
    return std::to_string(files) + (files == 1 ? " file, " : " files, ") + std::to_string(bytes) + " bytes (" +
           HumanBytes(bytes) + ")";
}

std::string LauncherLine::Render(bool animated) const {
    std::string line;
    if (barActive) {
        // Held to 0..1, with a non-finite value taken as 0; otherwise the number of unfilled cells
        // could go negative and turn huge in the cast to size_t.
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

// Leaves out the progress value and the ellipsis, which can change from frame to frame and would
// fill a log with nearly equal lines.
bool LauncherLine::SameText(const LauncherLine& other) const {
    return barActive == other.barActive && progressText == other.progressText && tipsActive == other.tipsActive &&
           tips == other.tips;
}

LauncherConsole::LauncherConsole(std::ostream* out, bool terminal) : m_Out(out), m_Terminal(terminal) {}

// Looks the launcher up once, so it must exist by now; without it nothing is reported. The handler
// is kept as a member so that OnDestroy can remove the same one.
void LauncherConsole::Awake() {
    m_Launcher = KilnEngine::Object::FindObjectOfType<UpdateUI>();
    if (!m_Launcher) return;
    m_StateHandler = System::Action<const std::string&>(
        [this](const std::string& state) { OnStateEntered(state); });
    m_Launcher->OnLaunchStateEntered.Add(m_StateHandler);
}

// Hidden widgets leave their fields at the defaults, so the line holds what the screen shows.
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
    // Both calls may print whole lines, so they come before the live line is drawn, which then
    // lands below them.
    ReportAlert();
    CloseHiddenBar();
    const LauncherLine line = Read(m_Launcher);
    if (m_Terminal) {
        const std::string text = line.Render(true);
        // Compares the drawn text, not the values: progress too small to fill another cell writes
        // nothing.
        if (m_Printed && text == m_Last.Render(true)) return;
        // Nothing to show and nothing shown: the terminal stays as it is.
        if (!text.empty() || m_LineOpen) *m_Out << kRedraw << text << std::flush;
        // An open line has no newline yet, so later output has to erase or end it first.
        m_LineOpen = !text.empty();
    } else {
        if (m_Printed && line.SameText(m_Last)) return;
        const std::string text = line.Render(false);
        if (!text.empty()) *m_Out << text << '\n' << std::flush;
    }
    // Stored even when nothing was printed, so a text that comes back after being hidden is
    // printed again.
    m_Last = line;
    m_Printed = true;
}

// Prints the bar's final text when the bar was hidden before a frame could sample it. Both the
// frame update and a state change call this, and whichever comes first prints.
void LauncherConsole::CloseHiddenBar() {
    if (!m_Last.barActive || !m_Launcher || Read(m_Launcher).barActive) return;
    const UpdateUIReferences& refs = m_Launcher->References();
    LauncherLine left = m_Last;
    // Taken straight from the widget, since Read skips hidden ones.
    left.progressText = refs.ProgressTxt ? refs.ProgressTxt->text() : std::string();
    if (left.progressText == m_Last.progressText) return;
    // Set and hidden within one frame (a batch that ends between two of
    // them): the line shows where the bar was left, not its last sample.
    left.shownProgress = m_Launcher->ProgressTarget();
    PrintLine(left.Render(false));
    // Now holds the final text, so a second call before the next sample finds no difference and
    // prints nothing.
    m_Last = left;
}

void LauncherConsole::OnStateEntered(const std::string& state) {
    if (m_Out == nullptr) return;
    // A state that hid the bar on its way out: the bar's end goes above the new state.
    CloseHiddenBar();
    PrintLine(kStatePrefix + state);
    // Filled on entering the update state, so this runs at the next state entered, whichever that
    // is, and then clears itself.
    if (m_ListBeforeUpdate) {
        // Past the download: the saved list now says what came in.
        const HotUpdateTally tally =
            HotUpdateTally::Between(*m_ListBeforeUpdate, Manager::SaveManager::Instance()->HotInfoSaved());
        PrintLine(std::string(kHotUpdatePrefix) + "downloaded " + tally.Describe());
        m_ListBeforeUpdate.reset();
    }
    if (state == kUpdateHotFilesState) {
        // The list as it stands before the download, kept for the comparison above.
        m_ListBeforeUpdate = Manager::SaveManager::Instance()->HotInfoSaved();
    } else if (state == kGotoLuaState && m_PreviousState == kCheckHotUpdateState) {
        // Going straight from the check to Lua means the update state was skipped.
        PrintLine(std::string(kHotUpdatePrefix) + "nothing to download, the content is current");
    }
    m_PreviousState = state;
}

void LauncherConsole::ReportAlert() {
    const KilnEngine::Ref<AlertPanel> alert = KilnEngine::Object::FindObjectOfType<AlertPanel>();
    if (!alert) {
        // Forgotten once no panel is found, so an alert with the same text is reported again when
        // it next opens.
        m_Alert = {};
        m_AlertText.clear();
        return;
    }
    std::string text;
    if (const auto title = alert->title()) text += title->text();
    if (const auto content = alert->content()) text += (text.empty() ? "" : ": ") + content->text();
    // This runs frame after frame; only another panel or a changed text gets past here.
    if (alert == m_Alert && text == m_AlertText) return;
    m_Alert = alert;
    m_AlertText = text;
    PrintLine(kAlertPrefix + text);
}

// Callers must have checked m_Out. On a terminal the open line is erased and this text takes its
// place.
void LauncherConsole::PrintLine(const std::string& text) {
    if (m_Terminal && m_LineOpen) *m_Out << kRedraw;
    *m_Out << text << '\n' << std::flush;
    m_LineOpen = false;
    // The bar goes below the line again at the next frame.
    if (m_Terminal) m_Printed = false;
}

// Ends the live line so that later output starts on a fresh one. Clearing the flag makes a
// repeated call do nothing.
void LauncherConsole::EndLine() {
    if (m_Out != nullptr && m_LineOpen) *m_Out << '\n' << std::flush;
    m_LineOpen = false;
}

void LauncherConsole::OnDestroy() {
    // The handler captures this object, so it must be removed before the object goes; the launcher
    // may be gone already.
    if (m_Launcher) m_Launcher->OnLaunchStateEntered.Remove(m_StateHandler);
    EndLine();
}

} // namespace App
