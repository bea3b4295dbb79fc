// Writes the seed corpora of the plugin_options and editor_pointer fuzz
// targets (see those targets for the layouts): every known option read at
// the buffer sizes around its answer and set with good, odd and null values;
// editor strokes with each tool, a rubber band, shift-clearing, context menu
// picks, the settings dialog and points outside the image. Build and run from
// the source tree:
//   g++ -std=c++20 fuzz/seeds/plugin_input_seeds.cpp -o /tmp/seeds
//   /tmp/seeds fuzz/corpus/plugin_options fuzz/corpus/editor_pointer
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void save(const std::string& folder, const std::string& name, const Bytes& bytes) {
  FILE* file = std::fopen((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// --- plugin_options: {op, key, value length, value}
enum Key : uint8_t { kAlarmState, kHelpPath, kSearchLayer, kInfo, kCanConvertFrom, kConfigMode, kPropertyPanel };
constexpr int kLargeBuffer = 61;
constexpr int kNegativeSize = 62;
constexpr int kNullBuffer = 63;
Bytes get(uint8_t key, int size) { return {static_cast<uint8_t>(size << 2), key, 0}; }
Bytes set(uint8_t key, const std::string& value) {
  Bytes b = {1, key, static_cast<uint8_t>(value.size())};
  b.insert(b.end(), value.begin(), value.end());
  return b;
}
Bytes setNull(uint8_t key) { return {2, key, 0}; }
const Bytes kEditorChange = {3, 0, 0};
// A raw key: the value bytes are the key.
Bytes raw(uint8_t op, uint8_t which, const std::string& key) {
  Bytes b = {op, static_cast<uint8_t>(0xC0 + which), static_cast<uint8_t>(key.size())};
  b.insert(b.end(), key.begin(), key.end());
  return b;
}

void optionSeeds(const std::string& folder) {
  Bytes every;
  for (uint8_t key = 0; key < 7; ++key) {
    for (int size : {0, 1, 8, kLargeBuffer, kNegativeSize, kNullBuffer}) every = cat({every, get(key, size)});
  }
  save(folder, "get-every-key", every);
  save(folder, "search-layer",
       cat({set(kSearchLayer, "5"), get(kSearchLayer, kLargeBuffer), get(kInfo, kLargeBuffer), set(kSearchLayer, " -12x"),
            get(kSearchLayer, 2), set(kSearchLayer, "abc"), set(kSearchLayer, "99999999999")}));
  save(folder, "config-mode", cat({set(kConfigMode, "true"), set(kConfigMode, "True"), setNull(kConfigMode),
                                   get(kConfigMode, kLargeBuffer)}));
  save(folder, "property-panel", cat({set(kPropertyPanel, "12345"), kEditorChange, set(kPropertyPanel, "-1"),
                                      kEditorChange, setNull(kPropertyPanel), kEditorChange}));
  save(folder, "raw-keys", cat({raw(0, 0, std::string("helpPath\0", 9)), raw(1, 1, "info"), raw(0, 2, "")}));
  Bytes sizes;
  for (int size = 0; size < 40; size += 3) sizes = cat({sizes, get(kAlarmState, size)});
  save(folder, "alarm-state-sizes", sizes);
}

// --- editor_pointer: setup byte, then {kind, u16 word, u16 x, y byte}
enum Kind : uint8_t { kMove, kPress, kRelease, kRightPress, kCommand, kCharacter, kLeave, kTimer };
enum Command : uint16_t { kUndo, kSetAll, kClearAll, kSettings, kSaveAndExit, kRubberBand, kSmall, kMedium, kLarge };
constexpr uint16_t kLeftButton = 1;
constexpr uint16_t kShift = 4;
Bytes event(uint8_t kind, uint16_t word, uint16_t x, uint8_t y) {
  return {kind, static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word), static_cast<uint8_t>(x >> 8),
          static_cast<uint8_t>(x), y};
}

void editorSeeds(const std::string& folder) {
  Bytes stroke = event(kPress, kLeftButton, 20, 20);
  for (int i = 0; i < 10; ++i) {
    stroke = cat({stroke, event(kMove, kLeftButton, static_cast<uint16_t>(20 + i * 5), static_cast<uint8_t>(20 + i * 3))});
  }
  stroke = cat({stroke, event(kRelease, 0, 70, 50)});
  // Setup bits: algorithm (1..0), image (3..2), config mode (4).
  save(folder, "square-stroke", cat({{0}, event(kCommand, kSmall, 0, 0), stroke}));
  save(folder, "rubber-band", cat({{0}, event(kCommand, kRubberBand, 0, 0), event(kPress, kLeftButton, 10, 10),
                                   event(kMove, kLeftButton, 120, 100), event(kRelease, 0, 120, 100)}));
  save(folder, "shift-clear-large",
       cat({{4}, event(kCommand, kLarge, 0, 0), event(kPress, kLeftButton | kShift, 80, 60),
            event(kMove, kLeftButton | kShift, 90, 70), event(kRelease, kShift, 90, 70), event(kCommand, kUndo, 0, 0)}));
  // A menu pick comes from the event after the right press: entries 3 and 6, then none.
  save(folder, "context-menu-picks", cat({{0}, event(kRightPress, 0, 30, 30), event(kMove, 3, 0, 0),
                                          event(kRightPress, 0, 30, 30), event(kMove, 6, 0, 0),
                                          event(kRightPress, 0, 30, 30), event(kMove, 0x8000, 0, 0)}));
  // The dialog's answer comes from the event after the command: OK (bit 7) and two texts.
  const Bytes ok50 = {0x80, '5', '0', 0, '3', 0};
  const Bytes okOdd = {0x80, '-', '1', 0, 'x', 0};
  save(folder, "settings-dialog", cat({{0x10}, event(kCommand, kSettings, 0, 0), ok50, event(kCommand, kSettings, 0, 0), okOdd}));
  save(folder, "outside-image", cat({{8}, event(kPress, kLeftButton, 0xFFFF, 200), event(kMove, kLeftButton, 0x4001, 0),
                                     event(kMove, kLeftButton, 0, 255), event(kRelease, 0, 0x7FFF, 0),
                                     event(kLeave, 0, 0, 0), event(kCharacter, 1, 0, 0), event(kTimer, 0, 0, 0)}));
  save(folder, "tiny-image", cat({{12}, stroke, event(kCommand, kSetAll, 0, 0), event(kCommand, kClearAll, 0, 0),
                                  event(kCommand, kSaveAndExit, 0, 0)}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 1;
  optionSeeds(argv[1]);
  editorSeeds(argv[2]);
  return 0;
}
