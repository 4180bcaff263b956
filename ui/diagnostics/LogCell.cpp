/*
 * Draws one captured message as a list row and reports clicks on it. The setters and Awake go
 * through Bind, which looks up the row's parts on the first call; a part that is not there is
 * simply skipped afterwards. The row keeps its own copy of the entry, so trimming the capture list
 * does not change what it shows.
 */
#include "ui/diagnostics/LogCell.h"

#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/ui/Button.h"
#include "kiln/engine/ui/Image.h"
#include "kiln/engine/ui/Text.h"

namespace KilnEngine {

void LogCell::Awake() { Bind(); }

// Bound on first need too: a row added to an inactive object has not woken yet.
void LogCell::Bind() {
    if (m_Bound) return;
    // Set before the lookups, so they run once and the click listener is added once; a child added
    // later is not picked up.
    m_Bound = true;
    _btn = GetComponent<UI::Button>();
    _imgBg = GetComponent<UI::Image>();
    if (Ref<Transform> text = transform()->Find(TextChildName)) _txtContent = text->GetComponent<UI::Text>();
    if (Ref<Transform> select = transform()->Find(SelectChildName)) _selectGo = select->gameObject();
    if (SceneObject* marker = _selectGo.TryGet()) marker->SetActive(false);
    if (UI::Button* button = _btn.TryGet()) {
        // By handle: a click after the row is gone does nothing.
        Ref<LogCell> self(this);
        button->onClick().AddListener(System::Action<>([self] {
            if (self) self->OnClicked();
        }));
    }
}

Color LogCell::ColorOf(LogType type) {
    switch (type) {
    case LogType::Error:
    case LogType::Assert:
    case LogType::Exception:
        return kErrorColor;
    case LogType::Warning:
        return kWarningColor;
    // Leaves the switch for the shared return, which also serves a value outside the cases.
    case LogType::Log:
        break;
    }
    return kLogColor;
}

void LogCell::SetLog(const LogInfo& info) {
    Bind();
    log = info;
    m_HasLog = true;
    if (UI::Text* text = _txtContent.TryGet()) text->set_text(log.simpleLog());
    if (UI::Image* bg = _imgBg.TryGet()) bg->set_color(ColorOf(log.type));
}

void LogCell::SetEmpty() {
    Bind();
    log = LogInfo{};
    // The blank entry's sequence 0 is also a number a real entry can get, so this flag tells the
    // two apart.
    m_HasLog = false;
    if (UI::Text* text = _txtContent.TryGet()) text->set_text("");
    if (UI::Image* bg = _imgBg.TryGet()) bg->set_color(kLogColor);
    SetSelect(false);
}

void LogCell::SetSelect(bool selected) {
    Bind();
    if (SceneObject* marker = _selectGo.TryGet(); marker && marker->activeSelf() != selected) marker->SetActive(selected);
}

std::string LogCell::shownText() const {
    const UI::Text* text = _txtContent.TryGet();
    return text ? text->text() : std::string();
}

void LogCell::OnClicked() {
    if (!m_HasLog || !OnLogClickedCallback) return;
    OnLogClickedCallback(Ref<LogCell>(this));
}

} // namespace KilnEngine
