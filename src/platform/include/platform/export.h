// Visibility of the platform layer's API: it is a shared library that both the
// module and every host link, so its functions are exported by name.
#pragma once
#define ZPLATFORM_API __attribute__((visibility("default")))
