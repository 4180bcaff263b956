#pragma once
// Text as UTF-16 units (the units the text components index in) and back,
// into buffers the caller keeps, so a rebuild reuses their memory.

#include <string>
#include <string_view>

namespace UC::TextUnits {

// `utf8` as UTF-16 into `out` (emptied first).
void ToUtf16(std::string_view utf8, std::u16string& out);
// `units` as UTF-8 into `out` (emptied first); a lone surrogate is kept as
// the code point it names.
void ToUtf8(std::u16string_view units, std::string& out);

} // namespace UC::TextUnits
