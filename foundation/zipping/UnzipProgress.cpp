/*
 * Turns byte counts into a fraction and a percent label and carries them to the widgets on the
 * main thread. Workers call Fraction and Post; the queued step calls Apply, which skips a widget
 * that is null or already cleared.
 */
#include "foundation/zipping/UnzipProgress.h"

#include "foundation/manager/DelegateManager.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/NumberFormat.h"

#include <algorithm>

namespace Zipping {

namespace {
constexpr double kPercent = 100.0;
constexpr const char* kPercentSign = "%";
} // namespace

// m_HasWidgets is computed from the members, since the parameters have been moved from by then; it
// relies on being declared after them.
UnzipProgress::UnzipProgress(KilnEngine::Ref<KilnEngine::UI::Slider> progressBar,
                             KilnEngine::Ref<KilnEngine::UI::Text> progressTxt, std::string percentFormat)
    : m_ProgressBar(std::move(progressBar)),
      m_ProgressText(std::move(progressTxt)),
      m_PercentFormat(std::move(percentFormat)),
      m_HasWidgets(m_ProgressBar != nullptr || m_ProgressText != nullptr) {}

double UnzipProgress::Fraction(int64_t done, int64_t total) {
    if (total < 1) return 0.0;
    return std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
}

// With the default format, 0.4567 becomes "45.7%".
std::string UnzipProgress::PercentText(double fraction, const std::string& percentFormat) {
    const double percent = fraction * kPercent;
    try {
        return System::FormatNumber(percent, percentFormat) + kPercentSign;
    } catch (const System::FormatException&) {
        // A bad format must not stop the main-thread queue's drain.
        return System::FormatNumber(percent, DefaultPercentFormat) + kPercentSign;
    }
}

void UnzipProgress::Post(const std::shared_ptr<UnzipProgress>& progress, double fraction) {
    if (!progress || !progress->HasWidgets()) return;
    DelegateManager::Add([progress, fraction] { progress->Apply(fraction); });
}

void UnzipProgress::Apply(double fraction) {
    if (m_ProgressBar) m_ProgressBar->set_value(static_cast<float>(fraction));
    if (m_ProgressText) m_ProgressText->set_text(PercentText(fraction, m_PercentFormat));
}

// m_HasWidgets stays as it was, so an update may still be queued or arrive afterwards; Apply then
// finds both widgets null and does nothing.
void UnzipProgress::Clear() {
    m_ProgressBar = nullptr;
    m_ProgressText = nullptr;
}

} // namespace Zipping
