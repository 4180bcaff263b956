/*
 * Simulates Java classes and their objects from tables of handlers. A class is first filled
 * through the chained builder methods; a call is then recorded, matched to an entry by name,
 * argument types and return type, checked for a planned failure, and only then run, with a
 * method's result checked against its declared type. m_Lock guards the static fields, the call
 * records and the failures. The method, constructor and instance field tables are read without it,
 * so they must be complete before other threads use the class. An object forwards calls to its
 * class and stores just the field values written to it.
 */
#include "platform/android/SimulatedJavaClass.h"

#include "kiln/base/Exceptions.h"

namespace KilnEngine {

std::string JavaCallRecord::ToString() const {
    return member + "(" + DescribeJavaValues(args) + ")";
}

SimulatedJavaClass::SimulatedJavaClass(std::string name, std::vector<std::string> superTypes)
    : m_Name(std::move(name)), m_SuperTypes(std::move(superTypes)) {}

// The super type list is flat: nothing looks up a parent's own parents, so indirect super types
// must be listed as well.
bool SimulatedJavaClass::IsAssignableTo(std::string_view type) const {
    if (type == m_Name || type == JavaTypes::Object) return true;
    for (const std::string& super : m_SuperTypes)
        if (super == type) return true;
    return false;
}

SimulatedJavaClass& SimulatedJavaClass::StaticMethod(std::string name, std::vector<std::string> parameterTypes,
                                                     std::string returnType, StaticHandler handler) {
    // Overloads are separate entries tried in order of declaration. Adding one can move the
    // vector's storage and so invalidate an entry pointer that a running call got from Resolve.
    m_Methods.push_back({std::move(name), std::move(parameterTypes), std::move(returnType), true, std::move(handler), {}});
    return *this;
}

SimulatedJavaClass& SimulatedJavaClass::Method(std::string name, std::vector<std::string> parameterTypes,
                                               std::string returnType, InstanceHandler handler) {
    m_Methods.push_back(
        {std::move(name), std::move(parameterTypes), std::move(returnType), false, {}, std::move(handler)});
    return *this;
}

SimulatedJavaClass& SimulatedJavaClass::Constructor(std::vector<std::string> parameterTypes,
                                                    ConstructorHandler handler) {
    m_Constructors.push_back({std::move(parameterTypes), std::move(handler)});
    return *this;
}

SimulatedJavaClass& SimulatedJavaClass::StaticField(std::string name, std::string type, JavaValue value) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_StaticFields[std::move(name)] = {std::move(type), std::move(value)};
    return *this;
}

SimulatedJavaClass& SimulatedJavaClass::Field(std::string name, std::string type, JavaValue initial) {
    m_InstanceFields[std::move(name)] = {std::move(type), std::move(initial)};
    return *this;
}

void SimulatedJavaClass::Record(std::string_view member, bool isStatic, JavaArgs args) {
    if (!IsRecording()) return;
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Calls.push_back({std::string(member), isStatic, std::vector<JavaValue>(args.begin(), args.end())});
}

void SimulatedJavaClass::ThrowIfFailing(std::string_view member) {
    std::string javaText;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        auto found = m_Failures.find(member);
        if (found == m_Failures.end()) return;
        javaText = found->second.javaText;
        // A positive count runs down and a negative one never ends. With 2, the first call leaves
        // 1, the second reaches 0 and removes the entry, and both throw; the third passes.
        if (found->second.remaining > 0 && --found->second.remaining == 0) m_Failures.erase(found);
    }
    throw AndroidJavaException(std::move(javaText));
}

namespace {

bool ParametersTake(const std::vector<std::string>& parameterTypes, JavaArgs args) {
    if (parameterTypes.size() != args.size()) return false;
    for (size_t i = 0; i < args.size(); ++i)
        if (!args[i].Matches(parameterTypes[i])) return false;
    return true;
}

} // namespace

const SimulatedJavaClass::MethodEntry* SimulatedJavaClass::Resolve(std::string_view method, JavaArgs args,
                                                                   std::string_view returnType,
                                                                   bool isStatic) const {
    // The first entry that fits wins, with no search for a closer overload. A null argument
    // matches each reference parameter, so declaration order decides between (String) and
    // (String[]).
    for (const MethodEntry& entry : m_Methods) {
        if (entry.isStatic != isStatic || entry.name != method) continue;
        if (!ParametersTake(entry.parameterTypes, args)) continue;
        if (!JavaTypes::ReturnFits(entry.returnType, returnType)) continue;
        return &entry;
    }
    return nullptr;
}

JavaValue SimulatedJavaClass::CheckResult(const MethodEntry& entry, JavaValue result) const {
    if (entry.returnType == JavaTypes::Void) return {};
    // Types must match exactly in kind: a handler for "long" that returns the int 5 throws here
    // and must return an int64_t. A non-void primitive method without a handler also ends here,
    // since its null result matches no primitive.
    if (!result.Matches(entry.returnType))
        throw System::InvalidOperationException("Simulated method " + m_Name + "." + entry.name + " returned " +
                                                result.TypeName() + " for " + entry.returnType);
    return result;
}

JavaValue SimulatedJavaClass::CallStatic(std::string_view method, JavaArgs args, std::string_view returnType) {
    // Recorded before the lookup, so calls that fail are in the log too.
    Record(method, true, args);
    const MethodEntry* entry = Resolve(method, args, returnType, true);
    if (!entry) throw JavaErrors::NoSuchMethod(m_Name, method, args, returnType, true);
    // Comes after the lookup, so a call that matches no method does not use up a planned failure.
    // The failure goes by name alone and covers all overloads.
    ThrowIfFailing(method);
    // The handler runs without m_Lock, so it may call back into this class.
    return CheckResult(*entry, entry->staticHandler ? entry->staticHandler(args) : JavaValue());
}

JavaValue SimulatedJavaClass::CallInstance(SimulatedJavaObject& self, std::string_view method, JavaArgs args,
                                           std::string_view returnType) {
    Record(method, false, args);
    const MethodEntry* entry = Resolve(method, args, returnType, false);
    if (!entry) throw JavaErrors::NoSuchMethod(m_Name, method, args, returnType, false);
    ThrowIfFailing(method);
    return CheckResult(*entry, entry->instanceHandler ? entry->instanceHandler(self, args) : JavaValue());
}

std::shared_ptr<SimulatedJavaObject> SimulatedJavaClass::Construct(JavaArgs args) {
    Record(ConstructorName, false, args);
    const ConstructorEntry* chosen = nullptr;
    static const ConstructorEntry s_Implicit{};
    // As in Java, a class without declared constructors takes only an empty argument list;
    // declaring one removes this default.
    if (m_Constructors.empty()) {
        if (args.empty()) chosen = &s_Implicit;
    } else {
        for (const ConstructorEntry& entry : m_Constructors) {
            if (ParametersTake(entry.parameterTypes, args)) {
                chosen = &entry;
                break;
            }
        }
    }
    if (!chosen) throw JavaErrors::NoSuchMethod(m_Name, ConstructorName, args, JavaTypes::Void, false);
    ThrowIfFailing(ConstructorName);
    std::shared_ptr<SimulatedJavaObject> instance = NewInstance();
    if (chosen->handler) chosen->handler(*instance, args);
    return instance;
}

JavaValue SimulatedJavaClass::GetStatic(std::string_view field, std::string_view type) {
    JavaValue value;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        auto found = m_StaticFields.find(field);
        if (found == m_StaticFields.end() || !JavaTypes::ReturnFits(found->second.type, type))
            throw JavaErrors::NoSuchField(m_Name, field, type, true);
        value = found->second.value;
    }
    // Must wait until the guard is gone: ThrowIfFailing takes m_Lock itself, and std::mutex is not
    // recursive.
    ThrowIfFailing(field);
    return value;
}

void SimulatedJavaClass::SetStatic(std::string_view field, const JavaValue& value) {
    // Checked before the field is looked up, unlike in GetStatic, so even a write to a missing
    // field uses up a planned failure.
    ThrowIfFailing(field);
    std::lock_guard<std::mutex> guard(m_Lock);
    auto found = m_StaticFields.find(field);
    if (found == m_StaticFields.end() || !value.Matches(found->second.type))
        throw JavaErrors::NoSuchField(m_Name, field, value.TypeName(), true);
    found->second.value = value;
}

std::shared_ptr<SimulatedJavaObject> SimulatedJavaClass::NewInstance() {
    // shared_from_this needs a class already owned by a shared_ptr, or it throws
    // std::bad_weak_ptr. The object then keeps its class alive. No constructor handler runs here.
    return std::make_shared<SimulatedJavaObject>(shared_from_this());
}

bool SimulatedJavaClass::FindField(std::string_view field, std::string* type, JavaValue* initial) const {
    auto found = m_InstanceFields.find(field);
    if (found == m_InstanceFields.end()) return false;
    if (type) *type = found->second.type;
    if (initial) *initial = found->second.value;
    return true;
}

// Returns a copy, so callers can walk it while other threads go on recording.
std::vector<JavaCallRecord> SimulatedJavaClass::Calls() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Calls;
}

std::vector<std::string> SimulatedJavaClass::CallLog() const {
    std::vector<std::string> log;
    for (const JavaCallRecord& call : Calls()) log.push_back(call.ToString());
    return log;
}

std::vector<std::string> SimulatedJavaClass::CallLog(std::string_view member) const {
    std::vector<std::string> log;
    for (const JavaCallRecord& call : Calls())
        if (call.member == member) log.push_back(call.ToString());
    return log;
}

void SimulatedJavaClass::ClearCalls() {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Calls.clear();
}

void SimulatedJavaClass::FailOn(std::string member, std::string javaText, int times) {
    std::lock_guard<std::mutex> guard(m_Lock);
    // Zero cancels the plan; another count replaces any earlier one, including its text.
    if (times == 0) {
        m_Failures.erase(member);
        return;
    }
    m_Failures[std::move(member)] = {std::move(javaText), times};
}

void SimulatedJavaClass::ClearFailures() {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Failures.clear();
}

// ---- SimulatedJavaObject ----

SimulatedJavaObject::SimulatedJavaObject(std::shared_ptr<SimulatedJavaClass> cls) : m_Class(std::move(cls)) {}

JavaValue SimulatedJavaObject::Call(std::string_view method, JavaArgs args, std::string_view returnType) {
    return m_Class->CallInstance(*this, method, args, returnType);
}

JavaValue SimulatedJavaObject::GetField(std::string_view field, std::string_view type) {
    std::string declared;
    JavaValue initial;
    // The class decides whether the field exists; instance fields are neither recorded nor subject
    // to FailOn.
    if (!m_Class->FindField(field, &declared, &initial) || !JavaTypes::ReturnFits(declared, type))
        throw JavaErrors::NoSuchField(ClassName(), field, type, false);
    std::lock_guard<std::mutex> guard(m_Lock);
    auto found = m_Fields.find(field);
    return found == m_Fields.end() ? initial : found->second;
}

void SimulatedJavaObject::SetField(std::string_view field, const JavaValue& value) {
    std::string declared;
    if (!m_Class->FindField(field, &declared, nullptr) || !value.Matches(declared))
        throw JavaErrors::NoSuchField(ClassName(), field, value.TypeName(), false);
    SetFieldValue(field, value);
}

// Skips the checks of GetField: a name neither stored nor declared reads as null.
JavaValue SimulatedJavaObject::FieldValue(std::string_view field) const {
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        auto found = m_Fields.find(field);
        if (found != m_Fields.end()) return found->second;
    }
    JavaValue initial;
    m_Class->FindField(field, nullptr, &initial);
    return initial;
}

// Stores without checking name or type. An undeclared name can be read back through FieldValue,
// but GetField refuses it.
void SimulatedJavaObject::SetFieldValue(std::string_view field, JavaValue value) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Fields.insert_or_assign(std::string(field), std::move(value));
}

} // namespace KilnEngine
