/*
 * Masks secrets by editing its own copy of the text in place, one pass per secret.
 */
#include "client/httpdns/android/SecretMask.h"

#include <algorithm>

namespace CustomSdk {

std::string MaskSecrets(std::string text, std::vector<std::string_view> secrets) {
    std::sort(secrets.begin(), secrets.end(),
              [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
    for (std::string_view secret : secrets) {
        if (secret.empty()) continue;
        // The search resumes after the inserted mask; otherwise a secret such as "*" would match
        // its own replacement and loop forever.
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + kMaskedSecret.size()))
            text.replace(at, secret.size(), kMaskedSecret);
    }
    return text;
}

} // namespace CustomSdk
