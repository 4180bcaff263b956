// The payload dictionaries: first-added order, exact text form, copies for
// the platform, null keys to the caller.

#include "sdk/facades/SdkDictionaryData.h"
#include "sdk/facades/SdkDictionaryString.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using Marlo::SdkDictionaryData;
using Marlo::SdkDictionaryString;

TEST(SdkDictionaryTest, TextFormKeepsFirstAddedOrderAndItsTrailingComma) {
    SdkDictionaryData data;
    // Before the first add there is no dictionary at all: the text is "null" and the raw data is
    // null, not an empty map.
    EXPECT_EQ(data.ToString(), "null");
    EXPECT_EQ(data.GetRawData(), std::nullopt);
    data.AddIntField("a", 1);
    data.AddField("b", nullptr);
    EXPECT_EQ(data.ToString(), "{a:1,b:null,}");
    data.AddField("z", "x");
    // The value is replaced in place: a stays first and changes from 1 to True, the text form of a
    // bool.
    data.AddField("a", true);
    EXPECT_EQ(data.ToString(), "{a:True,b:null,z:x,}") << "a key added again keeps its place";

    SdkDictionaryString texts;
    EXPECT_EQ(texts.ToString(), "null");
    texts.AddField("k", "v");
    texts.AddField("n", std::nullopt);
    EXPECT_EQ(texts.ToString(), "{k:v,n:null,}");
}

TEST(SdkDictionaryTest, ThePlatformGetsACopyAndNullKeysReachTheCaller) {
    SdkDictionaryData data;
    data.AddField("level", 3);
    // Taken while level is 3. The later change to 4 must not show in it, so the platform can keep
    // its data while the script goes on adding.
    auto copy = data.GetRawData();
    data.AddField("level", 4);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ((*copy)["level"], 3);
    // A null key throws to the caller, while a null value is accepted.
    EXPECT_THROW(data.AddField(std::nullopt, 1), System::ArgumentNullException);
    SdkDictionaryString texts;
    EXPECT_THROW(texts.AddField(std::nullopt, "v"), System::ArgumentNullException);
    texts.AddField("n", std::nullopt);
    // A null value prints as "null" in the text form but reaches the platform as empty text.
    EXPECT_EQ(texts.GetRawData()->at("n"), "");
}

} // namespace
