#pragma once
// The client's own Java HTTP-DNS class (the older road to the vendor
// plug-in, through the app's native side). An instance is made with
// (String accountId, String secretKey); its methods:
//
//   void   resolveIpv4s(String host, IKilnCallback) / resolveIpv6s(...)
//   void   resolveIpv4(String host, IKilnCallback)  / resolveIpv6(...)
//   String getSessionId()
//   void   setCachedIpEnabled(boolean), setExpiredIpEnabled(boolean),
//          setHttpsRequestEnabled(boolean), setPreResolveAfterNetworkChanged(boolean)
//   void   setDegradationFilter(String[] hosts), setIpProbeUrls(String[] urls),
//          setPreResolveHosts(String[] hosts)
//   void   setLogEnabled(boolean enable, ILogger logger)   (the plug-in's logger interface)
//   void   setRegion(String), setTimeout(int millis)
//
// IKilnCallback: ResolveIpsResult(boolean ok, String err, String[] ips) and
// ResolveIpResult(boolean ok, String err, String ip).

namespace KilnEngine::LegacyHttpDnsJava {

inline constexpr const char* SdkClass = "com.marlo.httpdns.Sdk";
inline constexpr const char* CallbackInterface = "com.marlo.httpdns.IKilnCallback";
inline constexpr const char* IpsResultMethod = "ResolveIpsResult";
inline constexpr const char* IpResultMethod = "ResolveIpResult";

} // namespace KilnEngine::LegacyHttpDnsJava
