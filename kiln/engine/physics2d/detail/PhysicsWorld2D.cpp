/*
 * Runs the simulation step for the registered colliders and bodies and turns overlaps into enter,
 * stay and exit callbacks. A step moves the bodies, snapshots the usable colliders as proxies,
 * pairs the proxies into contacts, corrects velocities and positions, compares the contacts with
 * those of the last step and then calls the scripts. The stages hand data on through one shared
 * World, so their order matters: later ones read what earlier ones left there. Members join and
 * leave through Add and Remove, even from inside callbacks, and the open contacts of a leaving
 * member become exits for a later walk.
 */
#include "kiln/engine/physics2d/detail/PhysicsWorld2D.h"

#include "kiln/engine/PlayerLoop.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/Time.h"
#include "kiln/engine/Transform.h"
#include "kiln/engine/detail/Lifecycle.h"
#include "kiln/engine/physics2d/Collision2D.h"
#include "kiln/engine/physics2d/Physics2DEventRayQuery.h"
#include "kiln/engine/physics2d/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

namespace KilnEngine::detail {

namespace {

// Passes over the contact list. A push on one contact changes the velocities its neighbours see,
// so touching groups need several passes to settle.
constexpr int kVelocityIterations = 4;
constexpr float kLinearSlop = 0.005f;
// Share of the overlap beyond the slop that one step removes: an overlap of 0.105 leaves 0.1 after
// the slop, and 0.08 of that is pushed out.
constexpr float kPositionCorrection = 0.8f;

// One collider as the current step sees it. The pointers are raw, so a proxy must not be used once
// callbacks have run; BuildProxies makes the list anew for each step.
struct Proxy {
    Collider2D* collider;
    // Null for a collider without a body, which the solver treats as immovable.
    Rigidbody2D* body;
    int64_t id;
    int layer;
    bool trigger;
    Shape2D shape;
};

// A touching pair, kept until the Merge of the next step. Side a has the smaller instance id, so a
// pair has the same key whatever order the sweep finds it in. The side pointers are raw: once dead
// is set they must not be followed.
struct Contact {
    int64_t idA = 0, idB = 0;
    Collider2D* a = nullptr;
    Collider2D* b = nullptr;
    Rigidbody2D* bodyA = nullptr;
    Rigidbody2D* bodyB = nullptr;
    bool trigger = false;
    bool dead = false;     // a side left the world
    bool reported = false; // its enter was delivered
    // Its normal points from a to b.
    Manifold2D manifold;
    Vector2 relativeVelocity; // b's velocity minus a's, before the response
    // Sum over the solver passes, never below zero.
    float normalImpulse = 0.0f;
    float tangentImpulse = 0.0f;
};

enum class Phase : uint8_t { Enter, Stay, Exit };

// An exit outlives its contact: it keeps its sides by Ref.
struct ExitRecord {
    bool trigger;
    Ref<Collider2D> a, b;
    Ref<Rigidbody2D> bodyA, bodyB;
};

struct Step {
    Phase phase;
    size_t index; // into contacts (enter, stay) or exits
};

struct World {
    PhysicsSettings2D settings;
    std::vector<Ref<Collider2D>> colliders;
    std::vector<Ref<Rigidbody2D>> bodies;
    std::vector<Proxy> proxies;
    std::vector<Contact> contacts; // the last step's, sorted by (idA, idB)
    // Filled by FindContacts and solved by Respond; Merge then swaps it with contacts.
    std::vector<Contact> next;
    std::vector<ExitRecord> exits;        // of this step's dispatch
    std::vector<ExitRecord> pendingExits; // of members that left since
    std::vector<ExitRecord> leaving;      // pendingExits while they are delivered
    std::vector<Step> steps;
    std::vector<RaycastHit2D> scratch, scratch2;
    // Set for the whole of Step, so that a Step called from a callback returns at once.
    bool stepping = false;
    bool dispatching = false;
};

World& State() {
    static World* world = new World(); // never destroyed: hooks may run at exit
    return *world;
}

// Orders pairs by the first id, then the second. FindContacts sorts with it and Merge walks with
// it; if the two used different orders, Merge would report false enters and exits.
bool KeyLess(int64_t a1, int64_t b1, int64_t a2, int64_t b2) { return a1 < a2 || (a1 == a2 && b1 < b2); }

// Runs on every Add. The loop hook is set just once, and it reads autoSimulation at each tick, so
// the setting can be switched at any time.
void InstallStep() {
    // A fake a test installed stays; a reset or an uninstall is undone here.
    Physics2DEventRayQuery::InstallIfNone();
    static bool installed = false;
    if (installed) return;
    installed = true;
    PlayerLoop::SetPhysicsStep([] {
        if (PhysicsWorld2D::Settings().autoSimulation) PhysicsWorld2D::Step(Time::fixedDeltaTime());
    });
}

// Returns the body if it takes part in motion now, else null. Callers read null as zero velocity
// and zero inverse mass.
Rigidbody2D* MovingBody(Rigidbody2D* body) {
    return body && body->isActiveAndEnabled() && body->simulated() && body->bodyType() != RigidbodyType2D::Static
               ? body
               : nullptr;
}

bool IsDynamic(const Rigidbody2D* body) { return body && body->bodyType() == RigidbodyType2D::Dynamic; }

// Pairs on one body and pairs without any body are skipped. Solid pairs also need a dynamic side,
// since nothing else can be pushed, while a trigger needs no such side. Only the mask row of a is
// read, and a is whichever proxy sorts first on x, so a pair gets a steady answer only while both
// layers' rows agree.
bool ShouldTest(const Proxy& a, const Proxy& b, const PhysicsSettings2D& settings) {
    if (a.body && a.body == b.body) return false;
    if (!a.body && !b.body) return false;
    if ((settings.collisionMasks[a.layer] & (1u << b.layer)) == 0) return false;
    if (a.trigger || b.trigger) return true;
    return IsDynamic(a.body) || IsDynamic(b.body);
}

// StepPosition is loaded from the transform before BeginStep and written back after it, so a
// transform moved by a script since the last step is the starting point.
void MoveBodies(World& world, float dt) {
    for (const Ref<Rigidbody2D>& entry : world.bodies) {
        Rigidbody2D* body = MovingBody(entry.TryGet());
        if (!body) continue;
        body->StepPosition() = body->position();
        body->BeginStep(dt, world.settings.gravity);
        body->set_position(body->StepPosition());
    }
}

void BuildProxies(World& world) {
    world.proxies.clear();
    for (const Ref<Collider2D>& entry : world.colliders) {
        Collider2D* collider = entry.TryGet();
        if (!collider || !collider->isActiveAndEnabled()) continue;
        Rigidbody2D* body = collider->RawAttachedRigidbody();
        // A body that is not simulated takes its colliders out of the step too. Static bodies stay
        // in, as they can still be hit.
        if (body && !body->simulated()) continue;
        Proxy proxy{collider, body, collider->GetInstanceID(), collider->Owner()->layer(), collider->isTrigger(), {}};
        if (!collider->BuildShape(proxy.shape)) continue;
        world.proxies.push_back(proxy);
    }
}

// Sort and sweep along x, then the exact test of each candidate pair.
void FindContacts(World& world) {
    auto& proxies = world.proxies;
    // The id settles equal left edges, so the order of the sweep does not depend on the order of
    // joining.
    std::sort(proxies.begin(), proxies.end(), [](const Proxy& a, const Proxy& b) {
        return a.shape.boundsMin.x < b.shape.boundsMin.x || (a.shape.boundsMin.x == b.shape.boundsMin.x && a.id < b.id);
    });
    // Pairs with a gap up to this margin count as touching, so a contact can exist with a positive
    // separation.
    const float margin = world.settings.contactOffset;
    world.next.clear();
    Manifold2D manifold;
    for (size_t i = 0; i < proxies.size(); ++i) {
        const Proxy& a = proxies[i];
        for (size_t j = i + 1; j < proxies.size(); ++j) {
            const Proxy& b = proxies[j];
            // The list is sorted by left edge, so no later proxy can reach a either. With a right
            // edge of 2 and a margin of 0.01, the first left edge beyond 2.01 ends the inner loop.
            // The y test can only skip one pair, as y is not sorted.
            if (b.shape.boundsMin.x > a.shape.boundsMax.x + margin) break;
            if (b.shape.boundsMin.y > a.shape.boundsMax.y + margin || a.shape.boundsMin.y > b.shape.boundsMax.y + margin)
                continue;
            if (!ShouldTest(a, b, world.settings)) continue;
            const bool aFirst = a.id < b.id;
            const Proxy& first = aFirst ? a : b;
            const Proxy& second = aFirst ? b : a;
            if (!Geometry2D::Collide(first.shape, second.shape, margin, manifold)) continue;
            Contact contact;
            contact.idA = first.id;
            contact.idB = second.id;
            contact.a = first.collider;
            contact.b = second.collider;
            contact.bodyA = first.body;
            contact.bodyB = second.body;
            contact.trigger = first.trigger || second.trigger;
            contact.manifold = manifold;
            // Taken after MoveBodies and before Respond, so this is the speed of the approach.
            // Respond takes its bounce from it and the callbacks report it.
            const Vector2 va = MovingBody(first.body) ? first.body->velocity() : Vector2();
            const Vector2 vb = MovingBody(second.body) ? second.body->velocity() : Vector2();
            contact.relativeVelocity = vb - va;
            world.next.push_back(contact);
        }
    }
    std::sort(world.next.begin(), world.next.end(),
              [](const Contact& x, const Contact& y) { return KeyLess(x.idA, x.idB, y.idA, y.idB); });
}

float InverseMassOf(Rigidbody2D* body) { return MovingBody(body) ? body->InverseMass() : 0.0f; }

// Solves the contacts one after another, writing each result to the bodies at once so that the
// next contact sees it. Positions are corrected afterwards and do not change the velocities.
void Respond(World& world) {
    for (Contact& c : world.next) c.normalImpulse = c.tangentImpulse = 0.0f;
    for (int iteration = 0; iteration < kVelocityIterations; ++iteration) {
        for (Contact& c : world.next) {
            if (c.trigger) continue;
            const float invA = InverseMassOf(c.bodyA), invB = InverseMassOf(c.bodyB);
            const float invSum = invA + invB;
            if (invSum <= 0.0f) continue;
            Vector2 va = MovingBody(c.bodyA) ? c.bodyA->velocity() : Vector2();
            Vector2 vb = MovingBody(c.bodyB) ? c.bodyB->velocity() : Vector2();
            const Vector2 n = c.manifold.normal;
            const float incoming = Vector2::Dot(c.relativeVelocity, n);
            const float bounce = std::max(c.a->bounciness(), c.b->bounciness());
            // Bounce uses the approach speed saved in the contact, not the current one, which
            // earlier passes have already changed. With incoming -5 and bounciness 0.5 the target
            // is 2.5. An approach no faster than the threshold gets 0, so a resting body does not
            // jitter.
            const float target = -incoming > world.settings.bounceThreshold ? -bounce * incoming : 0.0f;
            const float vn = Vector2::Dot(vb - va, n);
            // Only pairs that came together or are still closing get pushed.
            if (incoming >= 0.0f && vn >= 0.0f && c.normalImpulse == 0.0f) continue;
            const float previous = c.normalImpulse;
            // The running sum is clamped, not the single change, so a later pass can take back
            // part of an earlier push without ever pulling the pair together. With target 2.5, vn
            // -5 and invSum 1, the first pass gives 7.5.
            c.normalImpulse = std::max(previous + (target - vn) / invSum, 0.0f);
            const float dn = c.normalImpulse - previous;
            va -= n * (dn * invA);
            vb += n * (dn * invB);

            const Vector2 tangent(-n.y, n.x);
            const float vt = Vector2::Dot(vb - va, tangent);
            const float friction = std::sqrt(c.a->friction() * c.b->friction());
            // Friction may not exceed its share of the normal impulse so far, which is why the
            // normal part is solved first. Frictions 0.4 and 0.9 combine to 0.6, so a normal
            // impulse of 7.5 allows 4.5 either way.
            const float maxFriction = friction * c.normalImpulse;
            const float previousT = c.tangentImpulse;
            c.tangentImpulse = std::clamp(previousT - vt / invSum, -maxFriction, maxFriction);
            const float dt = c.tangentImpulse - previousT;
            va -= tangent * (dt * invA);
            vb += tangent * (dt * invB);
            // Sides with zero inverse mass are not written, so a kinematic body keeps its
            // velocity.
            if (invA > 0.0f) c.bodyA->StepVelocity() = va;
            if (invB > 0.0f) c.bodyB->StepVelocity() = vb;
        }
    }
    // Push apart what still overlaps, split by inverse mass.
    for (Contact& c : world.next) {
        if (c.trigger) continue;
        const float invA = InverseMassOf(c.bodyA), invB = InverseMassOf(c.bodyB);
        const float invSum = invA + invB;
        // The separation dates from FindContacts and is not measured again as bodies shift here.
        // Two bodies of mass 1 with a depth of 0.1 share the push of 0.08 and move 0.04 each.
        const float depth = -c.manifold.separation - kLinearSlop;
        if (invSum <= 0.0f || depth <= 0.0f) continue;
        const Vector2 push = c.manifold.normal * (depth * kPositionCorrection / invSum);
        if (invA > 0.0f) c.bodyA->set_position(c.bodyA->position() - push * invA);
        if (invB > 0.0f) c.bodyB->set_position(c.bodyB->position() + push * invB);
    }
}

// Pairs of this step against the last: enters, stays and exits in key order.
void Merge(World& world) {
    // Walks both sorted lists side by side. Old pairs (1,2) and (1,4) against new pairs (1,3) and
    // (1,4) give an exit for (1,2), an enter for (1,3) and a stay for (1,4).
    world.steps.clear();
    world.exits.clear();
    size_t oldIndex = 0;
    auto flushOld = [&](const Contact& old) {
        // A pair whose enter was not delivered gets no exit. A dead pair had its exit queued by
        // Remove, and its pointers may no longer be valid.
        if (old.dead || !old.reported) return;
        world.exits.push_back({old.trigger, Ref<Collider2D>(old.a), Ref<Collider2D>(old.b), Ref<Rigidbody2D>(old.bodyA),
                               Ref<Rigidbody2D>(old.bodyB)});
        world.steps.push_back({Phase::Exit, world.exits.size() - 1});
    };
    for (size_t i = 0; i < world.next.size(); ++i) {
        Contact& current = world.next[i];
        while (oldIndex < world.contacts.size() &&
               KeyLess(world.contacts[oldIndex].idA, world.contacts[oldIndex].idB, current.idA, current.idB))
            flushOld(world.contacts[oldIndex++]);
        bool stays = false;
        if (oldIndex < world.contacts.size() && world.contacts[oldIndex].idA == current.idA &&
            world.contacts[oldIndex].idB == current.idB) {
            const Contact& old = world.contacts[oldIndex++];
            // An old pair that is dead or was not reported leaves stays false, so the new contact
            // enters afresh.
            if (!old.dead && old.reported && old.trigger == current.trigger) {
                stays = true;
            } else if (!old.dead && old.reported) {
                flushOld(old); // turned from trigger to collision or back
            }
        }
        // The index counts in next, which becomes contacts in the swap below; Dispatch must run
        // after it.
        world.steps.push_back({stays ? Phase::Stay : Phase::Enter, i});
    }
    while (oldIndex < world.contacts.size()) flushOld(world.contacts[oldIndex++]);
    std::swap(world.contacts, world.next);
}

bool Running(const Collider2D* collider) { return collider && collider->isActiveAndEnabled(); }

// Walks by index and reads the count again each round, because a callback may add or remove
// components or free the object. The liveness test comes first, so a freed object is not asked for
// its count.
template <class Call>
void CallOnObject(SceneObject* object, const char* hook, Call&& call) {
    if (!object) return;
    const Ref<SceneObject> keep(object);
    for (size_t i = 0; keep.IsAlive() && i < object->GetComponentCount(); ++i) {
        Component* component = object->RawComponent(i);
        if (!component || component->kind() != ComponentKind::MonoBehaviour) continue;
        auto* behaviour = static_cast<MonoBehaviour*>(component);
        const Ref<MonoBehaviour> alive(behaviour);
        Lifecycle::CallHook(behaviour, hook, [&] { call(*behaviour); });
        (void)alive;
    }
}

template <class Call>
void CallOnSide(Collider2D* collider, Rigidbody2D* body, const char* hook, Call&& call) {
    // Both objects are looked up before any call: a callback may free them.
    const Ref<SceneObject> colliderObject(collider ? collider->Owner() : nullptr);
    // A body on the collider's own object must not cause a second call, hence the comparison of
    // the two objects below.
    const Ref<SceneObject> bodyObject(body ? body->Owner() : nullptr);
    if (SceneObject* object = colliderObject.TryGet()) CallOnObject(object, hook, call);
    if (bodyObject.TryGet() && bodyObject != colliderObject)
        if (SceneObject* object = bodyObject.TryGet()) CallOnObject(object, hook, call);
}

// Must match the method that Raise calls for the same phase and trigger flag.
const char* HookName(Phase phase, bool trigger) {
    switch (phase) {
    case Phase::Enter: return trigger ? "OnTriggerEnter2D" : "OnCollisionEnter2D";
    case Phase::Stay: return trigger ? "OnTriggerStay2D" : "OnCollisionStay2D";
    case Phase::Exit: break;
    }
    return trigger ? "OnTriggerExit2D" : "OnCollisionExit2D";
}

void Raise(Phase phase, bool trigger, MonoBehaviour& behaviour, const Collision2D& collision,
           const Ref<Collider2D>& other) {
    switch (phase) {
    case Phase::Enter:
        if (trigger) behaviour.OnTriggerEnter2D(other);
        else behaviour.OnCollisionEnter2D(collision);
        break;
    case Phase::Stay:
        if (trigger) behaviour.OnTriggerStay2D(other);
        else behaviour.OnCollisionStay2D(collision);
        break;
    case Phase::Exit:
        if (trigger) behaviour.OnTriggerExit2D(other);
        else behaviour.OnCollisionExit2D(collision);
        break;
    }
}

// One side's view: `self` receives, `other` is touched; `sign` turns the
// a-to-b normal into the other-to-self one.
Collision2D MakeCollision(const Ref<Collider2D>& self, const Ref<Rigidbody2D>& selfBody, const Ref<Collider2D>& other,
                          const Ref<Rigidbody2D>& otherBody, const Contact* contact, float sign) {
    // For a's side the sign is 1 and the stored velocity, b minus a, is already other minus self;
    // for b's side -1 turns it round. The normal needs the opposite sign, since it is stored from
    // a to b.
    Collision2D collision;
    collision.collider = other;
    collision.otherCollider = self;
    collision.rigidbody = otherBody;
    collision.otherRigidbody = selfBody;
    // Exits come without a contact, so they carry the sides but no points and no velocity.
    if (!contact) return collision;
    collision.relativeVelocity = contact->relativeVelocity * sign;
    const Manifold2D& m = contact->manifold;
    for (int i = 0; i < m.pointCount; ++i) {
        ContactPoint2D point;
        point.point = m.points[i];
        point.normal = m.normal * -sign;
        point.separation = m.separations[i];
        point.relativeVelocity = collision.relativeVelocity;
        // The solver keeps one impulse per pair, so the points get equal parts: 6 over two points
        // is 3 each.
        point.normalImpulse = contact->normalImpulse / static_cast<float>(m.pointCount);
        point.tangentImpulse = contact->tangentImpulse / static_cast<float>(m.pointCount);
        point.collider = other;
        point.otherCollider = self;
        point.rigidbody = otherBody;
        point.otherRigidbody = selfBody;
        collision.AddContact(point);
    }
    return collision;
}

void Deliver(Phase phase, bool trigger, const Ref<Collider2D>& a, const Ref<Rigidbody2D>& bodyA,
             const Ref<Collider2D>& b, const Ref<Rigidbody2D>& bodyB, const Contact* contact) {
    const char* hook = HookName(phase, trigger);
    // a's side sees b; b's side sees a.
    {
        const Collision2D collision = MakeCollision(a, bodyA, b, bodyB, contact, 1.0f);
        CallOnSide(a.TryGet(), bodyA.TryGet(), hook,
                   [&](MonoBehaviour& behaviour) { Raise(phase, trigger, behaviour, collision, b); });
    }
    // The callbacks of a's side may have disabled or freed either collider; then b's side is not
    // told. Exits skip the test, as a side that stopped running is often their cause.
    if (phase != Phase::Exit && (!Running(a.TryGet()) || !Running(b.TryGet()))) return;
    {
        const Collision2D collision = MakeCollision(b, bodyB, a, bodyA, contact, -1.0f);
        CallOnSide(b.TryGet(), bodyB.TryGet(), hook,
                   [&](MonoBehaviour& behaviour) { Raise(phase, trigger, behaviour, collision, a); });
    }
}

void DeliverExit(const ExitRecord& exit) {
    Deliver(Phase::Exit, exit.trigger, exit.a, exit.bodyA, exit.b, exit.bodyB, nullptr);
}

void Dispatch(World& world) {
    world.dispatching = true;
    struct Done {
        World& w;
        ~Done() { w.dispatching = false; }
    } done{world};
    // Exits of members that left since the last step; members leaving
    // during this walk queue theirs for the next one.
    world.leaving.swap(world.pendingExits);
    for (size_t i = 0; i < world.leaving.size(); ++i) {
        // Copied because a callback may call Reset, which clears these lists; the size test then
        // ends the loop. Pending exits go before the steps, so a pair that left and came back
        // exits before it enters again.
        const ExitRecord exit = world.leaving[i];
        DeliverExit(exit);
    }
    world.leaving.clear();
    for (size_t s = 0; s < world.steps.size(); ++s) {
        const Step step = world.steps[s];
        if (step.phase == Phase::Exit) {
            const ExitRecord exit = world.exits[step.index];
            DeliverExit(exit);
            continue;
        }
        Contact& contact = world.contacts[step.index];
        // The dead flag must be tested first: the pointers of a dead contact may no longer be
        // valid.
        if (contact.dead || !Running(contact.a) || !Running(contact.b)) continue;
        // Set before the callbacks, so that a collider leaving during its own enter still gets an
        // exit queued by Remove.
        contact.reported = true;
        const Contact copy = contact; // the walk may change the list's flags
        Deliver(step.phase, copy.trigger, Ref<Collider2D>(copy.a), Ref<Rigidbody2D>(copy.bodyA),
                Ref<Collider2D>(copy.b), Ref<Rigidbody2D>(copy.bodyB), &copy);
    }
}

} // namespace

PhysicsSettings2D& PhysicsWorld2D::Settings() { return State().settings; }

// Adding a member twice has no effect. One added from a callback joins the next step, as the
// proxies of this one are already built.
void PhysicsWorld2D::Add(Collider2D* collider) {
    InstallStep();
    auto& list = State().colliders;
    for (const auto& entry : list)
        if (entry.TryGet() == collider) return;
    list.emplace_back(collider);
}

// Ends the contacts of the collider at once but only queues their exits, which the next Dispatch
// delivers. The Refs are made here, while the pointers can still be used.
void PhysicsWorld2D::Remove(Collider2D* collider) {
    World& world = State();
    auto& list = world.colliders;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Ref<Collider2D>& entry) { return !entry.IsAlive() || entry.TryGet() == collider; }),
               list.end());
    for (Contact& contact : world.contacts) {
        if (contact.dead || (contact.a != collider && contact.b != collider)) continue;
        contact.dead = true;
        if (contact.reported)
            world.pendingExits.push_back({contact.trigger, Ref<Collider2D>(contact.a), Ref<Collider2D>(contact.b),
                                          Ref<Rigidbody2D>(contact.bodyA), Ref<Rigidbody2D>(contact.bodyB)});
    }
}

void PhysicsWorld2D::Add(Rigidbody2D* body) {
    InstallStep();
    auto& list = State().bodies;
    for (const auto& entry : list)
        if (entry.TryGet() == body) return;
    list.emplace_back(body);
}

// Unlike the exits of a removed collider, these carry no bodies, so only the colliders' own
// objects are called.
void PhysicsWorld2D::Remove(Rigidbody2D* body) {
    auto& list = State().bodies;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Ref<Rigidbody2D>& entry) { return !entry.IsAlive() || entry.TryGet() == body; }),
               list.end());
    // Its colliders now belong elsewhere (or nowhere): their contacts end.
    World& world = State();
    for (Contact& contact : world.contacts) {
        if (contact.dead || (contact.bodyA != body && contact.bodyB != body)) continue;
        contact.dead = true;
        if (contact.reported)
            world.pendingExits.push_back({contact.trigger, Ref<Collider2D>(contact.a), Ref<Collider2D>(contact.b),
                                          Ref<Rigidbody2D>(), Ref<Rigidbody2D>()});
    }
}

// The guard object clears the flag even if a callback throws.
void PhysicsWorld2D::Step(float dt) {
    World& world = State();
    if (world.stepping) return;
    world.stepping = true;
    struct Done {
        World& w;
        ~Done() { w.stepping = false; }
    } done{world};
    // Members freed without their hooks are dropped first.
    std::erase_if(world.colliders, [](const Ref<Collider2D>& entry) { return !entry.IsAlive(); });
    std::erase_if(world.bodies, [](const Ref<Rigidbody2D>& entry) { return !entry.IsAlive(); });
    MoveBodies(world, dt);
    BuildProxies(world);
    FindContacts(world);
    Respond(world);
    Merge(world);
    Dispatch(world);
}

// True during the whole step, from the first move on, not just while scripts are called.
bool PhysicsWorld2D::InCallbacks() { return State().stepping; }

// Leaves the stepping flag alone, so a Reset from a callback does not let a nested Step in.
void PhysicsWorld2D::Reset() {
    World& world = State();
    world.settings = PhysicsSettings2D{};
    world.colliders.clear();
    world.bodies.clear();
    world.proxies.clear();
    world.contacts.clear();
    world.next.clear();
    world.exits.clear();
    world.pendingExits.clear();
    world.leaving.clear();
    world.steps.clear();
    world.scratch.clear();
    world.scratch2.clear();
}

// A view of the live list: an Add or Remove may invalidate it, so callers must not change
// membership while walking it.
std::span<const Ref<Collider2D>> PhysicsWorld2D::Colliders() { return State().colliders; }

bool PhysicsWorld2D::Passes(const Collider2D& collider, const ContactFilter2D& filter) {
    if (!collider.isActiveAndEnabled()) return false;
    return !filter.IsFiltering(&collider);
}

void PhysicsWorld2D::AppendCastHit(const Geometry2D::CastResult& cast, Collider2D* target, float distance,
                                   std::vector<RaycastHit2D>& out) {
    RaycastHit2D hit;
    hit.centroid = cast.centroid;
    hit.point = cast.point;
    hit.normal = cast.normal;
    hit.distance = cast.distance;
    // An unlimited or zero-length cast has no meaningful fraction and reports 0. A hit at 2.5 of
    // 10 gives 0.25.
    hit.fraction = std::isfinite(distance) && distance > 0.0f ? cast.distance / distance : 0.0f;
    hit.collider = Ref<Collider2D>(target);
    out.push_back(std::move(hit));
}

// The colliders of the hits must be alive, as ties read their ids. Hits that do not fit are
// dropped, and entries of results beyond the returned count stay as they were.
int PhysicsWorld2D::SortAndCopy(std::vector<RaycastHit2D>& hits, std::span<RaycastHit2D> results) {
    std::sort(hits.begin(), hits.end(), [](const RaycastHit2D& x, const RaycastHit2D& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.collider.TryGet()->GetInstanceID() < y.collider.TryGet()->GetInstanceID();
    });
    const size_t count = std::min(hits.size(), results.size());
    for (size_t i = 0; i < count; ++i) results[i] = hits[i];
    return static_cast<int>(count);
}

std::vector<RaycastHit2D>& PhysicsWorld2D::QueryScratch() { return State().scratch; }
std::vector<RaycastHit2D>& PhysicsWorld2D::QueryScratch2() { return State().scratch2; }

} // namespace KilnEngine::detail
