// HelpLocator: finds the plug-in's help file in the host's folder, in the
// host's language or else in English, and keeps its path for the option
// "helpPath". It can also ask the shell or HTML Help to show the file.
#pragma once
#include "foundation/cwstring.h"
#include "foundation/mstring.h"
#include "platform/win_window.h"

namespace ZelmovPlus {

class HelpLocator {
 public:
  HelpLocator() = default;

  // Tries, in order, folder + "/doc/" + topic + "/help_<language>.htm", the
  // same with "en", folder + "\" + module + "_<language>.chm" and the same
  // with "en"; the first file that opens for reading wins. An HTML path gets
  // every '/' turned into '\'. A language holding a path separator, ".." or
  // a character below 0x20 cannot name a file inside the folder, so only the
  // English candidates are tried for it; an empty folder (which would search
  // from the root) searches nothing. When nothing is found the path is
  // emptied and html is false. All texts are UTF-8.
  void locate(const cstring& folder, const cstring& language, const cstring& moduleName, const cstring& topicFolder);

  // Asks the shell (HTML page) or HTML Help (compiled help, with the topic
  // when one is set, else or on no window the file alone) to show the file;
  // true when it was shown. False without a located file.
  [[nodiscard]] bool show(HWND caller) const;

  [[nodiscard]] const cwstring& path() const { return path_; }
  [[nodiscard]] const cwstring& topic() const { return topic_; }
  [[nodiscard]] bool html() const { return html_; }

 private:
  cwstring path_;
  cwstring topic_;
  bool html_ = false;
};

// True when `language` can stand inside a file name of the folder: no '/',
// '\', "..", or control characters.
[[nodiscard]] bool isSafeHelpLanguage(const cstring& language);

}  // namespace ZelmovPlus
