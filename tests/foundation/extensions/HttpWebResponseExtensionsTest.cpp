/*
 * Checks that a response counts as succeeded for status codes 200 to 299 and no others, in both
 * the reference and the pointer form of IsSucceeded, and that a null pointer raises an exception.
 */
#include "foundation/extensions/HttpWebResponseExtensions.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Carries nothing but the status it was built with, so the tests need no network.
class Response final : public System::Net::IHttpWebResponse {
public:
    explicit Response(int status) : m_Status(status) {}
    int StatusCode() const override { return m_Status; }

private:
    int m_Status;
};

struct StatusCase {
    int status;
    bool succeeded;
    friend std::ostream& operator<<(std::ostream& out, const StatusCase& c) { return out << "status " << c.status; }
};

class HttpWebResponseExtensionsTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(HttpWebResponseExtensionsTest, SucceedsOnlyFrom200To299) {
    Response response(GetParam().status);
    EXPECT_EQ(System::Net::HttpWebResponseExtensions::IsSucceeded(response), GetParam().succeeded);
    EXPECT_EQ(System::Net::HttpWebResponseExtensions::IsSucceeded(&response), GetParam().succeeded);
}

// Both edges are tried from both sides: 199 and 300 fail, 200 and 299 succeed. Values that are no
// HTTP status, such as 0 and -1, must give false and not throw.
INSTANTIATE_TEST_SUITE_P(Statuses, HttpWebResponseExtensionsTest,
                         ::testing::Values(StatusCase{200, true}, StatusCase{204, true}, StatusCase{299, true},
                                           StatusCase{199, false}, StatusCase{300, false}, StatusCase{404, false},
                                           StatusCase{500, false}, StatusCase{0, false}, StatusCase{-1, false}));

TEST(HttpWebResponseExtensions, MissingResponseIsAnArgumentError) {
    EXPECT_THROW(System::Net::HttpWebResponseExtensions::IsSucceeded(nullptr), System::ArgumentNullException);
}

} // namespace
