#pragma once
// The title a field shows in the engine's editor, and whether the field may
// be edited there; a plain record set only by its constructor.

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
