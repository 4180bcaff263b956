#pragma once
// Undoes regular-expression escapes, as the "config" asset may be written
// with them: a backslash before any other character gives that character;
// \a \b \e \f \n \r \t \v give the control characters; \0 to \7 start an
// octal code of up to three digits; \xHH, \uHHHH (a surrogate pair as one
// character) and \cX (control-X) give the characters they denote, in UTF-8.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Quillon::Config {

// Nullopt for a malformed escape (a trailing backslash, too few hexadecimal
// digits, a lone surrogate, \c without a letter); `errorAt` then receives
// the byte offset of its backslash.
std::optional<std::string> RegexUnescape(std::string_view text, size_t* errorAt = nullptr);

} // namespace Quillon::Config
