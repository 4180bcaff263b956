#pragma once
// AnimationEvent and its receivers. A clip event names a method; when the
// animator's playback crosses the event's time, every component of the
// animator's object that registered a handler under that name gets the
// event. Components opt in by deriving from AnimationEventReceiver and
// registering their handlers (scripts register theirs from Lua through the
// binding). No receiver on the object: an error log, as engines report it.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace KilnEngine {

struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
};

class AnimationEventReceiver {
public:
    using Handler = std::function<void(const AnimationEvent&)>;
    virtual ~AnimationEventReceiver() = default;

    // A later registration under the same name replaces the earlier one.
    void RegisterAnimationEvent(std::string name, Handler handler) {
        m_Handlers[std::move(name)] = std::move(handler);
    }
    // False when nothing is registered under the event's name.
    bool ReceiveAnimationEvent(const AnimationEvent& event) const {
        const auto found = m_Handlers.find(event.functionName);
        if (found == m_Handlers.end() || !found->second) return false;
        found->second(event);
        return true;
    }

private:
    std::unordered_map<std::string, Handler> m_Handlers;
};

} // namespace KilnEngine
