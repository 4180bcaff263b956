#pragma once
// UC.Dropable.IDrop: marks a drop target; an object with a component that
// implements it counts as one for Dropable.

namespace UC::Dropable {

class IDrop {
public:
    virtual ~IDrop() = default;
};

} // namespace UC::Dropable
