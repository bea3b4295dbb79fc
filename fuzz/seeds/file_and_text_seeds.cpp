// Writes the seed corpora of the registry_export, text_readers, file_loaders
// and display_drawing fuzz targets (see those targets for the layouts):
// registry exports in the forms the reader accepts and a few it must
// refuse; number, hexadecimal, pointer and stream texts; the translation and
// style files of the text parsers' corpora and testdata behind a choice
// byte; and the intake corpus behind a drawing byte. Build and run from the
// source tree, after the intake seeds:
//   g++ -std=c++20 fuzz/seeds/file_and_text_seeds.cpp -o /tmp/seeds && /tmp/seeds fuzz/corpus
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void save(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}
void save(const fs::path& path, const std::string& text) { save(path, Bytes(text.begin(), text.end())); }

Bytes prefixed(uint8_t first, const Bytes& rest) {
  Bytes out{first};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

void registrySeeds(const fs::path& d) {
  const std::string logSettings =
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quelt\\VCA]\r\n"
      "\"VcaLogLevel\"=dword:00040008\r\n";
  save(d / "log-settings", logSettings + "\"VcaLogPath\"=\"/tmp/zelmov-logs\"\r\n");
  save(d / "escapes-continuation",
       "REGEDIT4\n; a comment\n[HKEY_LOCAL_MACHINE\\Software\\Quelt\\Velanode]\n"
       "\"VcaPluginPathOverride\"=\"C:\\\\Program Files\\\\\\\"x\\\"\"\n@=\"default\"\n\"Raw\"=hex:01,02,\\\n  03,04\n");
  save(d / "typed-hex",
       "[HKCU\\Software\\Quelt\\VCA]\n\"VcaLogPath\"=hex(1):2f,74,6d,70\n\"VcaLogLevel\"=hex(4):08,00,04,00\n"
       "\"VcaLogLevel\"=dword:ffffffff\n[HKLM\\Software\\Quelt\\Velanode5]\n\"VcaLogPath\"=\"\"\n");
  save(d / "malformed",
       "[HKEY_CURRENT_USER\\Software\\Quelt\\VCA\n\"VcaLogLevel\"=dword:\n\"VcaLogPath\"=\"unterminated\n\"=dword:1\n[]\n");
  // The form the Windows registry editor writes: UTF-16 with a byte-order mark.
  Bytes wide = {0xFF, 0xFE};
  for (char c : logSettings) wide.insert(wide.end(), {static_cast<uint8_t>(c), 0});
  save(d / "utf16-bom", wide);
}

void textSeeds(const fs::path& d) {
  // First byte: the scan offset; the rest: the text.
  const std::pair<const char*, std::string> texts[] = {
      {"hex8", std::string("\0deadbeef 12", 12)},
      {"long-digits", "\x02" "12345678901234567890"},
      {"negative-hex", std::string("\0-0x80000000", 12)},
      {"float-overflow", std::string("\0  1e39", 7)},
      {"comma-decimal", std::string("\0 3,5e-3", 8)},
      {"narrow-stream", std::string("\0\0\0\0\x05hello", 10)},
      {"wide-stream", std::string("\0\0\0\0\x02\0h\0i", 9)},
      {"stream-count-past-end", std::string("\0\0\0\x01\0abc", 8)},
      {"utf8-mixed", "\x03\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80\xff"},
      {"pointer", std::string("\0" "7fffffffffffffff", 17)},
  };
  for (const auto& [name, text] : texts) save(d / name, text);
}

void fileSeeds(const fs::path& corpus, const fs::path& testdata) {
  const fs::path d = corpus / "file_loaders";
  for (const char* name : {"cut", "german", "one-message"}) {
    save(d / (std::string("ts-") + name), prefixed(0, read(corpus / "parse_translations" / name)));
  }
  // Choice 2: the language "de_DE.UTF-8", read from plugin_zelmov_de_DE.ts.
  save(d / "ts-testdata-de_DE", prefixed(2, read(testdata / "plugin_zelmov_de.ts")));
  for (const char* name : {"dark", "fonts", "light", "nested"}) {
    save(d / (std::string("style-") + name), prefixed(1, read(corpus / "parse_style" / name)));
  }
}

void drawingSeeds(const fs::path& corpus) {
  // Drawing bytes in turn: 1 tick; image 48 x 40 with 2 ticks; 352 x 288 with
  // a source rectangle, 1 tick, attached late; 1 x 1 with a source rectangle and 3 ticks.
  const uint8_t drawing[] = {0x08, 0x11, 0x4A, 0x1C};
  const Bytes source = {0x10, 0x10, 0x80, 0x60};
  int i = 0;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(corpus / "process_vca_data")) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const Bytes intake = read(file);
    if (intake.size() < 6) continue;
    const uint8_t d = drawing[i++ % 4];
    Bytes out(intake.begin(), intake.begin() + 6);
    out.push_back(d);
    if ((d & 4) != 0) out.insert(out.end(), source.begin(), source.end());
    out.insert(out.end(), intake.begin() + 6, intake.end());
    save(corpus / "display_drawing" / file.filename(), out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  const fs::path corpus = argv[1];
  registrySeeds(corpus / "registry_export");
  textSeeds(corpus / "text_readers");
  fileSeeds(corpus, corpus.parent_path().parent_path() / "testdata");
  drawingSeeds(corpus);
  return 0;
}
