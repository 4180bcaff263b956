// How the configuration text is read in each mode: a list or a single
// configuration normally, only a single one under review or in a test.

#include "startup/launch/states/ReqPrimaryConfState.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace LaunchTests {
namespace {

using Launch::ReqPrimaryConfState;

struct ParseCase {
    const char* name;
    const char* text;
    bool singleOnly;
    // Presence and size are two separate expectations: nullopt means the text was refused, while 0
    // means an accepted list without entries, as "[]" gives in normal mode.
    std::optional<size_t> count; // nullopt: refused
    // Compared only when the parsed list has an entry, so refused and empty cases leave it at 0.
    int firstRegion = 0;
    friend std::ostream& operator<<(std::ostream& out, const ParseCase& c) { return out << c.name; }
};

class ConfigParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ConfigParseTable, ReadsWhatTheModeAllows) {
    const ParseCase& c = GetParam();
    std::optional<RemoteConfigList> configs = ReqPrimaryConfState::ParseConfigs(c.text, c.singleOnly);
    // Presence is compared before anything is dereferenced. A refused case ends at the return
    // below, so *configs and *c.count are read only when both hold a value.
    ASSERT_EQ(configs.has_value(), c.count.has_value());
    if (!configs) return;
    ASSERT_EQ(configs->size(), *c.count);
    // A null entry must not get through inside an accepted list: [{"region_id":1},null] is refused
    // as a whole, not cut down to its one good entry.
    for (const auto& config : *configs) EXPECT_TRUE(config);
    if (!configs->empty()) {
        EXPECT_EQ(configs->front()->region_id, c.firstRegion);
    }
}

// Used in both modes: with singleOnly false it gives two configurations, the first of region 1,
// and with singleOnly true the same text is refused.
constexpr const char* kTwo = R"([{"region_id":1,"web_addr":["http://a"]},{"region_id":2}])";
// Accepted in both modes. In normal mode a lone object becomes a list of one, so callers always
// get the same type.
constexpr const char* kOne = R"({"region_id":3,"debug_mode":true})";

INSTANTIATE_TEST_SUITE_P(
    Modes, ConfigParseTable,
    ::testing::Values(ParseCase{"list", kTwo, false, 2, 1}, ParseCase{"single_object", kOne, false, 1, 3},
                      ParseCase{"empty_list", "[]", false, 0},
                      ParseCase{"review_single_object", kOne, true, 1, 3},
                      ParseCase{"review_refuses_a_list", kTwo, true, std::nullopt},
                      ParseCase{"empty_text", "", false, std::nullopt},
                      ParseCase{"review_empty_text", "", true, std::nullopt},
                      ParseCase{"null", "null", false, std::nullopt},
                      ParseCase{"list_with_null", R"([{"region_id":1},null])", false, std::nullopt},
                      ParseCase{"list_of_numbers", "[1,2]", false, std::nullopt},
                      ParseCase{"wrong_member_type", R"({"region_id":"north"})", false, std::nullopt},
                      ParseCase{"cut_short", R"([{"region_id":1},)", false, std::nullopt},
                      ParseCase{"text", "\"primary\"", true, std::nullopt},
                      ParseCase{"error_page", "<html>404</html>", false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace LaunchTests
