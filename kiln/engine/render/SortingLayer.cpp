/*
 * Keeps the process-wide list of sorting layers and resolves the layer a SortingPlace refers to. A
 * layer's value is its position in the list, counted on each query, while its id comes from a
 * counter. SortingPlace stores only the id, and its setters turn unknown layers into Default
 * first.
 */
#include "kiln/engine/render/SortingLayer.h"

#include "kiln/base/Exceptions.h"

namespace KilnEngine {

namespace {
struct Layer {
    int id;
    std::string name;
};

std::vector<Layer>& Layers() {
    static auto* s_Layers = new std::vector<Layer>{{SortingLayer::DefaultId, SortingLayer::DefaultName}};
    return *s_Layers;
}

int s_NextId = 1;

// The pointer goes into the vector, so it holds only until a layer is added or the list is reset.
const Layer* FindId(int id) {
    for (const Layer& layer : Layers())
        if (layer.id == id) return &layer;
    return nullptr;
}
} // namespace

std::vector<SortingLayer> SortingLayer::layers() {
    std::vector<SortingLayer> out;
    int value = 0;
    for (const Layer& layer : Layers()) out.push_back(SortingLayer(layer.id, layer.name, value++));
    return out;
}

int SortingLayer::AddLayer(std::string_view name) {
    if (name.empty()) throw System::ArgumentException("SortingLayer.AddLayer: a layer needs a name");
    for (const Layer& layer : Layers())
        if (layer.name == name) return layer.id;
    const int id = s_NextId++;
    Layers().push_back({id, std::string(name)});
    return id;
}

int SortingLayer::NameToID(std::string_view name) {
    for (const Layer& layer : Layers())
        if (layer.name == name) return layer.id;
    return DefaultId;
}

std::string SortingLayer::IDToName(int id) {
    const Layer* layer = FindId(id);
    return layer ? layer->name : std::string(DefaultName);
}

bool SortingLayer::IsValid(int id) { return FindId(id) != nullptr; }

int SortingLayer::GetLayerValueFromID(int id) {
    int value = 0;
    for (const Layer& layer : Layers()) {
        if (layer.id == id) return value;
        ++value;
    }
    // An unknown id gives 0, the same value as Default; IsValid tells the two apart.
    return 0;
}

int SortingLayer::GetLayerValueFromName(std::string_view name) { return GetLayerValueFromID(NameToID(name)); }

void SortingLayer::ResetForTests() {
    Layers() = {{DefaultId, DefaultName}};
    // Ids start again with the list, so an id kept from before the reset may name a different
    // layer afterwards.
    s_NextId = 1;
}

void SortingPlace::set_sortingLayerID(int value) {
    // The fallback itself is stored, so adding the layer later does not bring the requested id
    // back.
    m_SortingLayerId = SortingLayer::IsValid(value) ? value : SortingLayer::DefaultId;
}

std::string SortingPlace::sortingLayerName() const { return SortingLayer::IDToName(m_SortingLayerId); }

void SortingPlace::set_sortingLayerName(const std::string& value) { m_SortingLayerId = SortingLayer::NameToID(value); }

void SortingPlace::set_sortingOrder(int value) {
    // For example, 40000 is stored as 32767 and -40000 as -32768.
    m_SortingOrder = value < MinSortingOrder ? MinSortingOrder : (value > MaxSortingOrder ? MaxSortingOrder : value);
}

} // namespace KilnEngine
