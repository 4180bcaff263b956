/*
 * Runs 2D casts and trigger contacts and resolves what they meet to the relay registered for its
 * transform. A cast first stores its direction in the shared state, then collects raw hits in a
 * shared buffer and converts them with TrySetCastInfo, which reads that direction back to reflect
 * it. Single-hit casts hand out the one shared record, multi-hit casts the instance's own ten.
 * Awake must run before an instance casts, because it prepares the filter, the mask and the body.
 * The shared state has no lock, so casts must not overlap on several threads.
 */
#include "ui/collisionable/LayerTriggerable.h"

#include "ui/input/EventObject.h"

#include "kiln/engine/physics2d/Collider2D.h"
#include "kiln/engine/physics2d/Physics2D.h"
#include "kiln/engine/physics2d/Rigidbody2D.h"
#include "kiln/engine/render/LayerMask.h"

#include <limits>

namespace UC::Collisionable {

using namespace KilnEngine;
using UC::Input::ClearEvent;
using UC::Input::CopyEvent;

namespace {

// hit is the buffer of single-hit casts and hits that of multi-hit casts; info is handed out by
// pointer, so whoever holds it sees the next single-hit cast change it.
struct SharedCast {
    Vector2 dir;
    Vector2 point;
    Vector2 reflect;
    std::array<RaycastHit2D, 1> hit;
    std::vector<RaycastHit2D> hits;
    std::shared_ptr<CastInfo> info = std::make_shared<CastInfo>();
};

SharedCast& Shared() {
    static SharedCast s_Shared;
    return s_Shared;
}

} // namespace

// The filter, mask, body, collider, records and transform id are not copied; Awake or first use
// sets them up, so two relays do not share records.
LayerTriggerable::LayerTriggerable(const LayerTriggerable& other)
    : MonoBehaviour(other),
      Param1(other.Param1),
      Param2(other.Param2),
      m_OnTriggerEnter(CopyEvent(other.m_OnTriggerEnter)),
      m_OnTriggerExit(CopyEvent(other.m_OnTriggerExit)) {}

RelayMap<LayerTriggerable>& LayerTriggerable::Map() {
    static RelayMap<LayerTriggerable> s_TransToTriggerable;
    return s_TransToTriggerable;
}

Vector2 LayerTriggerable::CacheDir() { return Shared().dir; }
Vector2 LayerTriggerable::CachePoint() { return Shared().point; }
Vector2 LayerTriggerable::CacheReflect() { return Shared().reflect; }
const std::shared_ptr<CastInfo>& LayerTriggerable::SharedCastInfo() { return Shared().info; }

std::vector<RaycastHit2D>& LayerTriggerable::CacheHits() {
    SharedCast& shared = Shared();
    // Resized rather than reserved, because the span made from this vector takes its size as the
    // room for hits.
    if (shared.hits.empty()) shared.hits.resize(MAX_CACHE_COUNT);
    return shared.hits;
}

void LayerTriggerable::ResetForTests() {
    // Also replaces info, so a record fetched earlier is no longer the shared one.
    Shared() = SharedCast{};
    Map().Clear();
}

bool LayerTriggerable::TryGetTarget(const Ref<Transform>& transform, Ref<LayerTriggerable>& target) {
    return Map().TryGetTarget(transform, target);
}

void LayerTriggerable::Awake() {
    // A mask with one bit for the object's layer: layer 3 gives 1 << 3 = 8. It is read here once,
    // so a later layer change does not reach the filter.
    m_ContactFilter.SetLayerMask(int32_t{1} << gameObject()->layer());
    m_Rigidbody2D = GetComponent<Rigidbody2D>();
    _targetLayerMask = LayerMask::GetMask({"BattleSceneWall", "BattleScene", "BattleSceneFootBall",
                                           "BattleSceneFootBallGoal"});
    m_TransformId = transform()->GetInstanceID();
    Map().Enter(transform(), Ref<LayerTriggerable>(this));
}

Ref<Collider2D> LayerTriggerable::Collider() {
    if (!m_Collider) m_Collider = GetComponent<Collider2D>();
    return m_Collider;
}

// The shared direction must be set before this call. The geometry is written even when the result
// is false.
bool LayerTriggerable::TrySetCastInfo(const RaycastHit2D& hit, CastInfo& info) {
    info.CentroidX = hit.centroid.x;
    info.CentroidY = hit.centroid.y;
    info.NormalX = hit.normal.x;
    info.NormalY = hit.normal.y;
    info.PointX = hit.point.x;
    info.PointY = hit.point.y;
    SharedCast& shared = Shared();
    const Vector2 d = shared.dir;
    const Vector2 n = hit.normal;
    const float dot = d.x * n.x + d.y * n.y;
    // Reflection is d - 2(d.n)n, which keeps the length of d when n has length 1. With d = (1, -1)
    // and n = (0, 1), dot is -1 and the result is (1, 1).
    shared.reflect = Vector2(d.x - 2.0f * dot * n.x, d.y - 2.0f * dot * n.y);
    info.ReflectX = shared.reflect.x;
    info.ReflectY = shared.reflect.y;
    Ref<LayerTriggerable> target;
    const bool found = TryGetTarget(hit.transform(), target);
    // Set to null when no relay is found, so a reused record does not keep the target of an
    // earlier cast.
    info.Target = found ? target : nullptr;
    return found;
}

// Returns the hit count, which is 0 when the object has neither a body nor a collider.
int LayerTriggerable::CastOwnShape(std::span<RaycastHit2D> results) {
    const Vector2 dir = Shared().dir;
    if (m_Rigidbody2D) return m_Rigidbody2D->Cast(dir, m_ContactFilter, results);
    const Ref<Collider2D> collider = Collider();
    return collider ? collider->Cast(dir, m_ContactFilter, results) : 0;
}

int LayerTriggerable::FillInfos(std::span<const RaycastHit2D> hits) {
    if (!m_CastInfos) {
        m_CastInfos = std::make_shared<CastInfos>();
        for (int i = 0; i < MAX_CACHE_COUNT; ++i) m_CastInfos->push_back(std::make_shared<CastInfo>());
    }
    int count = 0;
    for (const RaycastHit2D& hit : hits) {
        // The record is filled before the relay test, so the one after the last counted may hold
        // an uncounted hit. Relay, relay, wall, relay gives 2: record 2 has the wall's geometry
        // and record 3 is untouched. The index stays in range because the callers pass hits from
        // the ten-element buffer.
        if (!TrySetCastInfo(hit, *(*m_CastInfos)[size_t(count)])) break;
        ++count;
    }
    return count;
}

bool LayerTriggerable::TryCast(float dirX, float dirY, std::shared_ptr<CastInfo>& castInfo) {
    SharedCast& shared = Shared();
    shared.dir = Vector2(dirX, dirY);
    castInfo = nullptr;
    if (CastOwnShape(shared.hit) == 0) return false;
    // A hit without a relay fails the cast, although the shared record has been overwritten by
    // then.
    if (!TrySetCastInfo(shared.hit[0], *shared.info)) return false;
    castInfo = shared.info;
    return true;
}

bool LayerTriggerable::TryCast(float dirX, float dirY, int& count, std::shared_ptr<CastInfos>& castInfos) {
    Shared().dir = Vector2(dirX, dirY);
    std::vector<RaycastHit2D>& hits = CacheHits();
    const int hitCount = CastOwnShape(hits);
    castInfos = nullptr;
    count = 0;
    if (hitCount == 0) return false;
    count = FillInfos(std::span<const RaycastHit2D>(hits.data(), size_t(hitCount)));
    // Handed out even if count is 0 because the first hit had no relay; test the result, not the
    // pointer.
    castInfos = m_CastInfos;
    return count > 0;
}

bool LayerTriggerable::TryCastAll(float originX, float originY, float dirX, float dirY, int& count,
                                  std::shared_ptr<CastInfos>& castInfos) {
    SharedCast& shared = Shared();
    shared.point = Vector2(originX, originY);
    shared.dir = Vector2(dirX, dirY);
    count = 0;
    castInfos = nullptr;
    // A null pointer casts to null, so a missing collider and one of another shape both end at the
    // next check.
    const auto* circle = dynamic_cast<const CircleCollider2D*>(Collider().TryGet());
    if (!circle) return false;
    std::vector<RaycastHit2D>& hits = CacheHits();
    const int hitCount = Physics2D::CircleCastNonAlloc(shared.point, circle->radius(), shared.dir, hits,
                                                       kCastAllDistance, _targetLayerMask);
    if (hitCount == 0) return false;
    count = FillInfos(std::span<const RaycastHit2D>(hits.data(), size_t(hitCount)));
    castInfos = m_CastInfos;
    return count > 0;
}

bool LayerTriggerable::TryCircleCast(float originX, float originY, float dirX, float dirY, float radius,
                                     int32_t layerMask, std::shared_ptr<CastInfo>& castInfo) {
    SharedCast& shared = Shared();
    shared.point = Vector2(originX, originY);
    shared.dir = Vector2(dirX, dirY);
    castInfo = nullptr;
    // The one-element buffer leaves room for a single hit, and the largest float serves as an
    // unlimited distance.
    const int hitCount = Physics2D::CircleCastNonAlloc(shared.point, radius, shared.dir, shared.hit,
                                                       std::numeric_limits<float>::max(), layerMask);
    if (hitCount == 0 || !TrySetCastInfo(shared.hit[0], *shared.info)) return false;
    castInfo = shared.info;
    return true;
}

void LayerTriggerable::OnTriggerEnter2D(const Ref<Collider2D>& other) {
    Ref<LayerTriggerable> target;
    // other is tested first because transform() is called through it.
    if (other && TryGetTarget(other->transform(), target) && m_OnTriggerEnter) m_OnTriggerEnter->Invoke(target);
}

void LayerTriggerable::OnTriggerExit2D(const Ref<Collider2D>& other) {
    Ref<LayerTriggerable> target;
    if (other && TryGetTarget(other->transform(), target) && m_OnTriggerExit) m_OnTriggerExit->Invoke(target);
}

void LayerTriggerable::OnDestroy() {
    // Uses the id stored by Awake, the same key the relay was entered under.
    Map().Leave(m_TransformId, this);
    ClearEvent(m_OnTriggerEnter);
    ClearEvent(m_OnTriggerExit);
}

} // namespace UC::Collisionable
