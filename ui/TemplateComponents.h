#pragma once
// Makes the screen adapters, sorting, greying, masking, effect playback,
// node binding, follower, tab red-point and variable-size list components
// placeable by templates (prefabs), with their serialized fields, and the
// settings asset types (colour settings, common button settings) loadable.
// Registering again replaces the entries.

namespace UC {

void RegisterTemplateComponents();

} // namespace UC
