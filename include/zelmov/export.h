#pragma once
// The module is built with hidden visibility; only what carries this macro is
// part of its interface.
#define ZELMOV_EXPORT __attribute__((visibility("default")))
