// The page under the model's random plays: a WindowProbe whose hands and eyes are the browser.
// Built for node, where play.test.js runs it: each of the pupil's moves is a call that waits for
// the browser (play_browser.js, on a thread of its own) to answer with what the page then shows;
// the reads take that answer. The play, its checks and its seed loop are the shared ones.

#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "play.h"
#include "probe.h"
#include "window.h"

// clang-format off
EM_JS(void, web_play_open, (double seed), { globalThis.webPlay.call('open', seed); });
EM_JS(void, web_play_do, (const char* event, int ticksInBox), {
  globalThis.webPlay.call('do', UTF8ToString(event), ticksInBox);
});
EM_JS(void, web_play_press_after_the_end, (), { globalThis.webPlay.call('pressAfterTheEnd'); });
// A value of what the page last showed, by its path in the answer ("controls.Label1.caption").
EM_JS(int, web_play_number, (const char* path), {
  return Number(globalThis.webPlay.read(UTF8ToString(path)));
});
EM_JS(char*, web_play_text, (const char* path), {
  const text = String(globalThis.webPlay.read(UTF8ToString(path)));
  const size = lengthBytesUTF8(text) + 1;
  const copy = _malloc(size);
  stringToUTF8(text, copy, size);
  return copy;
});
// clang-format on

namespace {

int Number(const std::string& path) { return web_play_number(path.c_str()); }

std::string Text(const std::string& path) {
  char* text = web_play_text(path.c_str());
  std::string copy(text);
  std::free(text);
  return copy;
}

std::string Of(Control control, const char* what) {
  return "controls." + NameOf(control) + "." + what;
}

class WebProbe final : public WindowProbe {
 public:
  explicit WebProbe(std::uint64_t seed) {
    web_play_open(static_cast<double>(seed));
    Refresh();
  }

  const char* Side() const override { return "window"; }

  std::vector<BoxRead> Do(Event event, int ticksInBox) override {
    web_play_do(std::string(NameOf(event)).c_str(), ticksInBox);
    Refresh();
    return Boxes();
  }

  std::vector<BoxRead> PressAfterTheEnd() override {
    web_play_press_after_the_end();
    Refresh();
    return Boxes();
  }

  // The page's clock is a stopped fake one: only the play's own ticks move it.
  int OwnTicks() override { return 0; }
  std::string Trouble() override { return Text("trouble"); }

  const TestState& State() const override { return state_; }
  bool Shown(Control control) const override {
    return Number(control == Control::Form1 ? "shown" : Of(control, "shown")) != 0;
  }
  std::string Caption(Control control) const override { return Text(Of(control, "caption")); }
  bool Selected(Control option) const override { return Number(Of(option, "selected")) != 0; }
  PlaceRead Place(Control control) const override {
    return {Number(Of(control, "left")), Number(Of(control, "top")), Number(Of(control, "width")),
            Number(Of(control, "height"))};
  }
  int FromTwips(int twips) const override { return expected::Pixels(twips); }
  bool Clickable(Control control) const override { return Number(Of(control, "clickable")) != 0; }
  bool ReachableByKey(Control control) const override { return Number(Of(control, "key")) != 0; }
  bool TimerRunning() const override { return Number("timer") != 0; }
  bool Ended() const override { return Number("ended") != 0; }
  int DrawsTaken() const override { return Number("draws.taken"); }
  int Seedings() const override { return Number("draws.seedings"); }
  int DrawsBeforeSeeding() const override { return Number("draws.beforeSeeding"); }

 private:
  // The page's test run, as play_page.cpp hands it out.
  void Refresh() {
    const auto field = [](const char* name) { return Number(std::string("state.") + name); };
    state_.QuestionNumber = field("QuestionNumber");
    state_.ErrorCount = field("ErrorCount");
    state_.CheckedCount = field("CheckedCount");
    state_.EmptyCheckCount = field("EmptyCheckCount");
    state_.ExitPressCount = field("ExitPressCount");
    state_.LayoutRoll = field("LayoutRoll");
    state_.StartCount = field("StartCount");
    state_.ElapsedSeconds = field("ElapsedSeconds");
    for (int p = 1; p <= QuestionCount; ++p) {
      state_.QuestionOrder[p] =
          static_cast<std::uint8_t>(Number("state.QuestionOrder." + std::to_string(p - 1)));
    }
  }

  std::vector<BoxRead> Boxes() const {
    std::vector<BoxRead> boxes;
    for (int i = 0; i < Number("boxes.length"); ++i) {
      const std::string box = "boxes." + std::to_string(i) + ".";
      const std::string icon = Text(box + "icon");
      BoxRead read{Text(box + "title"), Text(box + "text"), std::nullopt,
                   Number(box + "okOnly") != 0};
      if (icon == "question") read.icon = MsgBoxStyle::Question;
      if (icon == "information") read.icon = MsgBoxStyle::Information;
      boxes.push_back(read);
    }
    return boxes;
  }

  TestState state_;
};

std::unique_ptr<WindowProbe> OpenPage(std::uint64_t seed) {
  return std::make_unique<WebProbe>(seed);
}

}  // namespace

// The plays of WEB_PLAY_SEED, or of WEB_PLAY_FIRST_SEED (1) on until WEB_PLAY_EVENTS (1000)
// events: what was played, or the report of the run that failed.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_play() {
  static std::string result;
  constexpr int MaxRunEvents = 300;
  const SeedRun run = PlaySeeds(OpenPage, PlanFromEnvironment("WEB_PLAY", 1000), MaxRunEvents);
  result = run.failure ? "FAILED\n" + *run.failure : Summary(run);
  return result.c_str();
}
