#pragma once
// Sdk::HostFiles: the file operations both host facades share - saving
// bytes, texts and textures into the host's file system. A name must pass
// HostFileName first: a refused name is logged and gives null (or, for the
// asynchronous save, no callback), and the host is not asked. The host
// answers the saved file's path, or null when it did not save.

#include "client/minigame/HostLink.h"

#include "kiln/base/Delegate.h"
#include "kiln/engine/Ref.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KilnEngine {
class Texture2D;
}

namespace Sdk {

class HostFiles {
public:
    using Text = std::optional<std::string>;

    // `facade` names the caller in the logs ("WXSdk").
    static Text Save(HostLink& link, const char* facade, const std::string& fileName, std::vector<uint8_t> data,
                     bool isOverride);
    // The texture as PNG under the operation "SaveTexture".
    static Text SaveTexture(HostLink& link, const char* facade, const KilnEngine::Ref<KilnEngine::Texture2D>& texture,
                            const std::string& fileName, bool isOverride);
    // The callback gets the path, or "" when the host did not save.
    static void SaveLater(HostLink& link, const char* facade, const std::string& fileName,
                          const std::vector<uint8_t>& data, bool isOverride, System::Action<std::string> callback);

private:
    static bool Refused(const char* facade, const char* operation, const std::string& fileName);
};

} // namespace Sdk
