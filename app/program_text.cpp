/*
 * Converts between CP932 program text and Qt strings by way of UTF-8, and lets a line edit accept
 * only text that converts to CP932 strictly.
 */
#include "app/program_text.h"

#include "platform/host.h"

namespace zel::app {

QString FromProgramText(std::string_view cp932) {
  return QString::fromStdString(platform::Cp932ToUtf8Lossy(cp932));
}

std::string ToProgramText(const QString& text) {
  return platform::Utf8ToCp932Lossy(text.toStdString());
}

QValidator::State Cp932Validator::validate(QString& input, int&) const {
  // Invalid makes Qt refuse the edit, so a character with no CP932 form never reaches the field.
  return platform::Utf8ToCp932(input.toStdString()) ? Acceptable : Invalid;
}

}  // namespace zel::app
