// Files dropped on a window: a window that takes drops takes the first local file of each.
#pragma once

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QUrl>
#include <optional>

namespace zel::gui {

// Accepts a drag that brings files.
void AcceptFileDrag(QDragEnterEvent& event);

// The first file of a drop, accepting the drop, when it is a local file; nullopt (the drop left
// alone) when the drop brings none.
std::optional<QUrl> TakeDroppedFile(QDropEvent& event);

}  // namespace zel::gui
