/*
 * Passes saves on to the host after two gates, in this order: a host is installed, then the name
 * is fit. So without a host a bad name is not logged either. The direct saves fall back to null;
 * the later save has no fallback, and an ill-typed answer there raises no callback.
 */
#include "client/minigame/HostFiles.h"

#include "client/minigame/HostFileName.h"

#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/Texture2D.h"

#include <exception>
#include <utility>

namespace Sdk {

bool HostFiles::Refused(const char* facade, const char* operation, const std::string& fileName) {
    const std::string fault = HostFileName::Fault(fileName);
    if (fault.empty()) return false;
    KilnEngine::Debug::LogError(std::string(facade) + "." + operation + ", " + fault);
    return true;
}

HostFiles::Text HostFiles::Save(HostLink& link, const char* facade, const std::string& fileName,
                                std::vector<uint8_t> data, bool isOverride) {
    if (!link.HasHost() || Refused(facade, "SaveFile", fileName)) return std::nullopt;
    return link.Ask<Text>("SaveFile", {fileName, HostValue::Bytes(std::move(data)), isOverride}, std::nullopt);
}

HostFiles::Text HostFiles::SaveTexture(HostLink& link, const char* facade,
                                       const KilnEngine::Ref<KilnEngine::Texture2D>& texture,
                                       const std::string& fileName, bool isOverride) {
    if (!link.HasHost() || Refused(facade, "SaveTexture", fileName)) return std::nullopt;
    // Tested after the name, so a save with both faults logs the name's alone.
    if (!texture) {
        KilnEngine::Debug::LogError(std::string(facade) + ".SaveTexture, no texture (nil or destroyed)");
        return std::nullopt;
    }
    std::vector<uint8_t> png;
    // Encoding may throw; the error ends here as a log line and a null result, and the host is not
    // asked.
    try {
        png = texture->EncodeToPNG();
    } catch (const std::exception& e) {
        KilnEngine::Debug::LogError(std::string(facade) + ".SaveTexture, " + e.what());
        return std::nullopt;
    }
    return link.Ask<Text>("SaveTexture", {fileName, HostValue::Bytes(std::move(png)), isOverride}, std::nullopt);
}

void HostFiles::SaveLater(HostLink& link, const char* facade, const std::string& fileName,
                          const std::vector<uint8_t>& data, bool isOverride, System::Action<std::string> callback) {
    if (!link.HasHost() || Refused(facade, "SaveFileAsync", fileName)) return;
    link.AskThen<Text>("SaveFileAsync", {fileName, HostValue::Bytes(data), isOverride},
                       [callback](Text path) { HostLink::Raise(callback, path.value_or(std::string())); });
}

} // namespace Sdk
