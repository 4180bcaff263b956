#pragma once
// The progress bar and text label one background extraction updates. The
// widgets are engine objects, so they are touched only on the main thread:
// workers call Post, which hands the update to DelegateManager. Whether a
// widget is set is fixed when the extraction starts, so workers may ask.

#include "kiln/engine/Ref.h"
#include "kiln/engine/ui/Slider.h"
#include "kiln/engine/ui/Text.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zipping {

class UnzipProgress {
public:
    static constexpr const char* DefaultPercentFormat = "0.0";

    // Main thread. Either widget may be null.
    UnzipProgress(KilnEngine::Ref<KilnEngine::UI::Slider> progressBar, KilnEngine::Ref<KilnEngine::UI::Text> progressTxt,
                  std::string percentFormat);

    // Any thread.
    bool HasWidgets() const { return m_HasWidgets; }

    // done / total, at most 1; 0 when total is below 1.
    static double Fraction(int64_t done, int64_t total);
    // The fraction times 100 in `percentFormat` (a .NET number format)
    // followed by "%"; a format that can't be used falls back to the default.
    static std::string PercentText(double fraction, const std::string& percentFormat);

    // Any thread: queues one update with the fraction when a widget is set.
    static void Post(const std::shared_ptr<UnzipProgress>& progress, double fraction);

    // Main thread: the bar takes the fraction, the label the percent text.
    void Apply(double fraction);
    // Main thread: forgets both widgets (the extraction has finished).
    void Clear();

    KilnEngine::Ref<KilnEngine::UI::Slider> ProgressBar() const { return m_ProgressBar; }
    KilnEngine::Ref<KilnEngine::UI::Text> ProgressText() const { return m_ProgressText; }

private:
    KilnEngine::Ref<KilnEngine::UI::Slider> m_ProgressBar;
    KilnEngine::Ref<KilnEngine::UI::Text> m_ProgressText;
    std::string m_PercentFormat;
    const bool m_HasWidgets;
};

} // namespace Zipping
