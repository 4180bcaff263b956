/*
 * Checks that the includes of a source tree follow the layer table written in its architecture
 * document. ReadLayerTable turns the table's rows into rules and works out everything a layer may
 * reach, directly or through other layers. Tree then finds the files of those layers and resolves
 * their includes to edges between files. Check judges each edge against the table and looks for
 * include circles, while UnitCircles looks for circles between units, a header and its source
 * counting as one. A table with its error set may lack allowed sets, so callers must look at the
 * error before checking a tree.
 */
#include "IncludeCheck.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <system_error>
#include <tuple>
#include <utility>

namespace IncludeCheck {

namespace fs = std::filesystem;

namespace {

// The closing slash matters: it makes a prefix test match the folder alone, and cutting its length
// off a path leaves a path relative to the folder.
constexpr const char* kTestsFolder = "tests/";
constexpr const char* kTestSupportLayer = "tests/support";
constexpr const char* kSourceExtensions[] = {".h", ".hpp", ".cpp", ".cc"};

std::string Trim(const std::string& text) {
    // Carriage returns count as blanks, so files with Windows line ends read the same although
    // they are opened as binary.
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    const size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

std::string WithoutSlash(std::string name) {
    while (!name.empty() && name.back() == '/') name.pop_back();
    return name;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Whether path is the folder (or file) `entry` or lies inside it.
bool Under(const std::string& path, const std::string& entry) {
    // The slash after the entry is required, so "kiln/ui" holds "kiln/ui/a.h" but not
    // "kiln/uikit/a.h".
    return path == entry || (StartsWith(path, entry) && path.size() > entry.size() && path[entry.size()] == '/');
}

std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string text = Trim(row);
    // A line that does not start with a pipe has no cells, which is how the reader notices the end
    // of a table.
    if (text.empty() || text.front() != '|') return cells;
    // The outer pipes go first, or the split would put an empty cell in front and shift the
    // columns. "| a | b |" gives "a" and "b".
    text = text.substr(1);
    if (!text.empty() && text.back() == '|') text.pop_back();
    std::stringstream in(text);
    std::string cell;
    while (std::getline(in, cell, '|')) cells.push_back(Trim(cell));
    return cells;
}

std::vector<std::string> Quoted(const std::string& cell) {
    // Only names in backticks count, so a cell can hold prose around them. A closing slash is
    // dropped, which makes `kiln/` and `kiln` the same entry.
    static const std::regex kName("`([^`]+)`");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), kName); it != std::sregex_iterator(); ++it)
        names.push_back(WithoutSlash((*it)[1].str()));
    return names;
}

bool IsSource(const fs::path& path) {
    const std::string extension = path.extension().string();
    return std::any_of(std::begin(kSourceExtensions), std::end(kSourceExtensions),
                       [&](const char* known) { return extension == known; });
}

bool IsHeader(const std::string& path) {
    const std::string extension = fs::path(path).extension().string();
    return extension == ".h" || extension == ".hpp";
}

// The path without its extension, so "a/Font.h" and "a/Font.cpp" both give "a/Font".
std::string Unit(const std::string& path) {
    const fs::path p(path);
    return (p.parent_path() / p.stem()).generic_string();
}

// What a source file includes, with the line and whether it is a completing
// include (after every line of the header's own code).
struct Include {
    std::string name;
    bool quoted = true;
    int line = 0;
    bool completing = false;
};

std::vector<Include> ReadIncludes(const fs::path& file, bool header) {
    // The first group is the opening sign, which tells quoted from angled includes, and the second
    // is the name.
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::ifstream in(file, std::ios::binary);
    std::vector<Include> includes;
    std::string line;
    int number = 0;
    int firstCode = 0;
    int lastCode = 0;
    bool inComment = false;
    while (std::getline(in, line)) {
        ++number;
        std::string text = Trim(line);
        // A block comment that began on an earlier line hides everything up to its end, includes
        // among it. What follows the end on the same line is still read.
        if (inComment) {
            const size_t end = text.find("*/");
            if (end == std::string::npos) continue;
            inComment = false;
            text = Trim(text.substr(end + 2));
        }
        if (StartsWith(text, "/*")) {
            const size_t end = text.find("*/", 2);
            if (end == std::string::npos) {
                inComment = true;
                continue;
            }
            text = Trim(text.substr(end + 2));
        }
        if (text.empty() || StartsWith(text, "//")) continue;
        // Preprocessor lines are not counted as code, so a closing #endif of an include guard does
        // not move the last code line.
        if (text.front() == '#') {
            std::smatch match;
            if (std::regex_search(text, match, kInclude))
                includes.push_back({match[2].str(), match[1].str() == "\"", number, false});
            continue;
        }
        if (!firstCode) firstCode = number;
        lastCode = number;
    }
    if (header) {
        for (Include& include : includes) include.completing = firstCode && include.line > lastCode;
    }
    return includes;
}

// Where a path belongs: an empty layer means it lies in none, and test marks a file in the tests
// folder that mirrors the layer.
struct Owner {
    std::string layer;
    bool test = false;
};

// The files of all layers with their resolved includes, read from disk once while constructing. It
// keeps a reference to the table, which must outlive it.
class Tree {
public:
    Tree(fs::path root, const LayerTable& table) : m_Root(std::move(root)), m_Table(table) {
        for (const LayerRule& rule : table.rules) {
            Collect(rule.layer);
            // The layer "kiln/ui" brings in "tests/kiln/ui" as well. A layer that already lies
            // under tests has no such mirror.
            if (!StartsWith(rule.layer, kTestsFolder)) Collect(kTestsFolder + rule.layer);
        }
        for (const std::string& file : m_Files) Resolve(file);
    }

    const std::set<std::string>& Files() const { return m_Files; }

    struct Edge {
        std::string target;
        const Include* include;
    };
    // Throws for a path that is not among Files, so targets outside the layers must not be asked
    // for.
    const std::vector<Edge>& EdgesOf(const std::string& file) const { return m_Edges.at(file); }

    Owner OwnerOf(const std::string& path) const {
        // The path itself is tried first, so a layer under tests, such as the test support, counts
        // as a layer of its own and not as the tests of another.
        if (std::optional<std::string> layer = LayerOf(path)) return {*layer, false};
        if (StartsWith(path, kTestsFolder)) {
            if (std::optional<std::string> layer = LayerOf(path.substr(std::string(kTestsFolder).size())))
                return {*layer, true};
        }
        return {};
    }

private:
    std::optional<std::string> LayerOf(const std::string& path) const {
        std::optional<std::string> best;
        for (const LayerRule& rule : m_Table.rules) {
            // The longest match wins: with layers "kiln/engine" and "kiln/engine/ui", a file in
            // the ui folder belongs to the second.
            if (Under(path, rule.layer) && (!best || rule.layer.size() > best->size())) best = rule.layer;
        }
        return best;
    }

    void Collect(const std::string& folder) {
        std::error_code ec;
        const fs::path start = m_Root / folder;
        // A layer need not have a tests folder, so a missing one is passed over. Where layers
        // nest, files are met twice and the set keeps one.
        if (!fs::is_directory(start, ec)) return;
        for (auto it = fs::recursive_directory_iterator(start, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_regular_file(ec) && IsSource(it->path()))
                m_Files.insert(it->path().lexically_relative(m_Root).generic_string());
        }
    }

    std::optional<std::string> Existing(const fs::path& candidate) const {
        // Normalizing gives a file one spelling however it is included: "kiln/ui/../a.h" becomes
        // "kiln/a.h". Paths that climb out of the root are turned down.
        const fs::path relative = candidate.lexically_normal();
        if (relative.empty() || *relative.begin() == "..") return std::nullopt;
        std::error_code ec;
        if (!fs::is_regular_file(m_Root / relative, ec)) return std::nullopt;
        return relative.generic_string();
    }

    void Resolve(const std::string& file) {
        // Edges point at these includes. The list is filled before the edges are made and not
        // changed afterwards, and map entries stay in place when others are added, so the pointers
        // hold as long as the tree does.
        std::vector<Include>& includes = m_Read[file];
        includes = ReadIncludes(m_Root / file, IsHeader(file));
        std::vector<Edge> edges;
        for (const Include& include : includes) {
            std::optional<std::string> target;
            // A quoted name is looked up beside the including file first, then from the root, and
            // for files under tests from the tests folder. The first hit decides.
            if (include.quoted) target = Existing(fs::path(file).parent_path() / include.name);
            if (!target) target = Existing(include.name);
            if (!target && include.quoted && StartsWith(file, kTestsFolder))
                target = Existing(fs::path(kTestsFolder) / include.name);
            // Names found nowhere in the tree, such as standard headers, make no edge and so are
            // not judged.
            if (target) edges.push_back({*target, &include});
        }
        m_Edges[file] = std::move(edges);
    }

    fs::path m_Root;
    const LayerTable& m_Table;
    std::set<std::string> m_Files;
    std::map<std::string, std::vector<Include>> m_Read;
    std::map<std::string, std::vector<Edge>> m_Edges;
};

std::optional<std::string> UpwardMessage(const LayerTable& table, const Owner& from, const Owner& to,
                                         const std::string& target) {
    if (to.layer.empty()) return "includes " + target + ", which lies in no layer of the table";
    // This has to come before the comparison of layers, because a layer's tests carry the same
    // layer name as its sources.
    if (!from.test && to.test) return "includes the test file " + target;
    if (to.layer == from.layer) return std::nullopt;
    if (from.test && to.layer == kTestSupportLayer) return std::nullopt;
    // Throws if the layer has no allowed set, which can happen when the table was read with an
    // error.
    const std::set<std::string>& allowed = table.allowed.at(from.layer);
    // The allowed set mixes layers with single files, so a file can be permitted although its
    // layer is not.
    if (allowed.count(to.layer) || allowed.count(target)) return std::nullopt;
    return std::string(from.test ? "tests of " : "") + from.layer + " may not include " + to.layer + " (" + target +
           ")";
}

// Strongly connected groups of more than one node (or a node on its own loop).
std::vector<std::vector<std::string>> Circles(const std::map<std::string, std::set<std::string>>& graph) {
    // Tarjan's algorithm: index is the order of first visit, low the smallest index found to be
    // reachable from a node within the current stack. For a -> b -> a, a gets 0 and b gets 1, b's
    // low falls to 0, and both leave the stack together when a is finished.
    std::map<std::string, int> index;
    std::map<std::string, int> low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    std::vector<std::vector<std::string>> groups;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& node) {
        index[node] = low[node] = next++;
        stack.push_back(node);
        onStack.insert(node);
        const auto found = graph.find(node);
        if (found != graph.end()) {
            for (const std::string& to : found->second) {
                if (!index.count(to)) {
                    visit(to);
                    low[node] = std::min(low[node], low[to]);
                } else if (onStack.count(to)) {
                    // A node that has left the stack belongs to a finished group, and counting it
                    // would merge groups that have no way back.
                    low[node] = std::min(low[node], index[to]);
                }
            }
        }
        // Only the first visited node of a group keeps low equal to index. The others stay on the
        // stack until that node collects them.
        if (low[node] != index[node]) return;
        std::vector<std::string> group;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            group.push_back(member);
        } while (member != node);
        // A group of one is a circle only if the node points at itself.
        const bool selfLoop = found != graph.end() && found->second.count(node);
        if (group.size() > 1 || selfLoop) {
            // Sorting members and groups makes the result independent of the visiting order, and
            // the front member becomes the start of the reported path.
            std::sort(group.begin(), group.end());
            groups.push_back(group);
        }
    };
    for (const auto& [node, targets] : graph) {
        if (!index.count(node)) visit(node);
    }
    std::sort(groups.begin(), groups.end());
    return groups;
}

// The shortest way from the group's first member back to itself.
std::vector<std::string> CirclePath(const std::vector<std::string>& group,
                                    const std::map<std::string, std::set<std::string>>& graph) {
    // The search stays inside the group, since edges leading out of it cannot come back.
    const std::set<std::string> members(group.begin(), group.end());
    const std::string& start = group.front();
    std::map<std::string, std::string> cameFrom;
    std::deque<std::string> queue;
    // The start is not marked as reached here, so the breadth-first search can arrive at it again,
    // and its first arrival closes a shortest circle. The group must really hold a circle, or the
    // lookup below throws.
    for (const std::string& to : graph.at(start)) {
        if (members.count(to) && !cameFrom.count(to)) {
            cameFrom[to] = start;
            queue.push_back(to);
        }
    }
    while (!queue.empty() && !cameFrom.count(start)) {
        const std::string node = queue.front();
        queue.pop_front();
        for (const std::string& to : graph.at(node)) {
            if (members.count(to) && !cameFrom.count(to)) {
                cameFrom[to] = node;
                queue.push_back(to);
            }
        }
    }
    std::vector<std::string> path{start};
    // The steps are followed backwards from the start, so the middle has to be turned round
    // afterwards. For a -> b -> c -> a this collects a, c, b, a. A node that includes itself gives
    // just a, a.
    for (std::string node = cameFrom.at(start); node != start; node = cameFrom.at(node)) path.push_back(node);
    path.push_back(start);
    std::reverse(path.begin() + 1, path.end() - 1);
    return path;
}

std::string Joined(const std::vector<std::string>& names, const char* separator) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : separator) + name;
    return text;
}

} // namespace

LayerTable ReadLayerTable(const std::string& markdown, const fs::path& root) {
    LayerTable table;
    std::stringstream in(markdown);
    std::string line;
    int layerColumn = -1;
    int includeColumn = -1;
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = Cells(line);
        for (size_t i = 0; i < cells.size(); ++i) {
            if (cells[i] == "layer") layerColumn = static_cast<int>(i);
            if (StartsWith(cells[i], "may include")) includeColumn = static_cast<int>(i);
        }
        // Both headings must stand in the same row. Otherwise the columns are forgotten, so that
        // half a match in another table does not carry over.
        if (layerColumn >= 0 && includeColumn >= 0) break;
        layerColumn = includeColumn = -1;
    }
    if (includeColumn < 0) {
        table.error = "no table with the columns \"layer\" and \"may include\"";
        return table;
    }
    std::getline(in, line); // the separator row
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = Cells(line);
        if (cells.empty()) break;
        // The row must reach the farther of the two columns, as both are indexed below.
        if (static_cast<int>(cells.size()) <= std::max(layerColumn, includeColumn)) {
            table.error = "a row of the layer table has too few cells: " + Trim(line);
            return table;
        }
        const std::vector<std::string> names = Quoted(cells[layerColumn]);
        if (names.size() != 1) {
            table.error = "a row of the layer table names no single layer: " + Trim(line);
            return table;
        }
        LayerRule rule{names.front(), {}, {}};
        const std::string& cell = cells[includeColumn];
        // Names before the first "not" are permitted and those from it on are excluded. "`kiln`,
        // not `kiln/app`" permits kiln and excludes kiln/app. Without a "not" the whole cell is
        // taken as permitted.
        const size_t notAt = cell.find("not `");
        rule.mayInclude = Quoted(cell.substr(0, notAt));
        if (notAt != std::string::npos) rule.never = Quoted(cell.substr(notAt));
        table.rules.push_back(rule);
    }

    std::set<std::string> layers;
    for (const LayerRule& rule : table.rules) {
        if (!layers.insert(rule.layer).second) {
            table.error = "the layer table lists " + rule.layer + " twice";
            return table;
        }
    }
    // An entry is a layer, a folder holding layers ("kiln") or a file.
    const auto layersUnder = [&](const std::string& entry) {
        std::vector<std::string> found;
        for (const std::string& layer : layers) {
            if (Under(layer, entry)) found.push_back(layer);
        }
        return found;
    };
    for (const LayerRule& rule : table.rules) {
        std::vector<std::string> entries = rule.mayInclude;
        entries.insert(entries.end(), rule.never.begin(), rule.never.end());
        for (const std::string& entry : entries) {
            std::error_code ec;
            // Misspelt names are caught here, the excluded ones too. After this, an entry with no
            // layer under it can be taken for a file.
            if (layersUnder(entry).empty() && !fs::is_regular_file(root / entry, ec)) {
                table.error = "the row of " + rule.layer + " names " + entry + ", which is no layer and no file";
                return table;
            }
        }
    }

    std::set<std::string> visiting;
    // Computes what a layer may reach, depth first, and stores it in table.allowed, so each
    // finished layer is worked out once and then looked up.
    std::function<const std::set<std::string>&(const LayerRule&)> closure =
        [&](const LayerRule& rule) -> const std::set<std::string>& {
        if (const auto done = table.allowed.find(rule.layer); done != table.allowed.end()) return done->second;
        static const std::set<std::string> kNone;
        // Meeting a layer again before it is finished means the rules lead back to it, which
        // includes an entry that covers the layer itself. The first such error is kept, and the
        // static empty set ends the recursion with a reference that stays valid.
        if (!visiting.insert(rule.layer).second) {
            if (table.error.empty()) table.error = "the layer table goes round through " + rule.layer;
            return kNone;
        }
        std::set<std::string> allowed;
        for (const std::string& entry : rule.mayInclude) {
            const std::vector<std::string> under = layersUnder(entry);
            if (under.empty()) allowed.insert(entry);
            for (const std::string& layer : under) {
                allowed.insert(layer);
                // Always found, because the layer names were gathered from these same rules.
                const auto other = std::find_if(table.rules.begin(), table.rules.end(),
                                                [&](const LayerRule& r) { return r.layer == layer; });
                const std::set<std::string>& more = closure(*other);
                allowed.insert(more.begin(), more.end());
            }
        }
        // Exclusions come last, so they also remove what was inherited. If a permits b, b permits
        // c and a says not c, then a loses c while b keeps it. Layers that build on a inherit its
        // reduced set, though they may get c by another way.
        for (auto it = allowed.begin(); it != allowed.end();) {
            const bool excluded = std::any_of(rule.never.begin(), rule.never.end(),
                                              [&](const std::string& never) { return Under(*it, never); });
            it = excluded || *it == rule.layer ? allowed.erase(it) : std::next(it);
        }
        visiting.erase(rule.layer);
        // The returned reference stays valid while later layers are added, because a map does not
        // move its entries.
        return table.allowed[rule.layer] = allowed;
    };
    for (const LayerRule& rule : table.rules) closure(rule);
    return table;
}

LayerTable ReadLayerTable(const fs::path& root) {
    std::ifstream in(root / "docs/ARCHITECTURE.md", std::ios::binary);
    if (!in) {
        LayerTable table;
        // An unreadable document is reported through the error, like a malformed table, and leaves
        // the rules empty.
        table.error = "cannot read " + (root / "docs/ARCHITECTURE.md").string();
        return table;
    }
    std::stringstream text;
    text << in.rdbuf();
    return ReadLayerTable(text.str(), root);
}

std::vector<Finding> Check(const fs::path& root, const LayerTable& table) {
    const Tree tree(root, table);
    std::vector<Finding> findings;
    std::map<std::string, std::set<std::string>> graph;
    for (const std::string& file : tree.Files()) {
        const Owner from = tree.OwnerOf(file);
        // Creates an entry even for a file without includes, since the path search expects each
        // member of a circle to be a key.
        std::set<std::string>& targets = graph[file];
        for (const Tree::Edge& edge : tree.EdgesOf(file)) {
            if (std::optional<std::string> message = UpwardMessage(table, from, tree.OwnerOf(edge.target), edge.target))
                findings.push_back({file, edge.include->line, *message});
            // Completing includes are left out of the circles, as they come after the header's own
            // code, but the layer rule above still applies to them.
            if (!edge.include->completing && tree.Files().count(edge.target)) targets.insert(edge.target);
        }
    }
    for (const std::vector<std::string>& group : Circles(graph)) {
        const std::vector<std::string> path = CirclePath(group, graph);
        int line = 0;
        // The circle is reported at the include that leads to its second member. If that include
        // is repeated, the last line is used.
        for (const Tree::Edge& edge : tree.EdgesOf(path[0])) {
            if (edge.target == path[1] && !edge.include->completing) line = edge.include->line;
        }
        findings.push_back({path[0], line, "include circle: " + Joined(path, " -> ")});
    }
    // Layer findings and circles are gathered separately, so sorting puts them together by file
    // and line in a stable order.
    std::sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return std::tie(a.file, a.line, a.message) < std::tie(b.file, b.line, b.message);
    });
    return findings;
}

std::vector<std::vector<std::string>> UnitCircles(const fs::path& root, const LayerTable& table) {
    const Tree tree(root, table);
    std::map<std::string, std::set<std::string>> graph;
    for (const std::string& file : tree.Files()) {
        std::set<std::string>& targets = graph[Unit(file)];
        for (const Tree::Edge& edge : tree.EdgesOf(file)) {
            // A source including its own header stays within one unit and adds nothing. Circles
            // that no single file shows do appear: if A.cpp includes B.h and B.cpp includes A.h,
            // then A and B form one.
            if (!edge.include->completing && tree.Files().count(edge.target) && Unit(edge.target) != Unit(file))
                targets.insert(Unit(edge.target));
        }
    }
    return Circles(graph);
}

std::string Describe(const Finding& finding) {
    return finding.file + ":" + std::to_string(finding.line) + ": " + finding.message;
}

} // namespace IncludeCheck
