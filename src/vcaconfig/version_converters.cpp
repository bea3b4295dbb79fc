// Conversions of the converter classes that do more than restamp.
//
// Conversions not written yet answer false without touching the
// configuration: the graph then gives the path up, and no configuration is
// ever reported converted without its conversion having been done.
#include "vcaconfig/version_converters.h"

namespace {

// The answer of a conversion that is not available.
[[nodiscard]] bool notConverted(C_VCAConfigChameleon* /*config*/) { return false; }

}  // namespace

bool C_VCARegridTag18Converter::convertConfig(C_VCAConfigChameleon* config) { return notConverted(config); }

bool C_VCATag0ToTag36Converter::convertConfig(C_VCAConfigChameleon* config) { return notConverted(config); }

bool C_VCAMotion8RegridConverter::convertConfig(C_VCAConfigChameleon* config) { return notConverted(config); }

bool C_VCAToResolutionIndependentConverter::convertConfig(C_VCAConfigChameleon* config) { return notConverted(config); }

bool C_VCARegionLayoutConverter::convertConfig(C_VCAConfigChameleon* config) { return notConverted(config); }

bool tarsel1_1_to_tarsel2_1::convertConfig(C_VCAConfigChameleon* config) { return notConverted(config); }

bool tarsel1_1_to_tarsel1_2::convertConfig(C_VCAConfigChameleon* config) { return notConverted(config); }

bool tarsel1_2_to_tarsel1_3::convertConfig(C_VCAConfigChameleon* config) { return notConverted(config); }

bool tarsel1_3_to_tarsel4::convertConfig(C_VCAConfigChameleon* config) { return notConverted(config); }

bool tarsel2_to_tarsel3::convertConfig(C_VCAConfigChameleon* config) { return notConverted(config); }

bool tarsel3_to_tarsel35::convertConfig(C_VCAConfigChameleon* config) { return notConverted(config); }

bool tarsel35_to_tarsel4::convertConfig(C_VCAConfigChameleon* config) { return notConverted(config); }

bool motion4_to_motion5::convertConfig(C_VCAConfigChameleon* config) { return notConverted(config); }

bool motion5_to_motion6::convertConfig(C_VCAConfigChameleon* config) { return notConverted(config); }

bool motion6_to_motion7::convertConfig(C_VCAConfigChameleon* config) { return notConverted(config); }

bool tarsel630_to_tarsel760::convertConfig(C_VCAConfigChameleon* config) { return notConverted(config); }
