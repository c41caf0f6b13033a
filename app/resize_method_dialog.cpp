#include "app/resize_method_dialog.h"

#include <QComboBox>

#include "app/dialog_builder.h"

namespace zel::app {
namespace {

constexpr int kMethodList = 1035;

}  // namespace

ResizeMethodDialog::ResizeMethodDialog(JobSettings& settings, QWidget* owner)
    : OkCancelDialog(*FindDialogTemplate(kResizeMethodDialogId), owner), settings_(settings) {
  auto* list = Control<QComboBox>(*this, kMethodList);
  // The entries in ResampleMethod order: the index is the method's code.
  list->addItems({QStringLiteral("ニアレストネイバ法"), QStringLiteral("バイリニア法"),
                  QStringLiteral("キュービックコンボリューション法")});
  list->setCurrentIndex(settings_.resizeMethod);
}

void ResizeMethodDialog::Store() {
  settings_.resizeMethod = Control<QComboBox>(*this, kMethodList)->currentIndex();
}

int ShowResizeMethodDialog(JobSettings& settings, QWidget* owner) {
  ResizeMethodDialog dialog(settings, owner);
  return dialog.exec();
}

}  // namespace zel::app
