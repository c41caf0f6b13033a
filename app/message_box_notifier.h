// Album errors of the current album (a load that fails) in an OK-only message box over the main
// dialog.
#pragma once

#include <QPointer>
#include <QWidget>

#include "album/notifier.h"

namespace zel::app {

class MessageBoxNotifier : public AlbumNotifier {
 public:
  void SetOwner(QWidget* owner) { owner_ = owner; }
  void ShowError(std::string_view caption, std::string_view text) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace zel::app
