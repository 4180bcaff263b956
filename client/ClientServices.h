#pragma once
// Connects the foundation's seams to the client services that fulfil them:
//   WebGet          -> the engine's web request (the server clock's GET)
//   ArchiveFetch    -> KWRManager (the background unzippers' downloads)
//   HttpDnsSetup    -> HttpHelper::InitHttpDns
//   ReportAddress   -> HttpHelper::ReportMgr()->ReportUrl
//   CatchLog        -> ReportManager::DoCatchLog
// The application calls Install once at start-up, on the main thread,
// before the boot scene loads; Reset puts every seam's default back (tests).

class ClientServices {
public:
    static void Install();
    static void Reset();
};
