/*
 * Turns a fixed map of file descriptions into usable descriptors, building each file when it is
 * first asked for. The protobuf pool pulls files from LoadedFileDatabase, by name or by symbol,
 * and reports problems to BuildErrors. Error text piles up there until Take empties it, so the
 * methods that report a failure take it, and AllTypes discards it. Conflict and FileDefining read
 * the database's symbol index alone and build nothing.
 */
#include "luart/modules/PbTypePool.h"

#include "luart/modules/ModuleGuard.h"

#include <google/protobuf/descriptor_database.h>

#include <utility>

namespace LuaInterface::Modules {

namespace pb = google::protobuf;

namespace {

std::string_view StripDot(std::string_view name) {
    while (!name.empty() && name.front() == '.') name.remove_prefix(1);
    return name;
}

std::string Qualified(const std::string& scope, const std::string& name) {
    return scope.empty() ? name : scope + "." + name;
}

// Lists a message before what it contains, each under its parent's full name: package p with
// message M holding N gives p.M, then p.M.N. Fields are left out, since FindFileContainingSymbol
// reaches them through the message.
void CollectMessageSymbols(const pb::DescriptorProto& message, const std::string& scope,
                           std::vector<std::string>& out) {
    const std::string name = Qualified(scope, message.name());
    out.push_back(name);
    for (const auto& nested : message.nested_type()) CollectMessageSymbols(nested, name, out);
    for (const auto& e : message.enum_type()) out.push_back(Qualified(name, e.name()));
}

// Full names of the types, services and extensions a file defines.
std::vector<std::string> SymbolsOf(const pb::FileDescriptorProto& file) {
    std::vector<std::string> out;
    const std::string& package = file.package();
    for (const auto& message : file.message_type()) CollectMessageSymbols(message, package, out);
    for (const auto& e : file.enum_type()) out.push_back(Qualified(package, e.name()));
    for (const auto& s : file.service()) out.push_back(Qualified(package, s.name()));
    for (const auto& x : file.extension()) out.push_back(Qualified(package, x.name()));
    return out;
}

} // namespace

class PbTypePool::BuildErrors : public pb::DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string& filename, const std::string& element, const pb::Message*, ErrorLocation,
                  const std::string& message) override {
        if (!m_Text.empty()) m_Text += "; ";
        m_Text += filename + (element.empty() ? "" : " (" + element + ")") + ": " + message;
    }
    void AddWarning(const std::string&, const std::string&, const pb::Message*, ErrorLocation,
                    const std::string&) override {}
    // Hands the text over and leaves the collector empty, so the next failure does not repeat it.
    std::string Take() { return std::exchange(m_Text, std::string()); }

private:
    std::string m_Text;
};

// Serves the loaded files to the pool; the well-known files compiled into
// libprotobuf (google/protobuf/*.proto) may be imported without loading them.
class PbTypePool::LoadedFileDatabase : public pb::DescriptorDatabase {
public:
    explicit LoadedFileDatabase(const PbFiles& files) : m_Files(files) {
        for (const auto& [name, file] : files) {
            for (const std::string& symbol : SymbolsOf(file)) {
                // emplace keeps the first owner, and files come in name order. If a.proto and
                // b.proto both define p.M, the index keeps a.proto and the conflict names a.proto
                // first. A symbol repeated inside one file is not a conflict here. Package names
                // are not indexed, so files may share a package.
                const auto [it, added] = m_Symbols.emplace(symbol, name);
                if (!added && it->second != name && m_Conflict.empty()) {
                    m_Conflict = "'" + symbol + "' is defined in both '" + it->second + "' and '" + name + "'";
                }
            }
        }
    }

    // The first symbol two loaded files both define; empty when none.
    const std::string& Conflict() const { return m_Conflict; }

    bool FindFileByName(const std::string& filename, pb::FileDescriptorProto* output) override {
        // Loaded files are tried first, so a loaded file hides a compiled-in one of the same name.
        if (auto it = m_Files.find(filename); it != m_Files.end()) {
            *output = it->second;
            return true;
        }
        if (const pb::FileDescriptor* builtin = pb::DescriptorPool::generated_pool()->FindFileByName(filename)) {
            builtin->CopyTo(output);
            return true;
        }
        return false;
    }

    bool FindFileContainingSymbol(const std::string& symbol, pb::FileDescriptorProto* output) override {
        // Members (fields, enum values) live in the file of their outer symbol.
        std::string name = symbol;
        // Drops the last part of the name until something matches: p.M.f is not indexed, so p.M is
        // tried next and gives its file. A name with no dot left ends the search.
        while (!name.empty()) {
            if (auto it = m_Symbols.find(name); it != m_Symbols.end()) return FindFileByName(it->second, output);
            const std::size_t dot = name.rfind('.');
            if (dot == std::string::npos) break;
            name.resize(dot);
        }
        return false;
    }

    bool FindFileContainingExtension(const std::string&, int, pb::FileDescriptorProto*) override { return false; }

    bool FindAllFileNames(std::vector<std::string>* output) override {
        for (const auto& entry : m_Files) output->push_back(entry.first);
        return true;
    }

private:
    const PbFiles& m_Files;
    std::map<std::string, std::string> m_Symbols;
    std::string m_Conflict;
};

// The initialisers run in the order the members are declared, and each uses the ones before it.
// The database keeps a reference into the map, which m_Files holds alive. The map is dereferenced
// here, so files must not be null.
PbTypePool::PbTypePool(std::shared_ptr<const PbFiles> files)
    : m_Files(std::move(files)),
      m_Errors(std::make_unique<BuildErrors>()),
      m_Database(std::make_unique<LoadedFileDatabase>(*m_Files)),
      m_Pool(std::make_unique<pb::DescriptorPool>(m_Database.get(), m_Errors.get())),
      m_Factory(std::make_unique<pb::DynamicMessageFactory>(m_Pool.get())) {}

// Messages and descriptors go before the pool and the files they were built from.
PbTypePool::~PbTypePool() {
    // m_Errors and m_Files are left to be destroyed as members after this body, since the pool
    // points to the first and the database refers to the map behind the second.
    m_Factory.reset();
    m_Pool.reset();
    m_Database.reset();
}

const std::string& PbTypePool::Conflict() const { return m_Database->Conflict(); }

bool PbTypePool::Builds(const std::string& fileName, std::string* errors) {
    // Asking for the file makes the pool build it together with its imports. On success *errors is
    // left untouched. A failure that reported nothing still gives the caller some text.
    if (m_Pool->FindFileByName(fileName) != nullptr) return true;
    std::string text = m_Errors->Take();
    if (errors != nullptr) *errors = text.empty() ? std::string("unknown error") : std::move(text);
    return false;
}

// Needs no successful build, so a file still waiting for an import is found too, and
// PbRegistry::Clear can remove it by one of its types. Compiled-in files are not in the index and
// give an empty result.
std::string PbTypePool::FileDefining(std::string_view typeName) {
    pb::FileDescriptorProto found;
    if (!m_Database->FindFileContainingSymbol(std::string(StripDot(typeName)), &found)) return {};
    return found.name();
}

// The first lookup of a type may build its file, so this can add to m_Errors. The descriptor
// belongs to this pool and must not be used after the pool is gone.
const pb::Descriptor* PbTypePool::FindMessage(std::string_view name) {
    return m_Pool->FindMessageTypeByName(std::string(StripDot(name)));
}

const pb::EnumDescriptor* PbTypePool::FindEnum(std::string_view name) {
    return m_Pool->FindEnumTypeByName(std::string(StripDot(name)));
}

const pb::Descriptor* PbTypePool::RequireMessage(std::string_view name, const char* function) {
    if (const pb::Descriptor* message = FindMessage(name)) return message;
    // Taken after the failed lookup, so the message can say why a known type could not be built,
    // not just that it was not found.
    const std::string errors = m_Errors->Take();
    throw ModuleError(std::string(function) + ": unknown message type '" + std::string(StripDot(name)) + "'" +
                      (errors.empty() ? "" : " (" + errors + ")"));
}

const pb::EnumDescriptor* PbTypePool::RequireEnum(std::string_view name, const char* function) {
    if (const pb::EnumDescriptor* e = FindEnum(name)) return e;
    const std::string errors = m_Errors->Take();
    throw ModuleError(std::string(function) + ": unknown enum type '" + std::string(StripDot(name)) + "'" +
                      (errors.empty() ? "" : " (" + errors + ")"));
}

namespace {
void CollectMessage(const pb::Descriptor* message, std::vector<PbTypeInfo>& out) {
    // A map field is stored as a nested entry message: map<string, int32> counts in M shows up as
    // M.CountsEntry with kind "map".
    out.push_back({message->full_name(), message->name(), message->options().map_entry() ? "map" : "message"});
    for (int i = 0; i < message->nested_type_count(); ++i) CollectMessage(message->nested_type(i), out);
    for (int i = 0; i < message->enum_type_count(); ++i) {
        out.push_back({message->enum_type(i)->full_name(), message->enum_type(i)->name(), "enum"});
    }
}
} // namespace

std::vector<PbTypeInfo> PbTypePool::AllTypes() {
    std::vector<PbTypeInfo> out;
    // Goes over loaded files only, so compiled-in files that were merely imported are not listed.
    for (const auto& entry : *m_Files) {
        const pb::FileDescriptor* file = m_Pool->FindFileByName(entry.first);
        if (file == nullptr) continue;  // still waiting for an import
        for (int i = 0; i < file->message_type_count(); ++i) CollectMessage(file->message_type(i), out);
        for (int i = 0; i < file->enum_type_count(); ++i) {
            out.push_back({file->enum_type(i)->full_name(), file->enum_type(i)->name(), "enum"});
        }
    }
    // Files skipped above may have left build errors, which would otherwise turn up in the text of
    // a later, unrelated failure.
    m_Errors->Take();
    return out;
}

} // namespace LuaInterface::Modules
