#pragma once
// Shortcut: a template marker carrying one number for the scripts.

#include "kiln/engine/MonoBehaviour.h"

class Shortcut : public KilnEngine::MonoBehaviour {
public:
    static constexpr const char* TypeName = "Shortcut";

    int DESC = 0;
};
