#pragma once
// A part a context makes: it installs itself into the context and returns
// what it does once every part is installed.

#include <functional>
#include <memory>

namespace Wendal::Cross::Api {

class ICrossContext;

class IAttachCrossContext {
public:
    virtual ~IAttachCrossContext() = default;

    virtual std::function<void()> OnProvide(const std::shared_ptr<ICrossContext>& context) = 0;
};

} // namespace Wendal::Cross::Api
