#include "web/form1.h"

#include <emscripten.h>

#include <cstddef>
#include <string>

#include "form1_layout.h"
#include "form1_rules.h"

// window.js: the DOM calls on the control of that id (its name).
extern "C" {
void web_draw_caption(const char* id, const char* text, std::size_t length);
int web_is_selected(const char* id);
void web_draw_selected(const char* id, int selected);
void web_draw_visible(const char* id, int visible);
void web_draw_back_color(const char* id, int red, int green, int blue);
void web_draw_place(const char* id, int left, int top, int inside);
void web_order_options(const char* first, const char* second, const char* third,
                       const char* fourth);
void web_draw_enabled(const char* id, int enabled);
void web_start_timer(int interval);
void web_stop_timer();
void web_listen(const char* id, int control);
void web_message_box(const char* prompt, std::size_t length, int information, const char* title);
void web_announce(const char* text, std::size_t length);
void web_close_window();
void web_ready(const char* focus);
// scorm.js: the learning platform that launched the page, where one did.
void web_report_start();
void web_report_grade(int reached, int wrong);
void web_report_end();
}

namespace webui {

namespace {

Form1* page = nullptr;

// The places are at 96 dots per inch, the browser's CSS pixel; the browser scales them.
int CssPixels(int twips) { return form1::Pixels(twips, 96); }

// Whether a control at that place is seen in its container: the reflowed page, which has no
// places, shows it only then.
bool StandsInside(Control control, int left, int top) {
  const ControlRow& row = *FindControlRow(control);
  const ControlRow* container = FindControlRow(row.container);
  const int width = container != nullptr ? container->width : Form1ClientWidth;
  const int height = container != nullptr ? container->height : Form1ClientHeight;
  return left < width && top < height && left + row.width > 0 && top + row.height > 0;
}

// What the runtime has the page draw. It keeps nothing of its own: the page's elements are the
// state, so one serves every window.
class PageDrawing final : public form1::WindowDrawing {
 public:
  void DrawCaption(Control control, std::string_view text) override {
    web_draw_caption(NameOf(control).c_str(), text.data(), text.size());
  }

  bool IsSelected(Control option) const override {
    return web_is_selected(NameOf(option).c_str()) != 0;
  }

  void DrawSelected(Control option, bool selected) override {
    web_draw_selected(NameOf(option).c_str(), selected);
  }

  void DrawVisible(Control control, bool visible) override {
    web_draw_visible(NameOf(control).c_str(), visible);
  }

  void DrawBackColor(Control control, Rgb color) override {
    web_draw_back_color(NameOf(control).c_str(), color.red, color.green, color.blue);
  }

  void DrawPlace(Control control, int left, int top) override {
    web_draw_place(NameOf(control).c_str(), CssPixels(left), CssPixels(top),
                   StandsInside(control, left, top));
    // The browser's arrow keys and a screen reader go through the options in the page's order.
    if (FindControlRow(control)->kind == Kind::OptionButton) {
      const auto [first, second, third, fourth] = form1::OptionsInPlaceOrder(page->Runtime());
      web_order_options(NameOf(first).c_str(), NameOf(second).c_str(), NameOf(third).c_str(),
                        NameOf(fourth).c_str());
    }
  }

  void DrawEnabled(Control control, bool enabled) override {
    if (control != Control::Timer1) {
      web_draw_enabled(NameOf(control).c_str(), enabled);
    } else if (enabled) {
      web_start_timer(Timer1Interval);
    } else {
      web_stop_timer();
    }
  }

  void ShowMessageBox(std::string_view prompt, MsgBoxStyle style, std::string_view title) override {
    // The one box of a graded test: its grade is given, and goes to the platform before the
    // pupil sees it.
    if (const TestState& state = page->State(); state.ExitPressCount == 1) {
      web_report_grade(state.QuestionNumber, state.ErrorCount);
    }
    web_message_box(prompt.data(), prompt.size(), style == MsgBoxStyle::Information,
                    std::string(title).c_str());
  }

  void Announce(std::string_view text) override { web_announce(text.data(), text.size()); }

  void CloseWindow() override {
    web_report_end();
    web_close_window();
  }
};

PageDrawing drawing;

}  // namespace

Form1::Form1(RandomSource& random) : runtime_(drawing, random) {
  page = this;
  for (const ControlRow& row : Form1Controls) {
    if (form1::Form1Runtime::TakesClicks(row.control)) {
      web_listen(NameOf(row.control).c_str(), static_cast<int>(row.control));
    }
  }
  web_report_start();
  web_start_timer(Timer1Interval);
  web_ready(NameOf(Control::Command1).c_str());
}

}  // namespace webui

// The page's events, from window.js.
extern "C" {
EMSCRIPTEN_KEEPALIVE void web_click(int control) {
  webui::page->Runtime().Click(static_cast<Control>(control));
}
EMSCRIPTEN_KEEPALIVE void web_tick() { webui::page->Runtime().Tick(); }
}
