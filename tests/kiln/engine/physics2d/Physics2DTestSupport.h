/*
 * Builds physics scenes from named objects and records the contacts they report. Each shape helper
 * goes through Place, which poses a new object before the collider is added, and Body and Listen
 * then reach that same object through the component they are given. Recorders from one fixture
 * share its log, so entries from several objects stand in the order their hooks ran.
 */
#pragma once
// Scene helpers of the 2D physics tests: shapes placed in one call and a
// behaviour that writes the contact hooks it gets into a shared log.

#include "../EngineTestSupport.h"
#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/physics2d/Collision2D.h"
#include "kiln/engine/physics2d/Physics2D.h"
#include "kiln/engine/physics2d/Rigidbody2D.h"

#include <functional>
#include <string>

namespace KilnTests {

class ContactRecorder : public MonoBehaviour {
public:
    using Action = std::function<void(ContactRecorder&)>;
    ContactRecorder(HookLog* log, std::string label) : m_Log(log), m_Label(std::move(label)) {}

    // onEnter runs inside Note, before last is assigned, so an action that reads last still sees
    // the previous collision.
    void OnCollisionEnter2D(const Collision2D& c) override { Note("CollisionEnter", c.collider, onEnter); last = c; }
    void OnCollisionStay2D(const Collision2D& c) override { Note("CollisionStay", c.collider, {}); }
    void OnCollisionExit2D(const Collision2D& c) override { Note("CollisionExit", c.collider, {}); }
    void OnTriggerEnter2D(const Ref<Collider2D>& other) override { Note("TriggerEnter", other, onEnter); }
    void OnTriggerStay2D(const Ref<Collider2D>& other) override { Note("TriggerStay", other, {}); }
    void OnTriggerExit2D(const Ref<Collider2D>& other) override { Note("TriggerExit", other, {}); }

    Action onEnter;
    Collision2D last;

private:
    // The entry is added before the action runs, so hooks set off by the action are listed after
    // it. A recorder labelled A that meets Floor writes A.CollisionEnter(Floor). A null collider
    // is written as null, and an empty action is skipped because calling an empty std::function
    // throws.
    void Note(const char* hook, const Ref<Collider2D>& other, const Action& action) {
        m_Log->Add(m_Label + "." + hook + "(" + (other ? other->name() : std::string("null")) + ")");
        if (action) action(*this);
    }
    // Borrowed from the fixture, so the log must outlive the recorder.
    HookLog* m_Log;
    std::string m_Label;
};

class Physics2DTest : public EngineTest {
public: // scene builders shared with the helpers of the suites
    // The angle is in degrees about the z axis, and objects are put at z 0.
    Ref<SceneObject> Place(const std::string& name, Vector2 at, float angle = 0.0f, Vector3 scale = Vector3::one()) {
        Ref<SceneObject> object = Make(name);
        object->transform()->set_position(Vector3(at.x, at.y, 0.0f));
        object->transform()->set_localEulerAngles(Vector3(0.0f, 0.0f, angle));
        object->transform()->set_localScale(scale);
        return object;
    }
    Ref<BoxCollider2D> Box(const std::string& name, Vector2 at, Vector2 size, float angle = 0.0f) {
        auto box = Place(name, at, angle)->AddComponent<BoxCollider2D>();
        box->set_size(size);
        return box;
    }
    Ref<CircleCollider2D> Circle(const std::string& name, Vector2 at, float radius) {
        auto circle = Place(name, at)->AddComponent<CircleCollider2D>();
        circle->set_radius(radius);
        return circle;
    }
    Ref<Rigidbody2D> Body(const Ref<Collider2D>& collider, Vector2 velocity = {}) {
        auto body = collider->gameObject()->AddComponent<Rigidbody2D>();
        body->set_velocity(velocity);
        return body;
    }
    Ref<ContactRecorder> Listen(const Ref<Component>& on, const std::string& label) {
        return on->gameObject()->AddComponent<ContactRecorder>(&log, label);
    }
};

} // namespace KilnTests
