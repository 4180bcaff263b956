/*
 * Runs zlib's inflate in a loop over one payload, enlarging the output when it is full and turning
 * zlib failures into exceptions. The zlib state in Stream is started by the first Inflate, not by
 * the constructor. Later calls reset it, so a call that threw midway does not spoil the next one.
 */
#include "client/gameserver/PayloadInflater.h"

#include "foundation/zipping/InvalidDataException.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>

namespace Manager {

namespace {

// zlib's window bits plus 16: expect a gzip header and trailer.
constexpr int kGzipWindowBits = 15 + 16;
// First growth step of a buffer that was too short.
constexpr size_t kMinGrowth = 4096;

[[noreturn]] void Fail(const std::string& why) {
    throw System::IO::InvalidDataException("NetworkManager.Decompress> " + why);
}

} // namespace

struct PayloadInflater::Stream {
    z_stream z{};
    bool ready = false;
};

PayloadInflater::PayloadInflater() : m_Stream(std::make_unique<Stream>()) {}

PayloadInflater::~PayloadInflater() {
    // Only a started state may be ended; ready stays false if Inflate never ran or zlib failed to
    // start.
    if (m_Stream->ready) inflateEnd(&m_Stream->z);
}

size_t PayloadInflater::Inflate(std::span<const uint8_t> gzip, std::vector<uint8_t>& out, size_t maxOutputBytes) {
    if (gzip.empty()) Fail("empty gzip payload");
    if (gzip.size() > UINT_MAX) Fail("gzip payload too large");
    z_stream& z = m_Stream->z;
    if (!m_Stream->ready) {
        if (inflateInit2(&z, kGzipWindowBits) != Z_OK) Fail("zlib could not start");
        m_Stream->ready = true;
    } else if (inflateReset(&z) != Z_OK) {
        Fail("zlib could not reset");
    }

    const size_t startLength = out.size();
    size_t produced = 0;
    z.next_in = const_cast<Bytef*>(gzip.data());
    z.avail_in = static_cast<uInt>(gzip.size());
    for (;;) {
        // With a bound of 16 MiB, an empty buffer receiving 5000 bytes grows to 4096, then 8192,
        // and is cut to 5000 at the end.
        if (produced == out.size() && out.size() < maxOutputBytes)
            out.resize(std::min(maxOutputBytes, std::max(out.size() * 2, kMinGrowth)));
        // At the bound: one spare byte tells "ends here" from "goes on".
        uint8_t spare = 0;
        const bool atBound = produced == out.size();
        const size_t room = atBound ? 1 : std::min<size_t>(out.size() - produced, UINT_MAX);
        z.next_out = atBound ? &spare : out.data() + produced;
        z.avail_out = static_cast<uInt>(room);
        const int result = inflate(&z, Z_NO_FLUSH);
        if (atBound && z.avail_out == 0)
            Fail("payload larger than " + std::to_string(maxOutputBytes) + " bytes");
        if (!atBound) produced += room - z.avail_out;
        if (result == Z_STREAM_END) {
            if (z.avail_in == 0) break;
            // Another member follows.
            if (inflateReset(&z) != Z_OK) Fail("zlib could not reset");
            // inflateReset leaves next_in and avail_in alone, so the next pass reads on right
            // behind the finished member.
            continue;
        }
        if (result == Z_OK) continue;
        // No progress with the output full only means more room is needed; with room left, the
        // input ran out before the trailer.
        if (result == Z_BUF_ERROR && z.avail_out == 0) continue;
        if (result == Z_BUF_ERROR) Fail("gzip stream cut short");
        Fail(std::string("damaged gzip stream: ") + (z.msg ? z.msg : "unknown error"));
    }
    // Grown buffers end exactly as long as the payload; others keep theirs.
    if (out.size() > startLength) out.resize(std::max(produced, startLength));
    return produced;
}

} // namespace Manager
