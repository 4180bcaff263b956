/*
 * Group names kept as plain text rather than enumerators, which suits AdConfig, whose Group is an
 * optional string starting as NoGroup.
 */
#pragma once
// Ad pool groups (AdConfig.Group).

namespace Quillon::BrennSDK::Services {

struct AdGroup {
    static constexpr const char* NoGroup = "NoGroup";
    static constexpr const char* SharedGroup = "SharedGroup";
    static constexpr const char* Group1 = "Group1";
    static constexpr const char* Group2 = "Group2";
    static constexpr const char* Group3 = "Group3";
    static constexpr const char* Group4 = "Group4";
    static constexpr const char* Group5 = "Group5";
};

} // namespace Quillon::BrennSDK::Services
