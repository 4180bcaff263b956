#pragma once
// PackError: a fault in the content or the command line that the person
// running kiln-pack must fix. Its message is complete as it stands (it names
// the file, folder or option), and the tool prints it and exits with 2.

#include "kiln/base/Exceptions.h"

namespace App::Pack {

class PackError : public System::Exception {
public:
    using System::Exception::Exception;
    const char* TypeName() const noexcept override { return "App.Pack.PackError"; }
};

} // namespace App::Pack
