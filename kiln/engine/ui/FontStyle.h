#pragma once
// Style of a text's font, as the engine numbers the styles.

namespace KilnEngine {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

} // namespace KilnEngine
