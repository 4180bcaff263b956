#pragma once
// SortingLayer: the named layers renderers and canvases sort by, drawn in
// the order of their values (Default first, value 0). Each layer has an id
// that never changes; "Default" has id 0. The host adds its layers at
// start-up (AddLayer), after Default. An unknown id or name reads as the
// Default layer, as the engine treats them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KilnEngine {

class SortingLayer {
public:
    static constexpr int DefaultId = 0;
    static constexpr const char* DefaultName = "Default";

    int id() const noexcept { return m_Id; }
    const std::string& name() const noexcept { return m_Name; }
    int value() const noexcept { return m_Value; }

    // Every layer, in drawing order.
    static std::vector<SortingLayer> layers();
    // The id of a layer added last, or the existing id for a known name.
    static int AddLayer(std::string_view name);
    static int NameToID(std::string_view name);
    static std::string IDToName(int id);
    static bool IsValid(int id);
    static int GetLayerValueFromID(int id);
    static int GetLayerValueFromName(std::string_view name);

    static void ResetForTests();

private:
    SortingLayer(int id, std::string name, int value) : m_Id(id), m_Name(std::move(name)), m_Value(value) {}

    int m_Id;
    std::string m_Name;
    int m_Value;
};

// Where a renderer or a sorting group sorts: a sorting layer (an unknown id
// or name reads as the default layer) and an order in it, clamped to 16 bits.
class SortingPlace {
public:
    static constexpr int MinSortingOrder = -32768;
    static constexpr int MaxSortingOrder = 32767;

    int sortingLayerID() const noexcept { return m_SortingLayerId; }
    void set_sortingLayerID(int value);
    std::string sortingLayerName() const;
    void set_sortingLayerName(const std::string& value);
    int sortingOrder() const noexcept { return m_SortingOrder; }
    void set_sortingOrder(int value);

protected:
    SortingPlace() = default;
    SortingPlace(const SortingPlace&) = default;
    SortingPlace& operator=(const SortingPlace&) = default;
    ~SortingPlace() = default;

private:
    int m_SortingLayerId = SortingLayer::DefaultId;
    int m_SortingOrder = 0;
};

} // namespace KilnEngine
