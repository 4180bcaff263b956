/*
 * Holds the non-template half of event dispatch: buffers for gathered handlers, the tests for who
 * may receive an event, and the guarded call. Each nested gather takes the next buffer of one
 * shared pool and gives it back in reverse order, so scopes must nest like a stack. The pool has
 * no lock.
 */
#include "kiln/engine/eventsystems/ExecuteEvents.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Behaviour.h"
#include "kiln/engine/detail/Lifecycle.h"

#include <exception>
#include <memory>
#include <string>

namespace KilnEngine::EventSystems {

namespace {

struct GatherPool {
    // Held by pointer, so growing the outer vector leaves each buffer where an open scope's m_List
    // points.
    std::vector<std::unique_ptr<std::vector<Ref<Component>>>> lists;
    size_t depth = 0;
};

GatherPool& Pool() {
    static GatherPool pool;
    return pool;
}

} // namespace

ExecuteEvents::GatherScope::GatherScope() {
    GatherPool& pool = Pool();
    if (pool.depth == pool.lists.size()) pool.lists.push_back(std::make_unique<std::vector<Ref<Component>>>());
    m_List = pool.lists[pool.depth++].get();
    m_List->clear();
}

ExecuteEvents::GatherScope::~GatherScope() {
    // Drops the refs but keeps the capacity for the next event at this depth.
    m_List->clear();
    --Pool().depth;
}

bool ExecuteEvents::ShouldSendToComponent(const Component* component) noexcept {
    if (component->kind() == ComponentKind::Plain || component->kind() == ComponentKind::Transform) return true;
    return static_cast<const Behaviour*>(component)->isActiveAndEnabled();
}

bool ExecuteEvents::IsGone(const Ref<SceneObject>& object) noexcept {
    const SceneObject* node = object.TryGet();
    if (!node || node->IsBeingDestroyed()) return true;
    for (; node; node = node->RawParent())
        if (detail::IsDestroyPending(node)) return true;
    return false;
}

void ExecuteEvents::ThrowWrongData(const char* expected) {
    throw System::ArgumentException(std::string("Invalid type of event data, expected ") + expected);
}

void ExecuteEvents::Invoke(Component* handler, void (*thunk)(void*), void* context) {
    // Declared outside the try, so the object is still busy while the exception is logged with its
    // handler.
    detail::Lifecycle::BusyScope busy(handler->Owner());
    try {
        thunk(context);
    } catch (...) {
        detail::Lifecycle::LogHookException(std::current_exception(), handler, "event handler");
    }
}

} // namespace KilnEngine::EventSystems
