/*
 * Feeds raw request heads to HttpRequestParser::ParseHead and checks the two forms its result
 * takes: a request together with its body length, or no request but a status and an error text.
 * The heads are passed without the empty line that ends them on the wire. Accepted heads come
 * first, then the keep-alive rule, then a table that pairs malformed heads with the status a
 * client is to get.
 */
#include "app/devserver/HttpRequest.h"

#include <gtest/gtest.h>

#include <string>

using App::DevServer::HttpRequestParser;

TEST(DevServerHttpRequest, ParsesTheHeadOfARequest) {
    const auto head = HttpRequestParser::ParseHead(
        "GET /client/a%20b/files.bin?time=12&x=%2F HTTP/1.1\r\nHost: 127.0.0.1\r\nrange:  bytes=5-  \r\n"
        "Content-Length: 3\r\nConnection: close");
    ASSERT_TRUE(head.request) << head.error;
    const auto& request = *head.request;
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/client/a%20b/files.bin?time=12&x=%2F");
    // The path is percent-decoded, so a%20b becomes "a b", while target and query stay as sent and
    // keep %2F. Decoding the query here would blur its separators.
    EXPECT_EQ(request.path, "/client/a b/files.bin");
    EXPECT_EQ(request.query, "time=12&x=%2F");
    // Sent as "range:  bytes=5-  ": the lookup ignores case and the value loses the blanks around
    // it.
    EXPECT_EQ(request.Header("Range"), "bytes=5-");
    EXPECT_EQ(request.Header("RANGE"), "bytes=5-");
    EXPECT_FALSE(request.Header("Accept"));
    EXPECT_EQ(head.contentLength, 3u);
    EXPECT_FALSE(request.KeepAlive());
}

TEST(DevServerHttpRequest, KeepAliveFollowsTheVersionAndTheConnectionHeader) {
    // HTTP/1.1 stays open and HTTP/1.0 closes unless a Connection header says otherwise, and that
    // value is matched without case. The last row ends its request line with a bare \n, which
    // counts as a line end too.
    const std::pair<const char*, bool> cases[] = {
        {"GET / HTTP/1.1", true},
        {"GET / HTTP/1.1\r\nConnection: Close", false},
        {"GET / HTTP/1.0", false},
        {"GET / HTTP/1.0\r\nConnection: keep-alive", true},
        {"GET / HTTP/1.1\nConnection: keep-alive", true},
    };
    for (const auto& [text, keep] : cases) {
        const auto head = HttpRequestParser::ParseHead(text);
        ASSERT_TRUE(head.request) << text;
        EXPECT_EQ(head.request->KeepAlive(), keep) << text;
    }
}

TEST(DevServerHttpRequest, RefusesMalformedHeadsWithTheirStatus) {
    // Escapes are judged by what they decode to, so %5C is refused just like a plain backslash.
    // The long Content-Length exceeds 64 bits and must be refused, not wrapped. An unsupported
    // HTTP version gives 505, but another protocol name is a plain 400.
    const std::pair<std::string, int> cases[] = {
        {"", 400},
        {"GET", 400},
        {"GET /", 400},
        {"GET / HTTP/1.1 extra", 400},
        {"GET x HTTP/1.1", 400},
        {"GET http://elsewhere/ HTTP/1.1", 400},
        {"G(T / HTTP/1.1", 400},
        {"GET / HTTP/2.0", 505},
        {"GET / FTP/1.0", 400},
        {"GET /a%2 HTTP/1.1", 400},
        {"GET /a%zz HTTP/1.1", 400},
        {"GET /a%00b HTTP/1.1", 400},
        {"GET /a%5Cb HTTP/1.1", 400},
        {"GET /a\\b HTTP/1.1", 400},
        {"GET / HTTP/1.1\r\nNoColon", 400},
        {"GET / HTTP/1.1\r\nBad Name: x", 400},
        {"GET / HTTP/1.1\r\nA: b\r\n folded", 400},
        {"GET / HTTP/1.1\r\nA: b\x01", 400},
        {"POST / HTTP/1.1\r\nContent-Length: -1", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 12x", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999", 400},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked", 501},
    };
    for (const auto& [text, status] : cases) {
        const auto head = HttpRequestParser::ParseHead(text);
        EXPECT_FALSE(head.request) << text;
        EXPECT_EQ(head.errorStatus, status) << text;
        EXPECT_FALSE(head.error.empty()) << text;
    }
}
