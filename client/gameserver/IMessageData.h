#pragma once
// Networking::IMessageData: one framed message travelling between the game
// connection and a transport. Records are pooled: whoever holds the
// unique_ptr owns the record, and `Complete` hands it back to the pool once
// the consumer is done with the bytes. A record dropped without `Complete`
// is simply destroyed (the pool makes a new one when it runs dry).

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Networking {

class IMessageData {
public:
    // Takes the record back (usually into its pool).
    using CompleteCallback = std::function<void(std::unique_ptr<IMessageData>)>;

    virtual ~IMessageData() = default;

    // The frame (or payload) from index 0; only the first Size() bytes count.
    virtual std::vector<uint8_t>& Buffer() = 0;
    virtual const std::vector<uint8_t>& Buffer() const = 0;
    virtual void set_Buffer(std::vector<uint8_t> buffer) = 0;

    // Number of valid bytes in Buffer().
    virtual int32_t Size() const = 0;
    virtual void set_Size(int32_t size) = 0;

    virtual const CompleteCallback& Complete() const = 0;
    virtual void set_Complete(CompleteCallback complete) = 0;
};

// Calls the record's Complete with the record itself. The callback is copied
// first: a callee that lets the record go (a full pool) would otherwise
// destroy the function it is running in. No callback: the record is dropped.
inline void CompleteMessage(std::unique_ptr<IMessageData> data) {
    if (!data) return;
    IMessageData::CompleteCallback complete = data->Complete();
    if (complete) complete(std::move(data));
}

// Whether Size() describes bytes the buffer really holds; transports refuse
// records that fail this instead of reading past the array.
inline bool HasValidSize(const IMessageData& data) {
    return data.Size() >= 0 && static_cast<size_t>(data.Size()) <= data.Buffer().size();
}

} // namespace Networking
