/*
 * Checks attribute lookup on described types and members, and the registry that holds the
 * descriptions. Described() registers a small hierarchy of classes and interfaces once, and the
 * tests share it; each attribute carries a text that tells where it was declared, so a result
 * shows which place answered. With inherit set, the lookup also goes to base classes and, for
 * members, to the interfaces of the declaring type.
 */
#include "foundation/extensions/MemberInfoExtensions.h"
#include "foundation/reflection/Type.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace System::Reflection;

namespace {

// Attributes carrying a text so results can be compared.
class ProviderAttribute : public System::Attribute {
public:
    explicit ProviderAttribute(std::string name) : Name(std::move(name)) {}
    std::string Name;
};
class PlatformAttribute : public System::Attribute {
public:
    explicit PlatformAttribute(std::string tag) : Tag(std::move(tag)) {}
    std::string Tag;
};
// Being a ProviderAttribute, it matches lookups for that type, but it reports itself as not
// inherited. It must therefore turn up only when its own class is asked, never through a derived
// one.
class SealedMarkAttribute : public ProviderAttribute {
public:
    using ProviderAttribute::ProviderAttribute;
    bool Inherited() const noexcept override { return false; }
};

// The described classes (only their type identities are used).
struct IService {};
struct IExtendedService {};
struct ServiceBase {};
struct Service {};
struct PlainService {};
struct Bare {};

std::shared_ptr<const System::Attribute> Provider(const std::string& name) {
    return std::make_shared<ProviderAttribute>(name);
}

struct Table {
    const Type* iservice;
    const Type* extended;
    const Type* base;
    const Type* service;
    const Type* plain;
    const Type* bare;
};

// Registered once per process (the table only grows).
const Table& Described() {
    // Registering a type twice throws, so the builders have to sit in an initialiser that runs a
    // single time, however many tests call this.
    static const Table s_Table = [] {
        Table t{};
        // Whatever a builder names in Base or Implements has been registered by an earlier
        // statement here.
        t.iservice = &TypeBuilder<IService>("Tests.IService")
                          .Interface()
                          .Method("Run", {Provider("iface-run")})
                          .Property("Name", {Provider("iface-name")})
                          .Register();
        t.extended = &TypeBuilder<IExtendedService>("Tests.IExtendedService")
                          .Interface()
                          .Implements<IService>()
                          .Method("Stop", {Provider("ext-stop")})
                          .Register();
        t.base = &TypeBuilder<ServiceBase>("Tests.ServiceBase")
                      .Attribute(std::make_shared<PlatformAttribute>("Android"))
                      .Attribute(std::make_shared<SealedMarkAttribute>("sealed-base"))
                      .Method("Run", {Provider("base-run")})
                      .Register();
        // None of these members carries an attribute, so whatever a lookup finds for them comes
        // from the base or an interface. The field and the property share the name "Name" on
        // purpose, to show that the kind of member matters.
        t.service = &TypeBuilder<Service>("Tests.Service")
                         .Base<ServiceBase>()
                         .Implements<IExtendedService>()
                         .Attribute(Provider("service"))
                         .Method("Run")
                         .Method("Stop")
                         .Field("Name")
                         .Property("Name")
                         .Method("Pause")
                         .Register();
        t.plain = &TypeBuilder<PlainService>("Tests.PlainService").Implements<IService>().Method("Run").Register();
        // Has no base, no interface and no attribute, so every lookup on it has to fail.
        t.bare = &TypeBuilder<Bare>("Tests.Bare").Method("Nothing").Register();
        return t;
    }();
    return s_Table;
}

// A name may belong to several members, such as the field and the property "Name" of Service, so
// the kind picks one. A missing member throws, which makes a mistyped table row fail instead of
// passing as "not found".
const MemberInfo& MemberOf(const Type* type, const std::string& name, MemberTypes kind) {
    for (const MemberInfo* member : type->GetMember(name))
        if (member->MemberType() == kind) return *member;
    throw System::KeyNotFoundException("no member " + name);
}

std::vector<std::string> Names(const std::vector<std::shared_ptr<const ProviderAttribute>>& attributes) {
    std::vector<std::string> names;
    for (const auto& attribute : attributes) names.push_back(attribute->Name);
    return names;
}

using Strings = std::vector<std::string>;

struct LookupCase {
    const char* label;
    // A function and not a reference, so Described() runs inside the test and not while the
    // parameter table is being built.
    const MemberInfo& (*member)();
    bool inherit;
    bool found;
    Strings names;
    friend std::ostream& operator<<(std::ostream& out, const LookupCase& c) { return out << c.label; }
};

class MemberInfoExtensionsTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(MemberInfoExtensionsTest, TryGetAttributes) {
    const LookupCase& c = GetParam();
    // Pre-filled so a failure visibly leaves it empty.
    std::vector<std::shared_ptr<const ProviderAttribute>> attributes{std::make_shared<ProviderAttribute>("stale")};
    EXPECT_EQ(MemberInfoExtensions::TryGetAttributes<ProviderAttribute>(c.member(), attributes, c.inherit), c.found);
    // Comparing the whole list also fixes how many attributes are found, so an extra one from a
    // second place would fail the row.
    EXPECT_EQ(Names(attributes), c.names);
}

// For Run on Service with inherit, both ServiceBase and IService offer an attribute, but only
// "base-run" is expected, as the first place that answers ends the search. For Stop, ServiceBase
// has no such method, so the search goes on to IExtendedService and gives "ext-stop".
INSTANTIATE_TEST_SUITE_P(
    Lookups, MemberInfoExtensionsTest,
    ::testing::Values(
        // A class's own attribute; a non-inherited one of its base stays out.
        LookupCase{"OwnClassAttribute", []() -> const MemberInfo& { return *Described().service; }, false, true,
                   {"service"}},
        LookupCase{"ClassWithInherit", []() -> const MemberInfo& { return *Described().service; }, true, true,
                   {"service"}},
        LookupCase{"NothingOwnNoInherit", []() -> const MemberInfo& { return *Described().bare; }, false, false, {}},
        // A type has no declaring type, so no interface search.
        LookupCase{"NothingOwnWithInherit", []() -> const MemberInfo& { return *Described().bare; }, true, false, {}},
        LookupCase{"OverrideWithoutInherit",
                   []() -> const MemberInfo& { return MemberOf(Described().service, "Run", MemberTypes::Method); },
                   false, false, {}},
        // The overridden base method answers before the interfaces are asked.
        LookupCase{"OverrideWithInherit",
                   []() -> const MemberInfo& { return MemberOf(Described().service, "Run", MemberTypes::Method); },
                   true, true, {"base-run"}},
        // Through the interface, and the interface it extends.
        LookupCase{"FromInterface",
                   []() -> const MemberInfo& { return MemberOf(Described().plain, "Run", MemberTypes::Method); }, true,
                   true, {"iface-run"}},
        LookupCase{"FromExtendedInterface",
                   []() -> const MemberInfo& { return MemberOf(Described().service, "Stop", MemberTypes::Method); },
                   true, true, {"ext-stop"}},
        // The interface member must be of the same kind: the field "Name" finds nothing.
        LookupCase{"KindMustMatch",
                   []() -> const MemberInfo& { return MemberOf(Described().service, "Name", MemberTypes::Field); },
                   true, false, {}},
        LookupCase{"PropertyFromInterface",
                   []() -> const MemberInfo& { return MemberOf(Described().service, "Name", MemberTypes::Property); },
                   true, true, {"iface-name"}},
        LookupCase{"NoSuchInterfaceMember",
                   []() -> const MemberInfo& { return MemberOf(Described().service, "Pause", MemberTypes::Method); },
                   true, false, {}}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.label); });

TEST(MemberInfoExtensions, InheritedClassAttributesComeFromTheBase) {
    const Type* service = Described().service;
    std::vector<std::shared_ptr<const PlatformAttribute>> platforms;
    // The PlatformAttribute sits on ServiceBase alone, so the same request fails without inherit
    // and succeeds with it.
    EXPECT_FALSE(MemberInfoExtensions::TryGetAttributes<PlatformAttribute>(*service, platforms, false));
    ASSERT_TRUE(MemberInfoExtensions::TryGetAttributes<PlatformAttribute>(*service, platforms, true));
    ASSERT_EQ(platforms.size(), 1u);
    EXPECT_EQ(platforms[0]->Tag, "Android");
    // The base's sealed mark is a ProviderAttribute too, but not inherited.
    std::vector<std::shared_ptr<const ProviderAttribute>> providers;
    // Asked on the class that carries it, the mark is found even without inherit; being
    // non-inherited only hides it from derived classes.
    ASSERT_TRUE(MemberInfoExtensions::TryGetAttributes<ProviderAttribute>(*Described().base, providers, false));
    EXPECT_EQ(Names(providers), Strings{"sealed-base"});
}

TEST(MemberInfoExtensions, TryGetAttributeGivesTheFirstOrLeavesItEmpty) {
    std::shared_ptr<const ProviderAttribute> attribute;
    ASSERT_TRUE(MemberInfoExtensions::TryGetAttribute<ProviderAttribute>(*Described().service, attribute, false));
    EXPECT_EQ(attribute->Name, "service");

    // Pre-filled: a failed lookup empties it.
    std::shared_ptr<const ProviderAttribute> none = std::make_shared<ProviderAttribute>("stale");
    EXPECT_FALSE(MemberInfoExtensions::TryGetAttribute<ProviderAttribute>(*Described().bare, none, true));
    EXPECT_EQ(none, nullptr);

    EXPECT_TRUE(MemberInfoExtensions::HasAttribute<PlatformAttribute>(*Described().base, false));
    // PlainService has no base and no attribute of its own, so even the inheriting check is false.
    EXPECT_FALSE(MemberInfoExtensions::HasAttribute<PlatformAttribute>(*Described().plain, true));
}

TEST(TypeRegistry, FindsByNameAndCppType) {
    const Table& t = Described();
    EXPECT_EQ(Type::Find("Tests.Service"), t.service);
    EXPECT_EQ(Type::Of<Service>(), t.service);
    EXPECT_EQ(Type::Find("Tests.Missing"), nullptr);
    EXPECT_EQ(t.service->BaseType(), t.base);
    EXPECT_EQ(t.base->BaseType(), nullptr);
    EXPECT_TRUE(t.iservice->IsInterface());
    // Service names only IExtendedService, yet IService is listed too, after the interface that
    // brings it in.
    EXPECT_EQ(t.service->GetInterfaces(), (std::vector<const Type*>{t.extended, t.iservice}));
    // Run is described on ServiceBase as well; the declaring type must be the class that was
    // asked, because it describes the method again.
    EXPECT_EQ(MemberOf(t.service, "Run", MemberTypes::Method).DeclaringType(), t.service);
}

TEST(TypeRegistry, RefusesASecondDescriptionOfATypeOrName) {
    // Makes sure the types exist even when this test runs alone; otherwise the first registration
    // below would succeed.
    Described();
    // The name is new here, so the refusal can only come from the C++ type.
    EXPECT_THROW(TypeBuilder<Service>("Tests.ServiceAgain").Register(), System::ArgumentException);
    // A fresh type under a name already taken, so here the refusal can only come from the name.
    struct Stranger {};
    EXPECT_THROW(TypeBuilder<Stranger>("Tests.Service").Register(), System::ArgumentException);
    // Again a type not seen before, so it is the empty name that gets refused.
    struct Nameless {};
    EXPECT_THROW(TypeBuilder<Nameless>("").Register(), System::ArgumentException);
}

} // namespace
