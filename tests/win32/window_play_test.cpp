// The random runs of a pupil from the model's play, on the Win32 window in this process: real
// clicks where the controls are seen, Space on Command4, ticks of Timer1, and every message box
// closed by a click on its OK button; the window checked against the model after every event.

#include <gtest/gtest.h>

#include <bitset>
#include <chrono>
#include <cstdlib>
#include <random>

#include "play.h"
#include "pupil.h"
#include "scripted_random.h"
#include "texts.h"
#include "win32/unicode.h"
#include "window.h"

using win32ui::Form1;

namespace {

constexpr int MaxRunEvents = 300;

bool IsOption(Control control) {
  return control == Control::Option1 || control == Control::Option2 ||
         control == Control::Option3 || control == Control::Option4;
}

bool Places(Control control) {
  return IsOption(control) || control == Control::Command4 || control == Control::Picture1;
}

// Shown within the window, whatever the window itself is: its own style and its container's.
bool ShownInForm(Form1& form, HWND control) {
  for (HWND window = control; window != form.window(); window = GetParent(window)) {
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
bool CanClick(Form1& form, HWND control, bool option) {
  if (!IsWindowVisible(form.window()) || !ShownInForm(form, control)) return false;
  RECT place;
  GetWindowRect(control, &place);
  const POINT at = option ? POINT{place.left + 6, (place.top + place.bottom) / 2}
                          : POINT{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
  RECT client;
  GetClientRect(form.window(), &client);
  MapWindowPoints(form.window(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  return PtInRect(&client, at) && WindowFromPoint(at) == control;
}

std::optional<Failure> PlayOnWin32Window(std::uint64_t seed, const std::vector<Event>& events,
                                         std::string* trace) {
  DrawStream draws(seed);
  ScriptedRandom random({}, [&draws] { return draws.Next(); });
  Model model(seed);
  Form1 form(random);
  Pupil pupil(form, 2);
  form.Show();
  pupil.Settle();
  std::mt19937_64 aim(seed ^ 0x5851F42D4C957F2D);
  int ticksSeen = 0;
  std::array<SIZE, Watched.size()> sizes{};
  for (std::size_t i = 0; i < Watched.size(); ++i) {
    const expected::Rect place = RectOf(form.control(Watched[i]));
    sizes[i] = {place.width, place.height};
  }

  const auto tick = [&] {
    if (form.timerRunning()) SendMessageW(form.window(), WM_TIMER, Form1::Timer1Id, 0);
  };
  const auto check = [&](const std::vector<BoxSeen>& boxes) {
    Verdict v("window");
    v.Same("message boxes shown", static_cast<int>(boxes.size()), model.box ? 1 : 0);
    if (boxes.size() == 1 && model.box) {
      const BoxSeen& box = boxes.front();
      v.Same("message box title", box.title, std::string(expected::AttentionTitle));
      v.Same("message box text", box.text, std::string(model.box->prompt));
      const bool question = model.box->style == MsgBoxStyle::Question;
      v.Require(box.icon == LoadIconW(nullptr, question ? IDI_QUESTION : IDI_INFORMATION),
                [] { return std::string("message box icon"); });
      v.Same("message box with OK only", box.okOnly, true);
    }
    Invariants(form.state(), Started(model), model.ended, v);
    SameState(form.state(), model, v);
    for (std::size_t i = 0; i < Watched.size(); ++i) {
      const Control control = Watched[i];
      const std::string name = NameOf(control);
      const HWND window = form.control(control);
      const Shown shown = Expected(model, control);
      const std::string caption = control == Control::Picture1 ? "" : form.Caption(control);
      v.Require(shown.caption.Matches(caption), [&] {
        return name + " caption: window " + Text(caption) + ", model " + Text(shown.caption.Text());
      });
      v.Same(name + " shown", ShownInForm(form, window), shown.visible);
      v.Same(name + " selected", form.IsSelected(control), shown.selected);
      if (Places(control)) {
        const expected::Rect place = RectOf(window);
        v.Same(name + " left", place.left, expected::Pixels(shown.left));
        v.Same(name + " top", place.top, expected::Pixels(shown.top));
        v.Same(name + " width", place.width, static_cast<int>(sizes[i].cx));
        v.Same(name + " height", place.height, static_cast<int>(sizes[i].cy));
      }
    }
    for (const MouseTarget& target : MouseTargets) {
      v.Same(NameOf(target.control) + " within the mouse's reach",
             CanClick(form, form.control(target.control), IsOption(target.control)),
             Reachable(model, target.event));
    }
    const HWND command4 = form.control(Control::Command4);
    v.Same("Command4 within the keyboard's reach",
           IsWindowVisible(form.window()) && ShownInForm(form, command4) &&
               IsWindowEnabled(command4) != 0,
           Reachable(model, Event::Command4Key));
    v.Same("Timer1 running", form.timerRunning(), TimerRunning(model) && !model.ended);
    v.Same("window shown", IsWindowVisible(form.window()) != 0, !model.ended);
    v.Same("program ended", pupil.Quit(), model.ended);
    v.Same("draws taken", random.Taken(), model.draws.Taken());
    v.Same("random source seeded", random.Seedings(), Started(model) ? 1 : 0);
    v.Same("draws before the seeding", random.TakenBeforeSeeding(), 0);
    if (!pupil.Trouble().empty()) v.Require(false, [&] { return pupil.Trouble(); });
    return v.Failed();
  };

  if (auto failed = check({})) return Failure{-1, *failed};
  std::size_t i = 0;
  for (; i < events.size() && !model.ended; ++i) {
    const Event event = events[i];
    if (!StartsTurn(model, event)) continue;
    const std::size_t last = TurnEnd(events, i);
    const std::size_t ticksInBox = last - i;
    if (ticksInBox > 0) {
      pupil.WhileBoxOpen([&] {
        for (std::size_t t = 0; t < ticksInBox; ++t) tick();
      });
    }
    std::optional<std::string> failed;
    try {
      bool acted = false;
      for (const MouseTarget& target : MouseTargets) {
        if (target.event != event) continue;
        pupil.ClickAt(AimAt(form.control(target.control), aim, IsOption(target.control)));
        acted = true;
      }
      if (!acted && event == Event::Command4Key) {
        SetFocus(form.control(Control::Command4));
        pupil.Press(VK_SPACE);
      } else if (!acted && event == Event::Tick) {
        tick();
        pupil.Settle();
      }
    } catch (const std::exception& error) {
      failed = std::string("the window threw: ") + error.what();
    }
    pupil.WhileBoxOpen({});
    const std::vector<BoxSeen> boxes = pupil.TakeBoxes();
    ApplyTurn(model, events, i, last, [&](std::size_t at, Event taken, Step step) {
      if (trace == nullptr) return;
      *trace += "  " + Text(static_cast<int>(at) + 1) + ". " + std::string(NameOf(taken)) + ": " +
                std::string(NameOf(step)) + "\n";
    });
    i = last;
    // Ticks of the window's own timer while the run is played: one second each, as for the pupil.
    const int late = pupil.RealTicks() - ticksSeen;
    ticksSeen += late;
    model.elapsed += late;
    if (!failed) failed = check(boxes);
    if (failed) return Failure{static_cast<int>(i), *failed};
  }
  if (model.ended) {
    // Nothing that still reaches the window runs a handler: presses, a tick already due.
    const TestState atTheEnd = form.state();
    const int drawn = random.Taken();
    for (Control button : {Control::Command2, Control::Command3, Control::Command4}) {
      SendMessageW(form.control(button), BM_CLICK, 0, 0);
    }
    SendMessageW(form.window(), WM_TIMER, Form1::Timer1Id, 0);
    pupil.Settle();
    if (!(form.state() == atTheEnd) || !pupil.TakeBoxes().empty() || random.Taken() != drawn) {
      return Failure{static_cast<int>(i) - 1, "the window ran a handler after the end"};
    }
  }
  return std::nullopt;
}

std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0' ? fallback : std::strtoull(value, nullptr, 10);
}

// UI_PLAY_SEED=s replays the one run of seed s; otherwise the runs of seeds from 1 on, until
// UI_PLAY_EVENTS (1500) events have been played. The seeds are the model play's.
TEST(Win32WindowPlay, TheWindowFollowsTheModelOnRandomRuns) {
  const bool oneSeed = std::getenv("UI_PLAY_SEED") != nullptr;
  const std::uint64_t first = oneSeed ? FromEnvironment("UI_PLAY_SEED", 0) : 1;
  const long long wanted =
      oneSeed ? 1 : static_cast<long long>(FromEnvironment("UI_PLAY_EVENTS", 1500));
  Coverage coverage;
  const auto started = std::chrono::steady_clock::now();
  std::uint64_t seed = first;
  for (; coverage.events < wanted; ++seed) {
    const std::vector<Event> events = Generate(seed, MaxRunEvents, coverage);
    if (const auto failure = PlayOnWin32Window(seed, events, nullptr)) {
      FAIL() << Report(seed, events, *failure, PlayOnWin32Window, "UI_PLAY_SEED");
    }
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  std::printf("played %lld events in the runs of seeds %llu to %llu, %lld ms\n", coverage.events,
              static_cast<unsigned long long>(first), static_cast<unsigned long long>(seed - 1),
              static_cast<long long>(took.count()));
  for (std::size_t s = 0; s < coverage.steps.size(); ++s) {
    std::printf("  %lld x %s\n", coverage.steps[s], NameOf(static_cast<Step>(s)).data());
  }
}

}  // namespace
