// The MFC subset the plug-in is written against: CString over UTF-16, the
// application object and module states, modal dialogs built from dialog
// templates with data exchange, and the installable dialog driver.
//
// A module keeps its dialog templates in its own static module state
// (AfxGetStaticModuleState is inline, so every module has its own copy);
// CDialog::DoModal looks the template up in the thread's current module
// state, which AFX_MANAGE_STATE switches for a scope. A modal dialog here has
// no user: DoModal asks the installed dialog driver, which may read and set
// control texts by id and answers IDOK or IDCANCEL; with no driver it answers
// IDCANCEL.
//
// Nothing throws; DDX failures are recorded in the CDataExchange.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <string>

#include "platform/export.h"
#include "platform/mfc_window.h"
#include "platform/win_types.h"
#include "platform/win_window.h"

using INT_PTR = intptr_t;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// --- text ---

// A UTF-16 string with the MFC operations the plug-in uses.
class ZPLATFORM_API CString {
 public:
  CString() = default;
  CString(const WCHAR* text) { *this = text; }  // NOLINT: converting, as MFC's
  CString& operator=(const WCHAR* text) {
    text_ = text == nullptr ? u"" : text;
    return *this;
  }
  [[nodiscard]] int GetLength() const { return static_cast<int>(text_.size()); }
  [[nodiscard]] bool IsEmpty() const { return text_.empty(); }
  [[nodiscard]] const WCHAR* GetString() const { return text_.c_str(); }
  operator const WCHAR*() const { return text_.c_str(); }  // NOLINT: as MFC's
  void Empty() { text_.clear(); }
  // printf-style with the directives %d, %u, %x, %s (a WCHAR text) and %%;
  // anything else is copied as written. The format is the caller's own text.
  void Format(const WCHAR* format, ...);
  bool operator==(const WCHAR* other) const { return text_ == (other == nullptr ? u"" : other); }

 private:
  std::u16string text_;
};

extern "C" {
// The decimal value of a text as the C runtime's _wtoi reads it: leading
// blanks, a sign, digits; a text without digits gives 0; a value beyond the
// int range saturates to INT_MAX or INT_MIN.
ZPLATFORM_API int _wtoi(const WCHAR* text);
// The same reading, telling apart what _wtoi folds: returns 0 for a number
// (value in *out), 1 for a text without digits (*out = 0) and -1 for digits
// beyond the int range (*out saturated).
ZPLATFORM_API int platformParseInt(const WCHAR* text, int* out);
}

// --- dialog templates and module states ---

struct PlatformDialogItem {
  int id;
  const char* className;  // "button", "static", "edit"
  DWORD style;
  short x, y, w, h;  // dialog units
  const WCHAR* text;
};

struct PlatformDialogTemplate {
  UINT id;
  DWORD style;
  short x, y, w, h;  // dialog units
  const WCHAR* caption;
  const WCHAR* fontFace;
  WORD pointSize;
  const PlatformDialogItem* items;
  int itemCount;
};

// What a module's resources are here: its dialog templates.
struct AFX_MODULE_STATE {
  static constexpr int kMaxDialogs = 8;
  const PlatformDialogTemplate* dialogs[kMaxDialogs] = {};
  int dialogCount = 0;
  class CWinApp* currentApp = nullptr;

  // Adds a template once; false when the table is full.
  bool addDialog(const PlatformDialogTemplate* dialog) {
    for (int i = 0; i < dialogCount; ++i) {
      if (dialogs[i] == dialog) return true;
    }
    if (dialogCount >= kMaxDialogs) return false;
    dialogs[dialogCount++] = dialog;
    return true;
  }
  [[nodiscard]] const PlatformDialogTemplate* findDialog(UINT id) const {
    for (int i = 0; i < dialogCount; ++i) {
      if (dialogs[i]->id == id) return dialogs[i];
    }
    return nullptr;
  }
};

// The calling module's own state. Inline on purpose: each module (shared
// library or program) gets a copy of its own, as each links its own.
inline AFX_MODULE_STATE* AfxGetStaticModuleState() {
  static AFX_MODULE_STATE state;
  return &state;
}

extern "C" {
// The thread's current module state: the one last made current by
// AFX_MANAGE_STATE on this thread, else the process's default state (which
// holds no templates).
ZPLATFORM_API AFX_MODULE_STATE* AfxGetModuleState();
// Makes `state` current for the thread and returns the previous current one
// (null: the default).
ZPLATFORM_API AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state);
}

// Keeps a module state current for a scope.
class AFX_MAINTAIN_STATE2 {
 public:
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : previous_(AfxSetModuleState(state)) {}
  ~AFX_MAINTAIN_STATE2() { AfxSetModuleState(previous_); }
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

 private:
  AFX_MODULE_STATE* previous_;
};
#define AFX_MANAGE_STATE(state) AFX_MAINTAIN_STATE2 afxManagedState_(state)

// --- application object ---

// The application object of a module. Construction (at module load) makes it
// the current module state's application; AfxInitModuleApp, the stand-in for
// MFC's DLL initialisation, then calls InitInstance once.
class ZPLATFORM_API CWinApp {
 public:
  explicit CWinApp(const WCHAR* appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }

  const WCHAR* m_pszAppName;
  bool m_initialised = false;
};

extern "C" {
// The current module state's application object, or null.
ZPLATFORM_API CWinApp* AfxGetApp();
// Calls InitInstance of the state's application once; FALSE when it has none
// or InitInstance failed.
ZPLATFORM_API BOOL AfxInitModuleApp(AFX_MODULE_STATE* state);
}

// --- dialogs ---

class CDialog;

// Data exchange between a dialog's controls and its members.
class ZPLATFORM_API CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  // Marks the exchange failed (MFC throws here; we record it).
  void Fail() { m_bFailed = TRUE; }

  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
  BOOL m_bFailed = FALSE;
};

// Control text <-> string. A missing control fails the exchange.
ZPLATFORM_API void DDX_Text(CDataExchange* dx, int id, CString& value);
// Control text <-> int. Saving refuses (fails the exchange, value kept) a
// text that is not a decimal number or does not fit an int.
ZPLATFORM_API void DDX_Text(CDataExchange* dx, int id, int& value);
// Binds `control` to the dialog's control with the id (once). A missing
// control fails the exchange.
ZPLATFORM_API void DDX_Control(CDataExchange* dx, int id, CWnd& control);

class ZPLATFORM_API CButton : public CWnd {
 public:
  CButton() = default;
};

// Answers a modal dialog. `answer` gets the dialog window after
// OnInitDialog and the template id; it may read and set control texts
// (GetDlgItemTextW, SetDlgItemTextW) and returns IDOK or IDCANCEL (anything
// else counts as IDCANCEL). It is asked again while an IDOK did not end the
// dialog, at most kPlatformDialogRounds times.
struct PlatformDialogDriver {
  void* context;
  INT_PTR (*answer)(void* context, HWND dialog, UINT templateId);
};
inline constexpr int kPlatformDialogRounds = 8;

extern "C" {
// Installs a dialog driver (copied); null removes it.
ZPLATFORM_API void platformSetDialogDriver(const PlatformDialogDriver* driver);
}

class ZPLATFORM_API CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override;

  // Builds the dialog from the template of the current module state, runs
  // OnInitDialog, lets the driver answer and destroys the windows again.
  // Returns the EndDialog result, IDCANCEL without a driver, or -1 when the
  // template is not found or the windows cannot be made.
  virtual INT_PTR DoModal();
  // Transfers the members into the controls; TRUE.
  virtual BOOL OnInitDialog();
  // UpdateData(TRUE) and, when it succeeded, EndDialog(IDOK).
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* dx);

  // Runs DoDataExchange; FALSE when an exchange failed (or no window).
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  void EndDialog(int result);
  // The window object of the control with the id; null when there is none.
  [[nodiscard]] CWnd* GetDlgItem(int id) const;

  [[nodiscard]] UINT templateId() const { return m_nIDTemplate; }
  [[nodiscard]] CWnd* parentWindow() const { return m_pParentWnd; }

 protected:
  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;
  bool m_ended = false;
  INT_PTR m_result = IDCANCEL;
};
