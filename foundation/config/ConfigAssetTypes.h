#pragma once
// The configuration's settings assets, registered with the asset layer so
// bundles and packaged resources decode them from their stored JSON, under
// their type names: UpdatableGameConfig::TypeName (the bundle layout) and
// Conf::DevelopServersConf::TypeName (the development server list).
// Register is idempotent; ConfigServices::Install calls it.

class ConfigAssetTypes {
public:
    static void Register();
    static void Unregister();
};
