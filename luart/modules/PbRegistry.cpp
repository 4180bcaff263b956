#include "luart/modules/PbRegistry.h"

#include "luart/modules/ModuleGuard.h"

#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <algorithm>
#include <climits>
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

// Collects the parser's complaints as "file:line:column: text" lines.
class ParseErrors : public pb::io::ErrorCollector {
public:
    explicit ParseErrors(std::string file) : m_File(std::move(file)) {}
    void AddError(int line, int column, const std::string& message) override {
        if (!m_Text.empty()) m_Text += "; ";
        m_Text += m_File + ":" + std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": " + message;
    }
    const std::string& Text() const { return m_Text; }

private:
    std::string m_File;
    std::string m_Text;
};

} // namespace

class PbRegistry::BuildErrors : public pb::DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string& filename, const std::string& element, const pb::Message*, ErrorLocation,
                  const std::string& message) override {
        if (!m_Text.empty()) m_Text += "; ";
        m_Text += filename + (element.empty() ? "" : " (" + element + ")") + ": " + message;
    }
    void AddWarning(const std::string&, const std::string&, const pb::Message*, ErrorLocation,
                    const std::string&) override {}
    std::string Take() { return std::exchange(m_Text, std::string()); }

private:
    std::string m_Text;
};

// Serves the loaded files to the pool; the well-known files compiled into
// libprotobuf (google/protobuf/*.proto) may be imported without loading them.
class PbRegistry::LoadedFileDatabase : public pb::DescriptorDatabase {
public:
    explicit LoadedFileDatabase(const std::map<std::string, pb::FileDescriptorProto>& files) : m_Files(files) {
        for (const auto& [name, file] : files) {
            for (const std::string& symbol : SymbolsOf(file)) {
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
    const std::map<std::string, pb::FileDescriptorProto>& m_Files;
    std::map<std::string, std::string> m_Symbols;
    std::string m_Conflict;
};

PbRegistry::PbRegistry() : m_Errors(std::make_unique<BuildErrors>()) { ResetPool(); }

PbRegistry::~PbRegistry() {
    m_Factory.reset();
    m_Pool.reset();
    m_Database.reset();
}

void PbRegistry::ResetPool() {
    m_Factory.reset();
    m_Pool.reset();
    m_Database = std::make_unique<LoadedFileDatabase>(m_Files);
    m_Pool = std::make_unique<pb::DescriptorPool>(m_Database.get(), m_Errors.get());
    m_Factory = std::make_unique<pb::DynamicMessageFactory>(m_Pool.get());
    m_Errors->Take();
}

bool PbRegistry::DependenciesLoaded(const std::string& name, std::vector<std::string>& visiting) const {
    if (std::find(visiting.begin(), visiting.end(), name) != visiting.end()) return true;  // the pool reports cycles
    const auto it = m_Files.find(name);
    if (it == m_Files.end()) return pb::DescriptorPool::generated_pool()->FindFileByName(name) != nullptr;
    visiting.push_back(name);
    for (const std::string& dependency : it->second.dependency()) {
        if (!DependenciesLoaded(dependency, visiting)) return false;
    }
    return true;
}

void PbRegistry::AddFiles(std::vector<pb::FileDescriptorProto> files, const char* function) {
    std::map<std::string, pb::FileDescriptorProto> previous = m_Files;
    std::vector<std::string> names;
    for (pb::FileDescriptorProto& file : files) {
        if (file.name().empty()) throw ModuleError(std::string(function) + ": a file in the set has no name");
        names.push_back(file.name());
        m_Files[file.name()] = std::move(file);
    }
    ResetPool();
    if (!m_Database->Conflict().empty()) {
        const std::string conflict = m_Database->Conflict();
        m_Files = std::move(previous);
        ResetPool();
        throw ModuleError(std::string(function) + ": " + conflict);
    }
    // Files whose imports are still missing wait for them; the others must build now.
    for (const std::string& name : names) {
        std::vector<std::string> visiting;
        if (!DependenciesLoaded(name, visiting)) continue;
        if (m_Pool->FindFileByName(name) == nullptr) {
            std::string errors = m_Errors->Take();
            m_Files = std::move(previous);
            ResetPool();
            throw ModuleError(std::string(function) + ": cannot build '" + name + "': " +
                              (errors.empty() ? std::string("unknown error") : errors));
        }
    }
}

void PbRegistry::LoadDescriptorSet(std::string_view bytes) {
    pb::FileDescriptorSet set;
    if (bytes.size() > static_cast<std::size_t>(INT_MAX) ||
        !set.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        throw ModuleError("pb.load: the bytes are not a FileDescriptorSet");
    }
    std::vector<pb::FileDescriptorProto> files(set.file().begin(), set.file().end());
    AddFiles(std::move(files), "pb.load");
}

std::string PbRegistry::LoadProtoText(std::string_view text, const std::string& name) {
    const std::string fileName = name.empty() ? "unnamed_" + std::to_string(++m_UnnamedCount) + ".proto" : name;
    if (text.size() > static_cast<std::size_t>(INT_MAX)) throw ModuleError("pb.loadproto: text too large");
    pb::io::ArrayInputStream input(text.data(), static_cast<int>(text.size()));
    ParseErrors errors(fileName);
    pb::io::Tokenizer tokenizer(&input, &errors);
    pb::compiler::Parser parser;
    parser.RecordErrorsTo(&errors);
    pb::FileDescriptorProto file;
    if (!parser.Parse(&tokenizer, &file) || !errors.Text().empty()) {
        throw ModuleError("pb.loadproto: " + (errors.Text().empty() ? fileName + ": cannot parse" : errors.Text()));
    }
    file.set_name(fileName);
    std::vector<pb::FileDescriptorProto> files;
    files.push_back(std::move(file));
    AddFiles(std::move(files), "pb.loadproto");
    return fileName;
}

void PbRegistry::ClearAll() {
    m_Files.clear();
    ResetPool();
}

bool PbRegistry::Clear(const std::string& fileOrTypeName) {
    std::string file = fileOrTypeName;
    if (m_Files.count(file) == 0) {
        pb::FileDescriptorProto found;
        if (!m_Database->FindFileContainingSymbol(std::string(StripDot(fileOrTypeName)), &found)) return false;
        file = found.name();
    }
    if (m_Files.erase(file) == 0) return false;
    ResetPool();
    return true;
}

const pb::Descriptor* PbRegistry::FindMessage(std::string_view name) {
    return m_Pool->FindMessageTypeByName(std::string(StripDot(name)));
}

const pb::EnumDescriptor* PbRegistry::FindEnum(std::string_view name) {
    return m_Pool->FindEnumTypeByName(std::string(StripDot(name)));
}

const pb::Descriptor* PbRegistry::RequireMessage(std::string_view name, const char* function) {
    if (const pb::Descriptor* message = FindMessage(name)) return message;
    const std::string errors = m_Errors->Take();
    throw ModuleError(std::string(function) + ": unknown message type '" + std::string(StripDot(name)) + "'" +
                      (errors.empty() ? "" : " (" + errors + ")"));
}

const pb::EnumDescriptor* PbRegistry::RequireEnum(std::string_view name, const char* function) {
    if (const pb::EnumDescriptor* e = FindEnum(name)) return e;
    const std::string errors = m_Errors->Take();
    throw ModuleError(std::string(function) + ": unknown enum type '" + std::string(StripDot(name)) + "'" +
                      (errors.empty() ? "" : " (" + errors + ")"));
}

namespace {
void CollectMessage(const pb::Descriptor* message, std::vector<PbTypeInfo>& out) {
    out.push_back({message->full_name(), message->name(), message->options().map_entry() ? "map" : "message"});
    for (int i = 0; i < message->nested_type_count(); ++i) CollectMessage(message->nested_type(i), out);
    for (int i = 0; i < message->enum_type_count(); ++i) {
        out.push_back({message->enum_type(i)->full_name(), message->enum_type(i)->name(), "enum"});
    }
}
} // namespace

std::vector<PbTypeInfo> PbRegistry::AllTypes() {
    std::vector<PbTypeInfo> out;
    for (const auto& entry : m_Files) {
        const pb::FileDescriptor* file = m_Pool->FindFileByName(entry.first);
        if (file == nullptr) continue;  // still waiting for an import
        for (int i = 0; i < file->message_type_count(); ++i) CollectMessage(file->message_type(i), out);
        for (int i = 0; i < file->enum_type_count(); ++i) {
            out.push_back({file->enum_type(i)->full_name(), file->enum_type(i)->name(), "enum"});
        }
    }
    m_Errors->Take();
    return out;
}

} // namespace LuaInterface::Modules
