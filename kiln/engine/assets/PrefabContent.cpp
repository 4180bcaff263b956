/*
 * Parses a prefab's JSON into the template that Prefab instantiates. Parse checks the document and
 * version, reads the asset table, then the objects and components with their ids, then resolves
 * assets and finally reads field values. Fields wait in a pending list because they may refer to
 * ids that appear later in the document. Structural errors throw System::FormatException with the
 * place added by Where, while unregistered component types, unavailable assets and unknown fields
 * are only logged. The pending entries point into the JSON document, so it must stay alive and
 * unchanged until they are read.
 */
#include "kiln/engine/assets/PrefabContent.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/JsonOrderedParse.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/SceneObject.h"
#include "kiln/engine/assets/FieldCodec.h"
#include "kiln/engine/assets/PrefabFormat.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace KilnEngine {

namespace {

using Json = SerializedJson;

// Where a problem is, for messages.
struct Where {
    // A reference, so the label must outlive this object; Parse keeps each Where on its own stack.
    // An empty detail means that the problem concerns the whole document.
    const std::string& prefab;
    std::string detail;

    // Being noreturn, it lets callers use a value right after the check that guards it, and lets
    // Checked end its catch block without a return.
    [[noreturn]] void Fail(const std::string& what) const {
        throw System::FormatException("Prefab " + prefab + (detail.empty() ? "" : ", " + detail) + ": " + what);
    }
};

// A JSON null counts as absent, so `"parent": null` is accepted on the root object. The pointer
// aims into the document.
const Json* Member(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// The JSON parser and destructor are iterative, but walking values is not:
// refuse documents nested deeper than any prefab needs.
void CheckNesting(const Json& root, const Where& where) {
    // Uses its own stack instead of recursion, so the depth it guards against cannot exhaust the
    // call stack here. The root is level 1 and plain values count too: {"a":[1]} has three levels.
    std::vector<std::pair<const Json*, size_t>> stack{{&root, 1}};
    while (!stack.empty()) {
        // Copied out, because pop_back destroys the element.
        const auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth > PrefabFormat::MaxJsonNesting)
            where.Fail("values are nested deeper than " + std::to_string(PrefabFormat::MaxJsonNesting) + " levels");
        if (node->is_structured())
            for (const Json& child : *node) stack.emplace_back(&child, depth + 1);
    }
}

// Runs one read and puts the place and the item's name in front of a FormatException. Other
// exception types pass through unchanged.
template <class Read>
auto Checked(const Where& where, const std::string& what, Read&& read) {
    try {
        return read();
    } catch (const System::FormatException& e) {
        where.Fail(what + ": " + e.Message());
    }
}

// What a field reader may ask while it turns JSON into values. It refers to Parse's own id set and
// asset table, and must not outlive them.
class ReadContext final : public FieldReadContext {
public:
    ReadContext(const std::unordered_set<int64_t>& ids, const std::vector<PrefabAssetReference>& assets)
        : m_Ids(ids), m_Assets(assets) {}

    // True also for the id of a component left out for its unregistered type. Such a reference
    // loads, and finds nothing when the prefab is instantiated.
    bool HasLocalId(int64_t id) const override { return m_Ids.count(id) > 0; }
    Ref<Object> AssetAt(int64_t index) const override {
        // A bad index is an error in the document and refuses the prefab. A good index whose asset
        // was not found gives an empty reference instead.
        if (index < 0 || static_cast<size_t>(index) >= m_Assets.size())
            throw System::FormatException("asset index " + std::to_string(index) + " is outside the asset table (" +
                                          std::to_string(m_Assets.size()) + " entries)");
        return m_Assets[static_cast<size_t>(index)].asset;
    }

private:
    const std::unordered_set<int64_t>& m_Ids;
    const std::vector<PrefabAssetReference>& m_Assets;
};

// A component whose fields are read in the second pass.
struct PendingFields {
    // Indices instead of pointers, since a component vector moves its elements as it grows.
    size_t objectIndex;
    size_t componentIndex;
    const Json* fields;
};

// Collected per type name, so a type missing on fifty objects makes one log entry with a count.
struct UnknownType {
    size_t count = 0;
    std::string firstPath;
};

} // namespace

// Gives names from the root down, such as "Car/Body/Wheel", or an empty string for an index out of
// range. Parse calls it while objects are still being added, which works because an object's
// ancestors are stored before it.
std::string PrefabContent::PathOf(size_t objectIndex) const {
    if (objectIndex >= m_Objects.size()) return {};
    std::vector<const std::string*> names;
    // Signed, so that a negative parent index ends the walk. The name count bounds it as well.
    for (int64_t i = static_cast<int64_t>(objectIndex); i >= 0 && names.size() <= PrefabFormat::MaxDepth;
         i = m_Objects[static_cast<size_t>(i)].parentIndex)
        names.push_back(&m_Objects[static_cast<size_t>(i)].name);
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += **it;
    }
    return path;
}

PrefabContent PrefabContent::Parse(std::string_view text, const std::string& prefabName,
                                   const AssetLoadContext* context) {
    const Where top{prefabName, {}};
    Json document;
    // Whatever the parser throws becomes a FormatException, the one type callers need to handle
    // for a damaged prefab.
    try {
        document = System::Json::ParseOrdered(text);
    } catch (const std::exception& e) {
        top.Fail(std::string("not valid JSON (") + e.what() + ")");
    }
    if (!document.is_object()) top.Fail("the document is not a JSON object");
    // Must precede the reading of values, which does recurse.
    CheckNesting(document, top);

    const Json* version = Member(document, PrefabFormat::FormatKey);
    if (!version) top.Fail(std::string("not a prefab: no \"") + PrefabFormat::FormatKey + "\" member");
    // The upper bound is left open so that a huge version still gets the clearer message below.
    const int64_t formatVersion = Checked(top, "format version", [&] { return detail::ReadInteger(*version, 1, INT64_MAX); });
    if (formatVersion > PrefabFormat::Version)
        top.Fail("format version " + std::to_string(formatVersion) + " is newer than this reader's " +
                 std::to_string(PrefabFormat::Version));

    PrefabContent content;

    // ---- asset table ----
    if (const Json* assets = Member(document, PrefabFormat::Assets)) {
        if (!assets->is_array()) top.Fail("\"assets\" is not an array");
        if (assets->size() > PrefabFormat::MaxAssets)
            top.Fail(std::to_string(assets->size()) + " assets, more than the limit of " +
                     std::to_string(PrefabFormat::MaxAssets));
        for (size_t i = 0; i < assets->size(); ++i) {
            const Json& entry = (*assets)[i];
            const Where where{prefabName, "asset entry " + std::to_string(i)};
            if (!entry.is_object()) where.Fail("not a JSON object");
            const Json* name = Member(entry, PrefabFormat::AssetName);
            if (!name || !name->is_string() || name->get_ref<const std::string&>().empty())
                where.Fail("needs a non-empty \"name\"");
            PrefabAssetReference reference;
            reference.name = name->get<std::string>();
            const Json* type = Member(entry, PrefabFormat::AssetTypeKey);
            if (type && !type->is_string()) where.Fail("\"type\" is not a string");
            reference.typeName = type ? type->get<std::string>() : AssetType::Any().name();
            // Entries keep their place in the table even if the asset is not found later, because
            // field values refer to them by index.
            content.m_Assets.push_back(std::move(reference));
        }
    }

    // ---- objects and components: shape and ids ----
    const Json* objects = Member(document, PrefabFormat::Objects);
    // The first entry becomes the root, which the Prefab constructor insists on.
    if (!objects || !objects->is_array() || objects->empty()) top.Fail("\"objects\" must be a non-empty array");
    if (objects->size() > PrefabFormat::MaxObjects)
        top.Fail(std::to_string(objects->size()) + " objects, more than the limit of " +
                 std::to_string(PrefabFormat::MaxObjects));

    // Objects and components share one set of ids, so a component may not reuse an object's id.
    // The map below holds objects only, so a component cannot serve as a parent.
    std::unordered_set<int64_t> ids;
    std::unordered_map<int64_t, size_t> objectIndexById;
    // The level of each object by its index, with the root at 1.
    std::vector<size_t> depth;
    std::vector<PendingFields> pending;
    // Ordered by name, so the log entries come out in the same order on each load.
    std::map<std::string, UnknownType> unknownTypes;
    size_t componentCount = 0;

    // Reads and registers an id in one step. Ids start at 1; zero, negative and repeated ones
    // refuse the prefab.
    auto readId = [&](const Json& node, const Where& where) {
        const Json* id = Member(node, PrefabFormat::Id);
        if (!id) where.Fail("has no \"id\"");
        const int64_t value = Checked(where, "id", [&] { return detail::ReadInteger(*id, 1, INT64_MAX); });
        if (!ids.insert(value).second) where.Fail("the id " + std::to_string(value) + " is used twice");
        return value;
    };

    content.m_Objects.reserve(objects->size());
    for (size_t i = 0; i < objects->size(); ++i) {
        const Json& node = (*objects)[i];
        Where where{prefabName, "object " + std::to_string(i)};
        if (!node.is_object()) where.Fail("not a JSON object");

        PrefabObjectData data;
        if (const Json* name = Member(node, PrefabFormat::Name)) {
            if (!name->is_string()) where.Fail("\"name\" is not a string");
            data.name = name->get<std::string>();
        } else {
            data.name = SceneObject::kDefaultName;
        }
        where.detail = "object " + std::to_string(i) + " ('" + data.name + "')";
        // The name was read first so that messages from here on can quote it.
        data.id = readId(node, where);

        const Json* parent = Member(node, PrefabFormat::Parent);
        if (i == 0) {
            if (parent) where.Fail("the first object is the root and has no parent");
            depth.push_back(1);
        } else {
            if (!parent) where.Fail("only the first object may lack a parent");
            const int64_t parentId = Checked(where, "parent", [&] { return detail::ReadInteger(*parent, 1, INT64_MAX); });
            // Only objects already read can be found, which puts parents before children and rules
            // out cycles. Ids 10, 20 (parent 10) and 30 (parent 20) get parent indices none, 0 and
            // 1 and levels 1, 2 and 3.
            auto found = objectIndexById.find(parentId);
            if (found == objectIndexById.end())
                where.Fail("its parent " + std::to_string(parentId) + " is not an object listed before it");
            data.parentIndex = static_cast<int64_t>(found->second);
            depth.push_back(depth[found->second] + 1);
            if (depth.back() > PrefabFormat::MaxDepth)
                where.Fail("nested deeper than " + std::to_string(PrefabFormat::MaxDepth) + " levels");
        }
        // Added after the parent lookup, so an object that names itself as its parent is refused.
        objectIndexById.emplace(data.id, i);

        if (const Json* active = Member(node, PrefabFormat::Active))
            data.active = Checked(where, "active", [&] { return detail::ReadBool(*active); });
        if (const Json* tag = Member(node, PrefabFormat::Tag)) {
            if (!tag->is_string()) where.Fail("\"tag\" is not a string");
            data.tag = tag->get<std::string>();
        }
        // An empty tag in the document counts as no tag.
        if (data.tag.empty()) data.tag = SceneObject::kUntagged;
        if (const Json* layer = Member(node, PrefabFormat::Layer))
            data.layer = static_cast<int>(
                Checked(where, "layer", [&] { return detail::ReadInteger(*layer, 0, SceneObject::kLayerCount - 1); }));

        // Stored before its components are read, because PathOf(i) below needs the object in the
        // list. `data` is moved from here on; use `stored`.
        content.m_Objects.push_back(std::move(data));
        PrefabObjectData& stored = content.m_Objects.back();

        const Json* components = Member(node, PrefabFormat::Components);
        if (!components) continue;
        if (!components->is_array()) where.Fail("\"components\" is not an array");
        // A running total for the whole prefab, tested before this object's components are read.
        componentCount += components->size();
        if (componentCount > PrefabFormat::MaxComponents)
            top.Fail("more components than the limit of " + std::to_string(PrefabFormat::MaxComponents));
        for (size_t c = 0; c < components->size(); ++c) {
            const Json& component = (*components)[c];
            const Where at{prefabName, where.detail + ", component " + std::to_string(c)};
            if (!component.is_object()) at.Fail("not a JSON object");
            PrefabComponentData part;
            // Registered before the type is looked up, so that references to a component that is
            // left out do not make the prefab fail.
            part.id = readId(component, at);
            const Json* type = Member(component, PrefabFormat::Type);
            if (!type || !type->is_string() || type->get_ref<const std::string&>().empty())
                at.Fail("needs a non-empty \"type\"");
            const std::string& typeName = type->get_ref<const std::string&>();
            if (const Json* enabled = Member(component, PrefabFormat::Enabled))
                part.enabled = Checked(at, "enabled", [&] { return detail::ReadBool(*enabled); });
            const Json* fields = Member(component, PrefabFormat::Fields);
            if (fields && !fields->is_object()) at.Fail("\"fields\" is not a JSON object");

            // The lookup comes after the shape checks, so a malformed entry refuses the prefab
            // even when its type is unknown.
            part.type = ComponentSerialization::Find(typeName);
            if (!part.type) {
                UnknownType& unknown = unknownTypes[typeName];
                if (unknown.count++ == 0) unknown.firstPath = content.PathOf(i);
                ++content.m_Skipped;
                continue;
            }
            // `c` is the position in the document, so components left out before this one count
            // too.
            if (part.type->componentType().isTransform() && c != 0)
                at.Fail("the transform " + typeName + " must be the object's first component");
            stored.components.push_back(std::move(part));
            // Uses the stored position, not `c`: if component 0 was left out, component 1 sits at
            // index 0.
            if (fields) pending.push_back({i, stored.components.size() - 1, fields});
        }
    }

    for (const auto& [typeName, unknown] : unknownTypes)
        Debug::LogError("Prefab " + prefabName + ": the component type '" + typeName + "' is not registered; " +
                        std::to_string(unknown.count) + " component(s) of it (the first on '" + unknown.firstPath +
                        "') are left out");

    // ---- assets, then field values (which may refer to them) ----
    for (PrefabAssetReference& reference : content.m_Assets) {
        if (context) {
            // A failing lookup is logged and leaves the asset empty, like one that is simply not
            // found; the rest of the prefab still loads.
            try {
                reference.asset = context->Resolve(reference.name, ComponentSerialization::FindAssetType(reference.typeName));
            } catch (...) {
                Debug::LogError("Prefab " + prefabName + ": resolving the asset '" + reference.name + "' failed: " +
                                System::DescribeException(std::current_exception()));
            }
        }
        if (!reference.asset)
            Debug::LogError("Prefab " + prefabName + ": the asset '" + reference.name + "' (" + reference.typeName +
                            ") is not available" + (context ? " from '" + context->sourceName() + "'" : "") +
                            "; references to it stay empty");
    }

    // The id set is complete by now, so a field may refer to an object listed after its own.
    const ReadContext readContext(ids, content.m_Assets);
    std::set<std::string> unknownFields;
    for (const PendingFields& item : pending) {
        PrefabComponentData& part = content.m_Objects[item.objectIndex].components[item.componentIndex];
        const SerializedComponentType& type = *part.type;
        // The start of the type's field array, from which the sort below measures each field's
        // position.
        const SerializedField* first = type.fields().data();
        // Plain variables, not a structured binding: the lambda below captures them, which clang 14 refuses.
        for (const auto& member : item.fields->items()) {
            const std::string& fieldName = member.key();
            const auto& value = member.value();
            const SerializedField* field = type.FindField(fieldName);
            if (!field) {
                // A set of "Type.field" names, so a field unknown on many components is reported
                // once.
                unknownFields.insert(type.name() + "." + fieldName);
                continue;
            }
            const Where where{prefabName, "object '" + content.PathOf(item.objectIndex) + "', component " +
                                              type.name() + ", field '" + fieldName + "'"};
            // The value is converted now, so one of the wrong kind refuses the whole prefab at
            // load. A setter that refuses a value during Instantiate only costs that field.
            part.values.emplace_back(field, Checked(where, "bad value", [&] { return field->read(value, readContext); }));
        }
        // Instantiate applies values in this order, so setters run in the type's own field order
        // however the document lists them: fields at positions 3, 0 and 2 are applied as 0, 2, 3.
        std::sort(part.values.begin(), part.values.end(),
                  [first](const auto& a, const auto& b) { return a.first - first < b.first - first; });
    }
    if (!unknownFields.empty()) {
        std::string list;
        for (const std::string& name : unknownFields) list += (list.empty() ? "" : ", ") + name;
        Debug::LogWarning("Prefab " + prefabName + ": fields their component types don't have were ignored: " + list);
    }
    return content;
}

} // namespace KilnEngine
