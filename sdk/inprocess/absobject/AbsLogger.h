#pragma once
// AbsLogger<T>: a record stream's send loop. Send() starts a loop unless one
// runs: it reads a batch, uploads it, removes exactly that batch on success
// and goes on after 3 s, or keeps it and goes on after 30 s on a failure; it
// stops when the store is empty. The waits count real time, so uploads go on
// while the game's time scale is 0. The uploader is shared by the loggers of
// one record type. Main thread only.

#include "kiln/engine/FrameTimers.h"
#include "sdk/core/Awaiter.h"
#include "sdk/inprocess/log/ILogRepository.h"
#include "sdk/inprocess/log/LogConfig.h"
#include "sdk/inprocess/log/LogUploader.h"

#include <memory>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::AbsObject {

class ISendListener {
public:
    virtual ~ISendListener() = default;
    virtual void Send() = 0;
};

template <class T>
class AbsLogger : public ISendListener, public std::enable_shared_from_this<AbsLogger<T>> {
public:
    void Send() override {
        if (isSending) return;
        isSending = true;
        Step();
    }

    virtual std::string messageTag() const = 0;
    virtual Core::Log::ILogRepository<T>& repository() = 0;

    bool IsSending() const noexcept { return isSending; }
    // Batches uploaded and taken since creation.
    int64_t Delivered() const noexcept { return m_Delivered; }

protected:
    static const std::shared_ptr<Core::Log::LogUploader>& logUploader() {
        static const std::shared_ptr<Core::Log::LogUploader> s_Uploader = std::make_shared<Core::Log::LogUploader>();
        return s_Uploader;
    }

private:
    using Batch = Core::Log::LogBatch;

    void Later(int millis) {
        std::weak_ptr<AbsLogger<T>> weak = this->weak_from_this();
        KilnEngine::FrameTimers::After(millis / 1000.0, KilnEngine::FrameTimeKind::Realtime, [weak] {
            if (auto live = weak.lock()) live->Step();
        });
    }

    void Step() {
        using Brenn::Base::Api::Awaiter;
        std::weak_ptr<AbsLogger<T>> weak = this->weak_from_this();
        auto failed = [weak](std::exception_ptr) {
            if (auto live = weak.lock()) live->Later(Core::Log::LogConfig::RetryIntervalMilliseconds);
        };
        try {
            repository().Get()->Await(Awaiter::Create<Batch>(
                [weak, failed](const Batch& batch) {
                    auto live = weak.lock();
                    if (!live) return;
                    if (batch.data.empty()) {
                        live->isSending = false;
                        return;
                    }
                    auto clean = batch.clean;
                    auto release = batch.release;
                    auto retry = [failed, release](std::exception_ptr error) {
                        if (release) release();
                        failed(error);
                    };
                    try {
                        logUploader()->Upload(live->messageTag(), batch.data)->Await(Awaiter::Create<Brenn::Base::Boxed::CrossVoid>(
                            [weak, clean](const Brenn::Base::Boxed::CrossVoid&) {
                                if (clean) clean();
                                auto done = weak.lock();
                                if (!done) return;
                                ++done->m_Delivered;
                                done->Later(Core::Log::LogConfig::SentDelayMilliseconds);
                            },
                            retry, Awaiter::AwaiterFlags::OneChance));
                    } catch (...) {
                        retry(std::current_exception());
                    }
                },
                failed, Awaiter::AwaiterFlags::OneChance));
        } catch (...) {
            failed(std::current_exception());
        }
    }

    bool isSending = false;
    int64_t m_Delivered = 0;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::AbsObject
