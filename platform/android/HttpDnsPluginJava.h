#pragma once
// The Java side of the vendor HTTP-DNS plug-in that ships inside the Android
// app: its class and static methods, as the client calls them. Every method
// is static on PluginClass:
//
//   void     init(String accountId, String secretKey)
//   String   getSessionId()
//   String[] getIpsByHostAsync(String host)     IPv4 addresses held now (maybe
//   String[] getIpv6sByHostAsync(String host)   none); refreshes in background
//   void     setRegion(String region)
//   void     setCachedIpEnabled(boolean) / (boolean enable, boolean autoClean)
//   void     setExpiredIpEnabled(boolean)
//   void     setHttpsRequestEnabled(boolean)
//   void     setTimeout(int millis)
//   void     setPreResolveHosts(String[]) / (String[] hosts, int type)
//   void     setPreResolveAfterNetworkChanged(boolean)
//   void     setAuthCurrentTime(long)
//   void     setIpProbeList(IpProbeItem[])      IpProbeItem(String host, int port)
//   void     enableLog(boolean)
//   void     setLogger(ILogger)                 ILogger.log(String)
//   void     setDegradationFilter(DegradationFilter)
//            DegradationFilter.shouldDegradeHttpDNS(String host) -> boolean
//
// The plug-in calls the logger and the filter from its own threads.

namespace KilnEngine::HttpDnsPluginJava {

inline constexpr const char* PluginClass = "com.vendor.httpdns.HttpDns";
inline constexpr const char* ProbeItemClass = "com.vendor.httpdns.IpProbeItem";
inline constexpr const char* LoggerInterface = "com.vendor.httpdns.ILogger";
inline constexpr const char* DegradationFilterInterface = "com.vendor.httpdns.DegradationFilter";

inline constexpr const char* LoggerMethod = "log";
inline constexpr const char* DegradationMethod = "shouldDegradeHttpDNS";

} // namespace KilnEngine::HttpDnsPluginJava
