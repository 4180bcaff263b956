/*
 * Runs a table of kinds through two lookups, one for channel ids and one for social ids, and
 * expects empty text where a kind has no such id. No row has both ids.
 */
#include "sdk/core/TypeId.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Quillon::BrennSDK::Services::Types::ImplType;
using Quillon::BrennSDK::Services::Types::TypeId;

TEST(TypeIdTest, ChannelAndSocialIdsByKind) {
    struct Case {
        ImplType type;
        const char* channel;
        const char* social;
    };
    // WeChat and WeChatWeb share 161, so a social id does not lead back to a single kind. The cast
    // 999 must give two empty texts as well.
    const std::vector<Case> cases = {
        {ImplType::Ostrel, "100", ""},   {ImplType::Facebook, "", "101"}, {ImplType::Google, "", "105"},
        {ImplType::QQ, "", "152"},       {ImplType::WeChat, "", "161"},   {ImplType::WeChatWeb, "", "161"},
        {ImplType::Douyin, "", "165"},   {ImplType::Device, "", ""},      {ImplType::Default, "", ""},
        {ImplType::harmony, "", ""},     {static_cast<ImplType>(999), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(TypeId::Channel(c.type), c.channel);
        EXPECT_EQ(TypeId::Social(c.type), c.social);
    }
}

} // namespace
