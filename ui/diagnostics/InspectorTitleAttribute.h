#pragma once
// InspectorTitleAttribute: gives a field a title in the engine's editor
// inspector. A plain record here: the title and whether the field may be
// edited, both set only by the constructor.

#include <string>
#include <utility>

namespace KilnEngine {

class InspectorTitleAttribute {
public:
    InspectorTitleAttribute(std::string title, bool editable) : m_Title(std::move(title)), m_Editable(editable) {}

    const std::string& title() const noexcept { return m_Title; }
    bool editable() const noexcept { return m_Editable; }

private:
    std::string m_Title;
    bool m_Editable = true;
};

} // namespace KilnEngine
