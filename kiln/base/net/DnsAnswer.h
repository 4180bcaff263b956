#pragma once
// What the system resolver said about one name.

#include <string>
#include <vector>

namespace System::Net {

struct DnsAnswer {
    // The resolver knew the name. The name may still have no address of the
    // family asked for (an IPv4-only name asked for IPv6): then `ok` holds
    // and `addresses` is empty.
    bool ok = false;
    // Address texts of the family asked for, in the resolver's order,
    // without repeats.
    std::vector<std::string> addresses;
    // The resolver's failure text; empty when ok.
    std::string error;
};

} // namespace System::Net
