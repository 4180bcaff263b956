/*
 * Serializes a live scene-object tree in three passes: Flatten lists the objects parents first,
 * Write numbers every object and component, then each registered field's write callback produces
 * its JSON. WriteContext is what those callbacks see: it answers references inside the tree from
 * the finished id map and appends to the asset table as assets are met. That table therefore goes
 * into the document only after the last object. WriteText, WriteBytes and AddToBundle each build
 * on the one before, starting from Write.
 */
#include "kiln/engine/assets/PrefabWriter.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Behaviour.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/assets/AssetTypeRegistry.h"
#include "kiln/engine/assets/ComponentSerialization.h"
#include "kiln/engine/assets/PrefabFormat.h"

#include <map>
#include <unordered_map>
#include <utility>

namespace KilnEngine {

namespace {

// Borrows the object by raw pointer, so the tree must stay unchanged while the list is in use.
// parentIndex points into the same list and is -1 for the root.
struct Node {
    const SceneObject* object;
    int64_t parentIndex;
    std::string path;
};

// Parents first, siblings in order, without recursion.
std::vector<Node> Flatten(const SceneObject* root) {
    std::vector<Node> nodes;
    std::vector<std::pair<const SceneObject*, int64_t>> stack{{root, -1}};
    while (!stack.empty()) {
        // Copied out, not bound by reference, because pop_back destroys the stack entry.
        const auto [object, parent] = stack.back();
        stack.pop_back();
        // The parent's node is already in the list, since children are pushed only once their
        // parent has an index.
        const std::string path =
            parent < 0 ? object->name() : nodes[static_cast<size_t>(parent)].path + "/" + object->name();
        nodes.push_back({object, parent, path});
        const int64_t index = static_cast<int64_t>(nodes.size() - 1);
        // Pushed last to first so the first child is popped first, followed by its whole subtree.
        // For a root with children A and B, where A has a child C, the list is root 0, A 1, C 2, B
        // 3, and B's parent index is still 0.
        for (size_t i = object->RawChildCount(); i-- > 0;)
            if (const SceneObject* child = object->RawChild(i)) stack.emplace_back(child, index);
    }
    return nodes;
}

// Serves a single Write call. It keeps references to the id map, the namer and the asset array, so
// all three must outlive it.
class WriteContext final : public FieldWriteContext {
public:
    WriteContext(const std::unordered_map<int64_t, int64_t>& ids, const PrefabWriter::AssetNamer& namer,
                 SerializedJson& assets)
        : m_Ids(ids), m_Namer(namer), m_Assets(assets) {}

    // Set by Write before each field is written; used only to say in warnings which field holds
    // the reference.
    std::string where;

    int64_t LocalIdOf(const Object& object) const override {
        auto it = m_Ids.find(object.GetInstanceID());
        // 0 can stand for "outside the tree" because Write hands out ids from 1.
        return it == m_Ids.end() ? 0 : it->second;
    }

    int64_t AssetIndexOf(const Object& asset, const AssetType& declaredType) override {
        // Scene objects and components are turned away here without a look at m_Ids, so a field
        // has to ask LocalIdOf first or a reference inside the tree would be written as null too.
        if (dynamic_cast<const SceneObject*>(&asset) || dynamic_cast<const Component*>(&asset)) {
            Debug::LogWarning("PrefabWriter: " + where + " refers to " + asset.ToString() +
                              ", which is outside the tree; it is written as null");
            return -1;
        }
        // The declared type is part of the key because entries are found by name and type at load:
        // one asset referred to under two declared types gets two entries.
        const auto key = std::make_pair(asset.GetInstanceID(), declaredType.name());
        if (auto known = m_Index.find(key); known != m_Index.end()) return known->second;
        const std::string name = m_Namer ? m_Namer(asset, declaredType) : asset.name();
        int64_t index = -1;
        if (name.empty()) {
            Debug::LogWarning("PrefabWriter: " + where + " refers to the asset " + asset.ToString() +
                              ", which has no name to store; it is written as null");
        } else {
            m_Assets.push_back(
                SerializedJson{{PrefabFormat::AssetName, name}, {PrefabFormat::AssetTypeKey, declaredType.name()}});
            index = static_cast<int64_t>(m_Assets.size() - 1);
        }
        // A failed naming is remembered as -1 as well, so an asset without a name is warned about
        // once per declared type, not for each field that uses it.
        m_Index.emplace(key, index);
        return index;
    }

private:
    const std::unordered_map<int64_t, int64_t>& m_Ids;
    const PrefabWriter::AssetNamer& m_Namer;
    SerializedJson& m_Assets;
    std::map<std::pair<int64_t, std::string>, int64_t> m_Index;
};

} // namespace

SerializedJson PrefabWriter::Write(const Ref<SceneObject>& root) const {
    const SceneObject* top = root.TryGet();
    if (!top) throw System::ArgumentNullException("PrefabWriter.Write: the root is null or destroyed");
    const std::vector<Node> nodes = Flatten(top);

    // Ids first, so references may point anywhere in the tree.
    std::unordered_map<int64_t, int64_t> ids;
    // Numbers run through each object and then its components. A root with two components takes 1,
    // 2 and 3, and its first child starts at 4.
    int64_t next = 1;
    for (const Node& node : nodes) {
        ids.emplace(node.object->GetInstanceID(), next++);
        for (size_t i = 0; i < node.object->GetComponentCount(); ++i)
            ids.emplace(node.object->RawComponent(i)->GetInstanceID(), next++);
    }

    // Created as an explicit array so that a prefab without assets stores [] and not null.
    SerializedJson assets = SerializedJson::array();
    WriteContext context(ids, m_Namer, assets);
    SerializedJson objects = SerializedJson::array();
    for (const Node& node : nodes) {
        const SceneObject& object = *node.object;
        SerializedJson entry;
        entry[PrefabFormat::Id] = ids.at(object.GetInstanceID());
        // The parent is stored as its id, not its list index; the root has no such key.
        if (node.parentIndex >= 0)
            entry[PrefabFormat::Parent] = ids.at(nodes[static_cast<size_t>(node.parentIndex)].object->GetInstanceID());
        entry[PrefabFormat::Name] = object.name();
        entry[PrefabFormat::Active] = object.activeSelf();
        entry[PrefabFormat::Tag] = object.tag();
        entry[PrefabFormat::Layer] = object.layer();
        SerializedJson components = SerializedJson::array();
        for (size_t i = 0; i < object.GetComponentCount(); ++i) {
            const Component& component = *object.RawComponent(i);
            const ComponentType* type = component.componentType();
            // The entry is held for the whole loop body, as the field descriptors used below
            // belong to it. A component without a type descriptor ends in the same exception as an
            // unregistered one.
            const ComponentSerialization::Entry serialized = type ? ComponentSerialization::Find(*type) : nullptr;
            if (!serialized)
                throw System::NotSupportedException("PrefabWriter: component " + component.GetTypeName() + " on '" +
                                                    node.path + "' has no registered serialization");
            SerializedJson part;
            part[PrefabFormat::Id] = ids.at(component.GetInstanceID());
            part[PrefabFormat::Type] = serialized->name();
            if (const auto* behaviour = dynamic_cast<const Behaviour*>(&component))
                part[PrefabFormat::Enabled] = behaviour->enabled();
            // An explicit object, so a component with no registered fields stores {} and not null.
            SerializedJson fields = SerializedJson::object();
            for (const SerializedField& field : serialized->fields()) {
                // Must come before field.write, which may call AssetIndexOf and log with this
                // text.
                context.where = "field '" + field.name + "' of " + serialized->name() + " on '" + node.path + "'";
                fields[field.name] = field.write(component, context);
            }
            part[PrefabFormat::Fields] = std::move(fields);
            components.push_back(std::move(part));
        }
        entry[PrefabFormat::Components] = std::move(components);
        objects.push_back(std::move(entry));
    }

    // The JSON type keeps insertion order, so the keys come out in the order they are set here.
    SerializedJson document;
    document[PrefabFormat::FormatKey] = PrefabFormat::Version;
    document[PrefabFormat::Assets] = std::move(assets);
    document[PrefabFormat::Objects] = std::move(objects);
    return document;
}

std::string PrefabWriter::WriteText(const Ref<SceneObject>& root, bool indented) const {
    const SerializedJson document = Write(root);
    try {
        // An indent of -1 puts everything on one line. Names and strings are first checked for
        // valid UTF-8 here, so Write alone can succeed on a tree that this call rejects.
        return document.dump(indented ? 2 : -1);
    } catch (const std::exception& e) { // text that is not UTF-8
        throw System::ArgumentException(std::string("PrefabWriter: the tree can't be written as JSON: ") + e.what());
    }
}

std::vector<uint8_t> PrefabWriter::WriteBytes(const Ref<SceneObject>& root) const {
    const std::string text = WriteText(root, false);
    // Exactly the characters of the text, with no terminating zero.
    return {text.begin(), text.end()};
}

void PrefabWriter::AddToBundle(AssetBundleWriter& bundle, std::string assetName, const Ref<SceneObject>& root) const {
    bundle.AddAsset(std::move(assetName), std::string(AssetTypeRegistry::PrefabTypeName), WriteBytes(root));
}

} // namespace KilnEngine
