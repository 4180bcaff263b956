#pragma once
// The include check. It reads the layer table of docs/ARCHITECTURE.md (the
// one place that says which layer may include which) and walks every source
// file of the table's layers and of their test folders (tests/<layer>/):
//   - a quoted include (or an angle include naming a file of the tree) must
//     point into the file's own layer or into one its row allows: the layers
//     listed under "may include", what those may include in turn, minus the
//     ones listed after "not" in the same cell; an entry may also name one
//     file (`kiln/engine/Debug.h`). Tests of a layer may include what the
//     layer may and the test helpers of those layers; code never includes
//     a test file.
//   - no file may reach itself through includes (an include circle). A
//     header's completing include, an include after all of the header's own
//     code (Component.h ends by including SceneObject.h, whose templates the
//     two share), is not followed: the header's code cannot depend on it.
// UnitCircles looks one level up: a unit is a header with its same-named
// source, and two units whose files include each other's headers (however
// indirectly) form a circle even when no file does.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace IncludeCheck {

struct LayerRule {
    // The layer's folder, without the trailing slash ("sdk/core").
    std::string layer;
    // As the row lists them: layers, folders above several layers ("kiln")
    // or single files.
    std::vector<std::string> mayInclude;
    std::vector<std::string> never;
};

struct LayerTable {
    std::vector<LayerRule> rules;
    // What every layer may include with the table's closure applied.
    std::map<std::string, std::set<std::string>> allowed;
    // Empty when the table was read and every entry names a layer, a folder
    // of layers or a file of the tree.
    std::string error;
};

struct Finding {
    std::string file;
    int line = 0;
    std::string message;
};

// The table under the header row naming the columns "layer" and
// "may include"; `root` is where its file entries must exist.
LayerTable ReadLayerTable(const std::string& markdown, const std::filesystem::path& root);
// ReadLayerTable on root/docs/ARCHITECTURE.md.
LayerTable ReadLayerTable(const std::filesystem::path& root);

// Every upward include and include circle of the tree at root, in file order.
std::vector<Finding> Check(const std::filesystem::path& root, const LayerTable& table);

// The circles of units ("foundation/config/AppConst"), each sorted.
std::vector<std::vector<std::string>> UnitCircles(const std::filesystem::path& root, const LayerTable& table);

// "file:line: message".
std::string Describe(const Finding& finding);

} // namespace IncludeCheck
