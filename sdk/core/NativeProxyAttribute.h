#pragma once
// Marks a type as a proxy of a native-side object; it has no members.

namespace Brenn::Base::ExportHelper {

struct NativeProxyAttribute {};

} // namespace Brenn::Base::ExportHelper
