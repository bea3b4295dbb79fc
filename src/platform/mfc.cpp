// CString, module states, the application object and modal dialogs with data
// exchange, answered by the installed dialog driver.
#include "platform/mfc.h"

#include <climits>
#include <mutex>
#include <vector>

namespace {

// Shared by each thread that has not set a state of its own, so an app registered here is visible
// to all of them.
AFX_MODULE_STATE gDefaultState;
thread_local AFX_MODULE_STATE* tCurrentState = nullptr;

struct DriverSlot {
  std::mutex mutex;
  bool installed = false;
  PlatformDialogDriver driver{};
};

// The slot is built on first call, so a driver can be installed even while other static objects
// are still being constructed.
DriverSlot& driverSlot() {
  static DriverSlot slot;
  return slot;
}

void appendDecimal(std::u16string& out, long long value) {
  char digits[24];
  int n = 0;
  // Negating in unsigned arithmetic keeps the lowest value defined, whose magnitude has no signed
  // counterpart. Digits come out lowest first and are then pushed in reverse.
  unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) out.push_back(u'-');
  while (n > 0) out.push_back(static_cast<char16_t>(digits[--n]));
}

void appendHex(std::u16string& out, unsigned value) {
  char digits[8];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n > 0) out.push_back(static_cast<char16_t>(digits[--n]));
}

// Dialog base units of the font: average width of the Latin letters and the
// character height, as Windows derives them.
void baseUnits(HFONT font, LONG* x, LONG* y) {
  *x = 6;
  *y = 13;
  HDC dc = GetDC(nullptr);
  if (dc == nullptr) return;
  SelectObject(dc, font);
  static const WCHAR kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size{0, 0};
  // The 52 letters divided by 26 give twice the average width, which is then halved with rounding:
  // an extent of 338 gives 13, then (13 + 1) / 2 = 7. On failure the 6 by 13 defaults stand.
  if (GetTextExtentPoint32W(dc, kLetters, 52, &size) && size.cy > 0) {
    *x = (size.cx / 26 + 1) / 2;
    *y = size.cy;
  }
  ReleaseDC(nullptr, dc);
}

// Multiplies in 64 bits so the product cannot overflow, then rounds to nearest: 8 points at 96/72
// are (768 + 36) / 72 = 11 pixels.
LONG mulDiv(LONG value, LONG numerator, LONG denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  return static_cast<LONG>((product + denominator / 2) / denominator);
}

}  // namespace

void CString::Format(const WCHAR* format, ...) {
  // Built apart from text_, so an argument may point into this string's own text and stay readable
  // until the end.
  std::u16string out;
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    for (const WCHAR* p = format; *p != 0; ++p) {
      // A '%' at the very end is copied as it is; taking a directive there would step past the
      // terminator.
      if (*p != u'%' || p[1] == 0) {
        out.push_back(*p);
        continue;
      }
      const WCHAR directive = *++p;
      switch (directive) {
        case u'd':
          appendDecimal(out, va_arg(args, int));
          break;
        case u'u':
          appendDecimal(out, va_arg(args, unsigned));
          break;
        case u'x':
          appendHex(out, va_arg(args, unsigned));
          break;
        case u's': {
          const auto* text = va_arg(args, const WCHAR*);
          out += text == nullptr ? u"(null)" : text;
          break;
        }
        case u'%':
          out.push_back(u'%');
          break;
        // An unknown directive is copied literally and consumes no argument.
        default:
          out.push_back(u'%');
          out.push_back(directive);
          break;
      }
    }
    va_end(args);
  }
  text_ = std::move(out);
}

// Returns 0 for a number, 1 when no digit is found (value 0) and -1 on overflow (value clamped to
// the int range). Parsing stops at the first non-digit, so "12abc" gives 12 and 0.
int platformParseInt(const WCHAR* text, int* out) {
  int dummy = 0;
  int* value = out == nullptr ? &dummy : out;
  *value = 0;
  if (text == nullptr) return 1;
  const WCHAR* p = text;
  while (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r' || *p == u'\v' || *p == u'\f') ++p;
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  if (*p < u'0' || *p > u'9') return 1;
  // Accumulated as a magnitude bounded by INT_MAX + 1, so nothing wraps.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long magnitude = 0;
  bool overflow = false;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    // Once past the limit the remaining digits are only skipped, which keeps the magnitude from
    // growing without bound.
    if (!overflow) {
      magnitude = magnitude * 10 + (*p - u'0');
      if (magnitude > limit) overflow = true;
    }
  }
  if (overflow) {
    *value = negative ? INT_MIN : INT_MAX;
    return -1;
  }
  *value = static_cast<int>(negative ? -magnitude : magnitude);
  return 0;
}

int _wtoi(const WCHAR* text) {
  int value = 0;
  (void)platformParseInt(text, &value);
  return value;
}

AFX_MODULE_STATE* AfxGetModuleState() { return tCurrentState != nullptr ? tCurrentState : &gDefaultState; }

// Returns the raw previous pointer, null included, so handing it back later restores the fallback
// to the default state.
AFX_MODULE_STATE* AfxSetModuleState(AFX_MODULE_STATE* state) {
  AFX_MODULE_STATE* previous = tCurrentState;
  tCurrentState = state;
  return previous;
}

CWinApp::CWinApp(const WCHAR* appName) : m_pszAppName(appName) { AfxGetModuleState()->currentApp = this; }

CWinApp::~CWinApp() {
  AFX_MODULE_STATE* state = AfxGetModuleState();
  // An application object registered later in the same state is left in place.
  if (state->currentApp == this) state->currentApp = nullptr;
}

CWinApp* AfxGetApp() { return AfxGetModuleState()->currentApp; }

BOOL AfxInitModuleApp(AFX_MODULE_STATE* state) {
  if (state == nullptr || state->currentApp == nullptr) return FALSE;
  CWinApp* app = state->currentApp;
  if (app->m_initialised) return TRUE;
  AFX_MAINTAIN_STATE2 scope(state);
  if (!app->InitInstance()) return FALSE;
  // Set only after success, so a failed InitInstance is run again on the next call.
  app->m_initialised = true;
  return TRUE;
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  if (dx == nullptr || dx->m_pDlgWnd == nullptr) return;
  HWND item = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
  if (item == nullptr) {
    dx->Fail();
    return;
  }
  if (!dx->m_bSaveAndValidate) {
    SetWindowTextW(item, value);
    return;
  }
  // Room for the longest text a control keeps plus its terminator, so nothing is cut here.
  std::vector<WCHAR> buffer(static_cast<size_t>(kPlatformMaxWindowText) + 1);
  GetWindowTextW(item, buffer.data(), static_cast<int>(buffer.size()));
  value = buffer.data();
}

// Goes through the text overload in both directions. When saving, value changes only after a
// successful parse; an empty or overflowing field fails the exchange and leaves it as it was.
void DDX_Text(CDataExchange* dx, int id, int& value) {
  if (dx == nullptr) return;
  CString text;
  if (!dx->m_bSaveAndValidate) text.Format(u"%d", value);
  DDX_Text(dx, id, text);
  if (!dx->m_bSaveAndValidate || dx->m_bFailed) return;
  int parsed = 0;
  if (platformParseInt(text, &parsed) != 0) {
    dx->Fail();
    return;
  }
  value = parsed;
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (dx == nullptr || dx->m_pDlgWnd == nullptr) return;
  HWND item = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
  if (item == nullptr) {
    dx->Fail();
    return;
  }
  // Attached in both directions. The handle is good only until DoModal destroys the child
  // controls.
  control.m_hWnd = item;
}

void platformSetDialogDriver(const PlatformDialogDriver* driver) {
  std::lock_guard<std::mutex> guard(driverSlot().mutex);
  // A driver without an answer function counts as none. The struct is copied, but its context must
  // outlive its use.
  driverSlot().installed = driver != nullptr && driver->answer != nullptr;
  if (driverSlot().installed) driverSlot().driver = *driver;
}

CDialog::CDialog(UINT templateId, CWnd* parent) : CWnd(nullptr), m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal() {
  const PlatformDialogTemplate* dialog = AfxGetModuleState()->findDialog(m_nIDTemplate);
  if (dialog == nullptr) return -1;
  HFONT font = dialog->fontFace != nullptr
                   ? platformCreateFont(dialog->fontFace, mulDiv(dialog->pointSize, 96, 72))
                   : nullptr;
  LONG unitX = 6;
  LONG unitY = 13;
  baseUnits(font != nullptr ? font : platformSystemFont(), &unitX, &unitY);
  // Dialog units are quarters of the horizontal and eighths of the vertical base unit: a width of
  // 50 with unit 7 gives 352 / 4 = 88 pixels.
  HWND window = platformCreateControl(nullptr, 0, dialog->caption, mulDiv(dialog->w, unitX, 4),
                                      mulDiv(dialog->h, unitY, 8));
  std::vector<HWND> children;
  bool made = window != nullptr;
  if (made) SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  for (int i = 0; made && i < dialog->itemCount; ++i) {
    const PlatformDialogItem& item = dialog->items[i];
    HWND child = platformCreateControl(window, item.id, item.text, mulDiv(item.w, unitX, 4), mulDiv(item.h, unitY, 8));
    if (child == nullptr) {
      // Leaves by the common cleanup below, which destroys the children made so far; the result
      // stays -1.
      made = false;
      break;
    }
    children.push_back(child);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    if ((item.style & WS_DISABLED) != 0) EnableWindow(child, FALSE);
  }
  INT_PTR result = -1;
  if (made) {
    // Must precede OnInitDialog, whose UpdateData refuses to work without a window.
    m_hWnd = window;
    m_ended = false;
    m_result = IDCANCEL;
    OnInitDialog();
    PlatformDialogDriver driver{};
    bool haveDriver = false;
    {
      // The driver is copied under the lock and called without it, so its answer may open another
      // dialog or install a driver without deadlock.
      std::lock_guard<std::mutex> guard(driverSlot().mutex);
      haveDriver = driverSlot().installed;
      driver = driverSlot().driver;
    }
    // OnOK leaves the dialog open when validation fails, so the driver is asked again, up to the
    // round limit. An answer other than IDOK cancels.
    for (int round = 0; haveDriver && !m_ended && round < kPlatformDialogRounds; ++round) {
      if (driver.answer(driver.context, window, m_nIDTemplate) == IDOK) {
        OnOK();
      } else {
        OnCancel();
      }
    }
    if (!m_ended) OnCancel();
    // An override of OnCancel that does not end the dialog still ends here.
    result = m_ended ? m_result : IDCANCEL;
    m_hWnd = nullptr;
  }
  for (HWND child : children) platformDestroyControl(child);
  if (window != nullptr) platformDestroyControl(window);
  // Deleted last, because the controls were given this font.
  if (font != nullptr) DeleteObject(font);
  return result;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  if (m_hWnd == nullptr) return FALSE;
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return dx.m_bFailed ? FALSE : TRUE;
}

// Only records the outcome; DoModal sees the flag after the current handler returns, and the last
// call's result counts.
void CDialog::EndDialog(int result) {
  m_ended = true;
  m_result = result;
}

CWnd* CDialog::GetDlgItem(int id) const { return CWnd::FromHandle(::GetDlgItem(m_hWnd, id)); }
