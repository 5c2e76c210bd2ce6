#pragma once

#include <QObject>
#include <QtTest>
#include <memory>

#include "helpers.h"
#include "qt/form1.h"
#include "scripted_random.h"

// A test of the window: a new Form1 for each test function, shown and exposed, drawing the same
// numbers on every run.
class WindowTest : public QObject {
  Q_OBJECT

 protected slots:
  void initTestCase() { qtui::SetUpLook(); }

  void init() {
    form_ = std::make_unique<qtui::Form1>(random_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get(), ReactionMs));
  }

  void cleanup() { form_.reset(); }

 protected:
  ScriptedRandom random_{{}, SeededDraws(1)};
  std::unique_ptr<qtui::Form1> form_;
};
