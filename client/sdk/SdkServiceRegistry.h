#pragma once
// CustomSdk::SdkServiceRegistry: the locator's registration table, the
// service classes of the CustomSdk namespace in registry order (the order
// the program declares them, which is the order lookups scan them):
//
//   class                      interfaces                        platform tags                     provider
//   AndroidHttpDnsService      IHttpDnsService, ISdkService      Android
//   AndroidHttpDnsService_bak  IHttpDnsService, ISdkService      Android
//   AndroidNativeService       INativeService, ISdkService       Android
//   DefaultHttpDnsService      IHttpDnsService, ISdkService      Windows/macOS players and editors
//   DefaultNativeService       INativeService, ISdkService       macOS editor, Windows player, macOS player,
//                                                                WebGL player, Windows editor
//   GmeVoiceService            IVoiceService, ISdkService                                          "GME"
//   HttpDnsServiceBase (abstract) IHttpDnsService, ISdkService
//   iOSHttpDnsService          IHttpDnsService, ISdkService      iOS
//   iOSNativeService           INativeService, ISdkService       iOS
//
// No class is tagged for Linux. Tests may put their own table in place.

#include "client/sdk/SdkServiceClass.h"

#include <memory>
#include <vector>

namespace CustomSdk {

using SdkServiceTable = std::vector<SdkServiceClass>;

namespace SdkInterfaces {

SdkInterfaceInfo SdkService();
SdkInterfaceInfo NativeService();
SdkInterfaceInfo VoiceService();
SdkInterfaceInfo HttpDnsService();

} // namespace SdkInterfaces

class SdkServiceRegistry {
public:
    // The table in use (the program's own unless a test set another).
    static std::shared_ptr<const SdkServiceTable> Table();
    // The program's own table.
    static std::shared_ptr<const SdkServiceTable> Builtin();

    // Null goes back to the program's table. A locator keeps the table it
    // started with.
    static void SetForTests(std::shared_ptr<const SdkServiceTable> table);
    static void ResetForTests();
};

} // namespace CustomSdk
