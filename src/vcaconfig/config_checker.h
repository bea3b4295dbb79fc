// C_VCAConfigChecker: checks and repairs a configuration against the tag table
// of one version. A check edits parts 1 and 2 of the split configuration in
// place: unexpected tags are removed, over-long tags shortened and too short
// ones removed, missing required tags filled in from their defaults, shared
// tags made equal in both parts (part 1 wins), and the device capability tags
// brought in line with the checker's capability set.
//
// Every failure is a false result and, when the library log is on, a line in
// it; a failed check leaves the configuration repaired as far as it got.
// Checks allocate nothing and keep no state between calls other than the
// capability set.
#pragma once
#include <cstdint>

#include "vcaconfig/tag_payload_records.h"
#include "vcaconfig/tag_rule.h"
#include "vcaconfig/version_id.h"
#include "vcaconfig/version_manager.h"

class C_VCAConfigChecker : public C_VCAConfigVersionManager {
 public:
  // Borrows `table` (constant data that outlives the checker); `count` 0
  // counts the rules up to the first one whose flags are 0. The capability set
  // starts at its defaults.
  C_VCAConfigChecker(VCAVersionId version, const VCATagRule* table, uint32_t count, uint16_t featureWord);
  ~C_VCAConfigChecker() override = default;

  // Without a rule for tag 31 in the table: true, nothing changes. Otherwise,
  // for i = 0..9, bit 16 + i of `word` selects capability i + 1, which becomes
  // present when bit i is set and absent when it is clear. True.
  [[nodiscard]] bool setDeviceCapabilities(uint32_t word) override;
  // Checks and repairs the configuration the wrapper stands for. False, with
  // the repairs made so far kept, when the capability step fails, there is no
  // split configuration, a part holds more than 15 tags to remove or to
  // shorten (that part is left as it was), a required tag cannot be filled in
  // or a shared tag cannot be copied into the other part.
  [[nodiscard]] bool checkConfig(C_VCAConfigChameleon* config) override;
  // The capability step of checkConfig: a stored tag 31 whose set differs
  // from the checker's is rewritten from the checker's set, a tag 9 whose
  // flags claim capability 1 while the checker lacks it loses that bit, and a
  // tag 31 is added when the checker lacks capability 1 or 2 and none is
  // stored. False when there is no split configuration or a rewritten tag
  // does not fit; the tags taken out for rewriting are gone then.
  [[nodiscard]] bool checkDeviceCapabilities(C_VCAConfigChameleon* config);

  [[nodiscard]] VCAVersionId version() const { return version_; }
  [[nodiscard]] uint16_t featureWord() const { return featureWord_; }
  [[nodiscard]] const VCATagRule* rules() const { return table_; }
  [[nodiscard]] uint32_t ruleCount() const { return count_; }
  [[nodiscard]] const VCATag31& capabilities() const { return capabilities_; }

 private:
  // The first rule for `tag`; null when the table has none.
  [[nodiscard]] const VCATagRule* findRule(uint32_t tag) const;

  uint16_t featureWord_;
  const VCATagRule* table_;
  uint32_t count_;
  VCAVersionId version_;
  VCATag31 capabilities_;
};
