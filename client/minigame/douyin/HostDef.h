#pragma once
// Sdk.DouYin.HostDef: the names of the apps that host the Douyin mini-game,
// as the host's GetAppHost gives them. Not for scripts.

namespace Sdk::DouYin {

struct HostDef {
    static constexpr const char* TOU_TIAO = "Toutiao";
    static constexpr const char* DOU_YIN = "Douyin";
    static constexpr const char* TOU_TIAO_LITE = "news_article_lite";
    static constexpr const char* DOU_YIN_LITE = "douyin_lite";
    static constexpr const char* AWEME_HOTSOON = "aweme_hotsoon";
    static constexpr const char* XI_GUA = "XiGua";
    static constexpr const char* NOVEL_FM = "novel_fm";
    static constexpr const char* NOVEL_APP = "novelapp";
    static constexpr const char* DOUYIN_WEB = "douyin_web";
};

} // namespace Sdk::DouYin
