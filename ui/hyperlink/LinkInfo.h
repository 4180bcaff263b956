#pragma once
// Hyperlink.LinkInfo: one link found in a text: where its markup starts
// and how long it is (UTF-16 units of the raw text), its target and raw
// text (null for a link without them), the event a click raises, and its
// boxes in the text's local space, one per line it covers.
// Hyperlink.RegexPattern: one pattern links are found with.

#include "ui/hyperlink/ClickLinkEvent.h"

#include "kiln/engine/math/Rect.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Hyperlink {

class LinkInfo {
public:
    LinkInfo() = default;
    LinkInfo(int startIndex, int length, std::shared_ptr<ClickLinkEvent> callback)
        : StartIndex(startIndex), Length(length), Callback(std::move(callback)) {}
    LinkInfo(int startIndex, int length, std::optional<std::string> link, std::optional<std::string> text,
             std::shared_ptr<ClickLinkEvent> callback)
        : StartIndex(startIndex), Length(length), Link(std::move(link)), Text(std::move(text)),
          Callback(std::move(callback)) {}
    // The length is the text's, in UTF-16 units.
    LinkInfo(int startIndex, std::optional<std::string> link, const std::string& text,
             std::shared_ptr<ClickLinkEvent> callback);

    int StartIndex = 0;
    int Length = 0;
    std::optional<std::string> Link;
    std::optional<std::string> Text;
    std::shared_ptr<ClickLinkEvent> Callback;
    std::vector<KilnEngine::Rect> Boxes;
};

class RegexPattern {
public:
    RegexPattern() = default;
    explicit RegexPattern(std::string value) : pattern(std::move(value)) {}
    std::string pattern;
};

} // namespace Hyperlink
