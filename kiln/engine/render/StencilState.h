#pragma once
// Stencil and colour-write settings, as masks put them into materials
// ("_Stencil", "_StencilComp", "_StencilOp", "_StencilReadMask",
// "_StencilWriteMask", "_ColorMask") and the screen view reads them back
// (values as the engine numbers them).

namespace KilnEngine::Rendering {

enum class StencilOp {
    Keep = 0,
    Zero = 1,
    Replace = 2,
    IncrementSaturate = 3,
    DecrementSaturate = 4,
    Invert = 5,
    IncrementWrap = 6,
    DecrementWrap = 7,
};

enum class CompareFunction {
    Disabled = 0,
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};

enum class ColorWriteMask { None = 0, Alpha = 1, Blue = 2, Green = 4, Red = 8, All = 15 };

} // namespace KilnEngine::Rendering
