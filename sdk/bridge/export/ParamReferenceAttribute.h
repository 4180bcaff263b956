#pragma once
// Marker declared by the bridge library; it has no members and nothing reads it.

namespace Wendal::Cross::Export {

struct ParamReferenceAttribute {};

} // namespace Wendal::Cross::Export
