// Program text (album titles, captions, paths: CP932 bytes) on widgets, which hold Unicode.
#pragma once

#include <QString>
#include <QValidator>
#include <string>
#include <string_view>

namespace zel::gui {

// For showing program text; bytes that are not CP932 show as U+FFFD.
QString FromProgramText(std::string_view cp932);
// For text typed into a field that holds program text; a character without a CP932 form becomes
// '?', which Cp932Validator keeps out of such fields.
std::string ToProgramText(const QString& text);

// Refuses, as it is typed or pasted, any character that has no CP932 form, so that nothing the
// user typed is silently changed when it is stored; a tip under the field says why.
class Cp932Validator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
};

}  // namespace zel::gui
