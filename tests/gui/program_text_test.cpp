/*
 * Tests the conversion between Qt strings and CP932 bytes, and Cp932Validator on a line edit,
 * which keeps only text that has a CP932 form. Japanese text is fed in through input-method commit
 * events and insert, because key clicks cannot type it.
 */
#define QTEST_QPA_MOUSE_HANDLING
#include "gui/program_text.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QToolTip>
#include <QtTest>

using namespace zel::gui;

namespace {

// What an input method sends when the user commits `text`; keyClicks cannot type Japanese.
void Commit(QLineEdit& field, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  // sendEvent is synchronous, so the commit has been handled by the time Commit returns.
  QCoreApplication::sendEvent(&field, &event);
}

}  // namespace

class ProgramTextTest : public QObject {
  Q_OBJECT

 private slots:
  void japaneseRoundTripsThroughCp932() {
    const QString title = QStringLiteral("夏の旅行・表ソ");
    const std::string cp932 = ToProgramText(title);
    // ソ is among the characters whose second CP932 byte is 0x5C, the ASCII backslash.
    QCOMPARE(cp932.size(), std::size_t(14));  // seven double-byte characters
    QCOMPARE(FromProgramText(cp932), title);
  }

  void fieldTakesTypedJapaneseAndRefusesWhatCp932Lacks() {
    QLineEdit field;
    field.setValidator(new Cp932Validator(&field));
    field.show();
    QTest::keyClicks(&field, "Trip ");
    Commit(field, QStringLiteral("夏の旅"));
    QCOMPARE(field.text(), QStringLiteral("Trip 夏の旅"));
    Commit(field, QStringLiteral("😀"));
    Commit(field, QStringLiteral("한"));
    // Neither the emoji nor the Hangul syllable has a CP932 form, so both commits leave the text
    // as it was.
    QCOMPARE(field.text(), QStringLiteral("Trip 夏の旅"));
    // The refused character does not just vanish: a tip says why.
    QVERIFY(QToolTip::text().contains(QStringLiteral("「한」")));
    QCOMPARE(ToProgramText(field.text()), ToProgramText(QStringLiteral("Trip 夏の旅")));
  }

  void pastedTextWithoutACp932FormIsRefusedWhole() {
    QLineEdit field;
    field.setValidator(new Cp932Validator(&field));
    field.setText(QStringLiteral("abc"));
    field.selectAll();
    // The insertion is taken or refused as a whole. The emoji makes it fail, so even 写真 is not
    // taken and the selected abc stays.
    field.insert(QStringLiteral("写真 😀"));
    QCOMPARE(field.text(), QStringLiteral("abc"));
  }
};

QTEST_MAIN(ProgramTextTest)
#include "program_text_test.moc"
