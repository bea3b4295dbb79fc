#include "plugin/plugin_tables.h"

#include <cstring>

#include "plugin/ui/translations.h"

namespace ZelmovPlus {
namespace {

constexpr uint32_t kSupported[] = {2, 0x7A510004, 0x7A510005, 0x7A510006, 0x7A510008, 0x7A510009, 0x7A510007, 0};
// Order of the full table: the named entry first.
constexpr uint32_t kTableIds[] = {0x7A510005, 0x7A510004, 2, 0x7A510006, 0x7A510008, 0x7A510009, 0x7A510007};
static_assert(sizeof(kTableIds) / sizeof(kTableIds[0]) == kPluginTableEntries - 1);

PluginTableEntry gTable[kPluginTableEntries] = {
    {nullptr, 0x7A510005, {}}, {nullptr, 0x7A510004, {}}, {nullptr, 2, {}},          {nullptr, 0x7A510006, {}},
    {nullptr, 0x7A510008, {}}, {nullptr, 0x7A510009, {}}, {nullptr, 0x7A510007, {}}, {nullptr, 0, {}},
};

const WCHAR* brandName() { return tr("BlockEditor", u"ZELMOV+"); }

}  // namespace

const uint32_t* supportedAlgorithms() { return kSupported; }

bool isSupportedAlgorithm(uint32_t id) {
  const uint32_t masked = id & kAlgorithmMask;
  for (const uint32_t* p = kSupported; *p != 0; ++p) {
    if (*p == masked) return true;
  }
  return false;
}

const PluginTableEntry* fillPluginTable(uint32_t id) {
  if (id == 0) {
    std::memset(gTable, 0, sizeof(gTable));
    for (int i = 0; i < kPluginTableEntries - 1; ++i) gTable[i].id = kTableIds[i];
    gTable[0].name = brandName();
    return gTable;
  }
  if (!isSupportedAlgorithm(id)) return nullptr;
  gTable[0].name = brandName();
  gTable[0].id = id;
  gTable[1].name = nullptr;
  gTable[1].id = 0;
  return gTable;
}

}  // namespace ZelmovPlus
