#include "sdk/core/ConvertEx.h"

namespace Brenn::Base {

std::string ConvertEx::OrderName(Order order) {
    switch (order) {
    case Order::ToSingleString: return "ToSingleString";
    case Order::ToArrayString: return "ToArrayString";
    case Order::ToSingleObject: return "ToSingleObject";
    case Order::ToObjectArray: return "ToObjectArray";
    }
    // A value cast from an integer outside the enumeration: show the number,
    // as the enumeration's text form does.
    return std::to_string(static_cast<int>(order));
}

ConvertEx::ConvertEx(Order order, std::exception_ptr e)
    : System::Exception(OrderName(order)), order(order), m_Inner(std::move(e)) {}

ConvertEx::ConvertEx(Order order, const std::string& msg)
    : System::Exception("order: " + OrderName(order) + ", info: " + msg), order(order) {}

} // namespace Brenn::Base
