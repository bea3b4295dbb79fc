// The editor settings dialog: template 107, sensitivity and threshold
// conversion, data exchange and the OK step.
#include "plugin/ui/block_editor_settings.h"

#include <cmath>

#include "plugin/ui/text_fit_checker.h"
#include "plugin/ui/translations.h"

namespace ZelmovPlus {

namespace {

// Source place the text-fit checker names in its warnings.
constexpr char kSourceName[] = "..\\common\\blockeditor\\BlockEditorSettings";
constexpr char kContext[] = "BlockEditorSettings";

constexpr DWORD kDefPushButton = 0x50010001;
constexpr DWORD kPushButton = 0x50010000;
constexpr DWORD kStaticLeft = 0x50020000;
constexpr DWORD kEditAutoScroll = 0x50810080;

const PlatformDialogItem kItems[] = {
    {IDOK, "button", kDefPushButton, 56, 52, 42, 14, u"OK"},
    {IDCANCEL, "button", kPushButton, 105, 52, 42, 14, u"Cancel"},
    {SettingsDialog::kSensitivityLabel, "static", kStaticLeft, 15, 18, 80, 8, u"Sensitivity (0-255)"},
    {SettingsDialog::kMinSizeLabel, "static", kStaticLeft, 15, 36, 69, 8, u"Alarm Area size [cells]"},
    {SettingsDialog::kSensitivity, "edit", kEditAutoScroll, 99, 15, 40, 14, u""},
    {SettingsDialog::kMinSize, "edit", kEditAutoScroll, 99, 33, 40, 14, u""},
};

const PlatformDialogTemplate kTemplate{SettingsDialog::kTemplateId,
                                       0x80C800C0,
                                       0,
                                       0,
                                       154,
                                       73,
                                       u"Block Editor Settings",
                                       u"MS Sans Serif",
                                       8,
                                       kItems,
                                       static_cast<int>(sizeof(kItems) / sizeof(kItems[0]))};

// Curve constants: threshold = a x^2 + b x + c with x = 101 - sensitivity.
constexpr double kA = 0.4945;
constexpr double kHalfBOverA = 0.5055611729019212;           // 0.5 / (2a)
constexpr double kHalfBOverASquared = 0.25559209954596623;   // (0.5 / (2a))^2
constexpr int32_t kThresholdOfFullSensitivity = 5;
constexpr int32_t kThresholdOfNoSensitivity = 5099;
constexpr int kMaxSensitivity = 100;

}  // namespace

const PlatformDialogTemplate& blockEditorSettingsTemplate() { return kTemplate; }

int32_t sensitivityToThreshold(uint16_t sensitivity) {
  const double x = 101.0 - sensitivity;
  return static_cast<int32_t>(std::trunc(kA * x * x + (0.5 * x + 4.0) + 0.5));
}

uint16_t thresholdToSensitivity(int32_t threshold) {
  // Outside the curve's range the square root's argument turns negative (or
  // the result leaves 0..100): show the nearest end instead.
  if (threshold <= kThresholdOfFullSensitivity) return kMaxSensitivity;
  if (threshold >= kThresholdOfNoSensitivity) return 0;
  const double root = std::sqrt((threshold - 4) / kA + kHalfBOverASquared) - kHalfBOverA + 0.5;
  const double s = 101.0 - std::trunc(root);
  return static_cast<uint16_t>(s < 0 ? 0 : (s > kMaxSensitivity ? kMaxSensitivity : s));
}

BlockEditorSettings::BlockEditorSettings(EditorChangedCallback callback, void* context, CWnd* parent)
    : CDialog(SettingsDialog::kTemplateId, parent), context_(context), callback_(callback) {
  (void)AfxGetStaticModuleState()->addDialog(&kTemplate);
}

BlockEditorSettings::BlockEditorSettings(CWnd* parent) : BlockEditorSettings(nullptr, nullptr, parent) {}

BlockEditorSettings::~BlockEditorSettings() = default;

void BlockEditorSettings::setConfig(BlockConfig* config) {
  config_ = config;
  if (config == nullptr) return;
  sensitivityText_.Format(u"%d", static_cast<int>(thresholdToSensitivity(config->threshold)));
  minSizeText_.Format(u"%d", static_cast<int>(config->minObjectSize));
}

void BlockEditorSettings::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDOK, okButton_);
  DDX_Control(dx, IDCANCEL, cancelButton_);
  DDX_Text(dx, SettingsDialog::kSensitivityLabel, sensitivityLabel_);
  DDX_Text(dx, SettingsDialog::kMinSizeLabel, minSizeLabel_);
  DDX_Text(dx, SettingsDialog::kSensitivity, sensitivityText_);
  DDX_Text(dx, SettingsDialog::kMinSize, minSizeText_);
}

BOOL BlockEditorSettings::OnInitDialog() {
  TextFitChecker& fit = TextFitChecker::instance();
  // The results are not used: a text that overflows is still shown.
  (void)fit.check(m_hWnd, tr(kContext, u"Editor Settings"), u"tr(L\"Editor Settings\")", kSourceName, 143);
  sensitivityLabel_ = tr(kContext, u"Sensitivity");
  minSizeLabel_ = tr(kContext, u"Min. object size");
  CDialog::OnInitDialog();
  EnableWindow(::GetDlgItem(m_hWnd, SettingsDialog::kSensitivity), sensitivityEditable_ ? TRUE : FALSE);
  (void)fit.check(okButton_.m_hWnd, tr(kContext, u"OK"), u"tr(L\"OK\")", kSourceName, 148);
  (void)fit.check(cancelButton_.m_hWnd, tr(kContext, u"Cancel"), u"tr(L\"Cancel\")", kSourceName, 149);
  return TRUE;
}

void BlockEditorSettings::apply() {
  UpdateData(TRUE);
  if (config_ == nullptr) return;
  // The configuration and the editor belong to the plug-in, which other host
  // threads may be using while the dialog runs.
  lock::ScopedLock guard(pluginLock_);
  // A number beyond the int range saturates and so clamps like any other
  // value outside 0..100.
  int s = 0;
  (void)platformParseInt(sensitivityText_, &s);
  s = s < 0 ? 0 : (s > kMaxSensitivity ? kMaxSensitivity : s);
  config_->threshold = sensitivityToThreshold(static_cast<uint16_t>(s));

  int m = 0;
  const bool tooLong = platformParseInt(minSizeText_, &m) < 0;
  const int64_t cells = static_cast<int64_t>(config_->columns) * config_->rows;
  if (tooLong || m < 0 || m > cells) {
    m = config_->minObjectSize;
  } else {
    config_->minObjectSize = m;
    if (editor_ != nullptr) editor_->setMinObjectSize(static_cast<uint16_t>(m));
  }
  minSizeText_.Format(u"%d", m);
  UpdateData(FALSE);
  if (callback_ != nullptr) callback_(context_, config_);
}

void BlockEditorSettings::OnOK() {
  apply();
  CDialog::OnOK();
}

}  // namespace ZelmovPlus
