/*
 * Tests the rules in form1 by calling its functions directly, with no form or runtime involved.
 * They cover unit conversion, tab and stacking order, access keys and spoken text. Expected values
 * come from small tables in the tests and from the expected tables of controls, overlaps and
 * questions. Loops over these tables name the current entry in each failure message, either by
 * SCOPED_TRACE or by streamed text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bank.h"
#include "form1_rules.h"
#include "texts.h"
#include "window.h"

namespace {

using C = Control;

struct PixelCase {
  int twips;
  int dpi;
  int pixels;
};

// Worked by hand: twips * dpi / 1440 to the nearest pixel, none of them halfway.
TEST(Pixels, AtEachDensity) {
  // The table has results that round both ways: 495 twips at 120 DPI is 41.25 and gives 41, while
  // 14000 at 192 is 1866.67 and gives 1867.
  const std::vector<PixelCase> cases = {
      {15, 96, 1},        {11910, 96, 794},   {6420, 96, 428},    {10095, 120, 841},
      {6420, 120, 535},   {1095, 120, 91},    {495, 120, 41},     {14000, 120, 1167},
      {10000, 120, 833},  {11910, 144, 1191}, {6420, 144, 642},   {14000, 144, 1400},
      {10000, 144, 1000}, {11910, 192, 1588}, {6420, 192, 856},   {10095, 192, 1346},
      {495, 192, 66},     {14000, 192, 1867}, {10000, 192, 1333}, {0, 192, 0},
  };
  for (const PixelCase& c : cases) {
    EXPECT_EQ(form1::Pixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
  }
}

// Every place and size the record gives at 96 DPI, and at twice that within the one pixel that
// rounding may take.
TEST(Pixels, EveryControlOfTheRecord) {
  for (const expected::ControlLook& look : expected::Controls) {
    SCOPED_TRACE(NameOf(look.control));
    const expected::Rect& t = look.twips;
    const expected::Rect& p = look.pixels;
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((expected::Rect{form1::Pixels(t.left, 96), form1::Pixels(t.top, 96),
                              form1::Pixels(t.width, 96), form1::Pixels(t.height, 96)}),
              p);
    // Naming std::pair in the first element lets the type of the whole list be deduced, which bare
    // braces alone would not allow.
    for (auto [twips, pixels] :
         {std::pair{t.left, p.left}, {t.top, p.top}, {t.width, p.width}, {t.height, p.height}}) {
      // Doubling a rounded value doubles its error. For example, 10 twips are 0.67 pixels at 96
      // DPI and round to 1, but 1.33 at 192 and also round to 1, one short of 2 * 1.
      EXPECT_LE(std::abs(form1::Pixels(twips, 192) - 2 * pixels), 1) << twips;
    }
  }
}

struct FontCase {
  double points;
  int dpi;
  int pixels;
};

TEST(FontPixels, AtEachDensity) {
  // A point is 1/72 inch, so 14.25 points at 120 DPI are 23.75 pixels and give 24, while 9.75
  // points are 16.25 and give 16.
  const std::vector<FontCase> cases = {
      {14.25, 120, 24}, {12, 120, 20},    {11.25, 120, 19}, {9, 120, 15},
      {9.75, 120, 16},  {12, 144, 24},    {9, 144, 18},     {14.25, 192, 38},
      {12, 192, 32},    {11.25, 192, 30}, {9, 192, 24},     {9.75, 192, 26},
  };
  for (const FontCase& c : cases) {
    EXPECT_EQ(form1::FontPixels(c.points, c.dpi), c.pixels) << c.points << " pt at " << c.dpi;
  }
  for (const expected::ControlLook& look : expected::Controls) {
    // Controls recorded without a font have nothing to compare and are passed over.
    if (look.font) {
      EXPECT_EQ(form1::FontPixels(look.font->points, 96), look.font->pixels)
          << NameOf(look.control);
    }
  }
}

// Tab goes through the command buttons, the option group as one stop and the picture, in tab
// index order; labels and the frame are passed over.
TEST(TabStops, InTabOrderWithTheOptionsAsOneStop) {
  const std::vector<std::vector<Control>> expected = {
      {C::Command1}, {C::Option1, C::Option2, C::Option3, C::Option4},
      {C::Command2}, {C::Command3},
      {C::Picture1}, {C::Command4},
  };
  EXPECT_EQ(form1::TabStops(), expected);
}

// Gives the index in a bottom-to-top order, so a larger value lies higher. A missing control fails
// the expectation, but the function still returns the size of the list, above every real index.
int Height(const std::vector<Control>& order, Control control) {
  const auto found = std::find(order.begin(), order.end(), control);
  EXPECT_NE(found, order.end()) << NameOf(control);
  return static_cast<int>(found - order.begin());
}

TEST(Stacking, EachContainerHoldsItsOwnControls) {
  std::vector<Control> onForm;
  std::vector<Control> inFrame;
  // A control whose container is not Frame1 is counted as lying on the form, so each entry lands
  // in one of the two lists.
  for (const expected::ControlLook& look : expected::Controls) {
    (look.container == C::Frame1 ? inFrame : onForm).push_back(look.control);
  }
  std::vector<Control> form = form1::StackingBottomToTop(C::Form1);
  std::vector<Control> frame = form1::StackingBottomToTop(C::Frame1);
  // Sorting takes the order out of the comparison: this test is about membership, and a control
  // missing or listed twice still fails.
  std::sort(form.begin(), form.end());
  std::sort(frame.begin(), frame.end());
  std::sort(onForm.begin(), onForm.end());
  std::sort(inFrame.begin(), inFrame.end());
  EXPECT_EQ(form, onForm);
  EXPECT_EQ(frame, inFrame);
}

// Picture1 hides Frame1 and most of Label1, Command4 lies on Command1 and Label8 on Label6; labels
// lie beneath every other control.
TEST(Stacking, TheRecordsOverlapsAndLabelsBeneathAll) {
  const std::vector<Control> order = form1::StackingBottomToTop(C::Form1);
  for (const expected::Overlap& overlap : expected::Stacking) {
    EXPECT_GT(Height(order, overlap.above), Height(order, overlap.below))
        << NameOf(overlap.above) << " over " << NameOf(overlap.below);
  }
  for (const expected::ControlLook& label : expected::Controls) {
    // The label's own container is not looked at, so a label missing from the form's order fails
    // inside Height.
    if (label.kind != expected::Label) continue;
    for (const expected::ControlLook& other : expected::Controls) {
      // Controls in another container are not part of the form's order and have no height to
      // compare.
      if (other.kind == expected::Label || other.container != C::Form1) continue;
      EXPECT_LT(Height(order, label.control), Height(order, other.control))
          << NameOf(label.control) << " under " << NameOf(other.control);
    }
  }
}

TEST(AccessKeys, EveryAmpersandShownAndReadBackSingle) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // Each ampersand is doubled by itself, so "&&" becomes four, and text without one, Cyrillic
  // included, stays as it is.
  const std::vector<Case> cases = {
      {"", ""},       {"&", "&&"},          {"a&b", "a&&b"},
      {"&&", "&&&&"}, {"& x &", "&& x &&"}, {"Начать тест", "Начать тест"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(form1::EscapeAccessKeys(c.text), c.shown) << c.text;
    EXPECT_EQ(form1::UnescapeAccessKeys(c.shown), c.text) << c.shown;
  }
  for (const expected::Question& question : expected::Bank()) {
    EXPECT_EQ(form1::UnescapeAccessKeys(form1::EscapeAccessKeys(question.questionText)),
              question.questionText);
    // For options the demand is stricter than a round trip: escaping must change nothing, so no
    // option text may hold an ampersand.
    for (std::string_view option : question.optionText) {
      EXPECT_EQ(form1::EscapeAccessKeys(option), option);
    }
  }
}

struct SpokenCase {
  Control control;
  std::string_view description;
  bool announced;
};

// A bare number says what it counts; the question, the error count and the grade are read out as
// they change.
TEST(Spoken, DescriptionsAndWhatIsReadOut) {
  const std::vector<SpokenCase> cases = {
      {C::Label1, "", true},
      {C::Label4, "число ошибок", true},
      {C::Label6, "номер вопроса", false},
      {C::Label8, "всего вопросов", false},
      {C::Label11, "минуты", false},
      {C::Label13, "секунды", false},
      {C::Label14, "оценка", true},
  };
  for (const expected::ControlLook& look : expected::Controls) {
    SCOPED_TRACE(NameOf(look.control));
    const auto c = std::find_if(std::begin(cases), std::end(cases),
                                [&](const SpokenCase& k) { return k.control == look.control; });
    const form1::Spoken* spoken = form1::SpokenOf(look.control);
    // A control outside the table must have no spoken entry and must give no announcement, even
    // for a caption that is not empty.
    if (c == cases.end()) {
      EXPECT_EQ(spoken, nullptr);
      EXPECT_EQ(form1::Announcement(look.control, "7", "x"), std::nullopt);
      continue;
    }
    // An ASSERT, because the lines below dereference the pointer.
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->description, c->description);
    EXPECT_EQ(spoken->announced, c->announced);
    // Looks only at whether something is said; the wording is compared in the next test.
    EXPECT_EQ(form1::Announcement(look.control, "7", "").has_value(), c->announced);
  }
}

TEST(Spoken, TheErrorCountIsIntroducedByItsHeading) {
  const std::string heading(expected::Look(C::Label3).caption);
  ASSERT_NE(form1::SpokenOf(C::Label4), nullptr);
  EXPECT_EQ(form1::SpokenOf(C::Label4)->introducedBy, C::Label3);
  EXPECT_EQ(form1::Announcement(C::Label4, "3", heading), heading + " 3");
  const std::string grade(expected::GradeText(4));
  // The grade is given the same heading as the error count, yet must be read without it.
  EXPECT_EQ(form1::Announcement(C::Label14, grade, heading), grade);
  EXPECT_EQ(form1::Announcement(C::Label1, "Что такое 1 байт?", ""), "Что такое 1 байт?");
  // An emptied caption says nothing.
  EXPECT_EQ(form1::Announcement(C::Label1, "", ""), std::nullopt);
  // With no count to follow it, the heading must not be read alone.
  EXPECT_EQ(form1::Announcement(C::Label4, "", heading), std::nullopt);
}

}  // namespace
