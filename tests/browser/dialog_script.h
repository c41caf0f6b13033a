// Drives a modal dialog from inside its own event loop, as a person would: the script runs once
// the dialog shows, edits tree labels, drops files.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <functional>
#include <string>

namespace zel::browser::test {

// Runs `script` on the modal dialog as soon as one shows and takes input (a browser lists a large
// folder from its event loop, disabled meanwhile).
inline void WhenModalShows(const std::function<void(QDialog&)>& script) {
  QTimer::singleShot(0, [script] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isEnabled()) return WhenModalShows(script);
    QTimer::singleShot(20000, dialog, [dialog] { dialog->done(-99); });
    script(*dialog);
  });
}

// Runs `show` (which shows a modal dialog) with `script` acting in it. A dialog the script leaves
// open is closed after a while with -99, so that a failing test cannot hang.
template <class Show>
auto WithModal(const std::function<void(QDialog&)>& script, Show show) {
  WhenModalShows(script);
  return show();
}

// Types `text` as the new label of the item being edited in `tree` and presses `key`.
inline void FinishLabelEdit(QTreeWidget& tree, const QString& text, int key = Qt::Key_Return) {
  QCoreApplication::processEvents();
  // Editors of earlier edits may wait for their deletion, hidden.
  QLineEdit* editor = nullptr;
  for (auto* candidate : tree.findChildren<QLineEdit*>()) {
    if (candidate->isVisible()) editor = candidate;
  }
  QVERIFY2(editor, "no label is being edited");
  editor->setText(text);
  QTest::keyClick(editor, static_cast<Qt::Key>(key));
  QCoreApplication::processEvents();
}

// Drags the host file or folder `hostPath` onto `dialog` and drops it there.
inline void Drop(QDialog& dialog, const std::string& hostPath) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(hostPath))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&dialog, &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&dialog, &drop);
}

}  // namespace zel::browser::test
