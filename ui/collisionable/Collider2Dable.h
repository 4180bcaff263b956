#pragma once
// UC.Collisionable.Collider2Dable: hands its object's 2D contacts to up to
// six Lua functions: collisions with the collision record, triggers with
// the other collider; one argument each, results ignored, a function not
// set skipped. Scripts may call the six contact handlers themselves with a
// record of their kind. A failing Lua function is logged; the step goes on.
// Destruction releases the functions in the order collision enter, exit,
// stay, trigger enter, stay, exit.

#include "kiln/engine/MonoBehaviour.h"
#include "kiln/engine/Ref.h"

#include <memory>

namespace KilnEngine {
class Collider2D;
class Collision2D;
}

namespace LuaInterface {
class LuaFunction;
}

namespace UC::Collisionable {

class Collider2Dable : public KilnEngine::MonoBehaviour {
public:
    using Function = std::shared_ptr<LuaInterface::LuaFunction>;
    static constexpr const char* TypeName = "UC.Collisionable.Collider2Dable";

    Function OnCollisionEnter;
    Function OnCollisionExit;
    Function OnCollisionStay;
    Function OnTriggerEnter;
    Function OnTriggerStay;
    Function OnTriggerExit;

    void OnCollisionEnter2D(const KilnEngine::Collision2D& collision) override;
    void OnCollisionStay2D(const KilnEngine::Collision2D& collision) override;
    void OnCollisionExit2D(const KilnEngine::Collision2D& collision) override;
    void OnTriggerEnter2D(const KilnEngine::Ref<KilnEngine::Collider2D>& other) override;
    void OnTriggerStay2D(const KilnEngine::Ref<KilnEngine::Collider2D>& other) override;
    void OnTriggerExit2D(const KilnEngine::Ref<KilnEngine::Collider2D>& other) override;
    // The forms scripts call: the record as scripts hold it.
    void CollisionEnter(const std::shared_ptr<KilnEngine::Collision2D>& collision);
    void CollisionStay(const std::shared_ptr<KilnEngine::Collision2D>& collision);
    void CollisionExit(const std::shared_ptr<KilnEngine::Collision2D>& collision);
    void OnDestroy() override;
};

} // namespace UC::Collisionable
