/*
 * Converts program text between CP932 bytes and Qt's Unicode using the platform's lossy
 * converters. It also validates field input so that a character with no CP932 form is refused,
 * with a tip naming it.
 */
#include "gui/program_text.h"

#include <QToolTip>
#include <QWidget>

#include "platform/host.h"

namespace zel::gui {

QString FromProgramText(std::string_view cp932) {
  return QString::fromStdString(platform::Cp932ToUtf8Lossy(cp932));
}

std::string ToProgramText(const QString& text) {
  return platform::Utf8ToCp932Lossy(text.toStdString());
}

QValidator::State Cp932Validator::validate(QString& input, int&) const {
  const std::string typed = input.toStdString();
  const auto missing = platform::FirstCharacterWithoutCp932Form(typed);
  // Otherwise the whole input is refused, wherever the cursor is, and only the first offending
  // character is named.
  if (!missing) return Acceptable;
  // Without a word the refused character would just vanish, as if the key had failed.
  if (auto* field = qobject_cast<QWidget*>(parent())) {
    // The tip appears at the field's bottom-left corner in screen coordinates, and only when the
    // validator's parent is a widget.
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())),
                       QString::fromUtf8("「%1」は Shift_JIS（コードページ 932）にない文字のため、"
                                         "ここには入力できません。")
                           .arg(QString::fromUtf8(missing->character.data(),
                                                  static_cast<int>(missing->character.size()))),
                       field);
  }
  return Invalid;
}

}  // namespace zel::gui
