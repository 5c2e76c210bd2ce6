#pragma once

#include "clock_random.h"
#include "form1_runtime.h"

namespace form1 {

// The window on the page. Its controls are the page's elements, which page_markup.cpp wrote from
// the layout table at build time; this draws on them what the engine sets and hands the runtime
// the pupil's clicks and the timer's ticks. One per page.
class WebWindow final : public WindowDrawing {
 public:
  explicit WebWindow(RandomSource& random);
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  void Click(Control button) { runtime_.Click(button); }
  void Tick() { runtime_.Tick(); }
  // The window's test run, for the tests' plays to hold against their model.
  const TestState& State() const { return runtime_.State(); }

  void DrawCaption(Control control, std::string_view text) override;
  bool IsSelected(Control option) const override;
  void DrawSelected(Control option, bool selected) override;
  void DrawVisible(Control control, bool visible) override;
  void DrawBackColor(Control control, Rgb color) override;
  void DrawPlace(Control control, int left, int top) override;
  void DrawEnabled(Control control, bool enabled) override;
  void ShowMessageBox(std::string_view prompt, MsgBoxStyle style, std::string_view title) override;
  void Announce(std::string_view text) override;
  void CloseWindow() override;

 private:
  Form1Runtime runtime_;
};

}  // namespace form1
