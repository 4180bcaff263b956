/*
 * Makes four service calls in a row and keeps none of their results, so the class itself holds no
 * state between calls.
 */
#include "ui/diagnostics/WasmTest.h"

#include "ui/diagnostics/seams/WasmTestHost.h"

#include "foundation/seams/sdk/SdkFacades.h"

namespace KilnEngine {

void WasmTest::Collect() {
    Foundation::Seams::SdkFacades::Current()->ShareAppMessage("", "", "", "", "");
    Seams::IWasmTestHost& host = Seams::WasmTestHost::Current();
    host.GetLaunchInfo();
    host.AddMiniGameShowHandler(System::Action<>([] {}));
    host.OpenPage(kPage, System::Action<bool>([](bool) {}));
}

} // namespace KilnEngine
