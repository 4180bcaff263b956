/*
 * Defines a root exception that owns the message text and a macro that stamps out the rest of the
 * hierarchy from it. Derived types inherit the constructor and override just TypeName(), so code
 * holding a root reference still gets the concrete name through the virtual call. The chosen bases
 * decide which handlers match: catching ArgumentException also catches ArgumentNullException.
 */
#pragma once
// The base library's exception family. Every exception the program throws on
// purpose derives from System::Exception, so handlers can read Message() and
// the concrete type name that logs print.

#include <exception>
#include <string>
#include <utility>

namespace System {

class Exception : public std::exception {
public:
    explicit Exception(std::string message = {}) : m_Message(std::move(message)) {}
    // The pointer refers to m_Message's buffer, so it is valid only as long as this exception
    // object lives.
    const char* what() const noexcept override { return m_Message.c_str(); }
    const std::string& Message() const noexcept { return m_Message; }
    // The type name as logs show it ("System.ArgumentException").
    virtual const char* TypeName() const noexcept { return "System.Exception"; }

private:
    std::string m_Message;
};

// FullName must be a string literal or otherwise outlive the exception, since TypeName() returns
// the bare pointer. The closing semicolon comes from each use. Base has to be declared already, so
// the order of the lines below matters.
#define KILN_DECLARE_EXCEPTION(Name, Base, FullName)                          \
    class Name : public Base {                                               \
    public:                                                                  \
        using Base::Base;                                                    \
        const char* TypeName() const noexcept override { return FullName; }  \
    }

KILN_DECLARE_EXCEPTION(SystemException, Exception, "System.SystemException");
KILN_DECLARE_EXCEPTION(ArgumentException, SystemException, "System.ArgumentException");
KILN_DECLARE_EXCEPTION(ArgumentNullException, ArgumentException, "System.ArgumentNullException");
KILN_DECLARE_EXCEPTION(ArgumentOutOfRangeException, ArgumentException, "System.ArgumentOutOfRangeException");
KILN_DECLARE_EXCEPTION(InvalidOperationException, SystemException, "System.InvalidOperationException");
// A handler for InvalidOperationException catches this too, so a handler specific to disposal must
// come before it.
KILN_DECLARE_EXCEPTION(ObjectDisposedException, InvalidOperationException, "System.ObjectDisposedException");
KILN_DECLARE_EXCEPTION(NotImplementedException, SystemException, "System.NotImplementedException");
KILN_DECLARE_EXCEPTION(NotSupportedException, SystemException, "System.NotSupportedException");
KILN_DECLARE_EXCEPTION(NullReferenceException, SystemException, "System.NullReferenceException");
KILN_DECLARE_EXCEPTION(FormatException, SystemException, "System.FormatException");
KILN_DECLARE_EXCEPTION(InvalidCastException, SystemException, "System.InvalidCastException");
KILN_DECLARE_EXCEPTION(MissingMethodException, SystemException, "System.MissingMethodException");
KILN_DECLARE_EXCEPTION(MissingFieldException, SystemException, "System.MissingFieldException");
KILN_DECLARE_EXCEPTION(TimeoutException, SystemException, "System.TimeoutException");
KILN_DECLARE_EXCEPTION(OperationCanceledException, SystemException, "System.OperationCanceledException");
// The logged name carries a namespace that the C++ type lacks: in code this is
// System::KeyNotFoundException.
KILN_DECLARE_EXCEPTION(KeyNotFoundException, SystemException, "System.Collections.Generic.KeyNotFoundException");
KILN_DECLARE_EXCEPTION(IOException, SystemException, "System.IO.IOException");
KILN_DECLARE_EXCEPTION(FileNotFoundException, IOException, "System.IO.FileNotFoundException");

#undef KILN_DECLARE_EXCEPTION

// Text of any in-flight exception, for logs: "Type: message".
std::string DescribeException(const std::exception_ptr& error);

} // namespace System
