/*
 * Routes the show request to the installed log panel view, or to one that does nothing.
 */
#include "startup/launch/seams/LogPanelView.h"

#include <utility>

namespace Launch::Seams {

namespace {

class NoLogPanel final : public ILogPanelView {
public:
    void ShowLogPanel() override {}
};

std::shared_ptr<ILogPanelView>& Installed() {
    static std::shared_ptr<ILogPanelView> s_View = std::make_shared<NoLogPanel>();
    return s_View;
}

} // namespace

void LogPanelView::ShowLogPanel() {
    // The local copy keeps the view alive if its own call replaces the installed one.
    std::shared_ptr<ILogPanelView> view = Installed();
    view->ShowLogPanel();
}

void LogPanelView::Set(std::shared_ptr<ILogPanelView> view) {
    Installed() = view ? std::move(view) : std::make_shared<NoLogPanel>();
}

void LogPanelView::Reset() { Set(nullptr); }

} // namespace Launch::Seams
