/*
 * Loads protocol-buffer files into a map by name and keeps a type pool built over that map. Both
 * load paths turn their input into FileDescriptorProtos and meet in AddFiles, which works on a
 * copy of the map and swaps in the new map and pool only when no check has thrown. Clearing goes
 * through Replace, which swaps without those checks. The constructor starts with an empty map, so
 * neither pointer is null afterwards.
 */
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

// Entries are not popped from visiting, so it holds each file seen so far, not just the current
// path. That is enough, because the first missing import ends the whole search with false. If a
// imports b and c, and both import d, d is walked once.
bool DependenciesLoaded(const PbFiles& files, const std::string& name, std::vector<std::string>& visiting) {
    if (std::find(visiting.begin(), visiting.end(), name) != visiting.end()) return true;  // the pool reports cycles
    const auto it = files.find(name);
    if (it == files.end()) return pb::DescriptorPool::generated_pool()->FindFileByName(name) != nullptr;
    visiting.push_back(name);
    for (const std::string& dependency : it->second.dependency()) {
        if (!DependenciesLoaded(files, dependency, visiting)) return false;
    }
    return true;
}

} // namespace

PbRegistry::PbRegistry() { Replace(std::make_shared<const PbFiles>()); }

void PbRegistry::Replace(std::shared_ptr<const PbFiles> files) {
    m_Files = std::move(files);
    m_Pool = std::make_shared<PbTypePool>(m_Files);
}

void PbRegistry::AddFiles(std::vector<pb::FileDescriptorProto> files, const char* function) {
    auto next = std::make_shared<PbFiles>(*m_Files);
    std::vector<std::string> names;
    for (pb::FileDescriptorProto& file : files) {
        if (file.name().empty()) throw ModuleError(std::string(function) + ": a file in the set has no name");
        // Copied first, because the move below takes the name away with the file.
        names.push_back(file.name());
        (*next)[file.name()] = std::move(file);
    }
    auto pool = std::make_shared<PbTypePool>(next);
    // This also covers files still waiting for imports, which the loop below does not build.
    if (!pool->Conflict().empty()) throw ModuleError(std::string(function) + ": " + pool->Conflict());
    // Files whose imports are still missing wait for them; the others must build now.
    for (const std::string& name : names) {
        std::vector<std::string> visiting;
        // If a imports b and only a is loaded, a is kept unbuilt without an error. Once b is
        // loaded, a builds on the first lookup that needs it.
        if (!DependenciesLoaded(*next, name, visiting)) continue;
        std::string errors;
        if (!pool->Builds(name, &errors)) {
            throw ModuleError(std::string(function) + ": cannot build '" + name + "': " + errors);
        }
    }
    m_Files = std::move(next);
    m_Pool = std::move(pool);
}

void PbRegistry::LoadDescriptorSet(std::string_view bytes) {
    pb::FileDescriptorSet set;
    // ParseFromArray takes an int, so a larger size must be refused before the cast.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX) ||
        !set.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        throw ModuleError("pb.load: the bytes are not a FileDescriptorSet");
    }
    std::vector<pb::FileDescriptorProto> files(set.file().begin(), set.file().end());
    AddFiles(std::move(files), "pb.load");
}

std::string PbRegistry::LoadProtoText(std::string_view text, const std::string& name) {
    // The counter moves on even if parsing fails, and clearing does not reset it. Loading one
    // message definition twice without a name gives two files defining the same symbol, which
    // AddFiles refuses.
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
    // The parser leaves the name unset, and AddFiles refuses a file without one.
    file.set_name(fileName);
    std::vector<pb::FileDescriptorProto> files;
    files.push_back(std::move(file));
    AddFiles(std::move(files), "pb.loadproto");
    return fileName;
}

void PbRegistry::ClearAll() { Replace(std::make_shared<const PbFiles>()); }

bool PbRegistry::Clear(const std::string& fileOrTypeName) {
    const std::string file =
        m_Files->count(fileOrTypeName) != 0 ? fileOrTypeName : m_Pool->FileDefining(fileOrTypeName);
    if (file.empty() || m_Files->count(file) == 0) return false;
    auto next = std::make_shared<PbFiles>(*m_Files);
    next->erase(file);
    Replace(std::move(next));
    return true;
}

} // namespace LuaInterface::Modules
