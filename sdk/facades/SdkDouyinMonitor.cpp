/*
 * Reports account, role and payment events to the Douyin monitor. Each method gives m_Service.Call
 * a label and a lambda that writes a log line and then forwards the arguments. The platform's
 * return values are dropped, so the script learns nothing about the outcome. The lambdas capture
 * the arguments by reference, so they must run before the method returns.
 */
#include "sdk/facades/SdkDouyinMonitor.h"

#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"

#include <cstdint>

namespace Marlo {

using Quillon::BrennSDK::Services::IDouYinMonitor;
using Text = SdkDouyinMonitor::Text;

void SdkDouyinMonitor::OnAccountRegister(const Text& gameUserId) {
    m_Service.Call("SdkDouyinMonitor.OnAccountRegister", [&](IDouYinMonitor& douyin) {
        // Logged before forwarding, so the line remains even if the platform call throws. A null
        // id is logged as empty but forwarded as null.
        KilnEngine::Debug::Log("SdkDouyinMonitor.OnAccountRegister uid=" + gameUserId.value_or(""));
        (void)douyin.OnAccountRegister(gameUserId);
    });
}

void SdkDouyinMonitor::OnRoleRegister(const Text& gameUserId, const Text& gameRoleId) {
    m_Service.Call("SdkDouyinMonitor.OnRoleRegister", [&](IDouYinMonitor& douyin) {
        KilnEngine::Debug::Log("SdkDouyinMonitor.OnRoleRegister uid=" + gameUserId.value_or("") +
                               " role=" + gameRoleId.value_or(""));
        (void)douyin.OnRoleRegister(gameUserId, gameRoleId);
    });
}

void SdkDouyinMonitor::OnAccountLogin(const Text& gameUserId) {
    m_Service.Call("SdkDouyinMonitor.OnAccountLogin", [&](IDouYinMonitor& douyin) {
        KilnEngine::Debug::Log("SdkDouyinMonitor.OnAccountLogin uid=" + gameUserId.value_or(""));
        (void)douyin.OnAccountLogin(gameUserId);
    });
}

void SdkDouyinMonitor::OnRoleLogin(const Text& gameUserId, const Text& gameRoleId) {
    m_Service.Call("SdkDouyinMonitor.OnRoleLogin", [&](IDouYinMonitor& douyin) {
        KilnEngine::Debug::Log("SdkDouyinMonitor.OnRoleLogin uid=" + gameUserId.value_or("") +
                               " role=" + gameRoleId.value_or(""));
        (void)douyin.OnRoleLogin(gameUserId, gameRoleId);
    });
}

void SdkDouyinMonitor::OnPay(const Text& gameUserId, const Text& gameRoleId, const Text& gameOrderId, int totalAmount,
                             const Text& productId, const Text& productName, const Text& productDesc) {
    m_Service.Call("SdkDouyinMonitor.OnPay", [&](IDouYinMonitor& douyin) {
        // Placeholders {0} to {6} follow the parameter order, so a new parameter needs a place in
        // both the text and the argument list. The amount is widened to 64 bits for the platform,
        // but its range is still that of the int parameter.
        KilnEngine::Debug::Log(System::Format("SdkDouyinMonitor.OnPay uid={0},role={1} orderId={2} amount={3}, "
                                              "productId={4}, productName={5}, productDesc={6}",
                                              gameUserId, gameRoleId, gameOrderId, totalAmount, productId, productName,
                                              productDesc));
        (void)douyin.OnPay(gameUserId, gameRoleId, gameOrderId, static_cast<int64_t>(totalAmount), productId,
                           productName, productDesc);
    });
}

} // namespace Marlo
