#pragma once
// Connects the lower layers' seams to the asset manager:
//   Foundation::Seams::SettingsAssetLoader -> AssetsManager.LoadAssetAsync<T>
//     (the development server list's settings asset);
//   Manager::AudioAssets -> AssetsManager.LoadAssetAsync / UnLoadAsset /
//     UnloadAssetRefCount (the audio manager's configuration and clips).
// The application calls Install once at start-up on the main thread; Reset
// puts the defaults back (tests). The manager itself is made on first use
// through ManagerBuilder, as every manager is.

namespace Assets {

class AssetsServices {
public:
    static void Install();
    static void Reset();
};

} // namespace Assets
