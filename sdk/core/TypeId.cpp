/*
 * Both lookups scan a small fixed table from the front and copy out the text paired with the kind.
 * The tables are separate, so a kind listed in one gives "" from the other, as Social does for
 * Ostrel.
 */
#include "sdk/core/TypeId.h"

#include <array>
#include <string_view>
#include <utility>

namespace Quillon::BrennSDK::Services::Types {

namespace {

using Entry = std::pair<ImplType, std::string_view>;

constexpr std::array<Entry, 1> ChannelIdPool = {{
    {ImplType::Ostrel, "100"},
}};

// WeChat and WeChatWeb share "161", so an id does not lead back to one kind.
constexpr std::array<Entry, 6> SocialIdPool = {{
    {ImplType::Facebook, "101"},
    {ImplType::Google, "105"},
    {ImplType::QQ, "152"},
    {ImplType::WeChat, "161"},
    {ImplType::WeChatWeb, "161"},
    {ImplType::Douyin, "165"},
}};

template <size_t N>
std::string Find(const std::array<Entry, N>& pool, ImplType type) {
    for (const auto& [kind, id] : pool) {
        if (kind == type) return std::string(id);
    }
    return {};
}

} // namespace

std::string TypeId::Channel(ImplType type) { return Find(ChannelIdPool, type); }

std::string TypeId::Social(ImplType type) { return Find(SocialIdPool, type); }

} // namespace Quillon::BrennSDK::Services::Types
