// The MFC subset: controls and their texts, text extents, decimal reading,
// module states and modal dialogs answered by a driver.
#include "platform/mfc.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(MfcControls, TextRectFontAndEnabledState) {
  HWND dialog = platformCreateControl(nullptr, 0, u"Caption", 200, 100);
  HWND edit = platformCreateControl(dialog, 1103, nullptr, 60, 20);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(GetDlgItem(dialog, 1103), edit);
  EXPECT_EQ(GetDlgItem(dialog, 1104), nullptr);
  EXPECT_EQ(GetDlgCtrlID(edit), 1103);

  EXPECT_TRUE(SetDlgItemTextW(dialog, 1103, u"42"));
  WCHAR buffer[8];
  // The returned length leaves out the terminating zero.
  EXPECT_EQ(GetDlgItemTextW(dialog, 1103, buffer, 8), 2u);
  EXPECT_EQ(std::u16string(buffer), u"42");
  // A short buffer gets a cut, terminated text.
  EXPECT_EQ(GetWindowTextW(dialog, buffer, 4), 3);
  EXPECT_EQ(std::u16string(buffer), u"Cap");

  RECT rect;
  EXPECT_TRUE(GetClientRect(edit, &rect));
  EXPECT_EQ(rect.right, 60);
  EXPECT_EQ(rect.bottom, 20);

  // The control only refers to the font, so the test still has to delete it, and does so after the
  // control is gone.
  HFONT font = platformCreateFixedFont(10, 13);
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)), font);

  EXPECT_TRUE(IsWindowEnabled(edit));
  // The result tells whether the window was disabled before the call, not whether the call worked:
  // FALSE here, TRUE when it is enabled again below.
  EXPECT_FALSE(EnableWindow(edit, FALSE));
  EXPECT_FALSE(IsWindowEnabled(edit));
  EXPECT_TRUE(EnableWindow(edit, TRUE));

  platformDestroyControl(edit);
  platformDestroyControl(dialog);
  // Handles of destroyed controls are still recognised as dead, and a second DeleteObject on the
  // font is refused in the same way.
  EXPECT_FALSE(IsWindow(edit));
  EXPECT_FALSE(GetClientRect(edit, &rect));
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_FALSE(DeleteObject(font));
}

TEST(MfcText, ExtentsWithFixedAndRealFonts) {
  HDC dc = GetDC(nullptr);
  HFONT fixed = platformCreateFixedFont(10, 13);
  // The previous font is kept so that it can be selected back before the fonts made here are
  // deleted.
  HGDIOBJ previous = SelectObject(dc, fixed);
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint32W(dc, u"abcdef", 6, &size));
  EXPECT_EQ(size.cx, 60);
  EXPECT_EQ(size.cy, 13);

  // A negative height asks for the character height without internal leading, so the measured line
  // may be somewhat taller than 13.
  HFONT arial = platformCreateFont(u"Arial", -13);
  SelectObject(dc, arial);
  SIZE one{}, two{};
  EXPECT_TRUE(GetTextExtentPoint32W(dc, u"Cancel", 6, &one));
  EXPECT_TRUE(GetTextExtentPoint32W(dc, u"CancelCancel", 12, &two));
  EXPECT_GT(one.cx, 20);
  EXPECT_LT(one.cx, 60);
  EXPECT_NEAR(two.cx, 2 * one.cx, 1);
  EXPECT_GE(one.cy, 13);
  EXPECT_LE(one.cy, 17);
  EXPECT_FALSE(GetTextExtentPoint32W(dc, nullptr, 1, &size));
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
  DeleteObject(fixed);
  DeleteObject(arial);
}

TEST(MfcText, DecimalReadingSaturatesAndTellsOverflow) {
  // A result of 0 means a number was read, 1 that there were no digits, and -1 that it did not fit
  // and was clamped. For "  -7x" the blanks are skipped, the sign is taken and reading stops at
  // the x.
  struct Case {
    const char16_t* text;
    int result;
    int value;
  };
  const Case cases[] = {
      {u"42", 0, 42},          {u"  -7x", 0, -7},       {u"+5", 0, 5},
      {u"abc", 1, 0},          {u"", 1, 0},             {u"-", 1, 0},
      {u"2147483647", 0, INT_MAX}, {u"-2147483648", 0, INT_MIN},
      {u"2147483648", -1, INT_MAX}, {u"99999999999999999999999", -1, INT_MAX},
      {u"-2147483649", -1, INT_MIN},
  };
  for (const Case& c : cases) {
    // The start value differs from every expected one, so the check shows that the output is
    // written even when nothing could be read.
    int value = 123;
    EXPECT_EQ(platformParseInt(c.text, &value), c.result) << std::string(c.text, c.text + 3);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(_wtoi(c.text), c.value);
  }
  EXPECT_EQ(_wtoi(nullptr), 0);
}

TEST(MfcText, CStringFormat) {
  CString s;
  // An unknown conversion such as %q is copied through unchanged.
  s.Format(u"%d|%u|%x|%s|%%|%q", -12, 7u, 255u, u"ab");
  EXPECT_EQ(std::u16string(s.GetString()), u"-12|7|ff|ab|%|%q");
  // INT_MIN has no positive counterpart in int, so it is the edge case for code that negates
  // before writing digits.
  s.Format(u"%d", INT_MIN);
  EXPECT_TRUE(s == u"-2147483648");
}

// --- dialogs ---

const PlatformDialogItem kItems[] = {
    {IDOK, "button", 0x50010001, 10, 40, 40, 14, u"OK"},
    {IDCANCEL, "button", 0x50010000, 60, 40, 40, 14, u"Cancel"},
    {200, "edit", 0x50810080, 10, 10, 40, 14, u""},
    {201, "edit", 0x50810080 | WS_DISABLED, 60, 10, 40, 14, u""},
};
// The id 900 is the one NumberDialog passes to its base, and the final 4 must match the number of
// entries in kItems.
const PlatformDialogTemplate kTemplate{900, 0x80C800C0, 0, 0, 120, 60, u"Test", u"MS Sans Serif", 8, kItems, 4};

class NumberDialog : public CDialog {
 public:
  NumberDialog() : CDialog(900) {}
  // Runs in both directions: members go into the controls when the dialog opens and come back when
  // OK is pressed. A text that DDX_Text cannot convert makes the transfer fail.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, IDOK, ok);
    DDX_Text(dx, 200, number);
    DDX_Text(dx, 201, label);
  }
  BOOL OnInitDialog() override {
    initialised = true;
    // Read before the base call, so it shows the disabled style already applied from the template.
    disabledAtInit = !IsWindowEnabled(::GetDlgItem(m_hWnd, 201));
    return CDialog::OnInitDialog();
  }
  int number = 5;
  CString label = u"label";
  CButton ok;
  bool initialised = false;
  bool disabledAtInit = false;
};

// What the driver does in each round: a null text leaves the edit control as it is. Since rounds
// indexes both arrays, a script has to end its dialog within two rounds.
struct Script {
  const char16_t* texts[2];
  int answers[2];
  int rounds;
  std::u16string seen;
};

INT_PTR answer(void* context, HWND dialog, UINT id) {
  auto* s = static_cast<Script*>(context);
  EXPECT_EQ(id, 900u);
  WCHAR buffer[32];
  GetDlgItemTextW(dialog, 200, buffer, 32);
  // Only the first round is recorded, because that text comes from the member and not from the
  // script.
  if (s->rounds == 0) s->seen = buffer;
  const int round = s->rounds++;
  if (s->texts[round] != nullptr) SetDlgItemTextW(dialog, 200, s->texts[round]);
  return s->answers[round];
}

class MfcDialog : public ::testing::Test {
 protected:
  void SetUp() override { AfxGetStaticModuleState()->addDialog(&kTemplate); }
  // The driver and its script are locals of each test, so the registered pointer must be cleared
  // before the next one runs.
  void TearDown() override { platformSetDialogDriver(nullptr); }
  // Constructed before SetUp and destroyed after TearDown, so the static module state is current
  // for the whole test.
  AFX_MAINTAIN_STATE2 state_{AfxGetStaticModuleState()};
};

TEST_F(MfcDialog, WithoutDriverCancels) {
  NumberDialog d;
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  EXPECT_TRUE(d.initialised);
  EXPECT_TRUE(d.disabledAtInit);
  EXPECT_EQ(d.number, 5);
}

TEST_F(MfcDialog, DriverSetsTextAndPressesOk) {
  Script script{{u"77", nullptr}, {IDOK, IDCANCEL}, 0, {}};
  const PlatformDialogDriver driver{&script, answer};
  platformSetDialogDriver(&driver);
  NumberDialog d;
  EXPECT_EQ(d.DoModal(), IDOK);
  EXPECT_EQ(script.seen, u"5");  // members were transferred into the controls
  EXPECT_EQ(d.number, 77);
  EXPECT_TRUE(d.label == u"label");
  EXPECT_NE(d.ok.m_hWnd, nullptr);
}

TEST_F(MfcDialog, RefusedInputKeepsTheDialogOpenUntilCancel) {
  // The number exceeds the int range, so the first OK is refused and the driver is asked again.
  // The second round cancels, and the member keeps its 5.
  Script script{{u"99999999999", nullptr}, {IDOK, IDCANCEL}, 0, {}};
  const PlatformDialogDriver driver{&script, answer};
  platformSetDialogDriver(&driver);
  NumberDialog d;
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  EXPECT_EQ(script.rounds, 2);
  EXPECT_EQ(d.number, 5);
}

TEST_F(MfcDialog, DriverThatNeverEndsIsBounded) {
  int calls = 0;
  struct Ctx {
    int* calls;
  } ctx{&calls};
  // The lambda captures nothing and can serve as a plain callback; the counter reaches it through
  // the context pointer. Its text is refused each time, so only the round limit ends the dialog,
  // as a cancel.
  const PlatformDialogDriver driver{&ctx, [](void* c, HWND dialog, UINT) -> INT_PTR {
                                      ++*static_cast<Ctx*>(c)->calls;
                                      SetDlgItemTextW(dialog, 200, u"not a number");
                                      return IDOK;
                                    }};
  platformSetDialogDriver(&driver);
  NumberDialog d;
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  EXPECT_EQ(calls, kPlatformDialogRounds);
}

TEST(MfcModuleState, TemplateIsFoundOnlyInItsModuleState) {
  AfxGetStaticModuleState()->addDialog(&kTemplate);
  NumberDialog d;
  EXPECT_EQ(d.DoModal(), -1);  // the default state holds no templates
  {
    // Switches the state until the end of this block, which is why the block exists; the check
    // after it sees the former state again.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    EXPECT_EQ(AfxGetModuleState(), AfxGetStaticModuleState());
    EXPECT_EQ(d.DoModal(), IDCANCEL);
  }
  EXPECT_NE(AfxGetModuleState(), AfxGetStaticModuleState());
}

TEST(MfcModuleState, ApplicationIsInitialisedOnceAfterConstruction) {
  struct App : CWinApp {
    BOOL InitInstance() override {
      ++inits;
      return TRUE;
    }
    int inits = 0;
  };
  // Declared before the application so that it outlives it, and made current first because a
  // CWinApp enters itself into the current module state when constructed.
  AFX_MODULE_STATE state;
  AFX_MANAGE_STATE(&state);
  {
    App app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(app.inits, 0);  // construction runs before initialisation
    EXPECT_TRUE(AfxInitModuleApp(&state));
    // The repeated call still reports success but does not run InitInstance again.
    EXPECT_TRUE(AfxInitModuleApp(&state));
    EXPECT_EQ(app.inits, 1);
  }
  // The destroyed application has left the state, so there is nothing to initialise any more.
  EXPECT_EQ(AfxGetApp(), nullptr);
  EXPECT_FALSE(AfxInitModuleApp(&state));
}

}  // namespace
