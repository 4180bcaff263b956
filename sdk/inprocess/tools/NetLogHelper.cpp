/*
 * Collects the outcomes of gateway requests and reports them as telemetry. StartDistribute puts an
 * entry in container and returns its trace id; the caller hands that id to DistributeSuccess or
 * DistributeFailed, which moves the entry to the success or failure map. Once enough entries have
 * finished, or when the timer fires, HandleDistributeStatic sums both maps into one record and
 * empties them. Host probes skip these maps and are logged at once.
 */
#include "sdk/inprocess/tools/NetLogHelper.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Json.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/FrameTimers.h"
#include "sdk/core/NativeEx.h"
#include "sdk/core/SDKError.h"
#include "sdk/core/tools/TimeTool.h"
#include "sdk/inprocess/log/TolvaneLogger.h"
#include "sdk/inprocess/net/NetworkRequestHelper.h"

#include <algorithm>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

namespace {

// Holds the one instance, in a function so that Instance and ResetForTests reach the same pointer.
std::shared_ptr<NetLogHelper>& Slot() {
    static std::shared_ptr<NetLogHelper> s_Instance;
    return s_Instance;
}

// Goes through the record's JSON schema, so the event keys are the schema's field names, not a
// second list kept here.
template <class Record>
EventPayload MembersOf(const Record& record) {
    EventPayload members;
    const nlohmann::ordered_json json = System::Json::ToJson(record);
    for (const auto& [name, value] : json.items()) members[name] = value;
    return members;
}

// Needs startTime to be set already. Takes the base record, so it closes both probes and gateway
// requests.
void Finish(NetConnectLog& log, bool success) {
    log.endTime = TimeTool::GetTimeInMillis();
    log.consumeTime = log.endTime - log.startTime;
    log.isSuccess = success;
}

} // namespace

NetLogHelper::NetLogHelper() : staticStartTime(TimeTool::GetTimeInMillis()) {}

const std::shared_ptr<NetLogHelper>& NetLogHelper::Instance() {
    auto& slot = Slot();
    if (!slot) {
        // The constructor is private, which rules out make_shared.
        slot.reset(new NetLogHelper());
        // The timer callback holds only a weak pointer; a shared one would keep the instance alive
        // for as long as the timer exists.
        std::weak_ptr<NetLogHelper> weak = slot;
        slot->m_Timer = KilnEngine::FrameTimers::Every(kTimerSeconds, KilnEngine::FrameTimeKind::Realtime, [weak] {
            if (auto live = weak.lock()) live->OnTimedEvent();
        });
    }
    return slot;
}

// Rethrows the error to find its type. The handlers are tried from top to bottom, so the SDK types
// come before the general ones that offer only a message. A null error or an unknown thrown type
// gives an empty text.
std::string NetLogHelper::Describe(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const Sverror::SDKError& e) {
        return e.GetDescription();
    } catch (const Brenn::Base::NativeEx& e) {
        return "code=" + std::to_string(e.Code) + ",msg=" + e.Message.value_or("") + ",subCode=" + std::to_string(e.SubCode) +
               ",subMsg=" + e.SubMsg.value_or("") + ",traceId=" + e.TraceId.value_or("");
    } catch (const System::Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return {};
    }
}

void NetLogHelper::Log(const std::string& eventId, const EventPayload& extra) {
    Core::Log::TolvaneLogger::Event(std::string(EventType), eventId, extra);
}

void NetLogHelper::ConnectSuccess(const NetConnectLog& log) {
    // The caller's record is const, so the end time and outcome go into a copy.
    NetConnectLog record = log;
    Finish(record, true);
    Log(ConnectLogId, MembersOf(record));
}

void NetLogHelper::ConnectFaild(const NetConnectLog& log, std::exception_ptr error) {
    NetConnectLog record = log;
    Finish(record, false);
    record.error = Describe(error);
    Log(ConnectLogId, MembersOf(record));
}

std::string NetLogHelper::StartDistribute(const Services::GatewayRequestInfo& request, const std::string& host) {
    int64_t id = TimeTool::GetTimeInMillis();
    // Two requests can start in the same millisecond, or the clock can step back, so the id is
    // forced above the last one. With a last id of 1000 and a clock at 1000, the new id is 1001.
    // Without this the second entry would overwrite the first in container.
    if (id <= currentTraceId) id = currentTraceId + 1;
    currentTraceId = id;
    DistributeSingleLog entry;
    entry.startTime = TimeTool::GetTimeInMillis();
    entry.traceId = std::to_string(id);
    std::string service = request.ServicePath.value_or("");
    // A ServicePath "a" with HttpPath "b" gives "a/b". This text is also the key of the failure
    // limit, so each path has its own allowance.
    if (request.HttpPath && !request.HttpPath->empty()) service += "/" + *request.HttpPath;
    entry.service = service;
    entry.Host = host;
    // Without a router instance the plain HTTP type is recorded.
    auto router = Net::NetworkRequestHelper::Instance();
    entry.netPt = router ? router->GetNetProtocolType() : std::string(Net::NetworkRequestHelper::kNetTypeHttp);
    container[*entry.traceId] = entry;
    return *entry.traceId;
}

void NetLogHelper::DistributeSuccess(const std::string& traceId, const Services::GatewayRespondInfo& respond) {
    auto found = container.find(traceId);
    // An id that is unknown or has already finished is ignored, so a request is counted once even
    // if its outcome is reported twice.
    if (found == container.end()) return;
    // The entry must be moved out before the erase, which destroys the map's element.
    DistributeSingleLog entry = std::move(found->second);
    container.erase(found);
    Finish(entry, true);
    entry.repDataLength = static_cast<int32_t>(respond.Body ? respond.Body->size() : 0);
    successContainer[traceId] = std::move(entry);
    if (Finished() >= TOTAL_RESTRICT) HandleDistributeStatic();
}

void NetLogHelper::DistributeFailed(const std::string& traceId, std::exception_ptr error) {
    auto found = container.find(traceId);
    if (found == container.end()) return;
    DistributeSingleLog entry = std::move(found->second);
    container.erase(found);
    Finish(entry, false);
    entry.error = Describe(error);
    // Both counters go up before the test and are not cleared with the period's maps. The 30th
    // failure of a service is still logged on its own and the 31st is not. Failures held back by
    // the service limit still use up the total of 500.
    const int32_t serviceFailures = ++serviceContainer[entry.service.value_or("")];
    ++totalFailCount;
    if (serviceFailures <= SINGLE_SERVICE_RESTRICT && totalFailCount <= FAIL_COUNT_RESTRICT)
        Log(DistributeSingleLogId, MembersOf(entry));
    // A failure that was not logged singly still enters the statistics.
    failContainer[traceId] = std::move(entry);
    if (Finished() >= TOTAL_RESTRICT) HandleDistributeStatic();
}

void NetLogHelper::OnTimedEvent() { HandleDistributeStatic(); }

// Maps a duration to the lower bound of its range, with the upper bound belonging to the range: 7
// gives 3, while 8 gives 7. The negated comparison also sends NaN to 0.
int64_t NetLogHelper::GetIntervalTime(float time) {
    if (!(time > 0.0f)) return 0;
    if (time <= 1.0f) return 0;
    if (time <= 3.0f) return 1;
    if (time <= 7.0f) return 3;
    if (time <= 20.0f) return 7;
    if (time <= 60.0f) return 20;
    if (time <= 300.0f) return 60;
    return 300;
}

// Same scheme as the durations: a length of 500 gives 100, 501 gives 500, and anything above 10000
// gives 10000.
int64_t NetLogHelper::GetRepDataLength(int64_t length) {
    if (length <= 100) return 0;
    if (length <= 500) return 100;
    if (length <= 1000) return 500;
    if (length <= 2000) return 1000;
    if (length <= 10000) return 2000;
    return 10000;
}

void NetLogHelper::HandleDistributeStatic() {
    // A period without finished requests raises no event, and this keeps the divisor of the rate
    // below above zero. Requests still in flight stay in container and count in the period in
    // which they finish.
    if (successContainer.empty() && failContainer.empty()) return;
    try {
        DistributeStatisticsLog record;
        record.startTime = staticStartTime;
        record.endTime = TimeTool::GetTimeInMillis();
        record.totalCount = static_cast<int64_t>(successContainer.size() + failContainer.size());
        // Three successes and one failure give 0.75.
        record.successRate = static_cast<float>(successContainer.size()) / static_cast<float>(record.totalCount);
        int64_t sum = 0;
        for (const auto& [id, entry] : successContainer) {
            sum += entry.consumeTime;
            const int64_t time = GetIntervalTime(static_cast<float>(entry.consumeTime));
            const int64_t length = GetRepDataLength(entry.repDataLength);
            // One bucket per pair of duration and length: a second entry with the same pair raises
            // the count instead of adding a row.
            auto same = std::find_if(record.successInfos.begin(), record.successInfos.end(),
                                     [&](const SuccessInfo& info) { return info.time == time && info.length == length; });
            if (same != record.successInfos.end()) ++same->count;
            else record.successInfos.push_back(SuccessInfo{time, length, 1});
        }
        // Integer division drops the fraction, so times 10 and 15 average to 12. The divisor 1
        // covers a period with failures only.
        record.avgTime = sum / static_cast<int64_t>(successContainer.empty() ? 1 : successContainer.size());
        int64_t failSum = 0;
        for (const auto& [id, entry] : failContainer) {
            failSum += entry.consumeTime;
            const int64_t time = GetIntervalTime(static_cast<float>(entry.consumeTime));
            // Failures have no answer length, so the duration alone picks the bucket.
            auto same = std::find_if(record.FaildInfos.begin(), record.FaildInfos.end(),
                                     [&](const FaildInfo& info) { return info.time == time; });
            if (same != record.FaildInfos.end()) ++same->count;
            else record.FaildInfos.push_back(FaildInfo{time, 1});
        }
        record.failAvgTime = failSum / static_cast<int64_t>(failContainer.empty() ? 1 : failContainer.size());
        Log(DistributeStatisticsLogId, MembersOf(record));
        // Cleared only after Log returns; if building or logging the record throws, the entries
        // stay for the next attempt.
        successContainer.clear();
        failContainer.clear();
    } catch (...) {
        KilnEngine::Debug::Log("NetLogHelper.HandleDistributeStatic, " + System::DescribeException(std::current_exception()));
    }
}

void NetLogHelper::ResetForTests() {
    auto& slot = Slot();
    // The timer is cancelled while the instance still holds its id; the next call of Instance then
    // starts a fresh one.
    if (slot && slot->m_Timer != 0) KilnEngine::FrameTimers::Cancel(slot->m_Timer);
    slot.reset();
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools
