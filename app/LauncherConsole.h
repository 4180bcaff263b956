#pragma once
// The launcher's screen on a terminal, for the headless client: each frame
// the progress bar (when shown), its text and the tips line become one line,
// and each launcher state is printed as it is entered.
//
// On a terminal the line is redrawn in place ("\r", then erase to the end of
// the line) and the ellipsis animates; otherwise (a pipe, a file, a test
// stream) a plain line is written only when the bar's text or the tips
// change, so the output stays short and stable.
//
// A bar that is set and hidden within one frame (a download batch that ends
// between two frames) gets a last line with what it was left at, so a batch
// done before the console saw it move reads as done, not at 0.0%.
//
// Besides the bar it reports what the launcher would otherwise show only on
// its screen: an alert box as it opens ("alert: title: message"), and the
// hot update's outcome once the launcher moves past it: the files and bytes
// it downloaded (the entries of the saved list that changed across
// UpdateHotFilesState), or that none were needed.

#include "kiln/base/Delegate.h"
#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

class AlertPanel;
class UpdateUI;

namespace App {

// What the line shows, read from the launcher's widgets.
struct LauncherLine {
    bool barActive = false;
    float shownProgress = 0.0f;  // the bar's eased value, 0..1
    std::string progressText;    // the text under the bar
    bool tipsActive = false;
    std::string tips;
    std::string ellipsis;        // the animated dots as they stand

    // "[#####.....] 45.6% tips..." without the parts that are hidden; with
    // `animated` false the ellipsis is left out.
    std::string Render(bool animated) const;
    // Whether a plain (not animated) line would differ.
    bool SameText(const LauncherLine& other) const;
};

// What a hot update brought: the entries of the new list that the old one
// lacked or held with another version, MD5 or size ("version;path;md5;size"
// lines; CR, blank and short lines ignored).
struct HotUpdateTally {
    int64_t files = 0;
    int64_t bytes = 0;

    static HotUpdateTally Between(const std::string& oldList, const std::string& newList);
    // "3 files, 46301 bytes (45.2 KB)"
    std::string Describe() const;
};

class LauncherConsole : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "App.LauncherConsole";
    static constexpr int kBarWidth = 24;
    static constexpr const char* kStatePrefix = "launch: ";
    static constexpr const char* kAlertPrefix = "alert: ";
    static constexpr const char* kHotUpdatePrefix = "hot update: ";
    static constexpr const char* kCheckHotUpdateState = "Launch.CheckHotUpdateState";
    static constexpr const char* kUpdateHotFilesState = "Launch.UpdateHotFilesState";
    static constexpr const char* kGotoLuaState = "Launch.GotoLuaState";

    // `out` must outlive the component.
    LauncherConsole(std::ostream* out, bool terminal);

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // The line as the launcher's widgets stand now (nothing without a launcher).
    static LauncherLine Read(const KilnEngine::Ref<UpdateUI>& launcher);

private:
    void OnStateEntered(const std::string& state);
    void ReportAlert();
    // The bar went away since the last frame: a line of its own for what it
    // was left at, unless that is what was shown last.
    void CloseHiddenBar();
    // A whole line of its own, above the bar.
    void PrintLine(const std::string& text);
    void EndLine();

    std::ostream* m_Out;
    bool m_Terminal;
    KilnEngine::Ref<UpdateUI> m_Launcher;
    System::Action<const std::string&> m_StateHandler;
    LauncherLine m_Last;
    bool m_Printed = false;
    bool m_LineOpen = false;
    std::string m_PreviousState;
    std::optional<std::string> m_ListBeforeUpdate; // set while UpdateHotFilesState runs
    KilnEngine::Ref<AlertPanel> m_Alert;           // the alert last reported
    std::string m_AlertText;
};

} // namespace App
