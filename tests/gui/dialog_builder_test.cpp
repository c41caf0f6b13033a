/*
 * Checks that BuildDialog turns each dialog template into Qt widgets. Each control kind must get
 * the right widget class, with positions and sizes mapped from dialog units through the dialog's
 * font, enabled state and other flags applied, and lookup by id working. initTestCase applies the
 * program's look first, because the font it sets decides the base units that every size here is
 * checked against. Controls are found with FindControl, or with Control<T>, which also asks for a
 * widget class and gives null for another.
 */
#define QTEST_QPA_MOUSE_HANDLING
#include "gui/dialog_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>
#include <QtTest>

#include "gui/look.h"
#include "gui/templates/dialog_templates.h"

using namespace zel::gui;

namespace {

// Whether `widget` is what a control of `kind` is built as.
bool IsBuiltAs(const QWidget* widget, ControlKind kind) {
  // qobject_cast yields null for another class, which converts to false; kinds not listed also
  // give false.
  switch (kind) {
    case ControlKind::kGroupBox:
      return qobject_cast<const QGroupBox*>(widget);
    case ControlKind::kStaticText:
    case ControlKind::kIcon:
      return qobject_cast<const QLabel*>(widget);
    case ControlKind::kEdit:
      return qobject_cast<const QLineEdit*>(widget);
    case ControlKind::kPushButton:
    case ControlKind::kIconButton:
      return qobject_cast<const QPushButton*>(widget);
    case ControlKind::kCheckBox:
      return qobject_cast<const QCheckBox*>(widget);
    case ControlKind::kDropDownList:
      return qobject_cast<const QComboBox*>(widget);
    case ControlKind::kReportList:
    case ControlKind::kTreeView:
      return qobject_cast<const QTreeWidget*>(widget);
    case ControlKind::kTrackBar:
      return qobject_cast<const QSlider*>(widget);
    case ControlKind::kProgressBar:
      return qobject_cast<const QProgressBar*>(widget);
  }
  return false;
}

}  // namespace

class DialogBuilderTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetUpLook(*qApp); }

  void templateFontIsAJapaneseGothic() {
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"), 9);
    // QFontInfo gives the family actually used, so this checks which installed font the template's
    // font name resolves to.
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("IPAPGothic"));
  }

  void everyTemplateBuildsWithEveryControlFoundById() {
    for (const DialogTemplate* t : AllDialogTemplates()) {
      QDialog dialog;
      BuildDialog(dialog, *t);
      QCOMPARE(dialog.windowTitle(), QString::fromUtf8(t->caption));
      // The dialog's size is the template's width and height in dialog units, mapped through the
      // dialog's font.
      QCOMPARE(dialog.size(), MapDialogRect(dialog, QRect(0, 0, t->width, t->height)).size());
      for (const ControlTemplate& c : t->controls) {
        // Controls with kNoId cannot be looked up, so they are skipped.
        if (c.id == kNoId) continue;
        const QWidget* control = FindControl(dialog, c.id);
        QVERIFY2(control, qPrintable(QStringLiteral("dialog %1 control %2").arg(t->id).arg(c.id)));
        QVERIFY(IsBuiltAs(control, c.kind));
        QCOMPARE(control->pos(), MapDialogPoint(dialog, c.x, c.y));
        QCOMPARE(control->isEnabled(), (c.flags & kDisabled) == 0);
      }
    }
  }

  void dialogUnitsFollowTheFontsBaseUnits() {
    QDialog dialog;
    BuildDialog(dialog, *FindDialogTemplate(kResizeMethodDialogId));
    const DialogBaseUnits base = BaseUnitsOf(dialog.font());
    QVERIFY(base.x > 0 && base.y > 0);
    // Four horizontal units make one base.x and eight vertical units one base.y, so (4, 8, 40, 16)
    // maps to (base.x, base.y, 10 base.x, 2 base.y). With base.x at 7, two units are 3.5 pixels
    // and round up to 4.
    QCOMPARE(MapDialogRect(dialog, QRect(4, 8, 40, 16)),
             QRect(base.x, base.y, 10 * base.x, 2 * base.y));
    // MulDiv rounds halves up: 2 units are half a base unit across.
    QCOMPARE(MapDialogPoint(dialog, 2, 0).x(), (2 * base.x + 2) / 4);
  }

  void dropDownListIsAsTallAsItsClosedBox() {
    QDialog dialog;
    BuildDialog(dialog, *FindDialogTemplate(kResizeMethodDialogId));
    auto* list = Control<QComboBox>(dialog, resize_method_dialog::kMethodList);
    QVERIFY(list);
    // The height comes from the combo box's own size hint, not from the template; the width still
    // follows the template's 115 units.
    QCOMPARE(list->height(), list->sizeHint().height());
    QCOMPARE(list->width(), MapDialogRect(dialog, QRect(0, 0, 115, 0)).width());
  }

  void controlsFollowTheirFlags() {
    QDialog dialog;
    BuildDialog(dialog, *FindDialogTemplate(kMainDialogId));
    QVERIFY(Control<QLineEdit>(dialog, main_dialog::kAlbumTitle)->isReadOnly());
    QVERIFY(!Control<QLineEdit>(dialog, main_dialog::kAlbumFileName)->isReadOnly());

    auto* digits = Control<QLineEdit>(dialog, main_dialog::kWidth);
    // The width field takes only digits, so the 'a' is dropped.
    QTest::keyClicks(digits, "12a3");
    QCOMPARE(digits->text(), QStringLiteral("123"));

    auto* execute = Control<QPushButton>(dialog, main_dialog::kExecute);
    // Execute is neither the default nor an auto-default button, while the directory picker's
    // choose button below is the default.
    QVERIFY(!execute->autoDefault() && !execute->isDefault());
    QVERIFY(dialog.acceptDrops());

    QDialog progress;
    BuildDialog(progress, *FindDialogTemplate(kProgressDialogId));
    // The progress dialog's status line is an edit drawn without a frame.
    QVERIFY(!Control<QLineEdit>(progress, progress_dialog::kStatusLine)->hasFrame());
    QDialog picker;
    BuildDialog(picker, *FindDialogTemplate(kDirectoryPickerDialogId));
    QVERIFY(Control<QPushButton>(picker, browser_dialog::kChooseButton)->isDefault());
    QVERIFY(!picker.acceptDrops());
  }

  void unknownIdsFindNothing() {
    // An unknown template id gives null rather than a template.
    QVERIFY(!FindDialogTemplate(999));
    QDialog dialog;
    BuildDialog(dialog, *FindDialogTemplate(kProgressDialogId));
    // An id from another dialog is not found in this one.
    QVERIFY(!FindControl(dialog, resize_method_dialog::kMethodList));
    QVERIFY(!Control<QLineEdit>(dialog, kCancelId));  // a button, not an edit
  }
};

QTEST_MAIN(DialogBuilderTest)
#include "dialog_builder_test.moc"
