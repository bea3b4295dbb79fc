// The tag tables of the known configuration versions: 60 tables for 67
// versions (several versions share a table), and the 20 default tags that
// fill missing required tags. All of it is constant data that lives as long as
// the program; checkers borrow it.
#pragma once
#include <cstdint>

#include "vcaconfig/tag_rule.h"
#include "vcaconfig/version_id.h"

namespace vca_checker_tables {

inline constexpr uint32_t kTableCount = 60;
inline constexpr uint32_t kVersionCount = 67;
inline constexpr uint32_t kRuleCount = 641;  // over all tables, end rules not counted
inline constexpr uint32_t kMaxRulesPerTable = 31;
inline constexpr uint32_t kDefaultCount = 20;
inline constexpr uint32_t kDefaultPayloadBytes = 1421;  // over all defaults, headers not counted

// One known version: its id, its feature word (stored with the checker, read
// by nothing in the library) and its table.
struct CheckedVersion {
  VCAVersionId version;
  uint16_t featureWord;
  uint32_t tableNumber;    // 1..kTableCount
  const VCATagRule* rules;  // ends with a rule whose flags are 0
  uint32_t ruleCount;       // rules before the end rule
};

// The kVersionCount known versions, in table order (a shared table's versions
// in the order the table names them).
[[nodiscard]] const CheckedVersion* checkedVersions();
// The entry of `version`; null for a version without a table.
[[nodiscard]] const CheckedVersion* findCheckedVersion(VCAVersionId version);

// Table `number` (1..kTableCount), ending with a rule whose flags are 0; null
// for another number. *ruleCount (when given) receives its rule count.
[[nodiscard]] const VCATagRule* table(uint32_t number, uint32_t* ruleCount = nullptr);
// Default tag `number` (1..kDefaultCount) as a complete short-form tag; null
// for another number.
[[nodiscard]] const uint8_t* defaultTag(uint32_t number);

}  // namespace vca_checker_tables
