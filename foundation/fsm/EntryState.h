#pragma once
// FSMing::EntryState: the pseudo-state a machine starts from; Entry<T>
// declares a transition from it to T and moves along it. It has no Enter,
// so nothing can move into it.

#include "foundation/fsm/StateBase.h"

namespace FSMing {

class EntryState : public StateBase {
    FSMING_TYPE_NAME(EntryState, "FSMing.EntryState")

public:
    EntryState() = default;
};

} // namespace FSMing
