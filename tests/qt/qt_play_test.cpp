// The random runs of a pupil from the model's play, on the real window: clicks, keys, ticks and
// message boxes, a new window for every run.

#include <QtTest>
#include <cstdint>
#include <string>

#include "play.h"
#include "qt/form1.h"
#include "qt_probe.h"

using qtui::Form1;

namespace {

constexpr int MaxRunEvents = 300;

// The offscreen platform warns of this on every message box it shows: thousands in a play.
QtMessageHandler passOn = nullptr;
void WithoutSizeHintWarnings(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
  if (message == "This plugin does not support propagateSizeHints()") return;
  passOn(type, context, message);
}

// Lists of the model play that reach, on the window, what its random runs reach only now and
// then: Command4 out of the mouse's reach at question 22, pressed from the keyboard before and
// after the check. The draws come from the seed; each list must still take the step named.
struct KeptCase {
  const char* reaches;
  std::uint64_t seed;
  std::string events;
};

const KeptCase KeptCases[] = {
    {"next refused", 35,
     Seed35ToQuestion22 + "Command4 Command4-key Option3 Command2 Command4-key Command3"},
    {"next at the last question: nothing", 35,
     Seed35ToQuestion22 +
         "Option3 Command2 Command4-key Tick Command4-key Command3 Tick-in-box Command3"},
};

}  // namespace

class WindowPlayTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    passOn = qInstallMessageHandler(WithoutSizeHintWarnings);
    qtui::SetUpLook();
  }

  // UI_PLAY_SEED=s replays the one run of seed s; otherwise runs start at UI_PLAY_FIRST_SEED (1)
  // and go on until UI_PLAY_EVENTS (8000) events have been played. The seeds are the model
  // play's: the same runs, on the window.
  void theWindowFollowsTheModelOnRandomRuns() {
    const SeedRun run = PlaySeeds(OpenQtWindow, PlanFromEnvironment("UI_PLAY", 8000), MaxRunEvents);
    if (run.failure) QFAIL(run.failure->c_str());
    qInfo("%s", Summary(run).c_str());
  }

  void keptCasesStillPass() {
    for (const KeptCase& kept : KeptCases) {
      std::string trace;
      const auto failure = Play(OpenQtWindow, kept.seed, Parse(kept.events), &trace);
      QVERIFY2(!failure, (failure ? failure->what + "\n" + trace : trace).c_str());
      const std::string step = std::string("Command4-key: ") + kept.reaches + "; question 22 (";
      QVERIFY2(trace.find(step) != std::string::npos, trace.c_str());
    }
  }
};

QTEST_MAIN(WindowPlayTest)
#include "qt_play_test.moc"
