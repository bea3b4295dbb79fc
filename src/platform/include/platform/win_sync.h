// Critical sections as recursive mutexes: the holder may enter again and the
// section is free once every enter has been matched by a leave.
#pragma once
#include <pthread.h>

#include "platform/export.h"
#include "platform/win_types.h"

struct CRITICAL_SECTION {
  pthread_mutex_t mutex;
};

extern "C" {
ZPLATFORM_API void InitializeCriticalSection(CRITICAL_SECTION* section);
ZPLATFORM_API void DeleteCriticalSection(CRITICAL_SECTION* section);
ZPLATFORM_API void EnterCriticalSection(CRITICAL_SECTION* section);
ZPLATFORM_API void LeaveCriticalSection(CRITICAL_SECTION* section);
// Enters without waiting; FALSE when another thread holds the section.
ZPLATFORM_API BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
}
