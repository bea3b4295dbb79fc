// The help file search and the request to show the file.
#include "plugin/help_locator.h"

#include <cstdio>
#include <cstring>

#include "platform/regular_file.h"
#include "platform/win_shell.h"
#include "plugin/plugin_texts.h"

namespace ZelmovPlus {

namespace texts = plugin_texts;

namespace {
// The UTF-8 joined text of the parts; false when a part would be lost (no
// buffer), so that a cut path is never probed.
template <typename... Parts>
bool joinPath(cstring* out, const Parts&... parts) {
  const char* list[] = {parts...};
  size_t total = 0;
  for (const char* part : list) total += std::strlen(part);
  cstring joined(static_cast<unsigned>(total + 1));
  if (joined.capacity() != total + 1) return false;
  for (const char* part : list) {
    if (!joined.appendText(part) && part[0] != 0) return false;
  }
  if (joined.length() != total) return false;
  *out = joined;
  return true;
}

// The file system reads '\' as a separator, as the host's does, so that the
// compiled help candidate names a file inside the folder and not beside it.
bool canOpen(const cstring& path) {
  const cstring probe(path.replaceAll(cstring("\\", 1U), cstring("/", 1U)));
  if (probe.length() != path.length()) return false;
  // Only a regular file counts: a FIFO of the candidate's name would block an
  // ordinary open, and plug-in creation with it, for ever.
  FILE* file = platformOpenRegularFile(probe.c_str());
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}
}  // namespace

bool isSafeHelpLanguage(const cstring& language) {
  const char* text = language.c_str();
  if (std::strstr(text, "..") != nullptr) return false;
  for (const char* c = text; *c != 0; ++c) {
    const auto unit = static_cast<unsigned char>(*c);
    if (unit == '/' || unit == '\\' || unit < 0x20) return false;
  }
  return true;
}

void HelpLocator::locate(const cstring& folder, const cstring& language, const cstring& moduleName,
                         const cstring& topicFolder) {
  html_ = false;
  path_.release();
  if (folder.isEmpty()) return;
  const bool languageUsable = isSafeHelpLanguage(language);
  struct Candidate {
    bool byLanguage;
    bool html;
  };
  static constexpr Candidate kCandidates[] = {{true, true}, {false, true}, {true, false}, {false, false}};
  for (const Candidate& candidate : kCandidates) {
    if (candidate.byLanguage && !languageUsable) continue;
    const char* lang = candidate.byLanguage ? language.c_str() : texts::kHelpFallbackLanguage;
    cstring built;
    const bool joined =
        candidate.html ? joinPath(&built, folder.c_str(), texts::kHelpDocFolder, topicFolder.c_str(),
                                  texts::kHelpHtmlPrefix, lang, texts::kHelpHtmlSuffix)
                       : joinPath(&built, folder.c_str(), texts::kHelpCompiledSeparator, moduleName.c_str(),
                                  texts::kHelpCompiledJoin, lang, texts::kHelpCompiledSuffix);
    if (!joined || !canOpen(built)) continue;
    cstring shown = built;
    if (candidate.html) {
      shown = cstring(built.replaceAll(cstring("/", 1), cstring("\\", 1)));
      // A failed replacement gives no text: better no path than a wrong one.
      if (shown.length() != built.length()) return;
    }
    cwstring wide(shown.c_str());
    if (wide.isEmpty()) return;
    path_ = wide;
    html_ = candidate.html;
    return;
  }
}

bool HelpLocator::show(HWND caller) const {
  if (path_.isEmpty()) return false;
  if (html_) {
    const HINSTANCE result = ShellExecuteW(nullptr, texts::kHelpShellVerb, path_.c_str(), nullptr, nullptr,
                                           SW_SHOWNORMAL);
    return reinterpret_cast<intptr_t>(result) > 32;
  }
  const cwstring target = topic_.isEmpty() ? path_ : path_ + cwstring(texts::kHelpTopicJoin, false) + topic_;
  if (HtmlHelpW(caller, target.c_str(), HH_DISPLAY_TOPIC, 0) != nullptr) return true;
  return HtmlHelpW(caller, path_.c_str(), HH_DISPLAY_TOPIC, 0) != nullptr;
}

}  // namespace ZelmovPlus
