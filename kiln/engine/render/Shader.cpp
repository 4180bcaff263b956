/*
 * Finds shaders by name and numbers shader property names. Find serves the built-in names from a
 * cache that creates them on demand, and searches the loaded shader objects for the rest.
 * PropertyToID fills one shared table, which IDToPropertyName reads back.
 */
#include "kiln/engine/render/Shader.h"

#include <map>
#include <vector>

namespace KilnEngine {

namespace {

struct PropertyTable {
    std::map<std::string, int, std::less<>> ids;
    std::vector<std::string> names;
};

PropertyTable& Properties() {
    static auto* s_Table = new PropertyTable();
    return *s_Table;
}

bool IsBuiltin(std::string_view name) {
    return name == Shader::UIDefault || name == Shader::UIDefaultFont || name == Shader::SpritesDefault;
}

// The built-in shaders, made on first use; the engine reset frees them and
// they are made again.
std::map<std::string, Ref<Shader>, std::less<>>& Builtins() {
    static auto* s_Builtins = new std::map<std::string, Ref<Shader>, std::less<>>();
    return *s_Builtins;
}

} // namespace

Ref<Shader> Shader::Find(std::string_view name) {
    if (IsBuiltin(name)) {
        auto& builtins = Builtins();
        auto it = builtins.find(name);
        // An entry can outlive its shader: a null Ref counts as missing, and insert_or_assign
        // below replaces it, where a plain insert would keep the null.
        if (it != builtins.end() && it->second) return it->second;
        Ref<Shader> made = Object::Create<Shader>(std::string(name));
        builtins.insert_or_assign(std::string(name), made);
        return made;
    }
    Ref<Shader> found;
    std::vector<Ref<Shader>> loaded;
    Object::FindObjectsOfType<Shader>(loaded, true);
    for (const Ref<Shader>& shader : loaded)
        if (shader && shader->name() == name) return shader;
    return found;
}

int Shader::PropertyToID(std::string_view name) {
    PropertyTable& table = Properties();
    auto it = table.ids.find(name);
    if (it != table.ids.end()) return it->second;
    // An id is the name's index in names: the first name gets 0, the next 1. Both containers must
    // grow together and never shrink, or ids stop matching.
    const int id = static_cast<int>(table.names.size());
    table.names.emplace_back(name);
    table.ids.emplace(std::string(name), id);
    return id;
}

// The result refers into the table, so copy it before registering new names, which may move the
// strings.
const std::string& Shader::IDToPropertyName(int id) {
    static const std::string s_None;
    const PropertyTable& table = Properties();
    if (id < 0 || static_cast<size_t>(id) >= table.names.size()) return s_None;
    return table.names[static_cast<size_t>(id)];
}

} // namespace KilnEngine
