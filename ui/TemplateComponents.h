#pragma once
// Makes the screen adapters, sorting, greying, masking, effect playback,
// node binding, follower and tab red-point components placeable by templates
// (prefabs), with their serialized fields, and the settings asset types
// (colour settings, common button settings) loadable. Registering again
// replaces the entries.

namespace UC {

void RegisterTemplateComponents();

} // namespace UC
