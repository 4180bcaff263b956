#pragma once
// Connects the configuration and the foundation parts it meets through
// seams: the remote-folder helper gets the channel record's bucket, the
// server clock AppConst's time servers and server time, the configuration
// the real saved client settings (SaveManager) for its region record, saved
// version and language code, and the asset layer learns the configuration's
// settings assets (ConfigAssetTypes). The client calls Install once at
// start-up, before the boot scene loads; Reset puts the seams' defaults back
// (tests).

class ConfigServices {
public:
    static void Install();
    static void Reset();
};
