#pragma once
// KilnEngine::SimulatedJavaClass: a Java class written in C++ for the interop
// stand-in. A simulation declares its methods (name, parameter types, return
// type, handler), fields and constructors, then registers the class with
// AndroidJavaRegistry; code under test reaches it through AndroidJavaClass
// and AndroidJavaObject exactly as it would reach the device's class.
//
// Lookups follow JNI: a call finds the first declared method of that name
// whose parameter types take the arguments (JavaValue::Matches) and whose
// return type serves the caller; otherwise java.lang.NoSuchMethodError.
//
// Every call the class receives (static, instance and constructor, failed
// ones included) is recorded in order, so tests can assert what a device
// was asked. FailOn makes a member throw a Java exception for its next uses.
//
// Declare everything before the class is registered; the declarations are
// then only read. Calls, records and field values are guarded, so Java-side
// threads may call in.

#include "platform/android/JavaInstance.h"
#include "platform/android/JavaValue.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

class SimulatedJavaObject;

struct JavaCallRecord {
    // Method name; "<init>" for a constructor.
    std::string member;
    bool isStatic = false;
    std::vector<JavaValue> args;

    // "vibrate(30L)", "createWaveform(long[]{0L,100L}, -1)".
    std::string ToString() const;
};

class SimulatedJavaClass : public std::enable_shared_from_this<SimulatedJavaClass> {
public:
    static constexpr const char* ConstructorName = "<init>";

    using StaticHandler = std::function<JavaValue(JavaArgs args)>;
    using InstanceHandler = std::function<JavaValue(SimulatedJavaObject& self, JavaArgs args)>;
    using ConstructorHandler = std::function<void(SimulatedJavaObject& self, JavaArgs args)>;

    // `superTypes`: super classes and interfaces the instances are assignable to.
    explicit SimulatedJavaClass(std::string name, std::vector<std::string> superTypes = {});
    virtual ~SimulatedJavaClass() = default;
    SimulatedJavaClass(const SimulatedJavaClass&) = delete;
    SimulatedJavaClass& operator=(const SimulatedJavaClass&) = delete;

    const std::string& Name() const noexcept { return m_Name; }
    bool IsAssignableTo(std::string_view type) const;

    // ---- declaration ----
    SimulatedJavaClass& StaticMethod(std::string name, std::vector<std::string> parameterTypes, std::string returnType,
                                     StaticHandler handler);
    SimulatedJavaClass& Method(std::string name, std::vector<std::string> parameterTypes, std::string returnType,
                               InstanceHandler handler);
    // Without any declared constructor the class has the parameterless one.
    SimulatedJavaClass& Constructor(std::vector<std::string> parameterTypes, ConstructorHandler handler = {});
    SimulatedJavaClass& StaticField(std::string name, std::string type, JavaValue value = {});
    SimulatedJavaClass& Field(std::string name, std::string type, JavaValue initial = {});

    // ---- what the interop calls ----
    JavaValue CallStatic(std::string_view method, JavaArgs args, std::string_view returnType);
    JavaValue CallInstance(SimulatedJavaObject& self, std::string_view method, JavaArgs args,
                           std::string_view returnType);
    std::shared_ptr<SimulatedJavaObject> Construct(JavaArgs args);
    JavaValue GetStatic(std::string_view field, std::string_view type);
    void SetStatic(std::string_view field, const JavaValue& value);

    // An instance with its fields at their initial values and no
    // constructor run: what a simulated factory method hands out.
    std::shared_ptr<SimulatedJavaObject> NewInstance();
    // Declared instance field, for SimulatedJavaObject.
    bool FindField(std::string_view field, std::string* type, JavaValue* initial) const;

    // ---- test side ----
    std::vector<JavaCallRecord> Calls() const;
    // Calls() rendered, in order.
    std::vector<std::string> CallLog() const;
    // Rendered calls of one member.
    std::vector<std::string> CallLog(std::string_view member) const;
    void ClearCalls();
    // Calls are recorded unless switched off (a benchmark's busy class keeps
    // no growing log); failures still apply either way.
    void SetRecording(bool enabled) noexcept { m_Recording.store(enabled, std::memory_order_relaxed); }
    bool IsRecording() const noexcept { return m_Recording.load(std::memory_order_relaxed); }
    // The member (method name, field name or "<init>") throws
    // AndroidJavaException(javaText) on its next `times` uses (< 0: until
    // cleared). The call is still recorded.
    void FailOn(std::string member, std::string javaText, int times = -1);
    void ClearFailures();

protected:
    // Throws the pending failure of the member, if any.
    void ThrowIfFailing(std::string_view member);

private:
    struct MethodEntry {
        std::string name;
        std::vector<std::string> parameterTypes;
        std::string returnType;
        bool isStatic;
        StaticHandler staticHandler;
        InstanceHandler instanceHandler;
    };
    struct ConstructorEntry {
        std::vector<std::string> parameterTypes;
        ConstructorHandler handler;
    };
    struct FieldEntry {
        std::string type;
        JavaValue value;
    };
    struct Failure {
        std::string javaText;
        int remaining;
    };

    void Record(std::string_view member, bool isStatic, JavaArgs args);
    const MethodEntry* Resolve(std::string_view method, JavaArgs args, std::string_view returnType,
                               bool isStatic) const;
    // A handler's result checked against its declaration (a simulation fault otherwise).
    JavaValue CheckResult(const MethodEntry& entry, JavaValue result) const;

    const std::string m_Name;
    const std::vector<std::string> m_SuperTypes;
    std::vector<MethodEntry> m_Methods;
    std::vector<ConstructorEntry> m_Constructors;
    std::map<std::string, FieldEntry, std::less<>> m_InstanceFields;

    std::atomic<bool> m_Recording{true};
    mutable std::mutex m_Lock; // guards what follows
    std::map<std::string, FieldEntry, std::less<>> m_StaticFields;
    std::vector<JavaCallRecord> m_Calls;
    std::map<std::string, Failure, std::less<>> m_Failures;
};

// An instance of a simulated class. Its field values are its own.
class SimulatedJavaObject final : public JavaInstance {
public:
    explicit SimulatedJavaObject(std::shared_ptr<SimulatedJavaClass> cls);

    std::string ClassName() const override { return m_Class->Name(); }
    bool IsInstanceOf(std::string_view type) const override { return m_Class->IsAssignableTo(type); }
    std::shared_ptr<SimulatedJavaClass> Class() const override { return m_Class; }

    JavaValue Call(std::string_view method, JavaArgs args, std::string_view returnType) override;
    // Declared fields only, type-checked like JNI's field access.
    JavaValue GetField(std::string_view field, std::string_view type) override;
    void SetField(std::string_view field, const JavaValue& value) override;

    // For handlers: a field's value without checks (null when never set).
    JavaValue FieldValue(std::string_view field) const;
    void SetFieldValue(std::string_view field, JavaValue value);

private:
    const std::shared_ptr<SimulatedJavaClass> m_Class;
    mutable std::mutex m_Lock;
    std::map<std::string, JavaValue, std::less<>> m_Fields;
};

} // namespace KilnEngine
