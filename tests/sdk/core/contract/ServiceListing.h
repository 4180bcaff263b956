/*
 * Keeps the expected contract as a single text constant, with no parsing, types or changing state.
 * A reader splits it by line into services, then splits the part after the colon at the commas
 * into operations. The position in that list is the slot, so inserting or moving a name shifts the
 * ones behind it, and the count in parentheses has to change along with the list. Because the text
 * is maintained by hand, a change to the contract needs a matching edit here; copying generated
 * output into it would make the comparison prove nothing.
 */
#pragma once
// The 58 platform SDK services as the native side serves them, written out
// independently of the contract table: name, native service name, number of
// operations and the operations in slot order. The table tests compare the
// generated contract against it.

namespace ContractTestData {

// A raw string, so quotes need no escaping, but the text must not contain a closing parenthesis
// directly followed by a double quote, which would end it. It begins and ends with a line break,
// so splitting by line gives an empty first and last piece. For example, the ILoginService line
// holds the native name LoginService, the count 3, then Login, Logout and
// RegisterUserStateListener in slots one to three. Login also occurs under IYouMe, so an operation
// is identified only together with its service. Spellings such as UpdateServcie are compared data
// and must stay as they are. Being inline, the constant can be included by several sources.
inline constexpr const char* ServiceListing = R"(
IAccountService ("AccountService", 46): GetBindingList, Bind, EmailBind, EmailBindWithPassword, TokenLogin, RefreshUserToken, UnregisterAccount, RevokeUnregisterAccount, DeleteToken, RealNameAuthentication, CheckUserIdentity, RegisterAccountEventListener, TokenLoginByUser, PhoneBind, UnregisterAccountWithCheck, AccountLogin, AccountRegister, EmailLogin, AccountBindEmail, EmailRegister, RegisterAccountFromEmail, GetCaptchaFromPhone, GetCaptchaFromEmail, CheckPhoneRegisteredOrBound, CheckEmailRegisteredOrBound, CheckCaptchaByPhone, CheckCaptchaByEmail, CheckPhoneCaptchaByToken, CheckEmailCaptchaByToken, GetCaptchaFromPhoneByToken, GetCaptchaFromEmailByToken, CheckOldPhoneCaptchaByToken, CheckOldEmailCaptchaByToken, ChangeBindPhoneByToken, ChangeBindEmailByToken, PhoneLoginByCaptcha, PhoneLoginByPassword, ResetPasswordByToken, ResetPasswordByPhone, ResetPasswordByEmail, ResetPasswordWhenForgetByPhone, ResetPasswordWhenForgetByEmail, GetEmailListByDeviceId, CheckEmailIsBind, CheckOldMailCaptcha, QueryUserInfo
IAdjustMonitor ("AdjustMonitor", 6): TrackEvent, TrackPurchase, TrackEvent2, TrackADEvent, TrackPurchase2, GetAdjustId
IAdManagerService ("AdManagerService", 8): SetRegulationsStatus, Create, CreateWithType, Load, Destroy, GetStatus, Show, SetEvent
IAdService ("AdService", 11): Initialize, StartPreload, RegisterStatusListener, Show, SetEvent, RegisterListenerGroup, PreloadGroup, ShowGroup, Load, RegisterConsentListener, ShowAdTimeoutTipEnable
IAppleGamesService ("AppleGamesService", 3): SubmitAchievementId, ShowUserCenter, SubmitLeaderboardId
IAppMetricaMonitor ("AppMetricaMonitor", 2): ReportRevenue, ReportEvent
IAppsFlyer ("AppsFlyer", 3): Track, GetAfId, GetAfPreInstalled
IAssetPackService ("AssetPackService", 6): GetPackStates, Fetch, GetPackLocation, GetAssetLocation, GetPackLocations, RemovePack
IAuthenticateService ("AuthenticateService", 1): QueryAuthenticateState
IBigDataMonitorService ("BigDataMonitorService", 1): DoMonitor
IChannelService ("ChannelService", 8): MainView, JumpToSocialBindPage, GetBindSocialList, JumpToConvenientPage, GetUserAuthenticateInfo, ShowFloatBall, DismissFloatBall, JumpToPhoneBindPage
ICloudStorageService ("CloudStorageService", 3): SaveData, GetData, DeleteData
ICrashService ("CrashService", 9): Log, SetUserId, SetCustomKey, LogException, AddStackCustomKey, RegisterCrashEvent, SendSystemSignal, SetAppVersion, LogException2
ICustomerService ("CustomerService", 4): ShowCustomer, GetUnreadMsgCount, IsWindowShowing, RegisterUnreadCountListener
IDeepLinkService ("DeepLinkService", 1): RegisterListener
IDeleteAccountService ("DeleteAccountService", 1): DeleteAccount
IDevicePushService ("DevicePushService", 5): RegisterRoleToService, RegisterLabelToService, CheckNotificationStatus, Unregister, GetDeviceToken
IDeviceService ("DeviceService", 55): HideBar, GetMarloDeviceId, GetDeviceType, GetDeviceOs, GetOsVersion, GetNetworkType, GetDeviceLanguage, GetDeviceLanguageCode, IsStorageEnough, IsNotchScreen, CopyClipboard, PasteClipboard, GetCurrentMemory, SetMemoryWarningMonitor, Exit, GetCPUMaxFrequency, GetCPUMinFrequency, GetNetworkCode, IsPermissionGranted, RequestPermission, GetDeviceCountryCode, RelaunchApplication, GetSafeRectArea, GetIpAddress, IsGDPRPermissionRequired, GetPackageResourcePath, GetPower, GetTotalMemory, GetVirtualRetailId, GetMacAddress, GetClientVersion, GetClientVersionCode, GetAndroidId, GetIMEI, GetIMSI, GetPackageName, IsRoot, IsEmulator, GetAaid, GetOaid, IsAndroidOnPC, IsChineseMainland, SaveImageToPhoto, IsSupportGoogleServices, IsMuted, GetDeviceVolume, GetTimeZone, IsPillScreen, GetInstallType, GetFreeMemory, ShowAuthorizeIDFAView, CheckIOSPermissionGranted, GetTrackingAuthorizationStatus, GetIDFA, GetIDFV
IDouYinMonitor ("DouYinMonitor", 5): OnAccountRegister, OnRoleRegister, OnAccountLogin, OnRoleLogin, OnPay
IEngineLogService ("EngineLogService", 3): LogException, AddStackCustomKey, LogWithLevel
IEventService ("EventService", 1): SendRoleEvent
IFacebookMonitor ("FacebookMonitor", 2): LogPurchase, LogEvent
IFirebase ("Firebase", 1): SendEvent
IGatewayService ("GatewayService", 9): Distribute, DistributeTo, GetRegionList, SetGameRegionId, GetCurrentRegion, CleanRegionCache, SetTraefikToken, GetCurrentTraefikToken, GetRegionInfoByIp
IGoogleAchievementService ("GoogleAchievementService", 3): Increment, UnLock, ShowAchievements
IHarmonyChannelService ("HarmonyChannelService", 2): UnbindPlayer, SavePlayerRole
IHuaweiMonitor ("HuaweiMonitor", 2): OnRegister, OnPay
IKuaishouMonitor ("KuaishouMonitor", 4): OnRegister, OnPay, OnGameCreateRole, ReportKeyPathOptimization
ILocalPushService ("LocalPushService", 4): AddLocalNotification, RemoveLocalNotification, ClearLocalNotifications, SubmitPolicyResult
ILoginService ("LoginService", 3): Login, Logout, RegisterUserStateListener
IMarloMonitor ("MarloMonitor", 2): DoMonitor, DoActive
IMarloUpdateAPPService ("MarloUpdateAPPService", 2): CheckAppUpdate, CancelUpdate
INetService ("NetService", 3): HttpPost, HttpGet, Download
INotifyService ("NotifyService", 2): Observe, Remove
IOppoExtraService ("OppoExtraService", 1): JumpLeisureSubject
IPackageService ("PackageService", 19): GetServiceProviders, IsServiceExists, GetGameId, InitializeSDK, InitializeSDKWithMigrate, InitializeSDKWithMigrate2, SetEngineLanguage, SetGDPRPermission, GetRetailId, GetAppKey, ProvideExitUI, GetPayload, GetSdkVersion, IsDebug, SetLogEnv, SetEventPayload, GetEventPayload, CleanEventPayload, GetPackageConfig
IPayService ("PayService", 12): GetProductLocalizePrice, Pay, CheckUnconsumedOrder, ConsumeOrder, PayAfterCheckUnconsumedOrder, RegisterAutoConsumeListener, RegisterDiscountListener, ConsumeDiscountOrder, GotoSubscribeManagerPage, QuerySubscribePurchaseStatus, SetNotifyUrl, GetStoreRegion
IPelloqChannelService ("PelloqChannelService", 24): MainView, SetEvent, IsTestEnv, IsCanLogout, IsHaveUserCenter, ShowWebActivities, ShowCustomizeScoreUi, ShowWebView, IsCanShare, PelloqShare, IsHaveCustomer, ShowCustomer, AddCustomerListener, UnReadMessageCount, IsCanBind, IsAccountBound, BindAccount, GetBindSocialList, ShowNetworkTestPage, CpSaveCrashInfo, AuthenticateLocalPlayer, ShowGameCenter, ReportScore, UnlockAchievement
IProtocolService ("ProtocolService", 8): ShowHomePage, ShowUserAgreement, ShowPrivacyPolicy, ShowOpenBidding, ShowAgeConfirm, ShowThirdPartyCheckList, ShowPersonalCheckList, ShowPersonalized
IPushService ("PushService", 5): ConnectPush, RegisterPushListener, DisconnectPush, AddPushLabel, RemovePushLabel
IRangersMonitor ("RangersMonitor", 3): OnEventRegister, OnEventPurchase, OnEvent3
IReviewService ("ReviewService", 1): Review
ISensitiveWordService ("SensitiveWordService", 3): Init, CheckNickname, CheckWords
IShareService ("ShareService", 1): Share
ISolarEngineMonitorService ("SolarEngineMonitorService", 8): TrackAppLogin, TrackAppRegister, TrackOrder, TrackPurchase, TrackCustomEvent, SetAccountId, ClearAccountId, GetChannelId
ISplashService ("SplashService", 4): SetGameStartCallback, SetSplashEndCallback, IsShowing, Stop
ITencentDataNexusService ("TencentDataNexusService", 11): SetOpenId, OnRegister, OnCreateRole, OnTutorialFinish, OnPurchase, OnEnterForeground, OnEnterBackground, OnAppStart, OnAppQuit, OnAddToWishlist, OnShare
ITencentMobileDataNexusService ("TencentMobileDataNexusService", 14): ReportRegisterAction, ReportLoginAction, ReportBindSocialAccountAction, ReportFinishQuestAction, ReportCreateRoleAction, ReportUpgradeLevelAction, ReportShareAction, ReportRateAction, ReportViewContentAction, ReportAddingToCartAction, ReportCheckoutAction, ReportPurchaseAction, ReportAddPaymentChannelAction, LogAction
ITrackingIO ("TrackingIO", 7): SetLoginWithAccountID, SetPayment, OnAdShow, OnAdClick, SetEvent, GetDeviceId, SetPrintLog
ITranslateService ("TranslateService", 1): Translate
IUDPService ("UDPService", 5): RegisterGlobalUDPListener, CreateUDPClient, Connect, SendMessage, Close
IUpdateServcie ("UpdateServcie", 1): JumpToUpdateGame
IUtilityService ("UtilityService", 11): CopyFileTo, GotoURL, GetNotification, InstallAPK, GotoAppSettingsView, GetFileMd5, IsAppInstalled, Vibrate, LoadAssetsString, LoadAssetsByteArray, ShowDialog
IWebViewService ("WebViewService", 2): LoadData, Close
IWechatShareService ("WechatShareService", 6): ShowShareMenu, HideShareMenu, OnShareAppMessage, ShareAppMessage, ShowShareImageMenu, OnShareTimeline
IWechatSubscribeService ("WechatSubscribeService", 2): Subscribe, SubscribeSystemMessage
IWwise ("Wwise", 21): Initialize, AddBasePath, LoadBank, UnloadBank, RenderAudio, Suspend, WakeupFromSuspend, RegisterGameObj, UnregisterGameObj, SetDefaultListeners, UnregisterAllGameObj, PostEvent, SetSwitch, SetState, SetRTPCValue, StopAll, SetVolumeThreshold, SetListeners, SetPosition, SetDistanceProbe, Term
IYouMe ("YouMe", 8): Login, Logout, StartAudioSpeech, StopAudioSpeech, CancelAudioMessage, DownloadAudio, StartPlayAudio, StopPlayAudio
)";

} // namespace ContractTestData
