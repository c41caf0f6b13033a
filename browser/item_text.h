// Cells of the tree and the lists show program text (CP932) as Unicode and keep its exact bytes
// beside it, so that a name read back from a widget is the name the file system gave.
#pragma once

#include <QListWidgetItem>
#include <QTreeWidgetItem>
#include <string>
#include <string_view>

#include "gui/program_text.h"

namespace zel::browser {

inline constexpr int kProgramTextRole = Qt::UserRole;

inline QByteArray ProgramBytes(std::string_view cp932) {
  return QByteArray(cp932.data(), static_cast<qsizetype>(cp932.size()));
}

inline void SetProgramText(QTreeWidgetItem& item, int column, std::string_view cp932) {
  item.setData(column, kProgramTextRole, ProgramBytes(cp932));
  item.setText(column, gui::FromProgramText(cp932));
}

inline std::string ProgramTextOf(const QTreeWidgetItem& item, int column) {
  return item.data(column, kProgramTextRole).toByteArray().toStdString();
}

inline void SetProgramText(QListWidgetItem& item, std::string_view cp932) {
  item.setData(kProgramTextRole, ProgramBytes(cp932));
  item.setText(gui::FromProgramText(cp932));
}

inline std::string ProgramTextOf(const QListWidgetItem& item) {
  return item.data(kProgramTextRole).toByteArray().toStdString();
}

}  // namespace zel::browser
