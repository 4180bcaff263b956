#pragma once
// SceneRoot: the scene's canvas root, looked up by its object name and
// cached while that object lives. Screens the shell builds itself (the
// launcher's alert box and age notice, the debug overlay) go under it.
//
// - CanvasRoot() returns the RectTransform of the first object active in
//   hierarchy named "Panel"; null when the scene has none (nothing is cached
//   then, so the next call searches again).
// - The cache holds only while the object lives: once it is destroyed (a
//   scene load, say) the next call searches again.
//
// Main thread only.

#include "kiln/engine/Ref.h"
#include "kiln/engine/ui/RectTransform.h"

class SceneRoot {
public:
    static constexpr const char* CanvasRootName = "Panel";

    static KilnEngine::Ref<KilnEngine::RectTransform> CanvasRoot();

    // Forgets the cache.
    static void ResetForTests();
};
