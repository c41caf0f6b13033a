/*
 * Accepts any drag that carries URLs, but at drop time takes only the first URL, and only when it
 * is a local file.
 */
#include "gui/dropped_file.h"

#include <QMimeData>

namespace zel::gui {

void AcceptFileDrag(QDragEnterEvent& event) {
  if (event.mimeData()->hasUrls()) event.acceptProposedAction();
}

std::optional<QUrl> TakeDroppedFile(QDropEvent& event) {
  const QList<QUrl> urls = event.mimeData()->urls();
  // Later URLs are ignored even when the first one is not local.
  if (urls.isEmpty() || !urls.front().isLocalFile()) return std::nullopt;
  event.acceptProposedAction();
  return urls.front();
}

}  // namespace zel::gui
