#pragma once
// One scripted answer of the fake gateway: for requests to `path` (on one
// listener, or any), the next `times` requests (0: every one until a reset)
// are answered as scripted instead of as the fake's state would:
//
//   {"path": "/usercenter/client/SocialLogin", "code": 389, "info": "pending deletion",
//    "data": {"tavren_token": "t-1"}, "trace_id": "trace-7", "times": 1}
//   {"path": "/ping", "listener": 0, "status": 500}
//   {"path": "/ping", "delay_ms": 300}                  delayed, then answered as usual
//   {"path": "/adtrace.v2/client_event_multiple", "gw_code": "0"}
//   {"path": "/adtrace.v2/client_event_multiple", "fail_every": 2}
//   {"path": "/usercenter/client/FastLogin", "drop": true}
//   {"path": "/ping", "status": 302, "headers": {"Location": "https://127.0.0.1:9/ping"}}
//
// status: the HTTP status (an envelope {"code": status, "info": ...} when no
// code is given); code/info/data: the envelope of an answer with status 200;
// trace_id: the "Trace-Id" header; delay_ms: a wait before answering; drop:
// no answer, the connection closed; gw_code and log_status: the log gateway's
// "Gw-Code" header and its {"status"}; fail_every: every Nth log upload
// answers 500; headers: further header fields of the answer (in order). A
// script with only a delay, headers or fail_every answers as usual.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace App::DevServer {

struct FakeGatewayScript {
    std::string path;
    std::optional<int> listener;
    int times = 1;
    std::optional<int> status;
    std::optional<int> code;
    std::optional<std::string> info;
    std::optional<nlohmann::ordered_json> data;
    std::optional<std::string> traceId;
    int delayMillis = 0;
    bool drop = false;
    std::optional<std::string> gwCode;
    std::optional<int> logStatus;
    int failEvery = 0;
    std::vector<std::pair<std::string, std::string>> headers;

    // Whether it replaces the usual answer (more than a delay or a failure rate).
    bool Answers() const { return drop || status || code || info || data || gwCode || logStatus; }

    // System::FormatException naming the member that does not read.
    static FakeGatewayScript FromJson(const nlohmann::ordered_json& json);
};

} // namespace App::DevServer
