/*
 * Checks how typed service lookups pass through the untyped virtual methods of IServiceManager and
 * come back as the right interface pointer. GetService hands a ServiceQuery for its type to the
 * manager, the FakeManager answers with a ServiceHandle, and the handle gives the pointer back
 * only for the interface it was made for. One class with several bases serves both test
 * interfaces, so casts between them are covered too.
 */
#include "sdk/core/IServiceManager.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <string>

namespace {

using Quillon::BrennSDK::Services::PresetObject::IServiceManager;
using Quillon::BrennSDK::Services::PresetObject::ServiceHandle;
using Quillon::BrennSDK::Services::PresetObject::ServiceQuery;
using Quillon::BrennSDK::Services::Types::ImplType;
using Quillon::BrennSDK::Services::Types::ImplTypeName;

// The base is virtual, so an object with two interfaces still has a single IServiceObject and
// converts to it without ambiguity. Going back down then needs dynamic_cast, because static_cast
// can't leave a virtual base.
class IGreeter : public virtual Quillon::BrennSDK::Services::IServiceObject {
public:
    static constexpr const char* InterfaceName = "IGreeter";
    virtual ~IGreeter() = default;
    virtual std::string Greet() = 0;
};

class ICounter : public virtual Quillon::BrennSDK::Services::IServiceObject {
public:
    static constexpr const char* InterfaceName = "ICounter";
    virtual ~ICounter() = default;
};

// The interface second among the bases, so a wrong pointer adjustment shows.
class Greeter : public ICounter, public IGreeter {
public:
    explicit Greeter(std::string word) : m_Word(std::move(word)) {}
    std::string Greet() override { return m_Word; }

private:
    std::string m_Word;
};

// Serves IGreeter by implementation name; "default" when none is given.
class FakeManager : public IServiceManager {
public:
    FakeManager() {
        m_Greeters["default"] = std::make_shared<Greeter>("hello");
        m_Greeters["wechat"] = std::make_shared<Greeter>("ni hao");
    }

    ServiceHandle GetServiceByImplType(const ServiceQuery& query, ImplType extra) override {
        return GetServiceByName(query, ImplTypeName::GetName(extra));
    }
    ServiceHandle GetServiceByName(const ServiceQuery& query, std::string_view extra) override {
        lastInterface = std::string(query.InterfaceName);
        std::string key(extra);
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF, which a plain char may hold.
        for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto found = m_Greeters.find(key);
        if (found == m_Greeters.end()) return {};
        // Always an IGreeter, also when asked for another interface.
        return ServiceHandle::Of<IGreeter>(found->second);
    }
    ServiceHandle GetDefaultService(const ServiceQuery& query) override { return GetServiceByName(query, "default"); }

    std::string lastInterface;

private:
    std::map<std::string, std::shared_ptr<Greeter>> m_Greeters;
};

TEST(IServiceManagerTest, TypedLookupsReachTheThreeSlots) {
    FakeManager manager;
    auto byDefault = manager.GetService<IGreeter>();
    ASSERT_NE(byDefault, nullptr);
    EXPECT_EQ(byDefault->Greet(), "hello");
    EXPECT_EQ(manager.lastInterface, "IGreeter");

    EXPECT_EQ(manager.GetService<IGreeter>(ImplType::WeChat)->Greet(), "ni hao");
    EXPECT_EQ(manager.GetService<IGreeter>("WeChat")->Greet(), "ni hao");
    // QQ turns into the key "qq", which isn't in the map; the empty handle then reaches the caller
    // as null, not as an exception.
    EXPECT_EQ(manager.GetService<IGreeter>(ImplType::QQ), nullptr);
}

TEST(IServiceManagerTest, QueryCastReachesEveryInterfaceOfOneObject) {
    std::shared_ptr<Quillon::BrennSDK::Services::IServiceObject> object = std::make_shared<Greeter>("both");
    auto greeter = ServiceQuery::Of<IGreeter>().Cast(object).As<IGreeter>();
    ASSERT_NE(greeter, nullptr);
    EXPECT_EQ(greeter->Greet(), "both");
    EXPECT_NE(ServiceQuery::Of<ICounter>().Cast(object).As<ICounter>(), nullptr) << "cross-cast to the first base";
    EXPECT_TRUE(ServiceQuery::Of<IGreeter>().Cast(nullptr).IsEmpty());

    // Implements ICounter alone, so the query for IGreeter has to throw, whereas a null object
    // gives an empty handle.
    class Lonely : public ICounter {};
    std::shared_ptr<Quillon::BrennSDK::Services::IServiceObject> lonely = std::make_shared<Lonely>();
    EXPECT_THROW(ServiceQuery::Of<IGreeter>().Cast(lonely), System::InvalidOperationException);
}

// The Greeter behind these handles does implement ICounter, yet As refuses it: a handle is matched
// by the interface it was made for, not by what the object could be cast to. An empty handle gives
// null instead of throwing.
TEST(IServiceManagerTest, HandleOfAnotherInterfaceIsACastFailure) {
    FakeManager manager;
    EXPECT_THROW(manager.GetService<ICounter>(), System::InvalidOperationException) << "an IGreeter handed out for ICounter";
    auto handle = ServiceHandle::Of<IGreeter>(std::make_shared<Greeter>("x"));
    EXPECT_THROW(handle.As<ICounter>(), System::InvalidOperationException);
    EXPECT_EQ(ServiceHandle().As<IGreeter>(), nullptr);
}

} // namespace
