// Block editor on a GDI+ surface over a test host: square and rubber-band
// strokes (mask and pixels), undo, moves without a press, a zero cell size,
// the context menu through the menu driver, the settings dialog through the
// dialog driver, the changed callback, and the plug-in lock being free for
// another thread while the menu or the dialog is open.
#include "plugin/ui/block_editor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/lock.h"
#include "platform/mfc.h"
#include "plugin/block_config.h"
#include "plugin/ui/block_editor_settings.h"
#include "plugin/ui/graphic_canvas.h"
#include "support/test_host.h"

namespace {

using namespace ZelmovPlus;
using hosttest::TestHost;

// The grid covers x 20 to 174 and y 6 to 132 (20 + 11 x 14, 6 + 9 x 14), inside the 176 x 144
// surface. The 20 pixels at its left leave room for a press in column -1.
constexpr int kColumns = 11;
constexpr int kRows = 9;
constexpr int kCell = 14;
constexpr int kOriginX = 20;
constexpr int kOriginY = 6;

// Tries the lock from another thread for at most about two seconds; true
// when it was had (and released again).
bool otherThreadGetsLock(lock::Mutex* mutex) {
  // The caller waits in join meanwhile, so a driver that calls this gets true only if the lock is
  // free while the menu or dialog is still open.
  std::atomic<bool> got{false};
  std::thread other([&] {
    for (int i = 0; i < 200 && !got; ++i) {
      if (mutex->tryLock()) {
        got = true;
        mutex->unlock();
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  });
  other.join();
  return got;
}

struct MenuEntry {
  std::string text;
  UINT flags;
  // For a popup entry this is the submenu's handle instead of a command id.
  UINT_PTR id;
};

class BlockEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // What the host delivers, during pump for instance, takes the lock just as the mouse and
    // command helpers do, so the canvas gets its messages under it either way.
    host_.deliverTo([this](uint32_t m, WPARAM w, int32_t l) {
      lock::ScopedLock guard(&lock_);
      canvas_.onMessage(m, w, l);
    });
    canvas_.setPluginLock(&lock_);
    canvas_.setViewSize(176, 144);
    config_.magic = kBlockMagic;
    config_.version = kBlockVersion;
    config_.imageWidth = 176;
    config_.imageHeight = 144;
    config_.threshold = 1316;
    config_.minObjectSize = 0;
    config_.columns = kColumns;
    config_.rows = kRows;
    config_.cellWidth = kCell;
    config_.cellHeight = kCell;
    config_.originX = kOriginX;
    config_.originY = kOriginY;
    editor_.setColours(7, 0xFFFFFF00, 0, 0xFF484848);
    canvas_.setBackground(host_.window(), &host_.bitmap(), nullptr);
    canvas_.attachPlane(1, &editor_);
    editor_.setConfig(&config_);
    host_.pump();
  }
  // Tests install drivers that live on their own stack. Clearing both pointers here keeps the next
  // test from calling into a finished one.
  void TearDown() override {
    platformSetMenuDriver(nullptr);
    platformSetDialogDriver(nullptr);
  }

  static void onChanged(void* context, BlockConfig* config) {
    auto* self = static_cast<BlockEditorTest*>(context);
    EXPECT_EQ(config, &self->config_);
    ++self->changes_;
  }

  // A mouse message at the centre of a cell (column may be negative: left of
  // the grid) under the plug-in lock, as the plug-in delivers it.
  void mouse(uint32_t message, WPARAM keys, int x, int y) {
    lock::ScopedLock guard(&lock_);
    // y goes into the high word and x into the low one. x must not be negative, since its upper
    // bits would spill into y; column -1 still works, with its centre at x = 13.
    canvas_.onMessage(message, keys, static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x)));
  }
  void atCell(uint32_t message, WPARAM keys, int column, int row) {
    mouse(message, keys, kOriginX + column * kCell + kCell / 2, kOriginY + row * kCell + kCell / 2);
  }
  void command(uint16_t id) {
    lock::ScopedLock guard(&lock_);
    canvas_.onMessage(WM_COMMAND, id, 0);
  }
  std::vector<std::string> picture() const {
    std::vector<std::string> out;
    for (int r = 0; r < kRows; ++r) {
      std::string line;
      for (int c = 0; c < kColumns; ++c) line += config_.mask[r][c] == 0 ? '.' : '#';
      out.push_back(line);
    }
    return out;
  }
  // Writes the mask directly, past the editor; the test calls setConfig afterwards so that the
  // editor takes the cells over. It needs at least 9 strings of 11 characters.
  void load(const std::vector<std::string>& rows) {
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) config_.mask[r][c] = rows[r][c] == '#' ? 1 : 0;
    }
  }
  // Whether any pixel inside the cell has the grid's set colour.
  bool cellShowsSet(int column, int row) {
    // Leaves out the outermost pixels, checking 1 to 12 of 0 to 13, so that a neighbour's line
    // along the shared edge is not taken for this cell.
    for (int y = 1; y < kCell - 1; ++y) {
      for (int x = 1; x < kCell - 1; ++x) {
        if (host_.pixel(kOriginX + column * kCell + x, kOriginY + row * kCell + y) == 0xFFFFFF00) return true;
      }
    }
    return false;
  }

  // Host and lock are declared before canvas and editor and so are destroyed after them; the
  // canvas is given pointers to both.
  TestHost host_{176, 144};
  lock::Mutex lock_;
  GraphicCanvas canvas_{TestHost::onRepaint, &host_};
  int changes_ = 0;
  BlockEditor editor_{onChanged, this, false};
  BlockConfig config_{};
};

const std::vector<std::string> kEmpty(kRows, std::string(kColumns, '.'));

// The medium square reaches one cell to each side: a press at (5,4) sets columns 4 to 6 in rows 3
// to 5, and the move to (6,4) adds column 7. Going back over set cells changes nothing and is not
// reported.
TEST_F(BlockEditorTest, MediumSquareStrokePaintsAndShiftClears) {
  command(EditorCommand::kMediumSquare);
  EXPECT_EQ(editor_.tool(), 1);
  atCell(WM_LBUTTONDOWN, 0x1, 5, 4);
  EXPECT_EQ(changes_, 1);
  atCell(WM_MOUSEMOVE, 0x1, 6, 4);
  EXPECT_EQ(changes_, 2);
  atCell(WM_MOUSEMOVE, 0x1, 6, 4);  // nothing new to paint
  atCell(WM_MOUSEMOVE, 0x1, 5, 4);
  EXPECT_EQ(changes_, 2);
  atCell(WM_LBUTTONUP, 0x0, 5, 4);
  atCell(WM_MOUSEMOVE, 0x0, 0, 0);  // button up: no painting
  const std::vector<std::string> painted = {
      "...........", "...........", "...........", "....####...", "....####...",
      "....####...", "...........", "...........", "...........",
  };
  EXPECT_EQ(picture(), painted);

  host_.pump();
  EXPECT_TRUE(cellShowsSet(4, 3));
  EXPECT_TRUE(cellShowsSet(7, 5));
  EXPECT_FALSE(cellShowsSet(3, 3));
  EXPECT_FALSE(cellShowsSet(8, 4));
  std::filesystem::create_directories("png");
  EXPECT_TRUE(host_.writePng(ZELMOV_BUILD_DIR "/png/block_editor_square.png"));

  // 0x4 is the Shift bit beside the left button's 0x1. The square at (5,4) clears columns 4 to 6
  // and leaves column 7 from the earlier move.
  atCell(WM_LBUTTONDOWN, 0x1 | 0x4, 5, 4);  // Shift clears
  atCell(WM_LBUTTONUP, 0x4, 5, 4);
  const std::vector<std::string> cleared = {
      "...........", "...........", "...........", ".......#...", ".......#...",
      ".......#...", "...........", "...........", "...........",
  };
  EXPECT_EQ(picture(), cleared);
  EXPECT_EQ(changes_, 3);
}

// Runs with the tool a new editor starts with. The press at x = 0 lies left of column 0, and the
// band is cut to the grid: columns 0 to 10, rows 2 to 5. The whole stroke reports once, on
// release.
TEST_F(BlockEditorTest, RubberBandFromLeftOfTheGridFillsOnRelease) {
  mouse(WM_LBUTTONDOWN, 0x1, 0, kOriginY + 2 * kCell + 3);  // column -1, row 2
  EXPECT_TRUE(editor_.dragging());
  atCell(WM_MOUSEMOVE, 0x1, 10, 5);
  EXPECT_EQ(picture(), kEmpty);  // nothing until the release
  atCell(WM_LBUTTONUP, 0x0, 10, 5);
  EXPECT_FALSE(editor_.dragging());
  EXPECT_EQ(changes_, 1);
  const std::vector<std::string> band = {
      "...........", "...........", "###########", "###########", "###########",
      "###########", "...........", "...........", "...........",
  };
  EXPECT_EQ(picture(), band);
  host_.pump();
  EXPECT_TRUE(cellShowsSet(0, 2));
  EXPECT_TRUE(cellShowsSet(10, 5));
  EXPECT_FALSE(cellShowsSet(0, 1));
  EXPECT_TRUE(host_.writePng(ZELMOV_BUILD_DIR "/png/block_editor_band.png"));

  // Ctrl+Z undoes the stroke, a second one redoes it; neither reports.
  {
    lock::ScopedLock guard(&lock_);
    canvas_.onMessage(EditorInput::kChar, EditorInput::kCtrlZ, 0);
  }
  EXPECT_EQ(picture(), kEmpty);
  command(EditorCommand::kUndo);
  EXPECT_EQ(picture(), band);
  EXPECT_EQ(changes_, 1);
}

// Binding takes the loaded cells as the undo state, so an undo with no stroke yet exchanges equal
// pictures. Clear All leaves that state alone, and the next undo therefore brings the pattern
// back.
TEST_F(BlockEditorTest, UndoBeforeTheFirstPressKeepsTheBoundCells) {
  std::vector<std::string> pattern = kEmpty;
  pattern[1] = "#.#.#.#.#.#";
  load(pattern);
  editor_.setConfig(&config_);
  command(EditorCommand::kUndo);
  EXPECT_EQ(picture(), pattern);
  command(EditorCommand::kClearAll);  // Set/Clear All do not fill the undo buffer
  EXPECT_EQ(picture(), kEmpty);
  command(EditorCommand::kUndo);
  EXPECT_EQ(picture(), pattern);
}

// The left-button bit is set, as when the button went down elsewhere and the pointer was dragged
// in. Without a press of its own, neither the band nor a square may start a stroke.
TEST_F(BlockEditorTest, MovesWithTheButtonButNoPressPaintNothing) {
  for (uint16_t tool : {EditorCommand::kRubberBand, EditorCommand::kLargeSquare}) {
    command(tool);
    atCell(WM_MOUSEMOVE, 0x1, 3, 3);
    atCell(WM_MOUSEMOVE, 0x1, 4, 4);
  }
  EXPECT_EQ(picture(), kEmpty);
  EXPECT_EQ(changes_, 0);
}

// With a zero width or height a position cannot be divided into cells. Each side is tried alone,
// and setConfig is called again so that the editor takes the new size.
TEST_F(BlockEditorTest, ZeroCellSizeIgnoresThePointer) {
  for (int which = 0; which < 2; ++which) {
    config_.cellWidth = which == 0 ? 0 : kCell;
    config_.cellHeight = which == 0 ? kCell : 0;
    editor_.setConfig(&config_);
    command(EditorCommand::kSmallSquare);
    atCell(WM_LBUTTONDOWN, 0x1, 2, 2);
    atCell(WM_MOUSEMOVE, 0x1, 3, 3);
    atCell(WM_LBUTTONUP, 0x0, 3, 3);
    EXPECT_EQ(picture(), kEmpty);
  }
  // Commands still work.
  command(EditorCommand::kSetAll);
  EXPECT_EQ(changes_, 1);
  host_.pump();
}

// The large square reaches two cells to each side, so at (0,0) its 5 x 5 cells are cut to columns
// and rows 0 to 2.
TEST_F(BlockEditorTest, LargeSquareAtTheCornerIsCut) {
  command(EditorCommand::kLargeSquare);
  atCell(WM_LBUTTONDOWN, 0x1, 0, 0);
  atCell(WM_LBUTTONUP, 0x0, 0, 0);
  std::vector<std::string> corner = kEmpty;
  corner[0] = "###........";
  corner[1] = "###........";
  corner[2] = "###........";
  EXPECT_EQ(picture(), corner);
}

// --- context menu ---

struct MenuScript {
  std::vector<MenuEntry> main, tools;
  UINT pick = 0;
  lock::Mutex* lock = nullptr;
  bool lockFree = false;
};

std::string narrow(const WCHAR* text) {
  std::string out;
  for (const WCHAR* p = text; p != nullptr && *p != 0; ++p) out.push_back(static_cast<char>(*p));
  return out;
}

std::vector<MenuEntry> entries(HMENU menu) {
  std::vector<MenuEntry> out;
  PlatformMenuItem item{};
  for (int i = 0; platformGetMenuItem(menu, i, &item); ++i) out.push_back({narrow(item.text), item.flags, item.id});
  return out;
}

// Plays the open menu: copies its entries, probes the lock while the right-button message is still
// being handled, then returns the scripted command id.
UINT pickFromMenu(void* context, HMENU menu, UINT, int, int) {
  auto* s = static_cast<MenuScript*>(context);
  s->main = entries(menu);
  for (const MenuEntry& e : s->main) {
    if ((e.flags & MF_POPUP) != 0) s->tools = entries(reinterpret_cast<HMENU>(e.id));
  }
  if (s->lock != nullptr) s->lockFree = otherThreadGetsLock(s->lock);
  return s->pick;
}

std::vector<std::string> texts(const std::vector<MenuEntry>& menu) {
  std::vector<std::string> out;
  for (const MenuEntry& e : menu) out.push_back((e.flags & MF_SEPARATOR) != 0 ? "-" : e.text);
  return out;
}

// Flag value 2 adds Settings at the end, and 3 also puts Save and Exit Editor with a separator at
// the top. The check mark follows the current tool, Rubber Band at the start.
TEST_F(BlockEditorTest, ContextMenuFollowsTheMenuFlags) {
  MenuScript script;
  const PlatformMenuDriver driver{&script, pickFromMenu};
  platformSetMenuDriver(&driver);

  editor_.setMenuFlags(0);
  atCell(WM_RBUTTONDOWN, 0x2, 1, 1);
  EXPECT_EQ(texts(script.main), (std::vector<std::string>{"Undo", "-", "Set All", "Clear All", "-", "Tool"}));
  EXPECT_EQ(texts(script.tools),
            (std::vector<std::string>{"Rubber Band", "Small Square", "Medium Square", "Large Square"}));
  EXPECT_NE(script.tools[0].flags & MF_CHECKED, 0u);
  EXPECT_EQ(script.tools[2].flags & MF_CHECKED, 0u);

  command(EditorCommand::kMediumSquare);
  editor_.setMenuFlags(2);
  atCell(WM_RBUTTONDOWN, 0x2, 1, 1);
  EXPECT_EQ(texts(script.main).back(), "Settings");
  EXPECT_EQ(script.main.back().id, EditorCommand::kSettings);
  EXPECT_NE(script.tools[2].flags & MF_CHECKED, 0u);
  EXPECT_EQ(script.tools[0].flags & MF_CHECKED, 0u);

  editor_.setMenuFlags(3);
  atCell(WM_RBUTTONDOWN, 0x2, 1, 1);
  EXPECT_EQ(texts(script.main)[0], "Save and Exit Editor");
  EXPECT_EQ(texts(script.main)[1], "-");
}

TEST_F(BlockEditorTest, MenuCommandComesBackThroughTheHostWithTheLockFreeMeanwhile) {
  MenuScript script;
  script.pick = EditorCommand::kSetAll;
  script.lock = &lock_;
  const PlatformMenuDriver driver{&script, pickFromMenu};
  platformSetMenuDriver(&driver);
  atCell(WM_RBUTTONDOWN, 0x2, 1, 1);
  EXPECT_TRUE(script.lockFree);
  EXPECT_EQ(changes_, 0);  // the command is posted, not run yet
  // Delivers the posted command through the handler set in SetUp; the cells change here.
  host_.pump();
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(picture(), std::vector<std::string>(kRows, std::string(kColumns, '#')));
  // Released and taken again in balance: free once the guards are gone.
  EXPECT_TRUE(otherThreadGetsLock(&lock_));
}

// The command takes the editor off plane 1 of the canvas, so a later press no longer reaches it
// and paints nothing.
TEST_F(BlockEditorTest, SaveAndExitLeavesTheSurface) {
  command(EditorCommand::kSaveAndExit);
  EXPECT_EQ(canvas_.plane(1), nullptr);
  EXPECT_EQ(editor_.hoverColumn(), -10);
  atCell(WM_LBUTTONDOWN, 0x1, 1, 1);
  EXPECT_EQ(picture(), kEmpty);
}

// --- settings dialog ---

struct DialogScript {
  lock::Mutex* lock;
  bool lockFree = false;
  bool sensitivityEnabled = false;
  INT_PTR answer = IDOK;
};

// Types the same values whatever the answer is, so the Cancel run has edits to throw away too.
INT_PTR answerSettings(void* context, HWND dialog, UINT) {
  auto* s = static_cast<DialogScript*>(context);
  s->sensitivityEnabled = IsWindowEnabled(GetDlgItem(dialog, SettingsDialog::kSensitivity)) != FALSE;
  SetDlgItemTextW(dialog, SettingsDialog::kSensitivity, u"90");
  SetDlgItemTextW(dialog, SettingsDialog::kMinSize, u"3");
  s->lockFree = otherThreadGetsLock(s->lock);
  return s->answer;
}

TEST_F(BlockEditorTest, SettingsDialogAppliesAndReportsWithTheLockFreeMeanwhile) {
  DialogScript script{&lock_};
  const PlatformDialogDriver driver{&script, answerSettings};
  platformSetDialogDriver(&driver);
  // With 6 the sensitivity field is enabled, with 0 further down it is not. The command opens the
  // dialog in both cases, although the menu for 0 has no Settings entry.
  editor_.setMenuFlags(6);
  command(EditorCommand::kSettings);
  EXPECT_TRUE(script.lockFree);
  EXPECT_TRUE(script.sensitivityEnabled);
  EXPECT_EQ(config_.threshold, 69);
  EXPECT_EQ(config_.minObjectSize, 3);
  EXPECT_EQ(editor_.minObjectSize(), 3u);
  EXPECT_EQ(changes_, 1);
  EXPECT_TRUE(otherThreadGetsLock(&lock_));

  script.answer = IDCANCEL;
  editor_.setMenuFlags(0);
  command(EditorCommand::kSettings);
  EXPECT_FALSE(script.sensitivityEnabled);
  EXPECT_EQ(config_.threshold, 69);
  // The count is what tells Cancel here, since storing the typed 90 again would also give 69.
  EXPECT_EQ(changes_, 1);
}

}  // namespace
