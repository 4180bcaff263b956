#pragma once
// UC.Collisionable.Collider2DDragable: the drag relay on world objects the
// event system hits through their 2D colliders; all of it is its base's.

#include "ui/dragable/Ray2DDragable.h"

namespace UC::Collisionable {

class Collider2DDragable : public UC::Dragable::Ray2DDragable {
public:
    static constexpr const char* TypeName = "UC.Collisionable.Collider2DDragable";
};

} // namespace UC::Collisionable
