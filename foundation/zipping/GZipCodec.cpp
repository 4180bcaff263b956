/*
 * Turns whole byte buffers into a gzip member and back by driving zlib in a loop over a 64 KiB
 * stack buffer. In both directions a wrapper object owns the zlib stream and releases it on return
 * or throw, input is handed over in slices, and what zlib produced is appended to a growing
 * vector. Compress ends with its one member, while Decompress goes on through members until the
 * input is used up. The vector is returned only at the end, so a throw drops partial output.
 */
#include "foundation/zipping/GZipCodec.h"

#include "foundation/zipping/InvalidDataException.h"

#include "kiln/base/Exceptions.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace Zipping {

namespace {

// windowBits + 16 selects the gzip wrapper (header and CRC-32 trailer) only.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemLevel = 8;
constexpr uint8_t kMagic0 = 0x1f;
constexpr uint8_t kMagic1 = 0x8b;
constexpr size_t kChunk = 64 * 1024;
// zlib counts in uInt; feed huge buffers in slices.
constexpr size_t kMaxSlice = size_t{1} << 30;

uInt SliceSize(size_t remaining) { return static_cast<uInt>(std::min(remaining, kMaxSlice)); }

bool StartsWithMagic(std::span<const uint8_t> data) {
    return data.size() >= 2 && data[0] == kMagic0 && data[1] == kMagic1;
}

[[noreturn]] void ThrowInvalid(const std::string& what) {
    throw System::IO::InvalidDataException("GZip.Decompress: " + what);
}

std::string ZlibMessage(const z_stream& stream, int code) {
    if (stream.msg != nullptr) return stream.msg;
    return "zlib error " + std::to_string(code);
}

class InflateStream {
public:
    InflateStream() {
        // Null allocator fields make zlib use its default ones. Init reads them, so the clearing
        // has to come first.
        std::memset(&m_Stream, 0, sizeof(m_Stream));
        const int rc = inflateInit2(&m_Stream, kGzipWindowBits);
        if (rc != Z_OK) throw System::InvalidOperationException("GZip.Decompress: zlib init failed: " + ZlibMessage(m_Stream, rc));
    }
    ~InflateStream() { inflateEnd(&m_Stream); }
    // zlib's internal state points back to its z_stream, so a copy would break later calls and
    // release the same state twice.
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    z_stream& Get() { return m_Stream; }

private:
    z_stream m_Stream;
};

class DeflateStream {
public:
    DeflateStream() {
        std::memset(&m_Stream, 0, sizeof(m_Stream));
        const int rc = deflateInit2(&m_Stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemLevel,
                                    Z_DEFAULT_STRATEGY);
        if (rc != Z_OK) throw System::InvalidOperationException("GZip.Compress: zlib init failed: " + ZlibMessage(m_Stream, rc));
    }
    ~DeflateStream() { deflateEnd(&m_Stream); }
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;
    z_stream& Get() { return m_Stream; }

private:
    z_stream m_Stream;
};

// zlib uses one code for several kinds of damage, so its message text picks the wording. Text that
// matches none of them is still reported as damaged data.
[[noreturn]] void ThrowDataError(const z_stream& stream, int code) {
    const std::string message = ZlibMessage(stream, code);
    if (message == "incorrect data check") ThrowInvalid("CRC mismatch, the data is damaged");
    if (message == "incorrect length check") ThrowInvalid("length mismatch, the data is damaged");
    if (message == "incorrect header check" || message == "unknown compression method" ||
        message == "unknown header flags set") {
        ThrowInvalid("not gzip data (" + message + ")");
    }
    ThrowInvalid("damaged gzip data (" + message + ")");
}

} // namespace

std::vector<uint8_t> GZipCodec::Compress(std::span<const uint8_t> input) {
    DeflateStream deflater;
    z_stream& stream = deflater.Get();
    std::vector<uint8_t> output;
    // Only a first guess from the first slice; the inserts below still grow the vector when the
    // output is larger.
    output.reserve(std::min<size_t>(deflateBound(&stream, SliceSize(input.size())), kMaxSlice));

    size_t consumed = 0;
    uint8_t buffer[kChunk];
    for (;;) {
        if (stream.avail_in == 0 && consumed < input.size()) {
            stream.next_in = const_cast<Bytef*>(input.data() + consumed);
            stream.avail_in = SliceSize(input.size() - consumed);
            consumed += stream.avail_in;
        }
        // consumed counts bytes handed to zlib, not bytes compressed, so Z_FINISH starts with the
        // last slice and stays set while the output drains. Empty input asks for Z_FINISH at once
        // and still yields a valid gzip member.
        const int flush = consumed == input.size() ? Z_FINISH : Z_NO_FLUSH;
        stream.next_out = buffer;
        stream.avail_out = sizeof(buffer);
        const int rc = deflate(&stream, flush);
        if (rc == Z_STREAM_ERROR) throw System::InvalidOperationException("GZip.Compress: " + ZlibMessage(stream, rc));
        output.insert(output.end(), buffer, buffer + (sizeof(buffer) - stream.avail_out));
        if (rc == Z_STREAM_END) break;
    }
    return output;
}

std::vector<uint8_t> GZipCodec::Decompress(std::span<const uint8_t> input, size_t maxOutputBytes) {
    if (input.empty()) ThrowInvalid("empty input is not gzip data");
    if (!StartsWithMagic(input)) {
        if (input.size() == 1 && input[0] == kMagic0) ThrowInvalid("truncated gzip header");
        ThrowInvalid("not gzip data (no gzip signature)");
    }

    InflateStream inflater;
    z_stream& stream = inflater.Get();
    std::vector<uint8_t> output;
    size_t consumed = 0;
    uint8_t buffer[kChunk];
    for (;;) {
        if (stream.avail_in == 0 && consumed < input.size()) {
            stream.next_in = const_cast<Bytef*>(input.data() + consumed);
            stream.avail_in = SliceSize(input.size() - consumed);
            consumed += stream.avail_in;
        }
        stream.next_out = buffer;
        stream.avail_out = sizeof(buffer);
        const int rc = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = sizeof(buffer) - stream.avail_out;
        // Subtracting from the limit avoids an overflowing sum. With a limit of 100 and 90 bytes
        // held, 10 more pass and 11 throw. The total runs across members and is checked before the
        // append.
        if (produced > maxOutputBytes - std::min(output.size(), maxOutputBytes)) {
            ThrowInvalid("output exceeds " + std::to_string(maxOutputBytes) + " bytes");
        }
        output.insert(output.end(), buffer, buffer + produced);

        if (rc == Z_STREAM_END) {
            // Bytes zlib hasn't read plus bytes not yet handed over. If all 100 input bytes were
            // fed and 30 remain, the next member must start at offset 70. Even zero padding there
            // is refused, as it lacks the signature.
            const size_t rest = stream.avail_in + (input.size() - consumed);
            if (rest == 0) return output;
            const std::span<const uint8_t> next = input.subspan(input.size() - rest);
            if (!StartsWithMagic(next)) ThrowInvalid("unexpected bytes after the gzip stream");
            // The reset keeps next_in and avail_in, so reading resumes right behind the finished
            // member.
            inflateReset(&stream);
            continue;
        }
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR) ThrowDataError(stream, rc);
        if (rc == Z_MEM_ERROR) throw System::InvalidOperationException("GZip.Decompress: out of memory");
        if (rc == Z_STREAM_ERROR) throw System::InvalidOperationException("GZip.Decompress: " + ZlibMessage(stream, rc));
        // Z_BUF_ERROR or Z_OK: no progress is possible once every byte has been fed.
        if (stream.avail_in == 0 && consumed == input.size() && produced == 0) ThrowInvalid("truncated gzip data");
    }
}

} // namespace Zipping
