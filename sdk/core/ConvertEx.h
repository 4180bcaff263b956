#pragma once
// Failure of one conversion step of the native bridge, naming the step.

#include "kiln/base/Exceptions.h"

#include <exception>
#include <string>

namespace Brenn::Base {

class ConvertEx : public System::Exception {
public:
    enum class Order { ToSingleString = 0, ToArrayString = 1, ToSingleObject = 2, ToObjectArray = 3 };

    // Text: the step's name ("ToSingleString"); `e` kept as the inner exception.
    ConvertEx(Order order, std::exception_ptr e);
    // Text: "order: <step>, info: <msg>".
    ConvertEx(Order order, const std::string& msg);

    static std::string OrderName(Order order);

    const std::exception_ptr& InnerException() const noexcept { return m_Inner; }
    const char* TypeName() const noexcept override { return "Brenn.Base.ConvertEx"; }

    Order order;

private:
    std::exception_ptr m_Inner;
};

} // namespace Brenn::Base
