/*
 * Defines the JSON bodies exchanged with the log gateway. LogUploader fills a LogReqInfo with the
 * sender's ClientInfo and a batch, BigData serializes it and parses the answer into a LogRespBean,
 * and LogUploader then judges the status. The schemas at the end give the serializer the JSON name
 * of each member.
 */
#pragma once
// One upload to the log gateway: the stream's tag, the sender and the batch
// (records as they were stored, JSON values), and the gateway's answer.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

struct ClientInfo {
    std::optional<std::string> app_key;
    std::optional<std::string> device_id;
    std::optional<std::string> sdk_version;
    // Stays unset when the package service does not offer its internal interface.
    std::optional<std::string> log_env;
};

struct LogReqInfo {
    std::optional<std::string> msg_tag;
    ClientInfo client_info;
    // ordered_json keeps the keys of each record in insertion order, where plain nlohmann::json
    // would sort them.
    std::vector<nlohmann::ordered_json> data_array;
};

struct LogRespBean {
    // Starts at 0, which LogUploader does not take as accepted.
    int64_t status = 0; // 1: accepted
    std::optional<std::string> info;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log

// ClientInfo needs its own schema because it is nested in LogReqInfo as the client_info object.
template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svimpl::Core::Log::ClientInfo> {
    static constexpr const char* Name = "ClientInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svimpl::Core::Log::ClientInfo;
        return std::tuple{Field("app_key", &T::app_key), Field("device_id", &T::device_id),
                          Field("sdk_version", &T::sdk_version), Field("log_env", &T::log_env)};
    }
};

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svimpl::Core::Log::LogReqInfo> {
    static constexpr const char* Name = "LogReqInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svimpl::Core::Log::LogReqInfo;
        return std::tuple{Field("msg_tag", &T::msg_tag), Field("client_info", &T::client_info),
                          Field("data_array", &T::data_array)};
    }
};

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svimpl::Core::Log::LogRespBean> {
    static constexpr const char* Name = "LogRespBean";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svimpl::Core::Log::LogRespBean;
        // These names are the ones read from the gateway's answer; LogUploader also writes them
        // into its error text when the status is unexpected.
        return std::tuple{Field("status", &T::status), Field("info", &T::info)};
    }
};
