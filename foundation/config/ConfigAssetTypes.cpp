/*
 * Ties the two configuration asset types to their type names in the engine's registry, and removes
 * them again by the same names.
 */
#include "foundation/config/ConfigAssetTypes.h"

#include "foundation/config/DevelopServersConf.h"
#include "foundation/config/UpdatableGameConfig.h"
#include "kiln/engine/assets/AssetTypeRegistry.h"

void ConfigAssetTypes::Register() {
    KilnEngine::AssetTypeRegistry::RegisterSettings<UpdatableGameConfig>(UpdatableGameConfig::TypeName);
    KilnEngine::AssetTypeRegistry::RegisterSettings<Conf::DevelopServersConf>(Conf::DevelopServersConf::TypeName);
}

// Mirrors Register: a type added there needs its line here too.
void ConfigAssetTypes::Unregister() {
    KilnEngine::AssetTypeRegistry::Unregister(UpdatableGameConfig::TypeName);
    KilnEngine::AssetTypeRegistry::Unregister(Conf::DevelopServersConf::TypeName);
}
