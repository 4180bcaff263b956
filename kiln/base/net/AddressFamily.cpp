/*
 * Maps each address family to its enumerator's name; a value outside the enum gives "Unknown"
 * instead of failing.
 */
#include "kiln/base/net/AddressFamily.h"

namespace System::Net {

const char* AddressFamilyName(AddressFamily family) {
    switch (family) {
    case AddressFamily::Any: return "Any";
    case AddressFamily::InterNetwork: return "InterNetwork";
    case AddressFamily::InterNetworkV6: return "InterNetworkV6";
    }
    return "Unknown";
}

} // namespace System::Net
