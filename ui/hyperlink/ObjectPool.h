#pragma once
// Hyperlink.ObjectPool<T>: objects made once and lent out again. Get takes
// a free one (or makes one), Release gives it back; the optional actions run
// on every get and release. Releasing the object that was released last
// logs "试图归还已经归还的对象。" and still takes it (only the top of the free
// stack is compared). Main thread only.

#include "kiln/engine/Debug.h"

#include <functional>
#include <memory>
#include <vector>

namespace Hyperlink {

template <class T>
class ObjectPool {
public:
    using Action = std::function<void(T&)>;
    static constexpr const char* kReleasedTwice = "试图归还已经归还的对象。";

    ObjectPool(Action getAction = {}, Action releaseAction = {})
        : _getAction(std::move(getAction)), _releaseAction(std::move(releaseAction)) {}

    std::shared_ptr<T> Get() {
        std::shared_ptr<T> element;
        if (_stack.empty()) {
            element = std::make_shared<T>();
            ++m_Count;
        } else {
            element = std::move(_stack.back());
            _stack.pop_back();
        }
        if (_getAction) _getAction(*element);
        return element;
    }

    void Release(std::shared_ptr<T> element) {
        if (!_stack.empty() && _stack.back() == element) KilnEngine::Debug::LogError(kReleasedTwice);
        if (_releaseAction) _releaseAction(*element);
        _stack.push_back(std::move(element));
    }

    int Count() const noexcept { return m_Count; }
    int UnusedCount() const noexcept { return static_cast<int>(_stack.size()); }
    int UsedCount() const noexcept { return m_Count - UnusedCount(); }

private:
    std::vector<std::shared_ptr<T>> _stack;
    Action _getAction;
    Action _releaseAction;
    int m_Count = 0;
};

} // namespace Hyperlink
