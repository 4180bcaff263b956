/*
 * Forwards the launcher's asset preparation to AssetsManager and logs failures as warnings.
 * Install must run before the launcher prepares, or the default preparation answers instead.
 */
#include "startup/launch/seams/AssetsManagerPreparation.h"

#include "foundation/manager/ManagerBuilder.h"
#include "startup/assets/AssetsManager.h"

#include "kiln/engine/Debug.h"

#include <memory>
#include <string>
#include <utility>

namespace Launch::Seams {

void AssetsManagerPreparation::Prepare(System::Action<> callback) {
    KilnEngine::Ref<Assets::AssetsManager> manager = ManagerBuilder::Get<Assets::AssetsManager>();
    if (!manager) {
        KilnEngine::Debug::LogError(std::string(kFailedLog) + "no asset manager");
        // The callback is dropped without being called, so whoever waits for it stays waiting.
        return;
    }
    manager->Prepare(std::move(callback),
                     [](std::string why) { KilnEngine::Debug::LogWarning(std::string(kFailedLog) + why); });
}

void AssetsManagerPreparation::Install() { AssetsPreparation::Set(std::make_shared<AssetsManagerPreparation>()); }

} // namespace Launch::Seams
