// Editor settings dialog: the sensitivity curve and its ends, what OK stores
// for typed values (clamps and refusals), Cancel, the texts set into the
// controls and the editable flag. A dialog driver plays the user.
#include "plugin/ui/block_editor_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "plugin/block_config.h"
#include "plugin/ui/translations.h"

namespace {

using namespace ZelmovPlus;

// Each pair is checked in both directions, so 50 must give 1316 and 1316 must give 50. The loop
// then covers 0 to 100: no two sensitivities may share a threshold, or a stored value would come
// back as a different number.
TEST(SensitivityCurve, KnownPointsAndRoundTrip) {
  const struct {
    uint16_t s;
    int32_t t;
  } points[] = {{0, 5099}, {1, 4999}, {10, 4144}, {50, 1316}, {90, 69}, {99, 7}, {100, 5}};
  for (const auto& p : points) {
    EXPECT_EQ(sensitivityToThreshold(p.s), p.t) << p.s;
    EXPECT_EQ(thresholdToSensitivity(p.t), p.s) << p.t;
  }
  for (uint16_t s = 0; s <= 100; ++s) EXPECT_EQ(thresholdToSensitivity(sensitivityToThreshold(s)), s);
  // A threshold between two curve points still gets a number: 100 shows as 88, although 88 itself
  // maps to 94.
  EXPECT_EQ(thresholdToSensitivity(100), 88);
}

// The curve runs from 5099 at sensitivity 0 down to 5 at 100, so 4 shows as 100 and 5100 as 0. The
// int32_t limits must land on the same ends.
TEST(SensitivityCurve, ThresholdsOutsideTheCurveShowItsEnds) {
  const struct {
    int32_t t;
    uint16_t s;
  } cases[] = {{4, 100}, {0, 100}, {-5, 100}, {INT32_MIN, 100}, {5100, 0}, {6000, 0}, {INT32_MAX, 0}};
  for (const auto& c : cases) EXPECT_EQ(thresholdToSensitivity(c.t), c.s) << c.t;
}

// What the driver does and sees.
struct DialogScript {
  const char16_t* sensitivity = nullptr;  // null: leave as shown
  const char16_t* minSize = nullptr;
  INT_PTR answer = IDOK;
  std::u16string shownSensitivity, shownMinSize, caption, sensitivityLabel, okText;
  std::u16string minSizeAfterApply;
  bool sensitivityEnabled = false;
  // Counts the driver's calls. It must be 0 before a dialog runs, or the driver skips both reading
  // and typing.
  int rounds = 0;
};

std::u16string itemText(HWND dialog, int id) {
  WCHAR buffer[128];
  GetDlgItemTextW(dialog, id, buffer, 128);
  return buffer;
}

// Reads the controls before typing, so the shown fields hold what the dialog itself put there. The
// returned button id is what the tests expect back from DoModal.
INT_PTR driveDialog(void* context, HWND dialog, UINT id) {
  auto* s = static_cast<DialogScript*>(context);
  EXPECT_EQ(id, SettingsDialog::kTemplateId);
  if (s->rounds++ == 0) {
    s->shownSensitivity = itemText(dialog, SettingsDialog::kSensitivity);
    s->shownMinSize = itemText(dialog, SettingsDialog::kMinSize);
    WCHAR caption[64];
    GetWindowTextW(dialog, caption, 64);
    s->caption = caption;
    s->sensitivityLabel = itemText(dialog, SettingsDialog::kSensitivityLabel);
    s->okText = itemText(dialog, IDOK);
    s->sensitivityEnabled = IsWindowEnabled(GetDlgItem(dialog, SettingsDialog::kSensitivity)) != FALSE;
    if (s->sensitivity != nullptr) SetDlgItemTextW(dialog, SettingsDialog::kSensitivity, s->sensitivity);
    if (s->minSize != nullptr) SetDlgItemTextW(dialog, SettingsDialog::kMinSize, s->minSize);
  }
  return s->answer;
}

class SettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    defaultBlockConfig(&config_, 0x7A510008);
    config_.threshold = 100;
    config_.minObjectSize = 4;
    // Columns times rows, 45 x 35 = 1575, is the largest minimum size the dialog accepts.
    config_.columns = 45;
    config_.rows = 35;
    driver_ = PlatformDialogDriver{&script_, driveDialog};
    platformSetDialogDriver(&driver_);
  }
  // The driver holds a pointer into this fixture, so it is taken out before the fixture is
  // destroyed.
  void TearDown() override { platformSetDialogDriver(nullptr); }

  static void onChanged(void* context, BlockConfig* config) {
    auto* self = static_cast<SettingsDialogTest*>(context);
    ++self->changes_;
    EXPECT_EQ(config, &self->config_);
  }

  INT_PTR run(bool editable = true) {
    // Makes the module's resources current until run returns; without it the dialog template is
    // not found and DoModal gives -1, as the last test shows.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    BlockEditorSettings dialog(onChanged, this, nullptr);
    dialog.setConfig(&config_);
    dialog.setEditor(nullptr);
    dialog.setSensitivityEditable(editable);
    const INT_PTR result = dialog.DoModal();
    // Taken after DoModal, so it tells what text the dialog kept once it had accepted or refused
    // the typed size.
    minSizeText_ = dialog.minSizeText().GetString();
    return result;
  }

  BlockConfig config_{};
  DialogScript script_;
  PlatformDialogDriver driver_{};
  int changes_ = 0;
  std::u16string minSizeText_;
};

TEST_F(SettingsDialogTest, ShowsTheConfigurationAndTranslatedTexts) {
  script_.answer = IDCANCEL;
  EXPECT_EQ(run(), IDCANCEL);
  EXPECT_EQ(script_.shownSensitivity, u"88");
  EXPECT_EQ(script_.shownMinSize, u"4");
  EXPECT_EQ(script_.caption, u"Editor Settings");
  EXPECT_EQ(script_.sensitivityLabel, u"Sensitivity");
  EXPECT_EQ(script_.okText, u"OK");
  EXPECT_TRUE(script_.sensitivityEnabled);
  // Cancel changes nothing and reports nothing.
  EXPECT_EQ(config_.threshold, 100);
  EXPECT_EQ(changes_, 0);
}

TEST_F(SettingsDialogTest, EditableFlagDecidesTheSensitivityField) {
  script_.answer = IDCANCEL;
  (void)run(false);
  EXPECT_FALSE(script_.sensitivityEnabled);
}

TEST_F(SettingsDialogTest, OkStoresWhatWasTyped) {
  script_.sensitivity = u"50";
  script_.minSize = u"9";
  EXPECT_EQ(run(), IDOK);
  EXPECT_EQ(config_.threshold, 1316);
  EXPECT_EQ(config_.minObjectSize, 9);
  EXPECT_EQ(changes_, 1);
}

// OK stores from the shown number, not from the old threshold: 100 is shown as 88 and comes back
// as 94. That is one reported change even though the user typed nothing.
TEST_F(SettingsDialogTest, OkWithoutEditsPutsTheThresholdOnTheCurve) {
  EXPECT_EQ(run(), IDOK);
  EXPECT_EQ(config_.threshold, 94);
  EXPECT_EQ(config_.minObjectSize, 4);
  EXPECT_EQ(changes_, 1);
}

TEST_F(SettingsDialogTest, ThresholdOutsideTheCurveStoresWhatWasShown) {
  const struct {
    int32_t threshold;
    const char16_t* shown;
    int32_t stored;
  } cases[] = {{6000, u"0", 5099}, {4, u"100", 5}, {-20, u"100", 5}};
  for (const auto& c : cases) {
    config_.threshold = c.threshold;
    script_ = DialogScript{};
    EXPECT_EQ(run(), IDOK);
    EXPECT_EQ(script_.shownSensitivity, c.shown);
    EXPECT_EQ(config_.threshold, c.stored);
  }
}

// The two fields treat bad input differently: sensitivity is pulled into 0 to 100, while a size
// outside 0 to 1575 leaves the old value and puts its text back.
TEST_F(SettingsDialogTest, TypedValuesAreClampedOrRefused) {
  const struct {
    const char16_t* sensitivity;
    const char16_t* minSize;
    int32_t threshold;
    int32_t minObjectSize;
    const char16_t* minSizeShown;
  } cases[] = {
      {u"150", u"-3", 5, 4, u"4"},              // clamped to 100; negative size refused
      {u"-7", u"2000", 5099, 4, u"4"},          // clamped to 0; more than 45 x 35 cells refused
      {u"abc", u"0", 5099, 0, u"0"},            // not a number counts as 0
      {u"99", u"1", 7, 1, u"1"},
      {u"100", u"1575", 5, 1575, u"1575"},      // every cell of the grid
      {u"99999999999", u"99999999999", 5, 4, u"4"},  // too long for an int: clamped, refused
      {u"10", u"-99999999999", 4144, 4, u"4"},
  };
  for (const auto& c : cases) {
    // Back to 4 for each case, since an accepted size such as 1575 would otherwise be the old
    // value that the next refusal keeps.
    config_.minObjectSize = 4;
    script_ = DialogScript{};
    script_.sensitivity = c.sensitivity;
    script_.minSize = c.minSize;
    changes_ = 0;
    EXPECT_EQ(run(), IDOK);
    EXPECT_EQ(config_.threshold, c.threshold) << std::string(c.minSize, c.minSize + 2);
    EXPECT_EQ(config_.minObjectSize, c.minObjectSize);
    EXPECT_EQ(minSizeText_, c.minSizeShown);
    EXPECT_EQ(changes_, 1);  // reported also when the size was refused
  }
}

// Leaves out the module state that run sets. DoModal must fail with -1 before the driver is
// called, hence zero rounds.
TEST_F(SettingsDialogTest, WithoutTheModuleStateTheTemplateIsNotFound) {
  BlockEditorSettings dialog(onChanged, this, nullptr);
  dialog.setConfig(&config_);
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_EQ(script_.rounds, 0);
}

}  // namespace
