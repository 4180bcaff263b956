/*
 * Hands out ids for program objects and keeps each object alive until its id is released. Ref
 * stores an object and notes the id in the reference journal, Get copies the entry out, and UnRef
 * drops it.
 */
#include "sdk/bridge/impl/DefaultReferenceManager.h"

#include "kiln/base/Exceptions.h"
#include "sdk/bridge/api/GlobalDefine.h"
#include "sdk/bridge/api/ICrossContext.h"
#include "sdk/bridge/impl/ReferenceJournal.h"

namespace Wendal::Cross::Impl {

int64_t DefaultReferenceManager::Ref(Type type, Boxed obj) {
    int64_t id;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Ids count up from 0 and are not reused after a release, so a late call with an old id
        // cannot reach a newer object.
        id = _currentRef;
        _reg.insert_or_assign(id, TypedObject{type, std::move(obj)});
        ++_currentRef;
    }
    // Runs after the lock is gone: the mutex is not recursive, so a call back into this registry
    // under it would deadlock.
    ReferenceJournal::Note(shared_from_this(), id);
    return id;
}

void DefaultReferenceManager::UnRef(int64_t objRef) {
    TypedObject released;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        auto found = _reg.find(objRef);
        // Releasing an unknown or already released id does nothing.
        if (found == _reg.end()) return;
        released = std::move(found->second);
        _reg.erase(found);
    }
    // `released` goes out of scope without the lock: an object's last owner
    // may run code of its own.
}

TypedObject DefaultReferenceManager::Get(int64_t objRef) {
    std::lock_guard<std::mutex> guard(m_Lock);
    auto found = _reg.find(objRef);
    if (found == _reg.end()) throw System::KeyNotFoundException("objRef: " + std::to_string(objRef) + " not found!");
    // Returned by value, so the caller's copy stays usable if the id is released during the call.
    return found->second;
}

void DefaultReferenceManager::PutPresetObject(TypedObject presetObject) {
    std::lock_guard<std::mutex> guard(m_Lock);
    // Replaces an earlier preset object, and leaves the id counter alone.
    _reg.insert_or_assign(Api::GlobalDefine::REF_PRESET, std::move(presetObject));
}

std::function<void()> DefaultReferenceManager::OnProvide(const std::shared_ptr<Api::ICrossContext>& context) {
    context->SetReferenceManager(shared_from_this());
    return [] {};
}

size_t DefaultReferenceManager::Count() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return _reg.size();
}

} // namespace Wendal::Cross::Impl
