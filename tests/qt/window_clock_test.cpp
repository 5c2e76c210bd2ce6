// The window's clock against the second, on the desktop's X screen: its timer neither runs fast
// nor falls behind over half a minute, on a busy machine too.

#include <QEventLoop>
#include <QtTest>
#include <thread>

#include "helpers.h"
#include "qt/form1.h"
#include "ticks.h"
#include "window.h"

using qtui::Form1;

class ClockTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { qtui::SetUpLook(); }

  // Timer1 enabled anew at a moment the test knows: the engine's operation that the window
  // opens with. Each tick it delivers is a second on the clock.
  void theClockKeepsToTheSecond() {
    Form1 form(random_);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, ReactionMs));
    const QList<QTimer*> timers = form.findChildren<QTimer*>();
    QCOMPARE(timers.size(), 1);

    std::vector<ticks::Clock::time_point> seen;
    QEventLoop loop;
    connect(timers.front(), &QTimer::timeout, &loop, [&] {
      seen.push_back(ticks::Clock::now());
      if (seen.size() == ticks::Watched) loop.quit();
    });
    form.Runtime().SetEnabled(Control::Timer1, false);
    const int before = form.State().ElapsedSeconds;
    // Enabled just past a half second of the monotonic clock, which Qt's timers read too: a
    // coarse timer, which Qt lets fire 5 % early to wake with others, would pull its ticks back
    // to the half second.
    const auto half = std::chrono::milliseconds(500);
    std::this_thread::sleep_until(
        ticks::Clock::time_point((ticks::Clock::now().time_since_epoch() / half + 1) * half) +
        std::chrono::milliseconds(30));
    const ticks::Clock::time_point from = ticks::Clock::now();
    form.Runtime().SetEnabled(Control::Timer1, true);
    const ticks::Clock::time_point to = ticks::Clock::now();
    QTimer patience;
    patience.setSingleShot(true);
    connect(&patience, &QTimer::timeout, &loop, &QEventLoop::quit);
    patience.start(std::chrono::seconds(ticks::Watched) + ticks::Patience);
    loop.exec();

    const std::string fault = ticks::Fault(from, to, seen, ticks::Ms(expected::TimerIntervalMs));
    QVERIFY2(fault.empty(), fault.c_str());
    qInfo("%s", ticks::Describe(from, seen).c_str());
    const int elapsed = before + ticks::Watched;
    QCOMPARE(form.State().ElapsedSeconds, elapsed);
    QCOMPARE(form.Caption(Control::Label11), std::to_string(elapsed / 60));
    QCOMPARE(form.Caption(Control::Label13), std::to_string(elapsed % 60));
  }

 private:
  ScriptedRandom random_{{}, SeededDraws(3)};
};

QTEST_MAIN(ClockTest)
#include "window_clock_test.moc"
