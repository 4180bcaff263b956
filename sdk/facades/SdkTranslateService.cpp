/*
 * Answers untranslatable requests directly and sends the rest to the translation service as an
 * asynchronous call. The probe's answer is fixed on first use, while DefaultProvider is read again
 * for each translation.
 */
#include "sdk/facades/SdkTranslateService.h"

#include "sdk/facades/SdkOperations.h"

#include <tuple>
#include <utility>

namespace Marlo {

using Quillon::BrennSDK::Services::ITranslateService;

bool SdkTranslateService::hasService() {
    return _hasService.Has([] { return SdkService<ITranslateService>::GetService(DefaultProvider) != nullptr; });
}

void SdkTranslateService::TranslateContent(const Text& content, const Text& from, const Text& to,
                                           TranslatedCallback callback) {
    // Nothing to translate answers at once too: a script waiting on it never hangs.
    if (!hasService() || !content || content->empty()) {
        // Runs inside TranslateContent, before it returns, and hands back null as null and empty
        // as empty.
        if (callback) callback(content);
        return;
    }
    // Convert wraps even a null translation in a tuple, so it still counts as an answer. The start
    // lambda captures the arguments by reference and must run before this method returns.
    AsyncCall<CodesAt::None, Text, TranslatedCallback, std::tuple<Text>>{
        .Label = "SdkTranslateService.TranslateContent",
        .Done = std::move(callback),
        .Convert = [](const Text& translated) { return std::optional<std::tuple<Text>>(translated); },
        .Errors = DeliveredErrors::Caught,
        .StartLabel = "SdkTranslateService.TranslateContent>"}
        .Run([&] {
            return Operations::Require(SelectProvider(m_Service, DefaultProvider), ITranslateService::InterfaceName)
                ->Translate(content, from, to);
        });
}

} // namespace Marlo
