// The system resolver's service over the real resolver: only names that
// never leave the machine (localhost, numeric, malformed).

#include "HttpDnsTestSupport.h"

#include <chrono>
#include <thread>

using namespace CustomSdk;
using HttpDnsTests::Delivery;

namespace {

class DefaultHttpDnsThreaded : public HttpDnsTests::HttpDnsTest {
protected:
    // 500 frames with a pause of 2 ms give the resolver's thread at least a second of real time,
    // while the frame clock moves on by just 0.5 s. That stays below the service's two-second
    // minimum time-out.
    static constexpr int kMostFrames = 500;

    // Frames with short real pauses until the resolver's answer was drained.
    bool WaitFor(const Delivery& delivery) {
        for (int i = 0; i < kMostFrames && delivery.Count() == 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            frames.StepBy(0.001f);
        }
        return delivery.Count() > 0;
    }
};

TEST_F(DefaultHttpDnsThreaded, LocalhostResolvesToTheLoopbackAddress) {
    std::shared_ptr<DefaultHttpDnsService> service = Service<DefaultHttpDnsService>();
    Delivery delivery;
    service->ResolveIps("localhost", delivery.Recorder(), false);
    // The resolver's thread may already have finished, but without a frame step nothing is
    // delivered.
    EXPECT_EQ(delivery.Count(), 0u);
    ASSERT_TRUE(WaitFor(delivery));
    EXPECT_TRUE(delivery.Last().OK) << delivery.Last().Err;
    // Searches the list instead of comparing it whole, since a machine may map localhost to more
    // than one IPv4 address.
    EXPECT_NE(std::find(delivery.Last().Ips.begin(), delivery.Last().Ips.end(), "127.0.0.1"), delivery.Last().Ips.end());
    ASSERT_EQ(telemetry->records.size(), 1u);
    EXPECT_EQ(telemetry->records[0].topic, "dns");
}

TEST_F(DefaultHttpDnsThreaded, AddressOfTheOtherFamilyOnlyIsAnInvalidHost) {
    std::shared_ptr<DefaultHttpDnsService> service = Service<DefaultHttpDnsService>();
    Delivery delivery;
    service->ResolveIps("::1", delivery.Recorder(), false);
    ASSERT_TRUE(WaitFor(delivery));
    EXPECT_FALSE(delivery.Last().OK);
    // The three colons are the label's own followed by the two that begin "::1".
    EXPECT_EQ(delivery.Last().Err, "Error entry, invalid host, host:::1");

    Delivery v6;
    // The same text succeeds when asked for as IPv6, so the failure above came from the family and
    // not from the address.
    service->ResolveIpv6s("::1", v6.Recorder(), false);
    ASSERT_TRUE(WaitFor(v6));
    EXPECT_TRUE(v6.Last().OK) << v6.Last().Err;
    EXPECT_EQ(v6.Last().Ips, std::vector<std::string>{"::1"});
}

// The spaces make the name invalid. The resolver's error text, with the host in it, reaches the
// caller unchanged, and the failure leaves the cache empty.
TEST_F(DefaultHttpDnsThreaded, MalformedNameFailsWithTheResolversText) {
    std::shared_ptr<DefaultHttpDnsService> service = Service<DefaultHttpDnsService>();
    Delivery delivery;
    service->ResolveIps("not a host", delivery.Recorder(), false);
    ASSERT_TRUE(WaitFor(delivery));
    EXPECT_FALSE(delivery.Last().OK);
    EXPECT_EQ(delivery.Last().Err, "Dns.Resolve, host:not a host, Exception:not a valid host name");
    EXPECT_TRUE(service->CachedIpv4s().empty());
}

} // namespace
