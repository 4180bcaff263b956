#pragma once
// Registry of program objects handed to the native side, each under the type
// it was registered with.

#include "sdk/bridge/types/Boxed.h"

#include <cstdint>
#include <utility>

namespace Wendal::Cross::Api {

using TypedObject = std::pair<Type, Boxed>;

class IReferenceManager {
public:
    virtual ~IReferenceManager() = default;

    // A new id: 0, 1, 2, ..., never reused.
    virtual int64_t Ref(Type type, Boxed obj) = 0;
    virtual void UnRef(int64_t objRef) = 0;
    virtual TypedObject Get(int64_t objRef) = 0;
    // Stored at GlobalDefine::REF_PRESET.
    virtual void PutPresetObject(TypedObject presetObject) = 0;
};

} // namespace Wendal::Cross::Api
