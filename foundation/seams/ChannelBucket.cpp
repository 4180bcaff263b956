/*
 * Answers the bucket name from an installed source, or the default name without one.
 */
#include "foundation/seams/ChannelBucket.h"

#include <mutex>

namespace Foundation::Seams {

namespace {

std::mutex s_Lock;
std::shared_ptr<IChannelBucket> s_Source;

} // namespace

std::string ChannelBucket::OssBucket() {
    std::shared_ptr<IChannelBucket> source;
    {
        std::lock_guard<std::mutex> guard(s_Lock);
        source = s_Source;
    }
    // The source runs outside the lock, so it may call back into this class.
    return source ? source->OssBucket() : DefaultBucket;
}

void ChannelBucket::Set(std::shared_ptr<IChannelBucket> source) {
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Source = std::move(source);
}

void ChannelBucket::Reset() {
    Set(nullptr);
}

} // namespace Foundation::Seams
