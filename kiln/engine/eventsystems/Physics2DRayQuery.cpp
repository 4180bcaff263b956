/*
 * Keeps the one installed 2D ray query in a function-local static; callers get a borrowed pointer
 * that the next install may invalidate.
 */
#include "kiln/engine/eventsystems/Physics2DRayQuery.h"

namespace KilnEngine::EventSystems {

namespace {
std::shared_ptr<IPhysics2DRayQuery>& Installed() {
    static std::shared_ptr<IPhysics2DRayQuery> query;
    return query;
}
} // namespace

void SetPhysics2DRayQuery(std::shared_ptr<IPhysics2DRayQuery> query) { Installed() = std::move(query); }
IPhysics2DRayQuery* Physics2DRayQuery() noexcept { return Installed().get(); }

} // namespace KilnEngine::EventSystems
