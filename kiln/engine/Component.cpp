/*
 * Answers most questions about a component by asking the scene object that owns it. Without an
 * owner the lookups fall back to an empty Ref, the component's own Object data or a fixed value,
 * so calling them from a constructor doesn't dereference null.
 */
#include "kiln/engine/Component.h"

#include "kiln/engine/Transform.h"

namespace KilnEngine {

namespace {
// tag() returns a reference, so its detached answer needs a string that outlives the call.
const std::string kNoTag = SceneObject::kUntagged;
}

Ref<SceneObject> Component::gameObject() const {
    return m_Owner ? Ref<SceneObject>::FromHandle(m_Owner->HandleBlock(), m_Owner) : Ref<SceneObject>{};
}

Ref<Transform> Component::transform() const { return m_Owner ? m_Owner->transform() : Ref<Transform>{}; }

const std::string& Component::name() const { return m_Owner ? m_Owner->name() : Object::name(); }

void Component::set_name(std::string value) {
    if (m_Owner)
        m_Owner->set_name(std::move(value));
    else
        Object::set_name(std::move(value));
}

std::string Component::GetTypeName() const { return m_Type ? m_Type->name() : Object::GetTypeName(); }

bool Component::IsBeingDestroyed() const noexcept { return m_Destroying || (m_Owner && m_Owner->IsBeingDestroyed()); }

const std::string& Component::tag() const { return m_Owner ? m_Owner->tag() : kNoTag; }

// A detached component matches no tag, not even the one tag() reports.
bool Component::CompareTag(std::string_view tag) const { return m_Owner && m_Owner->CompareTag(tag); }

Ref<Component> Component::GetComponent(const ComponentType& type) const {
    return m_Owner ? m_Owner->GetComponent(type) : Ref<Component>{};
}

} // namespace KilnEngine
