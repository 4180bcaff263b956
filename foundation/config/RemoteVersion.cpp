/*
 * Builds, compares, copies and prints version records; only the review check looks outside the
 * record, at the application's version.
 */
#include "foundation/config/RemoteVersion.h"

#include "kiln/engine/Application.h"

RemoteVersion::RemoteVersion(std::optional<std::string> version)
    : app_ver(std::move(version)), hot_ver(kInitialHotVersion), cfg_ver(kInitialConfigVersion) {}

bool RemoteVersion::IsReviewing() const {
    // A missing review_ver means no review; otherwise the texts must match exactly.
    return review_ver && *review_ver == KilnEngine::Application::version();
}

std::shared_ptr<RemoteVersion> RemoteVersion::Clone() const {
    // Copies the texts and lists too, so changing the clone leaves this record alone.
    return std::make_shared<RemoteVersion>(*this);
}

std::string RemoteVersion::ToString() const {
    try {
        return System::Json::Serialize(*this, true);
    } catch (...) {
        return TypeName;
    }
}
