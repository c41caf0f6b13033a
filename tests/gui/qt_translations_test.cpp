// Qt's own texts come in Japanese, whatever the locale the program was started in.
#include "gui/qt_translations.h"

#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <memory>

class QtTranslationsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // An English desktop: the program's texts are Japanese, so Qt's must be too.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Loading must succeed here, because every later test reads Qt's own texts through it.
    QVERIFY(zel::gui::LoadQtJapaneseTranslations(*qApp));
  }

  void standardButtonsAreJapanese() {
    QMessageBox box(QMessageBox::Question, QStringLiteral("確認"),
                    QStringLiteral("上書きしますか?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Each standard button is paired with the word its text must contain; checking for containment
    // rather than equality lets other text sit around the word.
    const struct {
      QMessageBox::StandardButton button;
      const char* japanese;
    } cases[] = {{QMessageBox::Yes, "はい"},
                 {QMessageBox::No, "いいえ"},
                 {QMessageBox::Cancel, "キャンセル"}};
    for (const auto& c : cases) {
      const QString text = box.button(c.button)->text();
      QVERIFY2(text.contains(QString::fromUtf8(c.japanese)), qPrintable(text));
    }
  }

  void textFieldMenuIsJapanese() {
    QLineEdit field(QStringLiteral("abc"));
    // The caller owns the menu that createStandardContextMenu returns, so it is held in a
    // unique_ptr.
    const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
      // Separators carry no text and are left out.
      if (!action->isSeparator()) texts << action->text();
    }
    for (const char* japanese : {"元に戻す", "貼り付け", "すべてを選択"}) {
      // Each word must be found, as a substring, in exactly one action's text. On failure the
      // message lists every text joined by '|'.
      QVERIFY2(texts.filter(QString::fromUtf8(japanese)).size() == 1, qPrintable(texts.join(u'|')));
    }
  }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
