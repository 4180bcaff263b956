/*
 * Builds a link record whose length is counted from its text, so a character outside the BMP
 * counts as two.
 */
#include "ui/hyperlink/LinkInfo.h"

#include "kiln/base/Utf.h"

namespace Hyperlink {

LinkInfo::LinkInfo(int startIndex, std::optional<std::string> link, const std::string& text,
                   std::shared_ptr<ClickLinkEvent> callback)
    : StartIndex(startIndex), Length(static_cast<int>(System::Text::Utf16Length(text))), Link(std::move(link)),
      Text(text), Callback(std::move(callback)) {}

} // namespace Hyperlink
