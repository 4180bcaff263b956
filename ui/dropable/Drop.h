#pragma once
// UC.Dropable.Drop: a drop target; bindedId is the script's identifier for
// it, not read here.

#include "ui/dropable/IDrop.h"

#include "kiln/engine/MonoBehaviour.h"

#include <cstdint>

namespace UC::Dropable {

class Drop : public KilnEngine::MonoBehaviour, public IDrop {
public:
    static constexpr const char* TypeName = "UC.Dropable.Drop";
    int32_t bindedId = 0;
};

} // namespace UC::Dropable
