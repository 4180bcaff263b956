#pragma once
// Shared helpers of the relay tests: the event test (event system, overlay
// canvas, scripted pointer), cameras, and recorders of the relays' events.

#include "kiln/engine/eventsystems/EventTestSupport.h"

#include "kiln/engine/render/Camera.h"
#include "kiln/engine/events/KilnEvent.h"

#include <string>
#include <vector>

namespace RelayTests {

using namespace KilnEngine;
using namespace KilnEngine::EventSystems;

class RelayTest : public KilnTests::EventTest {
protected:
    // A camera at `position` looking along +z; the main one when tagged.
    Ref<Camera> MakeCamera(const std::string& name, Vector3 position, bool orthographic, bool main = true) {
        Ref<SceneObject> eye = Make(name);
        if (main) eye->set_tag(Camera::MainCameraTag);
        eye->transform()->set_position(position);
        Ref<Camera> camera = eye->AddComponent<Camera>();
        camera->set_orthographic(orthographic);
        return camera;
    }
    // Appends "<label>(x,y)" (whole numbers) for each raise.
    template <class E>
    void Listen(E& event, const std::string& label) {
        event.AddListener(typename E::Listener([this, label](float x, float y, auto... rest) {
            (void)sizeof...(rest);
            log.Add(label + "(" + std::to_string(static_cast<int>(std::lround(x))) + "," +
                    std::to_string(static_cast<int>(std::lround(y))) + ")");
        }));
    }
    void ListenPlain(Events::KilnEvent<>& event, const std::string& label) {
        event.AddListener(Events::KilnEvent<>::Listener([this, label] { log.Add(label); }));
    }
};

} // namespace RelayTests
