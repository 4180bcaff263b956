/*
 * Passes text and integer values straight through to KilnEngine::PlayerPrefs, with "" and 0 as
 * read defaults.
 */
#include "sdk/core/tools/BrennCacheTool.h"

#include "kiln/engine/PlayerPrefs.h"

namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Tools {

std::string BrennCacheTool::GetString(std::string_view key) { return KilnEngine::PlayerPrefs::GetString(key, ""); }

void BrennCacheTool::SetString(std::string_view key, std::string_view value) {
    KilnEngine::PlayerPrefs::SetString(key, value);
}

// A stored 0 and a missing key look the same to the caller.
int BrennCacheTool::GetInt(std::string_view key) { return KilnEngine::PlayerPrefs::GetInt(key, 0); }

void BrennCacheTool::SetInt(std::string_view key, int value) { KilnEngine::PlayerPrefs::SetInt(key, value); }

} // namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Tools
