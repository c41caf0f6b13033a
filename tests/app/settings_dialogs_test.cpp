/*
 * Drives the resize-method and JPEG settings dialogs as modal dialogs, working each through its
 * controls and keys and then checking both the exec result and the JobSettings it was given.
 * AnswerModal arms a zero-delay timer before calling the show function, so the test's work runs
 * inside the dialog's own event loop and ends by closing it. Across these cases OK or Return
 * yields 1 and stores the values, while Esc, the Cancel button or the close box yield 2 and leave
 * the settings as they were.
 */
#define QTEST_QPA_MOUSE_HANDLING
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/jpeg_settings_dialog.h"
#include "app/resize_method_dialog.h"
#include "gui/dialog_builder.h"
#include "gui/look.h"
#include "gui/templates/dialog_templates.h"

using namespace zel;
using namespace zel::app;
using namespace zel::gui;

// What a test does with an open dialog.
using DialogWork = std::function<void(QWidget&)>;
// Lets a std::function be stored in a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(DialogWork)

namespace {

namespace jpeg_ids = zel::gui::jpeg_settings_dialog;
namespace method_ids = zel::gui::resize_method_dialog;

// Runs `show` (which opens a modal dialog) and lets `answer` work the dialog once it is up.
int AnswerModal(const std::function<int()>& show, const DialogWork& answer) {
  // The zero-delay timer fires only once an event loop runs, which is the modal loop started by
  // show(); arming it afterwards would be too late, since show() returns only when the dialog has
  // closed.
  QTimer::singleShot(0, [answer] {
    QWidget* dialog = QApplication::activeModalWidget();
    // QVERIFY here returns only from this lambda, so with no modal widget answer is skipped and
    // the failure is recorded.
    QVERIFY(dialog);
    answer(*dialog);
  });
  return show();
}

// Clears the field with select-all and Backspace, then types text; an empty text leaves the field
// empty.
void Retype(QLineEdit& field, const QString& text) {
  field.setFocus();
  field.selectAll();
  QTest::keyClick(&field, Qt::Key_Backspace);
  QTest::keyClicks(&field, text);
}

}  // namespace

class SettingsDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpLook(*qApp); }

  void resizeMethodChangesOnlyOnOk() {
    JobSettings settings;
    // Checks the default shown for a fresh JobSettings, picks index 1, then ends the dialog with
    // key: Return accepts, Escape rejects.
    const auto chooseBilinear = [](QWidget& dialog, Qt::Key key) {
      auto* list = Control<QComboBox>(dialog, method_ids::kMethodList);
      QCOMPARE(list->count(), 3);
      // Checked on both opens, so after the Esc run this also proves that nothing was stored.
      QCOMPARE(list->currentText(), QStringLiteral("キュービックコンボリューション法"));
      list->setCurrentIndex(1);
      QCOMPARE(list->currentText(), QStringLiteral("バイリニア法"));
      QTest::keyClick(&dialog, key);
    };
    const auto show = [&] { return ShowResizeMethodDialog(settings, nullptr); };

    // Esc returns 2 and keeps resizeMethod at its default of 2.
    QCOMPARE(AnswerModal(show, [&](QWidget& d) { chooseBilinear(d, Qt::Key_Escape); }), 2);
    QCOMPARE(settings.resizeMethod, 2);
    // Return returns 1 and stores the picked index 1.
    QCOMPARE(AnswerModal(show, [&](QWidget& d) { chooseBilinear(d, Qt::Key_Return); }), 1);
    QCOMPARE(settings.resizeMethod, 1);
  }

  void resizeMethodCancelButtonAndCloseBoxChangeNothing() {
    JobSettings settings;
    const auto show = [&] { return ShowResizeMethodDialog(settings, nullptr); };
    QCOMPARE(AnswerModal(show,
                         [](QWidget& d) {
                           // A change to index 0 followed by Cancel must be discarded.
                           Control<QComboBox>(d, method_ids::kMethodList)->setCurrentIndex(0);
                           QTest::mouseClick(Control<QWidget>(d, kCancelId), Qt::LeftButton);
                         }),
             2);
    QCOMPARE(AnswerModal(show,
                         [](QWidget& d) {
                           Control<QComboBox>(d, method_ids::kMethodList)->setCurrentIndex(0);
                           // close() on the dialog counts as a reject and returns 2 as well.
                           d.close();
                         }),
             2);
    QCOMPARE(settings.resizeMethod, 2);
  }

  void jpegDialogShowsTheSettingsInFieldsAndBars() {
    JobSettings settings;
    settings.jpegSmoothing = 35;
    // Constructed without exec, so the fields can be read straight after construction; quality
    // shows its default of 80.
    JpegSettingsDialog dialog(settings, nullptr);
    QCOMPARE(Control<QLineEdit>(dialog, jpeg_ids::kQualityField)->text(), QStringLiteral("80"));
    QCOMPARE(Control<QSlider>(dialog, jpeg_ids::kQualityBar)->value(), 80);
    QCOMPARE(Control<QLineEdit>(dialog, jpeg_ids::kSmoothingField)->text(), QStringLiteral("35"));
    QCOMPARE(Control<QSlider>(dialog, jpeg_ids::kSmoothingBar)->value(), 35);
    // The smoothing bar spans up to 100.
    QCOMPARE(Control<QSlider>(dialog, jpeg_ids::kSmoothingBar)->maximum(), 100);
  }

  // Each case works the open dialog and closes it with a key; then the stored settings.
  void jpegDialogStoresFromTheFields_data() {
    // Expected values of 80 are the JobSettings defaults each row starts from; result is the exec
    // return code.
    QTest::addColumn<DialogWork>("work");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("smoothing");

    QTest::newRow("smoothing bar moved to 30") << DialogWork([](QWidget& d) {
      // Moving the bar updates its own field at once and leaves the other field alone.
      Control<QSlider>(d, jpeg_ids::kSmoothingBar)->setSliderPosition(30);
      QCOMPARE(Control<QLineEdit>(d, jpeg_ids::kSmoothingField)->text(), QStringLiteral("30"));
      QCOMPARE(Control<QLineEdit>(d, jpeg_ids::kQualityField)->text(), QStringLiteral("80"));
    }) << int(Qt::Key_Return) << 1 << 80 << 30;
    QTest::newRow("quality bar moved by keys") << DialogWork([](QWidget& d) {
      auto* bar = Control<QSlider>(d, jpeg_ids::kQualityBar);
      bar->setFocus();
      // PageDown lowers the bar by one page step: going from 80 to the expected 70 means a step of
      // 10, mirrored into the field.
      QTest::keyClick(bar, Qt::Key_PageDown);
      QCOMPARE(Control<QLineEdit>(d, jpeg_ids::kQualityField)->text(),
               QString::number(bar->value()));
    }) << int(Qt::Key_Return) << 1 << 70 << 80;
    QTest::newRow("150 typed: bar at its end, 150 stored") << DialogWork([](QWidget& d) {
      // 150 is above the bar's maximum of 100: the bar stops at 100 while the field keeps 150, and
      // 150 is stored, so storing reads the field, not the bar.
      Retype(*Control<QLineEdit>(d, jpeg_ids::kQualityField), QStringLiteral("150"));
      QCOMPARE(Control<QSlider>(d, jpeg_ids::kQualityBar)->value(), 100);
      QCOMPARE(Control<QLineEdit>(d, jpeg_ids::kQualityField)->text(), QStringLiteral("150"));
    }) << int(Qt::Key_Return) << 1 << 150 << 80;
    QTest::newRow("emptied field keeps the old value") << DialogWork([](QWidget& d) {
      // An empty field puts its bar at 0, yet the stored smoothing stays at the old 80.
      Retype(*Control<QLineEdit>(d, jpeg_ids::kSmoothingField), QString());
      QCOMPARE(Control<QSlider>(d, jpeg_ids::kSmoothingBar)->value(), 0);
    }) << int(Qt::Key_Return) << 1 << 80 << 80;
    QTest::newRow("typed 45 moves its bar") << DialogWork([](QWidget& d) {
      Retype(*Control<QLineEdit>(d, jpeg_ids::kSmoothingField), QStringLiteral("45"));
      QCOMPARE(Control<QSlider>(d, jpeg_ids::kSmoothingBar)->value(), 45);
    }) << int(Qt::Key_Return) << 1 << 80 << 45;
    QTest::newRow("Esc changes nothing") << DialogWork([](QWidget& d) {
      // Esc discards both the typed and the dragged change and gives 2.
      Retype(*Control<QLineEdit>(d, jpeg_ids::kQualityField), QStringLiteral("10"));
      Control<QSlider>(d, jpeg_ids::kSmoothingBar)->setSliderPosition(5);
    }) << int(Qt::Key_Escape) << 2 << 80 << 80;
  }

  void jpegDialogStoresFromTheFields() {
    // Each row runs on a fresh JobSettings, so no row sees another row's changes.
    QFETCH(DialogWork, work);
    QFETCH(int, key);
    QFETCH(int, result);
    QFETCH(int, quality);
    QFETCH(int, smoothing);
    JobSettings settings;
    const int answer = AnswerModal(
        [&] { return ShowJpegSettingsDialog(settings, nullptr); },
        [&](QWidget& dialog) {
          work(dialog);
          // Enter and Esc reach the dialog from whichever control
          // has the focus.
          QTest::keyClick(Control<QWidget>(dialog, jpeg_ids::kQualityField), Qt::Key(key));
        });
    // answer is the value ShowJpegSettingsDialog returned from the modal run.
    QCOMPARE(answer, result);
    QCOMPARE(settings.jpegQuality, quality);
    QCOMPARE(settings.jpegSmoothing, smoothing);
  }
};

QTEST_MAIN(SettingsDialogsTest)
#include "settings_dialogs_test.moc"
