#pragma once
// The registry of program objects handed to the native side. It holds them
// strongly until the native side releases their ids. Its four operations run
// under one lock (proxy calls register from any thread, releases and calls
// from the native side come on the main thread).

#include "sdk/bridge/api/IAttachCrossContext.h"
#include "sdk/bridge/api/IReferenceManager.h"

#include <cstddef>
#include <mutex>
#include <unordered_map>

namespace Wendal::Cross::Impl {

using Api::Boxed;
using Api::Type;
using Api::TypedObject;

class DefaultReferenceManager : public Api::IReferenceManager,
                                public Api::IAttachCrossContext,
                                public std::enable_shared_from_this<DefaultReferenceManager> {
public:
    int64_t Ref(Type type, Boxed obj) override;
    void UnRef(int64_t objRef) override;
    // An unknown id: System::KeyNotFoundException "objRef: {0} not found!".
    TypedObject Get(int64_t objRef) override;
    void PutPresetObject(TypedObject presetObject) override;

    std::function<void()> OnProvide(const std::shared_ptr<Api::ICrossContext>& context) override;

    // Entries held, the preset one included.
    size_t Count() const;

private:
    mutable std::mutex m_Lock;
    int64_t _currentRef = 0;
    std::unordered_map<int64_t, TypedObject> _reg;
};

} // namespace Wendal::Cross::Impl
