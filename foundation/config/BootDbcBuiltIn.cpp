// The launcher's built-in texts, used when the packaged table is missing.

#include "foundation/config/BootDbc.h"

// Each entry pairs a text key with its translations, and each key carries the same three language
// codes: zh, zht and en. For example, "confirm" with "zht" gives 確定. A new key needs all three to
// keep that rule, since a code left out would leave a gap in the table of last resort. The {0} in
// server_is_maintaining marks where the number of minutes goes, so a reworded translation has to
// keep it.
const BootDbc::Table& BootDbc::BuiltInTable() {
    // Built on the first call, not at program start, so the table is ready even for a caller that
    // runs during static initialisation. The language guarantees a single construction when
    // threads arrive together.
    static const Table s_Table = {
        {"hint", {{"zh", "提示"}, {"zht", "提示"}, {"en", "Hint"}}},
        {"update", {{"zh", "更新"}, {"zht", "更新"}, {"en", "Update"}}},
        {"net_abnormal",
         {{"zh", "无法连接网络，请确认网络连接状态后重试。"},
          {"zht", "無法連接網絡，請確認網絡連接狀態後重試。"},
          {"en", "Unable to connect to the network. Please confirm the network connection status and try "
                 "again."}}},
        {"parse_config_failed",
         {{"zh", "配置数据解析失败，将重新进入游戏。"},
          {"zht", "配寘數據解析失敗，將重新進入遊戲。"},
          {"en", "Configuration data parsing failed, will re-enter the game."}}},
        {"decompress_res_failed",
         {{"zh", "资源解压失败，请重试。"},
          {"zht", "資源解壓失敗，請重試。"},
          {"en", "Decompress resource failed. Please try again."}}},
        {"app_need_upgrade",
         {{"zh", "游戏需更新至最新版本(若无法正常更新，请重启设备后再试)。"},
          {"zht", "遊戲需更新至最新版本（若無法正常更新，請重啓設備後再試）。"},
          {"en", "The game needs to be updated to the latest version (if not, please restart the device and try "
                 "again)."}}},
        {"server_is_maintaining",
         {{"zh", "服务器正在维护中。预计还有{0}分钟。"},
          {"zht", "伺服器正在維護中。預計還有{0}分鐘。"},
          {"en", "The server is under maintenance. Expecting {0} minute(s)."}}},
        {"confirm", {{"zh", "确定"}, {"zht", "確定"}, {"en", "OK"}}},
        {"cancel", {{"zh", "取消"}, {"zht", "取消"}, {"en", "Cancel"}}},
        {"configuration_requesting",
         {{"zh", "正在请求配置"}, {"zht", "正在請求配寘"}, {"en", "Configuration requesting"}}},
        {"version_verifing", {{"zh", "正在检查版本"}, {"zht", "正在檢查版本"}, {"en", "Version verifing"}}},
        {"components_exporting",
         {{"zh", "正在首次导出组件"}, {"zht", "正在首次匯出組件"}, {"en", "Components exporting"}}},
        {"updating", {{"zh", "正在更新组件"}, {"zht", "正在更新組件"}, {"en", "Updating"}}},
        {"components_loading", {{"zh", "正在加载组件"}, {"zht", "正在加載組件"}, {"en", "Components loading"}}},
        {"customer_service", {{"zh", "客服"}, {"zht", "客服"}, {"en", "Service"}}},
        {"storage_not_enough",
         {{"zh", "存储空间不足，请清理之后重试！"},
          {"zht", "儲存空間不足，請清理之後重試！"},
          {"en", "Insufficient storage. Clean up space and try again!"}}},
        {"wifi_update_prompting",
         {{"zh", "当前不是wifi网络，确定继续更新吗？"},
          {"zht", "未連線至WiFi網路，是否繼續更新？"},
          {"en", "Not connected to WiFi. Continue with update?"}}},
        {"update_completed", {{"zh", "更新完成"}, {"zht", "更新完成"}, {"en", "Update completed"}}},
    };
    // Hands out the one shared table without copying it; the reference stays good until static
    // destruction at exit.
    return s_Table;
}
