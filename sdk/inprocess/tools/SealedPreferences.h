#pragma once
// Credentials in the player preferences, sealed at rest: the bearer token
// and the signed-in users are stored AES-256-GCM-sealed (the preference key
// as associated data, so a sealed value copied under another key does not
// open), with a random key of this installation kept in its own file beside
// the preferences (owner-only, never in "playerprefs.json").
//
//   SealedPreferences::SetString("traefikTokenKey", token);
//   std::string token = SealedPreferences::GetString("traefikTokenKey");
//
// - A plain value stored by an earlier version is read as it is and sealed
//   in its place.
// - A sealed value that does not open (another installation's key, changed
//   bytes) reads as absent, with one warning per key and run.
// - Without a usable key file (the folder is not writable, the file is
//   damaged) values set in this run stay in memory only, with one warning;
//   a damaged key file is left as it is.
// Values and keys never reach the log. Main thread only.

#include <string>
#include <string_view>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

class SealedPreferences {
public:
    static constexpr const char* kKeyFileName = "sdk-sealed-prefs.key";
    static constexpr const char* kSealedPrefix = "kiln-sealed:1:";

    // "" when absent or unreadable.
    static std::string GetString(std::string_view key);
    // An empty value is stored as the empty text (still sealed).
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);

    // Whether values of this run reach the preferences (false: memory only).
    static bool IsPersistent();
    // The key file's path under the persistent data folder.
    static std::string KeyFilePath();

    // Forgets the loaded key, the memory values and the warnings given.
    static void ResetForTests();
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools
