#pragma once
// Makes the screen adapters, sorting, greying, masking, effect playback,
// node binding and follower components placeable by templates (prefabs),
// with their serialized fields. Registering again replaces the entries.

namespace UC {

void RegisterTemplateComponents();

} // namespace UC
