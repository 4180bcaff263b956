/*
 * Fills in the descriptor of the async interface that takes no type argument, pairing its
 * operation table with a factory that builds the interface over an erased receiver.
 */
#include "sdk/bridge/types/AsyncTypes.h"

namespace Wendal::Cross::Api {

TypeDescriptor::Parts TypeTraits<std::shared_ptr<Brenn::Base::Api::IDisposable>>::Describe() {
    using Disposable = Brenn::Base::Api::IDisposable;
    TypeDescriptor::Parts parts;
    parts.Name = "Brenn.Base.Api.IDisposable";
    parts.TypeFlags = TypeDescriptor::Interface;
    parts.Methods = [] {
        return std::vector<MethodInfo>{MethodOf<&Disposable::Cancel>("Cancel"), MethodOf<&Disposable::IsCanceled>("IsCanceled")};
    };
    parts.NativeAliases = [] {
        return std::vector<std::pair<std::string, std::string>>{{"cancel", "Cancel"}, {"isCanceled", "IsCanceled"}};
    };
    // The box is typed as the interface, not as ErasedDisposable, so reading it back as
    // std::shared_ptr<IDisposable> matches exactly and needs no base cast.
    parts.Implement = [](std::shared_ptr<IErasedReceiver> receiver) {
        return Boxed::Of<std::shared_ptr<Disposable>>(std::make_shared<ErasedDisposable>(std::move(receiver)));
    };
    return parts;
}

} // namespace Wendal::Cross::Api
