#pragma once
// System::Attribute: the base of every marker attached to a described type
// or member (C++ has no attributes, so descriptions carry them; see
// foundation/reflection/Type.h). Subclass it; attributes are immutable and
// shared.

namespace System {

class Attribute {
public:
    virtual ~Attribute() = default;
    // Whether a derived class (or an overriding member) sees it with
    // inherit = true; attributes are inherited unless they say otherwise.
    virtual bool Inherited() const noexcept { return true; }
};

} // namespace System
