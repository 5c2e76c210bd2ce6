// The OLE libraries a screen reader needs, under Wine: not loaded while a pupil takes the test
// without a reader, loaded by a reader's first question; and where they cannot be loaded, the
// window working on, its controls told by the system's own objects. This program must not import
// them itself: oleacc.h is here for its types only.

#include <gtest/gtest.h>
#include <oleacc.h>

#include <array>

#include "bank.h"
#include "scripted_random.h"
#include "win32/unicode.h"
#include "win32_pupil.h"

namespace {

// Not ole32.dll: Wine's own window code loads it, and starts COM on the thread, for any window.
constexpr std::array OleLibraries = {L"oleacc.dll", L"oleaut32.dll"};

// The controls the window describes to a reader.
constexpr std::array Described = {Control::Label4,  Control::Label6,  Control::Label8,
                                  Control::Label11, Control::Label13, Control::Label14};

bool Loaded(const wchar_t* library) { return GetModuleHandleW(library) != nullptr; }

template <typename Function>
Function Export(const wchar_t* library, const char* name) {
  const FARPROC found = GetProcAddress(GetModuleHandleW(library), name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// What a reader's first question, WM_GETOBJECT for the control's client area, is answered.
LRESULT Ask(HWND control) {
  return SendMessageW(control, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
}

class Win32ScreenReaderLibraries : public ::testing::Test {
 protected:
  void SetUp() override {
    form_.Show();
    pupil_.Settle();
  }

  int RightSlot() const {
    const TestState& s = form_.State();
    return expected::Bank()
        .at(static_cast<std::size_t>(s.QuestionOrder[s.QuestionNumber]) - 1)
        .answerSlot;
  }

  // The first question answered and checked, the second one shown.
  void PlayTheFirstQuestion() {
    pupil_.Click(Control::Command1);
    EXPECT_EQ(form_.State().QuestionNumber, 1);
    pupil_.Click(static_cast<Control>(static_cast<int>(Control::Option1) + RightSlot() - 1));
    pupil_.Click(Control::Command2);
    EXPECT_EQ(form_.Caption(Control::Label4), "0");
    pupil_.Click(Control::Command4);
    EXPECT_EQ(form_.State().QuestionNumber, 2);
    EXPECT_EQ(form_.Caption(Control::Label6), "2");
    EXPECT_TRUE(pupil_.TakeBoxes().empty());
  }

  ScriptedRandom random_{{}, SeededDraws(11)};
  Form1 form_{random_};
  Win32Pupil pupil_{form_};
};

TEST_F(Win32ScreenReaderLibraries, LoadedByAReadersFirstQuestion) {
  PlayTheFirstQuestion();
  for (const wchar_t* library : OleLibraries) EXPECT_FALSE(Loaded(library)) << Utf8(library);

  const LRESULT answer = Ask(form_.Window(Control::Label4));
  ASSERT_GT(answer, 0);
  for (const wchar_t* library : OleLibraries) EXPECT_TRUE(Loaded(library)) << Utf8(library);
  IAccessible* object = nullptr;
  ASSERT_EQ(Export<decltype(&ObjectFromLresult)>(L"oleacc.dll", "ObjectFromLresult")(
                answer, __uuidof(IAccessible), 0, reinterpret_cast<void**>(&object)),
            S_OK);
  VARIANT self;
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR description = nullptr;
  EXPECT_EQ(object->get_accDescription(self, &description), S_OK);
  EXPECT_EQ(Utf8(description), "число ошибок");
  Export<decltype(&SysFreeString)>(L"oleaut32.dll", "SysFreeString")(description);
  object->Release();
}

// Run with oleacc.dll disabled in Wine.
TEST_F(Win32ScreenReaderLibraries, WithoutThemTheWindowWorksUndescribed) {
  for (Control control : Described) EXPECT_EQ(Ask(form_.Window(control)), 0);
  ASSERT_FALSE(Loaded(L"oleacc.dll")) << "oleacc.dll is to be disabled for this test";
  PlayTheFirstQuestion();
  for (Control control : Described) EXPECT_EQ(Ask(form_.Window(control)), 0);
}

}  // namespace
