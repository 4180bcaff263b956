#pragma once
// How a web request ended, as the engine numbers it.

namespace KilnEngine::Networking {

enum class WebRequestResult {
    InProgress = 0,
    Success = 1,
    // No answer: the host could not be reached, the connection broke, the
    // time-out ran out, or the request was aborted.
    ConnectionError = 2,
    // The server answered with an error status (400 and above).
    ProtocolError = 3,
    // The answer arrived but the download handler could not take it (a file
    // it could not write, data it could not decode).
    DataProcessingError = 4,
};

} // namespace KilnEngine::Networking
