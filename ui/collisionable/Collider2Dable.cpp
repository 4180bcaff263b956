/*
 * Passes one object's physics callbacks to script functions. Collision callbacks wrap a copy of
 * the record and go through the methods scripts can call too, while trigger callbacks go straight
 * to CallLua. CallLua does the checking and catching for both routes.
 */
#include "ui/collisionable/Collider2Dable.h"

#include "ui/multilang/LuaGlobals.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/physics2d/Collision2D.h"

#include "luart/LuaFunction.h"

#include <exception>

namespace UC::Collisionable {

using namespace KilnEngine;

namespace {

// A template because the argument is either a shared collision record or a Ref to a collider.
template <class A>
void CallLua(const Collider2Dable::Function& function, const A& argument) {
    if (!function || !function->IsAlive()) return;
    // Catching everything here keeps a script error from unwinding into the physics callback.
    try {
        function->Invoke(argument);
    } catch (...) {
        Debug::LogException(std::current_exception());
    }
}

} // namespace

// The physics step's record lives only for the call; scripts get a copy.
void Collider2Dable::OnCollisionEnter2D(const Collision2D& collision) {
    // Tested before the copy is made, so a contact without a function costs no allocation; CallLua
    // tests again because scripts can call CollisionEnter directly.
    if (OnCollisionEnter) CollisionEnter(std::make_shared<Collision2D>(collision));
}
void Collider2Dable::OnCollisionStay2D(const Collision2D& collision) {
    if (OnCollisionStay) CollisionStay(std::make_shared<Collision2D>(collision));
}
void Collider2Dable::OnCollisionExit2D(const Collision2D& collision) {
    if (OnCollisionExit) CollisionExit(std::make_shared<Collision2D>(collision));
}
void Collider2Dable::CollisionEnter(const std::shared_ptr<Collision2D>& collision) { CallLua(OnCollisionEnter, collision); }
void Collider2Dable::CollisionStay(const std::shared_ptr<Collision2D>& collision) { CallLua(OnCollisionStay, collision); }
void Collider2Dable::CollisionExit(const std::shared_ptr<Collision2D>& collision) { CallLua(OnCollisionExit, collision); }
void Collider2Dable::OnTriggerEnter2D(const Ref<Collider2D>& other) { CallLua(OnTriggerEnter, other); }
void Collider2Dable::OnTriggerStay2D(const Ref<Collider2D>& other) { CallLua(OnTriggerStay, other); }
void Collider2Dable::OnTriggerExit2D(const Ref<Collider2D>& other) { CallLua(OnTriggerExit, other); }

void Collider2Dable::OnDestroy() {
    // Loops over pointers so that the fields themselves, not copies of the shared_ptrs, are passed
    // on.
    for (Function* function :
         {&OnCollisionEnter, &OnCollisionExit, &OnCollisionStay, &OnTriggerEnter, &OnTriggerStay, &OnTriggerExit})
        UC::MultiLang::ReleaseLuaFunction(*function);
}

} // namespace UC::Collisionable
