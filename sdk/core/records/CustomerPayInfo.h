/*
 * Carries the card's own texts and a second group of SendMessage texts, all optional and
 * independent of one another.
 */
#pragma once
// The customer-service pay card of the mini-game hosts.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Native::Server::Svinner {

struct CustomerPayInfo {
    // Nullopt marks a text that was not set, so check before dereferencing.
    std::optional<std::string> Title;
    std::optional<std::string> Description;
    std::optional<std::string> ThumbUrl;
    std::optional<std::string> SendMessageTitle;
    std::optional<std::string> SendMessagePath;
    std::optional<std::string> SendMessageImg;
};

} // namespace Quillon::BrennSDK::Native::Server::Svinner

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svinner::CustomerPayInfo> {
    static constexpr const char* Name = "CustomerPayInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svinner::CustomerPayInfo;
        // The key styles are mixed: thumb_url has an underscore, while the sendMessage keys are
        // camelCase. Deriving keys from member names by one rule would get some of them wrong, so
        // keep the literal strings.
        return std::tuple{
            Field("title", &T::Title),
            Field("description", &T::Description),
            Field("thumb_url", &T::ThumbUrl),
            Field("sendMessageTitle", &T::SendMessageTitle),
            Field("sendMessagePath", &T::SendMessagePath),
            Field("sendMessageImg", &T::SendMessageImg)
        };
    }
};
