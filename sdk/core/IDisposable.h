#pragma once
// The SDK's own handle of a running operation; unrelated to any disposal
// interface of the base library. An awaitable may hand one to
// IAwaiter::OnSubscribe so the awaiter could cancel the operation. Only the
// native side supplies one; the awaiters and chains of the SDK core ignore it.

namespace Brenn::Base::Api {

class IDisposable {
public:
    virtual ~IDisposable() = default;

    virtual void Cancel() = 0;
    virtual bool IsCanceled() = 0;
};

} // namespace Brenn::Base::Api
