// The random runs of a pupil from the model's play, on the Win32 window in this process: real
// clicks where the controls are seen, Space on Command4, ticks of Timer1, and every message box
// closed by a click on its OK button; the window checked against the model after every event.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>

#include "play.h"
#include "scripted_random.h"
#include "win32_pupil.h"
#include "window.h"

using win32ui::Form1;

namespace {

constexpr int MaxRunEvents = 300;

// Shown within the window, whatever the window itself is: its own style and its container's.
bool ShownInForm(const Form1& form, HWND control) {
  for (HWND window = control; window != form.Window(); window = GetParent(window)) {
    if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) == 0) return false;
  }
  return true;
}

// Where the pupil aims: the middle of a command button; on an option button a point of it, at
// random, since the whole button takes clicks.
POINT AimAt(HWND control, std::mt19937_64& aim, bool option) {
  RECT place;
  GetWindowRect(control, &place);
  if (!option) return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  return {place.left + static_cast<LONG>(aim() % static_cast<unsigned>(place.right - place.left)),
          place.top + static_cast<LONG>(aim() % static_cast<unsigned>(place.bottom - place.top))};
}

// Seen where it stands, inside the window's client area and not covered there: the middle of a
// command button, an option button's mark.
bool CanClick(const Form1& form, HWND control, bool option) {
  if (!IsWindowVisible(form.Window()) || !ShownInForm(form, control)) return false;
  RECT place;
  GetWindowRect(control, &place);
  const POINT at = option ? POINT{place.left + 6, (place.top + place.bottom) / 2}
                          : POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  RECT client;
  GetClientRect(form.Window(), &client);
  MapWindowPoints(form.Window(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  return PtInRect(&client, at) && WindowFromPoint(at) == control;
}

BoxRead Read(const BoxSeen& box) {
  std::optional<MsgBoxStyle> icon;
  if (box.icon == LoadIconW(nullptr, IDI_INFORMATION)) icon = MsgBoxStyle::Information;
  if (box.icon == LoadIconW(nullptr, IDI_QUESTION)) icon = MsgBoxStyle::Question;
  return {box.title, box.text, icon, box.okOnly};
}

// A new Form1 of this process, shown, under the play.
class Win32Probe final : public WindowProbe {
 public:
  explicit Win32Probe(std::uint64_t seed)
      : random_({}, SeedDraws(seed)), form_(random_), pupil_(form_, 2), aim_(AimBits(seed)) {
    form_.Show();
    pupil_.Settle();
  }

  const char* Side() const override { return "window"; }

  std::vector<BoxRead> Do(Event event, int ticksInBox) override {
    pupil_.WhileBoxOpen([this, ticksInBox] {
      for (int t = 0; t < ticksInBox; ++t) Tick();
    });
    bool acted = false;
    for (const MouseTarget& target : MouseTargets) {
      if (target.event != event) continue;
      pupil_.ClickAt(AimAt(form_.Window(target.control), aim_, expected::IsOption(target.control)));
      acted = true;
    }
    if (!acted && event == Event::Command4Key) {
      SetFocus(form_.Window(Control::Command4));
      pupil_.Press(VK_SPACE);
    } else if (!acted && event == Event::Tick) {
      Tick();
      pupil_.Settle();
    }
    pupil_.WhileBoxOpen({});
    return Boxes();
  }

  std::vector<BoxRead> PressAfterTheEnd() override {
    const bool started = form_.State().StartCount != 0;
    for (Control button :
         {Control::Command1, Control::Command2, Control::Command3, Control::Command4}) {
      if (button == Control::Command1 && started) continue;
      SendMessageW(form_.Window(button), BM_CLICK, 0, 0);
    }
    SendMessageW(form_.Window(), WM_TIMER, Form1::Timer1Id, 0);
    pupil_.Settle();
    return Boxes();
  }

  int OwnTicks() override {
    const int late = pupil_.RealTicks() - ticksSeen_;
    ticksSeen_ += late;
    return late;
  }
  std::string Trouble() override { return pupil_.Trouble(); }

  const TestState& State() const override { return form_.State(); }
  bool Shown(Control control) const override {
    return control == Control::Form1 ? IsWindowVisible(form_.Window()) != 0
                                     : ShownInForm(form_, form_.Window(control));
  }
  std::string Caption(Control control) const override {
    return control == Control::Picture1 ? "" : form_.Caption(control);
  }
  bool Selected(Control option) const override { return form_.IsSelected(option); }
  PlaceRead Place(Control control) const override {
    const expected::Rect place = RectOf(form_.Window(control));
    return {place.left, place.top, place.width, place.height};
  }
  int FromTwips(int twips) const override { return expected::Pixels(twips); }
  bool Clickable(Control control) const override {
    return CanClick(form_, form_.Window(control), expected::IsOption(control));
  }
  bool ReachableByKey(Control control) const override {
    const HWND window = form_.Window(control);
    return IsWindowVisible(form_.Window()) && ShownInForm(form_, window) &&
           IsWindowEnabled(window) != 0;
  }
  bool TimerRunning() const override { return form_.TimerRunning(); }
  bool Ended() const override { return pupil_.Quit(); }
  int DrawsTaken() const override { return random_.Taken(); }
  int Seedings() const override { return random_.Seedings(); }
  int DrawsBeforeSeeding() const override { return random_.TakenBeforeSeeding(); }

 private:
  void Tick() {
    if (form_.TimerRunning()) SendMessageW(form_.Window(), WM_TIMER, Form1::Timer1Id, 0);
  }
  std::vector<BoxRead> Boxes() {
    std::vector<BoxRead> boxes;
    for (const BoxSeen& box : pupil_.TakeBoxes()) boxes.push_back(Read(box));
    return boxes;
  }

  ScriptedRandom random_;
  Form1 form_;
  Win32Pupil pupil_;
  std::mt19937_64 aim_;
  int ticksSeen_ = 0;
};

std::unique_ptr<WindowProbe> OpenWin32Window(std::uint64_t seed) {
  return std::make_unique<Win32Probe>(seed);
}

// UI_PLAY_SEED=s replays the one run of seed s; otherwise the runs of seeds from
// UI_PLAY_FIRST_SEED (1) on, until UI_PLAY_EVENTS (1500) events have been played. The seeds are
// the model play's.
TEST(Win32WindowPlay, TheWindowFollowsTheModelOnRandomRuns) {
  const SeedRun run =
      PlaySeeds(OpenWin32Window, PlanFromEnvironment("UI_PLAY", 1500), MaxRunEvents);
  if (run.failure) FAIL() << *run.failure;
  std::printf("%s", Summary(run).c_str());
}

}  // namespace
