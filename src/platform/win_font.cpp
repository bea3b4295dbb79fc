// Private font registration over fontconfig's application fonts.
#include "platform/win_font.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

int AddFontResourceExA(const char* path, DWORD /*flags*/, void* /*reserved*/) {
  if (path == nullptr || path[0] == '\0') return 0;
  struct stat info {};
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  FcConfig* config = FcConfigGetCurrent();
  if (config == nullptr) return 0;
  return FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path)) == FcTrue ? 1 : 0;
}
