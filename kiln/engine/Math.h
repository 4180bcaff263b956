#pragma once
// The engine's math values in one include.

#include "kiln/engine/math/Color.h"
#include "kiln/engine/math/ColorUtility.h"
#include "kiln/engine/math/Mathf.h"
#include "kiln/engine/math/Matrix4x4.h"
#include "kiln/engine/math/Quaternion.h"
#include "kiln/engine/math/Rect.h"
#include "kiln/engine/math/Vector2.h"
#include "kiln/engine/math/Vector3.h"
#include "kiln/engine/math/Vector4.h"
