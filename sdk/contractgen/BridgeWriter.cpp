/*
 * Turns the contract table into the C++ text of the bridge's generated sources: native proxies,
 * interface dispatch tables, listener adapters, the service map and the native skeletons. Each
 * Write function builds one whole source in string streams and returns it, leaving the saving to
 * its caller. The outputs refer to each other's classes and functions, so they have to be
 * generated from the same table. The small naming helpers at the top keep a declaration, its
 * definition and its uses in step across those outputs.
 */
#include "sdk/contractgen/BridgeWriter.h"

#include "sdk/contractgen/CodeWriter.h"

#include <sstream>

namespace Sdk::ContractGen {

namespace {

// The same namespace in two forms: this one for C++ code, the dotted one below for the type name a
// proxy's descriptor prints. Change both together.
constexpr const char* ProxyNamespace = "BrennSDK::Runtime::Adapter::Gen";
constexpr const char* ProxyDottedNamespace = "BrennSDK.Runtime.Adapter.Gen";
constexpr const char* GeneratedNamespace = "Wendal::Cross::Api::Generated";
// Takes the place of the result type in a native call for an operation that returns nothing, since
// the template's first argument must still be given.
constexpr const char* CrossVoid = "::Brenn::Base::Boxed::CrossVoid";
constexpr const char* Handler = "::Wendal::Cross::Impl::NativeInvocationHandler";

// Keeps the whole interface name, first letter included: IUserService becomes
// GenClass_IUserService. The proxy's file names are built from it too.
std::string ProxyName(const Interface& iface) { return "GenClass_" + iface.Name; }
// The leading "::" makes the name resolve from the global namespace, whichever namespace the
// generated text places it in.
std::string QualifiedProxy(const Interface& iface) { return "::" + std::string(ProxyNamespace) + "::" + ProxyName(iface); }
// Used in the declarations, the definitions and the dispatch entries, so a different spelling in
// one of them would break the generated build.
std::string MethodsFunction(const Interface& iface) { return "Methods_" + iface.Name; }
std::string ImplementFunction(const Interface& iface) { return "Implement_" + iface.Name; }

// "Invoke<R, P0, P1>(CrossContext(), Ref, "native", a, b)".
std::string HandlerCall(const Interface& iface, const Operation& op, const CppOperation& cpp) {
    // Both loops walk the same parameter list, so the template arguments and the call arguments
    // pair up by position. An operation without result or parameters gives
    // Invoke<CrossVoid>(CrossContext(), Ref, "native"), with CrossVoid fully qualified.
    std::string call = std::string(Handler) + "::Invoke<" + (op.Result ? cpp.Result : std::string(CrossVoid));
    for (const CppParameter& parameter : cpp.Parameters) call += ", " + parameter.Spelling;
    call += ">(CrossContext(), Ref, " + Quote(NativeMethodOf(iface, op));
    for (const CppParameter& parameter : cpp.Parameters) call += ", " + parameter.Name;
    return call + ")";
}

// Writes the definition of an interface's Methods_ function, one MethodOf entry per operation. An
// entry names its operation by &I::Name alone, without a signature, so operation names have to be
// unique within an interface.
std::string MethodTable(const Interface& iface) {
    std::ostringstream out;
    out << "std::vector<::Wendal::Cross::Api::MethodInfo> " << MethodsFunction(iface) << "() {\n"
        << "    using I = " << QualifiedName(iface) << ";\n"
        << "    return {\n";
    for (const Operation& op : iface.Operations) {
        out << "        ::Wendal::Cross::Api::MethodOf<&I::" << op.Name << ">(" << Quote(op.Name) << "),\n";
    }
    out << "    };\n}\n";
    return out.str();
}

} // namespace

// Decides which interfaces get a method table and a dispatch entry. The service map and the
// skeletons don't ask this; they select the Service kind directly.
bool IsBridged(const Interface& iface) { return iface.Kind != InterfaceKind::Internal; }

std::string ProxyHeaderPath(const Interface& iface) { return "sdk/bridge/gen/" + ProxyName(iface) + ".h"; }
std::string ProxySourcePath(const Interface& iface) { return "sdk/bridge/gen/" + ProxyName(iface) + ".cpp"; }

// Collects the operation declarations first and then sets them inside the class. The header ends
// with a TypeTraits specialisation for the proxy, declared here because C++ wants it seen before a
// use of TypeOf on the proxy would instantiate another. The definition of its Describe() is in the
// proxy's source.
std::string WriteProxyHeader(const ContractTable&, const TypeMap& types, const Interface& service) {
    std::ostringstream body;
    Includes includes;
    for (const Operation& op : service.Operations) {
        CppOperation cpp = CppOperationOf(types, op, includes);
        body << "    // " << SignatureText(op) << "; native " << Quote(NativeMethodOf(service, op)) << "\n"
             << "    " << cpp.Result << " " << op.Name << "(" << cpp.ParameterList() << ") override;\n";
    }
    std::ostringstream out;
    // substr(1) drops the interface's first letter, so IUserService is described as the native
    // "UserService" service. An empty name would make substr throw.
    out << "#pragma once\n"
        << GeneratedNote << "// The proxy of the native " << Quote(service.Name.substr(1))
        << " service: every operation is one native call under its native method name.\n\n"
        << "#include \"sdk/bridge/impl/BaseNativeProxy.h\"\n"
        << "#include \"sdk/bridge/types/TypeOf.h\"\n"
        << "#include \"sdk/core/services/" << service.Name << ".h\"\n\n"
        << "namespace " << ProxyNamespace << " {\n\n"
        << "class " << ProxyName(service) << " : public ::Wendal::Cross::Impl::BaseNativeProxy, public "
        << QualifiedName(service) << " {\n"
        << "public:\n"
        << body.str() << "};\n\n"
        << "} // namespace " << ProxyNamespace << "\n\n"
        << "template <>\n"
        << "struct Wendal::Cross::Api::TypeTraits<std::shared_ptr<" << QualifiedProxy(service) << ">> {\n"
        << "    static TypeDescriptor::Parts Describe();\n"
        << "};\n";
    return out.str();
}

// Writes the bodies of the proxy's operations, its Describe() and the interface's method table.
// That table is declared by WriteInterfaceMethods and its address is taken by the dispatch map, so
// a bridged interface that is not a listener needs this source, or the generated code won't link.
std::string WriteProxySource(const ContractTable&, const TypeMap& types, const Interface& service) {
    std::ostringstream out;
    out << GeneratedNote << "\n"
        << "#include \"" << ProxyHeaderPath(service) << "\"\n\n"
        << "#include \"" << InterfaceMethodsPath << "\"\n"
        << "#include \"sdk/bridge/impl/NativeInvocationHandler.h\"\n"
        << "#include \"sdk/bridge/types/BridgeTypes.h\"\n"
        << "#include \"sdk/bridge/types/MethodOf.h\"\n\n"
        << "namespace " << ProxyNamespace << " {\n";
    for (const Operation& op : service.Operations) {
        // CppOperationOf needs somewhere to record includes, but only the spelling of the
        // operation is wanted here, so they are dropped.
        Includes unused;
        CppOperation cpp = CppOperationOf(types, op, unused);
        // The parameter list and result come from the same CppOperationOf call as in the header,
        // which keeps the definition matching its override declaration. Without a result the
        // native call stands as a plain statement.
        out << "\n" << cpp.Result << " " << ProxyName(service) << "::" << op.Name << "(" << cpp.ParameterList() << ") {\n"
            << "    " << (op.Result ? "return " : "") << HandlerCall(service, op, cpp) << ";\n"
            << "}\n";
    }
    // The name handed to ProxyClassParts is the dotted one, such as
    // "BrennSDK.Runtime.Adapter.Gen.GenClass_IUserService". The method table goes into the
    // generated namespace, where its declaration stands.
    out << "\n} // namespace " << ProxyNamespace << "\n\n"
        << "Wendal::Cross::Api::TypeDescriptor::Parts Wendal::Cross::Api::TypeTraits<std::shared_ptr<"
        << QualifiedProxy(service) << ">>::Describe() {\n"
        << "    return ::Wendal::Cross::Impl::ProxyClassParts<" << QualifiedProxy(service) << ", " << QualifiedName(service)
        << ">(" << Quote(std::string(ProxyDottedNamespace) + "." + ProxyName(service)) << ");\n"
        << "}\n\n"
        << "namespace " << GeneratedNamespace << " {\n\n"
        << MethodTable(service) << "\n"
        << "} // namespace " << GeneratedNamespace << "\n";
    return out.str();
}

std::string WriteInterfaceMethods(const ContractTable& table) {
    std::ostringstream out;
    out << "#pragma once\n"
        << GeneratedNote << "// The dispatch tables of the bridged interfaces, and the erased implementations of the listeners.\n\n"
        << "#include \"sdk/bridge/types/TypeDescriptor.h\"\n\n"
        << "#include <memory>\n#include <vector>\n\n"
        << "namespace " << GeneratedNamespace << " {\n\n";
    for (const Interface& iface : table.Interfaces) {
        if (!IsBridged(iface)) continue;
        out << "std::vector<::Wendal::Cross::Api::MethodInfo> " << MethodsFunction(iface) << "();\n";
        // Only listeners get an Implement_ function: it wraps a receiver as an object of the
        // interface. For the other kinds the dispatch entry holds nullptr instead.
        if (iface.Kind == InterfaceKind::Listener) {
            out << "::Wendal::Cross::Api::Boxed " << ImplementFunction(iface)
                << "(std::shared_ptr<::Wendal::Cross::Api::IErasedReceiver> receiver);\n";
        }
    }
    out << "\n} // namespace " << GeneratedNamespace << "\n";
    return out.str();
}

// One pass over the table fills two streams: map entries for every bridged interface, and adapter
// classes for listeners only. They are joined at the end, with the adapters ahead of the map.
std::string WriteInterfaceDispatch(const ContractTable& table, const TypeMap& types) {
    std::ostringstream listeners;
    std::ostringstream entries;
    for (const Interface& iface : table.Interfaces) {
        if (!IsBridged(iface)) continue;
        // A listener IFoo gives {&Methods_IFoo, &Implement_IFoo}, another kind {&Methods_IFoo,
        // nullptr}. TypeTraits checks that second pointer and leaves Implement unset when it is
        // null.
        entries << "        {std::type_index(typeid(" << QualifiedName(iface) << ")), {&" << MethodsFunction(iface) << ", "
                << (iface.Kind == InterfaceKind::Listener ? "&" + ImplementFunction(iface) : std::string("nullptr"))
                << "}},\n";
        if (iface.Kind != InterfaceKind::Listener) continue;

        // The adapter class sits in its own unnamed namespace, which is closed again before
        // Implement_ and Methods_ are written: those two are declared in a shared header and need
        // external linkage.
        listeners << "\nnamespace {\n\n"
                  << "class Erased_" << iface.Name << " final : public " << QualifiedName(iface) << " {\n"
                  << "public:\n"
                  << "    explicit Erased_" << iface.Name
                  << "(std::shared_ptr<::Wendal::Cross::Api::IErasedReceiver> receiver) : m_Receiver(std::move(receiver)) {}\n";
        for (const Operation& op : iface.Operations) {
            Includes unused;
            CppOperation cpp = CppOperationOf(types, op, unused);
            // Each override packs its arguments into an array of Boxed and passes them on under
            // the operation's name. For (int32_t id, std::string name) the array has size 2 and
            // holds Boxed::Of<int32_t>(id) and Boxed::Of<std::string>(name), in that order.
            // Without parameters it is an empty array of size 0.
            listeners << "\n    " << cpp.Result << " " << op.Name << "(" << cpp.ParameterList() << ") override {\n"
                      << "        std::array<::Wendal::Cross::Api::Boxed, " << cpp.Parameters.size() << "> arguments = {";
            for (size_t i = 0; i < cpp.Parameters.size(); ++i) {
                listeners << (i > 0 ? ", " : "") << "::Wendal::Cross::Api::Boxed::Of<" << cpp.Parameters[i].Spelling
                          << ">(" << cpp.Parameters[i].Name << ")";
            }
            listeners << "};\n        ";
            if (op.Result) listeners << "return ";
            listeners << "m_Receiver->Receive(" << Quote(op.Name) << ", arguments)";
            // Receive hands back a Boxed, so an operation with a result unwraps it to its declared
            // type; otherwise the returned value is ignored.
            if (op.Result) listeners << ".As<" << cpp.Result << ">()";
            listeners << ";\n    }\n";
        }
        // The adapter is boxed as a shared_ptr to the interface, not to its Erased_ class, because
        // the interface is the type that has a descriptor and that readers of the box ask for. The
        // listener's method table follows here, as listeners have no proxy source to hold it.
        listeners << "\nprivate:\n    std::shared_ptr<::Wendal::Cross::Api::IErasedReceiver> m_Receiver;\n};\n\n"
                  << "} // namespace\n\n"
                  << "::Wendal::Cross::Api::Boxed " << ImplementFunction(iface)
                  << "(std::shared_ptr<::Wendal::Cross::Api::IErasedReceiver> receiver) {\n"
                  << "    return ::Wendal::Cross::Api::Boxed::Of<std::shared_ptr<" << QualifiedName(iface)
                  << ">>(std::make_shared<Erased_" << iface.Name << ">(std::move(receiver)));\n}\n\n"
                  << MethodTable(iface);
    }

    std::ostringstream out;
    out << GeneratedNote << "\n"
        << "#include \"" << InterfaceMethodsPath << "\"\n"
        << "#include \"sdk/bridge/types/BridgeTypes.h\"\n"
        << "#include \"sdk/bridge/types/InterfaceDispatch.h\"\n"
        << "#include \"sdk/bridge/types/MethodOf.h\"\n\n";
    // The full headers are needed, not forward declarations: the text below derives from the
    // interfaces and takes typeid and member pointers of them.
    for (const Interface& iface : table.Interfaces) {
        if (IsBridged(iface)) out << "#include \"" << InterfaceHeaderPath(iface) << "\"\n";
    }
    // The generated lookup returns nullptr for a type not in the table, which TypeTraits checks
    // for. The map is a const static, so the pointers it hands out stay valid after the call. The
    // using directive lets the entries name the Methods_ and Implement_ functions without
    // qualification.
    out << "\n#include <array>\n#include <typeindex>\n#include <unordered_map>\n#include <utility>\n\n"
        << "namespace " << GeneratedNamespace << " {\n"
        << listeners.str() << "\n"
        << "} // namespace " << GeneratedNamespace << "\n\n"
        << "namespace Wendal::Cross::Api {\n\n"
        << "const InterfaceDispatch* FindInterfaceDispatch(std::type_index interfaceType) {\n"
        << "    using namespace " << GeneratedNamespace << ";\n"
        << "    static const std::unordered_map<std::type_index, InterfaceDispatch> s_Tables = {\n"
        << entries.str() << "    };\n"
        << "    auto found = s_Tables.find(interfaceType);\n"
        << "    return found == s_Tables.end() ? nullptr : &found->second;\n"
        << "}\n\n"
        << "} // namespace Wendal::Cross::Api\n";
    return out.str();
}

// Writes the list that ties each service interface to its proxy class. Other kinds are passed
// over, as the entry needs a proxy header and a proxy type.
std::string WriteServiceMap(const ContractTable& table) {
    std::ostringstream includes;
    std::ostringstream entries;
    for (const Interface& iface : table.Interfaces) {
        if (iface.Kind != InterfaceKind::Service) continue;
        includes << "#include \"" << ProxyHeaderPath(iface) << "\"\n";
        // An entry holds the interface and proxy as a typeid pair, then their two descriptors,
        // then the service name without its first letter, "UserService" for IUserService.
        entries << "        {::Brenn::Base::ExportHelper::GenProxyClass(typeid(" << QualifiedName(iface) << "), typeid("
                << QualifiedProxy(iface) << "), false),\n"
                << "         TypeOf<std::shared_ptr<" << QualifiedName(iface) << ">>(), TypeOf<std::shared_ptr<"
                << QualifiedProxy(iface) << ">>(), " << Quote(iface.Name.substr(1)) << "},\n";
    }
    // The list is a function-local static: TypeOf runs for the entries at the first call, and the
    // returned span points at storage that outlives the call.
    std::ostringstream out;
    out << GeneratedNote << "\n"
        << "#include \"sdk/bridge/adapter/GeneratedProxyClasses.h\"\n\n"
        << includes.str() << "\n"
        << "#include \"sdk/bridge/types/BridgeTypes.h\"\n\n"
        << "#include <vector>\n\n"
        << "namespace Brenn::Adapter {\n\n"
        << "std::span<const GeneratedProxyClass> GeneratedProxyClasses() {\n"
        << "    using ::Wendal::Cross::Api::TypeOf;\n"
        << "    static const std::vector<GeneratedProxyClass> s_Classes = {\n"
        << entries.str() << "    };\n"
        << "    return s_Classes;\n"
        << "}\n\n"
        << "} // namespace Brenn::Adapter\n";
    return out.str();
}

// Writes the simulated side's view of the services: for each one, a table of its methods and an
// entry that points to it.
std::string WriteNativeSkeletons(const ContractTable& table) {
    std::ostringstream methods;
    std::ostringstream entries;
    for (const Interface& iface : table.Interfaces) {
        if (iface.Kind != InterfaceKind::Service) continue;
        methods << "constexpr SkeletonMethod " << iface.Name << "_Methods[] = {\n";
        for (const Operation& op : iface.Operations) {
            // Native name first, operation name second. The native name comes from the same
            // NativeMethodOf call the proxies use, so a call sent by a proxy finds its row here.
            methods << "    {" << Quote(NativeMethodOf(iface, op)) << ", " << Quote(op.Name) << "},\n";
        }
        methods << "};\n";
        // The entry's last field is the method array written just above, so both must build its
        // name the same way. The service name is cut as in the service map.
        entries << "        {" << Quote(iface.Name.substr(1)) << ", ::Wendal::Cross::Api::TypeOf<std::shared_ptr<"
                << QualifiedName(iface) << ">>(), std::type_index(typeid(" << QualifiedName(iface) << ")), "
                << iface.Name << "_Methods},\n";
    }
    std::ostringstream out;
    out << GeneratedNote << "\n"
        << "#include \"sdk/bridge/simulated/NativeSkeleton.h\"\n\n"
        << "#include \"sdk/bridge/types/BridgeTypes.h\"\n";
    for (const Interface& iface : table.Interfaces) {
        if (iface.Kind == InterfaceKind::Service) out << "#include \"" << InterfaceHeaderPath(iface) << "\"\n";
    }
    // The method arrays come before the function because its entries refer to them, and the
    // unnamed namespace keeps them local to the generated source.
    out << "\n#include <vector>\n\n"
        << "namespace Wendal::Platform::Simulated {\n\n"
        << "namespace {\n\n"
        << methods.str() << "\n"
        << "} // namespace\n\n"
        << "std::span<const NativeSkeleton> NativeSkeletons() {\n"
        << "    static const std::vector<NativeSkeleton> s_Skeletons = {\n"
        << entries.str() << "    };\n"
        << "    return s_Skeletons;\n"
        << "}\n\n"
        << "} // namespace Wendal::Platform::Simulated\n";
    return out.str();
}

} // namespace Sdk::ContractGen
