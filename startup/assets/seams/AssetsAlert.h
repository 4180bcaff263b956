#pragma once
// What the bundle loader needs of the launcher's alert box: a message box
// with a title, a message and one or two buttons, each running its action
// when pressed. The default is UpdateHelper.ShowAlert (the built-in
// "BuiltinMsgBox"); tests install a recorder.

#include "kiln/base/Delegate.h"

#include <memory>
#include <optional>
#include <string>

namespace Assets::Seams {

class IAssetsAlert {
public:
    virtual ~IAssetsAlert() = default;
    // A null negativeBtnName shows a single button.
    virtual void ShowAlert(const std::string& title, const std::string& message, const std::string& positiveBtnName,
                           System::Action<> positiveCall, const std::optional<std::string>& negativeBtnName,
                           System::Action<> negativeCall, bool dontDestroySelf) = 0;
};

class AssetsAlert {
public:
    static void ShowAlert(const std::string& title, const std::string& message, const std::string& positiveBtnName,
                          System::Action<> positiveCall, const std::optional<std::string>& negativeBtnName,
                          System::Action<> negativeCall, bool dontDestroySelf);
    // Null goes back to the launcher's box.
    static void Set(std::shared_ptr<IAssetsAlert> alert);
    static void Reset();
};

} // namespace Assets::Seams
