#pragma once
// The engine's own serialized component types, registered with
// ComponentSerialization at start and after its reset: the core ones
// (transforms), the UI's and the renderers'.

namespace KilnEngine::detail {

void RegisterUIComponentSerialization();
void RegisterRenderComponentSerialization();

} // namespace KilnEngine::detail
