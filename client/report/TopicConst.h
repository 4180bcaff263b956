/*
 * Holds the fixed texts that tell one telemetry record from another. The topic methods of
 * ReportManager pass them on as plain C strings, and RefreshSdkBaseData compares a topic against
 * MEM_LOG to decide whether to read memory use. Because the texts go out with the records,
 * changing one changes what the receiver sees, while renaming a constant affects only the code.
 */
#pragma once
// Telemetry topic names (the "procedure_id" of a procedure record).

namespace Manager {

// A holder for constants without state. Static constexpr members are implicitly inline since
// C++17, so the header can be included in many places without a separate definition.
class TopicConst {
public:
    static constexpr const char* INIT = "init";
    static constexpr const char* LAUNCH_BEGIN = "launch_begin";
    static constexpr const char* INIT_STATE = "init_state";
    static constexpr const char* SHOW_IDFA_BEGIN = "show_idfa_begin";
    static constexpr const char* SHOW_IDFA_END = "show_idfa_end";
    static constexpr const char* REQUEST_INITCONFIG_BEGIN = "request_initconfig_begin";
    static constexpr const char* REQUEST_INITCONFIG_END = "request_initconfig_end";
    static constexpr const char* PAR_INITCONFIG_FAILED = "par_initconfig_failed";
    static constexpr const char* REQUEST_VER_BEGIN = "request_ver_begin";
    static constexpr const char* REQUEST_VER_END = "request_ver_end";
    static constexpr const char* PAR_VER_FAILED = "par_ver_failed";
    // The "retrieve" topics bracket a step reported without an address; the "request" topics below
    // carry the address in msg.
    static constexpr const char* RETRIEVE_HOTVERFILE_BEGIN = "retrieve_hotverfile_begin";
    static constexpr const char* RETRIEVE_HOTVERFILE_END = "retrieve_hotverfile_end";
    static constexpr const char* RETRIEVE_HOTINFOFILE_BEGIN = "retrieve_hotinfofile_begin";
    static constexpr const char* RETRIEVE_HOTINFOFILE_END = "retrieve_hotinfofile_end";
    static constexpr const char* REQUEST_HOTINFOFILE_BEGIN = "request_hotinfofile_begin";
    static constexpr const char* REQUEST_HOTINFOFILE_END = "request_hotinfofile_end";
    static constexpr const char* STORAGE_NOT_ENOUGH = "storage_not_enough";
    static constexpr const char* HOT_UPDATE_BEGIN = "hot_update_begin";
    static constexpr const char* HOT_UPDATE_END = "hot_update_end";
    // Sent with progress figures between the begin and end topics, so it has no result.
    static constexpr const char* HOT_UPDATE_DOWNLOAD = "hot_update_download";
    static constexpr const char* LAUNCH_END = "launch_end";
    static constexpr const char* LUA_STATE_BEGIN = "lua_state_begin";
    static constexpr const char* LUA_STATE_END = "lua_state_end";
    static constexpr const char* DNS = "dns";
    static constexpr const char* HTTP_DNS = "http_dns";
    static constexpr const char* DOWNLOAD = "download";
    static constexpr const char* APPLICATION_PAUSEBEGIN_LAUNCH = "application_pausebegin_launch";
    static constexpr const char* APPLICATION_PAUSEEND_LAUNCH = "application_pauseend_launch";
    static constexpr const char* APPLICATION_LOSTFOCUSBEGIN_LAUNCH = "application_lostfocusbegin_launch";
    static constexpr const char* APPLICATION_LOSTFOCUSEND_LAUNCH = "application_lostfocusend_launch";
    // The log topics are written without an underscore in the text, unlike their constant names,
    // so a text cannot be derived from the name by lowering its case.
    static constexpr const char* CRASH_LOG = "crashlog";
    static constexpr const char* CUSTOM_LOG = "customlog";
    static constexpr const char* MEM_LOG = "memlog";
    static constexpr const char* SDK_LOG = "sdklog";
    static constexpr const char* TOKEN_LOG = "tokenlog";
    static constexpr const char* CATCH_LOG = "catchlog"; // not reported
};

} // namespace Manager
