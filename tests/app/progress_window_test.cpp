/*
 * Exercises the progress window that a GUI job opens over a disabled owner widget, driving it
 * through GuiJobUi and JobProgress as a running job would. Each test starts from init(), which
 * opens a fresh window with a stale cancel flag set, and ends in cleanup(), which closes it and
 * re-enables the owner. JobProgress shares the AppState flags with the window: in these tests
 * ShowStep and the static GuiProgress answer 1 once a stop or quit is pending and 0 otherwise. The
 * macro precedes the QtTest headers so that QTest mouse clicks are delivered through the platform
 * layer.
 */
#define QTEST_QPA_MOUSE_HANDLING
#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "app/gui_job_ui.h"
#include "gui/dialog_builder.h"
#include "gui/look.h"
#include "gui/templates/dialog_templates.h"
#include "job/job_progress.h"

using namespace zel;
using namespace zel::app;
using namespace zel::gui;

namespace {

QString StatusOf(const ProgressWindow& window) {
  return Control<QLineEdit>(window, zel::gui::progress_dialog::kStatusLine)->text();
}
// Only valid while a window is open; the looked-up pointer is dereferenced as it is.
QProgressBar& BarOf(const ProgressWindow& window) { return *Control<QProgressBar>(window, 1040); }

}  // namespace

class ProgressWindowTest : public QObject {
  Q_OBJECT

  AppState state_;
  // Parent of the progress window; declared before ui_, so it is destroyed after ui_.
  QWidget owner_;
  std::unique_ptr<GuiJobUi> ui_;
  // Built from *ui_ and the two AppState flags, so init() creates it only after ui_.
  std::unique_ptr<JobProgress> progress_;

  // Valid only between OpenProgress and CloseProgress; after CloseProgress ui_->Window() is null.
  ProgressWindow& Window() { return *ui_->Window(); }

 private slots:
  void initTestCase() { SetUpLook(*qApp); }

  void init() {
    state_.quitRequested = false;
    state_.cancelRequested = true;  // left over from an earlier job
    ui_ = std::make_unique<GuiJobUi>(&owner_, state_);
    progress_ = std::make_unique<JobProgress>(*ui_, state_.cancelRequested, &state_.quitRequested);
    // The job opens the window from the main dialog, which is disabled meanwhile.
    owner_.setEnabled(false);
    // Opening the window is expected to clear cancelRequested, which opensCentredReadyToBeStopped
    // checks against the true set above.
    ui_->OpenProgress(
        "\x8f\x88\x97\x9d\x82\xf0\x8aJ\x8en\x82\xb5\x82\xdc\x82\xb7\x81"
        "B");
    // Waits until the window is on screen, so focus and frame geometry are settled before any test
    // reads them.
    QVERIFY(QTest::qWaitForWindowExposed(&Window()));
  }

  void cleanup() {
    // Also runs after closingTheProgressRemovesTheWindow has already closed it, so a second
    // CloseProgress must do no harm.
    ui_->CloseProgress();
    owner_.setEnabled(true);
  }

  void opensCentredReadyToBeStopped() {
    QCOMPARE(StatusOf(Window()), QStringLiteral("処理を開始します。"));
    QCOMPARE(Window().windowTitle(), QStringLiteral("実行中"));
    QVERIFY(!state_.cancelRequested);
    // The window stays enabled and takes the focus even though its owner is disabled.
    QVERIFY(Window().isEnabled());
    QCOMPARE(QApplication::focusWidget(), Control<QWidget>(Window(), 2));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Within the few pixels of the window frame.
    QVERIFY((Window().frameGeometry().center() - centre).manhattanLength() <= 4);
  }

  void stepsShowTheCounterAndTheStepText() {
    // Step 3 of 12 gives the prefix （3/12） followed by two spaces before the step text.
    progress_->SetStepPrefix(3, 12);
    // 縮小処理中
    QCOMPARE(progress_->ShowStep("\x8fk\x8f\xac\x8f\x88\x97\x9d\x92\x86"), 0);
    QCOMPARE(StatusOf(Window()), QStringLiteral("（3/12）  縮小処理中"));
  }

  void barTakesTheRangeAndThePosition() {
    // The first call with position 0 sets the bar's range to the given total; the 0 returned means
    // no stop is pending.
    QCOMPARE(JobProgress::GuiProgress(0, 480, progress_->UserData()), 0);
    QCOMPARE(BarOf(Window()).maximum(), 480);
    QCOMPARE(BarOf(Window()).value(), 0);
    JobProgress::GuiProgress(240, 480, progress_->UserData());
    QCOMPARE(BarOf(Window()).value(), 240);
    // Pictures taller than 65535 rows still show their true progress.
    JobProgress::GuiProgress(0, 100000, progress_->UserData());
    JobProgress::GuiProgress(50000, 100000, progress_->UserData());
    QCOMPARE(BarOf(Window()).maximum(), 100000);
    QCOMPARE(BarOf(Window()).value(), 50000);
  }

  void stopButtonAndCloseBoxRequestAStopAndKeepTheWindow_data() {
    QTest::addColumn<bool>("closeBox");
    // Row names are only labels; closeBox chooses close() over a click on control 2.
    QTest::newRow("中止") << false;
    QTest::newRow("close box") << true;
  }

  void stopButtonAndCloseBoxRequestAStopAndKeepTheWindow() {
    QFETCH(bool, closeBox);
    QCOMPARE(progress_->ShowStep("a"), 0);
    if (closeBox) {
      // close() returns false because the window refuses to close; it stays visible while the job
      // notices the stop.
      QVERIFY(!Window().close());
    } else {
      QTest::mouseClick(Control<QPushButton>(Window(), 2), Qt::LeftButton);
    }
    QVERIFY(state_.cancelRequested);
    QVERIFY(Window().isVisible());
    // Once cancelRequested is set, both the step and the bar callbacks answer 1.
    QCOMPARE(progress_->ShowStep("b"), 1);
    QCOMPARE(JobProgress::GuiProgress(5, 10, progress_->UserData()), 1);
  }

  void enterAndEscDoNothingTabMovesTheFocus() {
    QWidget* stop = Control<QWidget>(Window(), 2);
    QWidget* status = Control<QWidget>(Window(), 1039);
    // Neither Esc on the window nor Return on control 2 may request a stop or close the window.
    QTest::keyClick(&Window(), Qt::Key_Escape);
    QTest::keyClick(stop, Qt::Key_Return);
    QVERIFY(!state_.cancelRequested);
    QVERIFY(Window().isVisible());
    QCOMPARE(QApplication::focusWidget(), stop);
    // Tab cycles between only these two controls, 2 and 1039.
    QTest::keyClick(stop, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), status);
    QTest::keyClick(status, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), stop);
  }

  void quitRequestStopsEveryStepWithoutPressingStop() {
    state_.quitRequested = true;
    QCOMPARE(progress_->ShowStep("a"), 1);
    state_.quitRequested = false;
    QCOMPARE(JobProgress::GuiProgress(1, 2, progress_->UserData()), 1);  // stays pending
    // A quit is not turned into a cancel request.
    QVERIFY(!state_.cancelRequested);
  }

  void closingTheProgressRemovesTheWindow() {
    // QPointer turns null when the window object is deleted, so this tells deletion apart from
    // hiding.
    QPointer<ProgressWindow> window = &Window();
    ui_->CloseProgress();
    QVERIFY(!window);
    QVERIFY(!ui_->Window());
    // Without a window the steps still answer.
    QCOMPARE(progress_->ShowStep("a"), 0);
    JobProgress::GuiProgress(0, 10, progress_->UserData());
  }

  void progressOutlivedByItsUiWhenTheOwnerGoesFirst() {
    AppState state;
    auto owner = std::make_unique<QWidget>();
    // A separate state and owner; deleting the owner while the window is open takes the window
    // with it.
    GuiJobUi ui(owner.get(), state);
    ui.OpenProgress("x");
    owner.reset();
    // The ui notices the window went with its owner; the later status and close calls must not
    // reach it.
    QVERIFY(!ui.Window());
    JobStatus status;
    status.line = "y";
    ui.ShowStatus(status);
    ui.CloseProgress();
  }
};

QTEST_MAIN(ProgressWindowTest)
#include "progress_window_test.moc"
