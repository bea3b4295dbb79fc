// BlockEditorSettings: the block editor's modal settings dialog (template
// 107). It shows the sensitivity derived from the configuration's threshold
// and the minimum object size; OK writes both back, hands the new minimum to
// the editor's grid and reports the change through the editor's changed
// callback. Its texts are translated and fitted with the text-fit checker.
//
// Runs modally on the host thread while the editor has released the plug-in
// lock, so that other host threads may use the plug-in meanwhile; OK takes
// the lock again for its writes to the configuration and the editor.
#pragma once
#include <cstdint>

#include "foundation/lock.h"
#include "platform/mfc.h"
#include "plugin/block_config_record.h"
#include "plugin/ui/block_editor.h"

namespace ZelmovPlus {

// Dialog template and control ids.
namespace SettingsDialog {
inline constexpr UINT kTemplateId = 107;
inline constexpr int kSensitivityLabel = 1101;
inline constexpr int kMinSizeLabel = 1102;
inline constexpr int kSensitivity = 1103;
inline constexpr int kMinSize = 1104;
}  // namespace SettingsDialog

// The dialog template of this module (registered in its module state when a
// dialog is made).
[[nodiscard]] const PlatformDialogTemplate& blockEditorSettingsTemplate();

// 0..100 to the threshold: x := 101 - s; trunc(0.4945 x^2 + 0.5 x + 4.5).
[[nodiscard]] int32_t sensitivityToThreshold(uint16_t sensitivity);
// The inverse on 5..5099. Thresholds outside it have no sensitivity on the
// curve: t <= 5 gives 100 and t >= 5099 gives 0, so what is shown is always
// 0..100 and OK stores what was shown.
[[nodiscard]] uint16_t thresholdToSensitivity(int32_t threshold);

class BlockEditorSettings : public CDialog {
 public:
  BlockEditorSettings(EditorChangedCallback callback, void* context, CWnd* parent);
  explicit BlockEditorSettings(CWnd* parent);
  ~BlockEditorSettings() override;

  // Borrowed; a non-null record fills the two texts.
  void setConfig(BlockConfig* config);
  void setEditor(BlockEditor* editor) { editor_ = editor; }
  // Whether control 1103 is enabled while the dialog runs.
  void setSensitivityEditable(bool editable) { sensitivityEditable_ = editable; }
  // The plug-in lock that guards the configuration (borrowed; null: none).
  void setPluginLock(lock::MutexI* pluginLock) { pluginLock_ = pluginLock; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

  [[nodiscard]] const CString& sensitivityText() const { return sensitivityText_; }
  [[nodiscard]] const CString& minSizeText() const { return minSizeText_; }
  [[nodiscard]] bool sensitivityEditable() const { return sensitivityEditable_; }

 private:
  // OK's apply step (see OnOK).
  void apply();

  CButton okButton_;
  CButton cancelButton_;
  CString sensitivityLabel_;
  CString minSizeLabel_;
  CString sensitivityText_;
  CString minSizeText_;
  void* context_ = nullptr;
  EditorChangedCallback callback_ = nullptr;
  BlockEditor* editor_ = nullptr;
  bool sensitivityEditable_ = true;
  BlockConfig* config_ = nullptr;
  lock::MutexI* pluginLock_ = nullptr;
};

}  // namespace ZelmovPlus
