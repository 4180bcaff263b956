#pragma once
// The launcher's open alert boxes as the flow tests look for them: all of
// them, the only one, or the one showing a UI text, and what they show.

#include "foundation/config/BootDbc.h"
#include "startup/launch/AlertPanel.h"

#include "kiln/engine/Object.h"

#include <string>
#include <vector>

namespace LaunchTests {

inline std::vector<KilnEngine::Ref<AlertPanel>> Alerts() {
    return KilnEngine::Object::FindObjectsOfType<AlertPanel>();
}
// The one open alert, or null.
inline KilnEngine::Ref<AlertPanel> OpenAlert() {
    std::vector<KilnEngine::Ref<AlertPanel>> alerts = Alerts();
    return alerts.size() == 1 ? alerts.front() : nullptr;
}
inline std::string AlertText(const KilnEngine::Ref<AlertPanel>& alert) {
    return alert && alert->content() ? alert->content()->text() : std::string();
}
inline std::string ButtonText(const KilnEngine::Ref<AlertPanel>& alert) {
    return alert && alert->positiveBtnName() ? alert->positiveBtnName()->text() : std::string();
}
// An open alert whose message is the UI text of `key`, or null.
inline KilnEngine::Ref<AlertPanel> FindAlert(const char* key) {
    for (const KilnEngine::Ref<AlertPanel>& alert : Alerts()) {
        if (AlertText(alert) == BootDbc::GetUILang(key)) return alert;
    }
    return nullptr;
}

} // namespace LaunchTests
