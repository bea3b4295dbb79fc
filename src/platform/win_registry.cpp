// The registry stand-in: an in-memory tree of keys and values, filled once
// from the export-format file named by ZELMOV_REGISTRY (or by the test
// setters), read through the three Win32 calls the product makes.
#include "platform/win_registry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/regular_file.h"
#include "platform/win_string.h"

namespace {

constexpr char kRegistryVariable[] = "ZELMOV_REGISTRY";
// Registry files larger than this are refused whole (the registry stays
// empty): the few values the module reads take a few hundred bytes, and a
// UTF-16 export of a large tree stays well inside.
constexpr size_t kRegistryMaxFileSize = 1u << 20;

struct Value {
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
};

// An opened key: its full lower-case path "hkey_current_user\software\...".
struct OpenKey {
  std::string path;
};

struct Registry {
  std::mutex mutex;
  bool loaded = false;
  // Every key that exists (declared, holding values, or a parent of either).
  std::set<std::string> keys;
  // path -> lower-case value name -> value
  std::map<std::string, std::map<std::string, Value>> values;
  std::set<OpenKey*> open;
  PlatformRegistryStats stats{};
};

Registry& registry() {
  static Registry* r = new Registry;  // lives for the process; no teardown order issues
  return *r;
}

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// "a\\b\\" and "\\a\\b" become "a\b": key paths never carry empty segments.
// Segments are copied whole: every plug-in object opens a key.
std::string normalisePath(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  size_t start = 0;
  while (start < path.size()) {
    const size_t cut = std::min(path.find_first_of("\\/", start), path.size());
    if (cut > start) {
      if (!out.empty()) out += '\\';
      out.append(path, start, cut - start);
    }
    start = cut + 1;
  }
  return lower(std::move(out));
}

const char* rootName(HKEY root) {
  if (root == HKEY_CURRENT_USER) return "hkey_current_user";
  if (root == HKEY_LOCAL_MACHINE) return "hkey_local_machine";
  return nullptr;
}

void addKey(Registry& r, const std::string& path) {
  std::string prefix;
  size_t start = 0;
  while (true) {
    const size_t cut = path.find('\\', start);
    prefix = path.substr(0, cut);
    r.keys.insert(prefix);
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
}

void setValue(Registry& r, const std::string& path, const std::string& name, Value value) {
  addKey(r, path);
  r.values[path][lower(name)] = std::move(value);
}

// "[HKEY_...\a\b]" -> "hkey_...\a\b"; "" when the root is not one we know.
std::string parseKeyLine(const std::string& inside) {
  std::string path = normalisePath(inside);
  const size_t cut = path.find('\\');
  std::string root = path.substr(0, cut);
  const std::string rest = cut == std::string::npos ? std::string() : path.substr(cut);
  if (root == "hkcu") root = "hkey_current_user";
  if (root == "hklm") root = "hkey_local_machine";
  if (root != "hkey_current_user" && root != "hkey_local_machine") return std::string();
  return root + rest;
}

// Reads a quoted text starting at text[pos] == '"'; pos ends after the closing quote.
bool parseQuoted(const std::string& text, size_t& pos, std::string& out) {
  if (pos >= text.size() || text[pos] != '"') return false;
  ++pos;
  out.clear();
  while (pos < text.size()) {
    const char c = text[pos++];
    if (c == '"') return true;
    if (c == '\\' && pos < text.size()) {
      out += text[pos++];
    } else {
      out += c;
    }
  }
  return false;
}

bool parseHexBytes(const std::string& text, std::vector<BYTE>& out) {
  out.clear();
  std::string digits;
  auto flush = [&]() -> bool {
    if (digits.empty()) return true;
    if (digits.size() > 2) return false;
    out.push_back(static_cast<BYTE>(std::strtoul(digits.c_str(), nullptr, 16)));
    digits.clear();
    return true;
  };
  for (char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c))) {
      digits += c;
    } else if (c == ',') {
      if (digits.empty() || !flush()) return false;
    } else if (c != ' ' && c != '\t') {
      return false;
    }
  }
  return flush();
}

bool parseData(const std::string& text, Value& value) {
  if (!text.empty() && text[0] == '"') {
    size_t pos = 0;
    std::string content;
    if (!parseQuoted(text, pos, content)) return false;
    value.type = REG_SZ;
    value.bytes.assign(content.begin(), content.end());
    value.bytes.push_back(0);
    return true;
  }
  const std::string low = lower(text);
  if (low.rfind("dword:", 0) == 0) {
    const std::string digits = low.substr(6);
    if (digits.empty() || digits.size() > 8) return false;
    for (char c : digits) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    const DWORD v = static_cast<DWORD>(std::strtoul(digits.c_str(), nullptr, 16));
    value.type = REG_DWORD;
    value.bytes = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                   static_cast<BYTE>(v >> 24)};
    return true;
  }
  if (low.rfind("hex:", 0) == 0) {
    value.type = REG_BINARY;
    return parseHexBytes(low.substr(4), value.bytes);
  }
  if (low.rfind("hex(", 0) == 0) {
    const size_t close = low.find("):");
    if (close == std::string::npos || close == 4) return false;
    const std::string type = low.substr(4, close - 4);
    for (char c : type) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    value.type = static_cast<DWORD>(std::strtoul(type.c_str(), nullptr, 16));
    return parseHexBytes(low.substr(close + 2), value.bytes);
  }
  return false;
}

void parseFile(Registry& r, std::istream& in) {
  std::string current;  // "" until a known key line
  std::string line;
  std::string pending;
  bool first = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      if (line.size() >= 3 && static_cast<unsigned char>(line[0]) == 0xEF &&
          static_cast<unsigned char>(line[1]) == 0xBB && static_cast<unsigned char>(line[2]) == 0xBF) {
        line.erase(0, 3);
      }
    }
    // A value line ending in '\' goes on over every following line that also
    // ends in one (long hex data runs over many lines); continuation lines
    // lose their indentation.
    const bool continues = !line.empty() && line.back() == '\\';
    if (!pending.empty()) {
      const size_t lead = line.find_first_not_of(" \t");
      line = lead == std::string::npos ? std::string() : line.substr(lead);
    }
    if (continues && (!pending.empty() || line.find('=') != std::string::npos)) {
      pending += line.substr(0, line.size() - 1);
      continue;
    }
    if (!pending.empty()) {
      pending += line;
      line.swap(pending);
      pending.clear();
    }
    const size_t lead = line.find_first_not_of(" \t");
    if (lead == std::string::npos) continue;
    const std::string item = line.substr(lead);
    if (item[0] == ';') continue;
    if (item[0] == '[') {
      const size_t close = item.rfind(']');
      current = close == std::string::npos ? std::string() : parseKeyLine(item.substr(1, close - 1));
      if (!current.empty()) addKey(r, current);
      continue;
    }
    if (current.empty()) continue;
    std::string name;
    size_t pos = 0;
    if (item[0] == '@') {
      pos = 1;
    } else if (!parseQuoted(item, pos, name)) {
      continue;
    }
    while (pos < item.size() && (item[pos] == ' ' || item[pos] == '\t')) ++pos;
    if (pos >= item.size() || item[pos] != '=') continue;
    ++pos;
    while (pos < item.size() && (item[pos] == ' ' || item[pos] == '\t')) ++pos;
    std::string data = item.substr(pos);
    while (!data.empty() && (data.back() == ' ' || data.back() == '\t')) data.pop_back();
    Value value;
    if (parseData(data, value)) setValue(r, current, name, std::move(value));
  }
}

// The text of an export file as UTF-8. The registry editor writes UTF-16
// with a byte-order mark (little-endian; big-endian is taken too); any other
// file is 8-bit text, read as it stands.
std::string exportText(const std::vector<char>& bytes) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const bool little = bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
  const bool big = bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
  if (!little && !big) return std::string(bytes.begin(), bytes.end());
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // After the mark; an odd last byte is no unit.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const unsigned first = byte(i), second = byte(i + 1);
    units.push_back(static_cast<char16_t>(little ? first | (second << 8) : (first << 8) | second));
  }
  if (units.empty()) return std::string();
  const int count = static_cast<int>(units.size());  // at most half the file cap
  const int size = WideCharToMultiByte(CP_UTF8, 0, units.data(), count, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string text(static_cast<size_t>(size), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, units.data(), count, text.data(), size, nullptr, nullptr) != size) {
    return std::string();
  }
  return text;
}

void resetLocked(Registry& r) {
  r.keys.clear();
  r.values.clear();
  r.stats.opens = r.stats.closes = r.stats.queries = 0;
  r.loaded = true;
}

void loadLocked(Registry& r) {
  resetLocked(r);
  const char* file = std::getenv(kRegistryVariable);
  if (file == nullptr || *file == '\0') return;
  // Only a regular file of bounded size: a FIFO would block the first
  // registry call (and plug-in creation) for ever, /dev/zero grow one line
  // until memory runs out.
  std::vector<char> bytes;
  if (!platformReadRegularFile(file, kRegistryMaxFileSize, bytes)) return;
  std::istringstream in(exportText(bytes));
  parseFile(r, in);
}

// Caller holds the mutex.
void ensureLoaded(Registry& r) {
  if (!r.loaded) loadLocked(r);
}

// Full path of a root or opened key; false for an unknown handle.
bool keyPath(Registry& r, HKEY key, std::string& path) {
  if (const char* root = rootName(key)) {
    path = root;
    return true;
  }
  OpenKey* open = reinterpret_cast<OpenKey*>(key);
  if (r.open.count(open) == 0) return false;
  path = open->path;
  return true;
}

std::string fullPath(HKEY root, const char* subKey) {
  const char* name = rootName(root);
  std::string path = name != nullptr ? name : "";
  const std::string sub = normalisePath(subKey != nullptr ? subKey : "");
  if (!sub.empty()) path += "\\" + sub;
  return path;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD /*options*/, REGSAM /*desired*/, HKEY* result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  ensureLoaded(r);
  std::string path;
  if (!keyPath(r, key, path)) return ERROR_INVALID_HANDLE;
  const std::string sub = normalisePath(subKey != nullptr ? subKey : "");
  if (!sub.empty()) path += "\\" + sub;
  // Reopening the given key itself always works: roots exist even in an
  // empty registry, and an opened key exists by construction.
  if (!sub.empty() && r.keys.count(path) == 0) return ERROR_FILE_NOT_FOUND;
  OpenKey* open = new OpenKey{path};
  r.open.insert(open);
  ++r.stats.opens;
  *result = reinterpret_cast<HKEY>(open);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* /*reserved*/, DWORD* type, BYTE* data,
                      DWORD* dataSize) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  ensureLoaded(r);
  ++r.stats.queries;
  std::string path;
  if (!keyPath(r, key, path)) return ERROR_INVALID_HANDLE;
  if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
  const auto values = r.values.find(path);
  if (values == r.values.end()) return ERROR_FILE_NOT_FOUND;
  const auto found = values->second.find(lower(valueName != nullptr ? valueName : ""));
  if (found == values->second.end()) return ERROR_FILE_NOT_FOUND;
  const Value& value = found->second;
  const DWORD size = static_cast<DWORD>(value.bytes.size());
  if (type != nullptr) *type = value.type;
  if (data == nullptr) {
    if (dataSize != nullptr) *dataSize = size;
    return ERROR_SUCCESS;
  }
  if (*dataSize < size) {
    *dataSize = size;
    return ERROR_MORE_DATA;
  }
  if (size > 0) std::memcpy(data, value.bytes.data(), size);
  *dataSize = size;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (rootName(key) != nullptr) return ERROR_SUCCESS;
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  OpenKey* open = reinterpret_cast<OpenKey*>(key);
  if (r.open.erase(open) == 0) return ERROR_INVALID_HANDLE;
  delete open;
  ++r.stats.closes;
  return ERROR_SUCCESS;
}

void platformRegistryClear(void) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  resetLocked(r);
}

void platformRegistryReload(void) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  loadLocked(r);
}

void platformRegistrySetValue(HKEY root, const char* subKey, const char* name, DWORD type, const BYTE* data,
                              DWORD size) {
  if (rootName(root) == nullptr) return;
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  ensureLoaded(r);
  Value value;
  value.type = type;
  if (data != nullptr) value.bytes.assign(data, data + size);
  setValue(r, fullPath(root, subKey), name != nullptr ? name : "", std::move(value));
}

void platformRegistrySetDword(HKEY root, const char* subKey, const char* name, DWORD v) {
  const BYTE bytes[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                         static_cast<BYTE>(v >> 24)};
  platformRegistrySetValue(root, subKey, name, REG_DWORD, bytes, 4);
}

void platformRegistrySetString(HKEY root, const char* subKey, const char* name, const char* text) {
  const char* t = text != nullptr ? text : "";
  platformRegistrySetValue(root, subKey, name, REG_SZ, reinterpret_cast<const BYTE*>(t),
                           static_cast<DWORD>(std::strlen(t) + 1));
}

PlatformRegistryStats platformRegistryStats(void) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  PlatformRegistryStats s = r.stats;
  s.openNow = static_cast<DWORD>(r.open.size());
  return s;
}
