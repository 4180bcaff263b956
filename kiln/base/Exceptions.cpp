/*
 * Turns a captured exception into one line of text by rethrowing it and letting the catch clauses,
 * ordered from most specific to least, choose the wording.
 */
#include "kiln/base/Exceptions.h"

namespace System {

std::string DescribeException(const std::exception_ptr& error) {
    if (!error) return "null";
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return std::string(e.TypeName()) + ": " + e.Message();
    } catch (const std::exception& e) {
        return std::string("std::exception: ") + e.what();
    } catch (...) {
        return "unknown exception";
    }
}

} // namespace System
