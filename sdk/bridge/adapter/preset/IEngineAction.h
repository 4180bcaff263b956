#pragma once
// A program callback the native side holds: it calls it with "call".

namespace Brenn::Adapter::Preset {

template <class... T>
class IEngineAction {
public:
    virtual ~IEngineAction() = default;
    virtual void call(const T&... t) = 0;
};

} // namespace Brenn::Adapter::Preset
