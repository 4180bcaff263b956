#pragma once
// What a resolution in flight needs of a native-side answer object (the
// Java callback proxy of the Android variant): the first completion clears
// its callbacks, so a late native answer reaches nothing.

namespace CustomSdk {

class IHttpDnsNativeCallback {
public:
    virtual ~IHttpDnsNativeCallback() = default;
    virtual void ClearCallbacks() = 0;
};

} // namespace CustomSdk
