/*
 * Shows the three resample methods in a combo box preselected from settings.resizeMethod. The
 * chosen index is written back only through Store, which runs on OK.
 */
#include "app/resize_method_dialog.h"

#include <QComboBox>

#include "gui/dialog_builder.h"
#include "gui/templates/dialog_templates.h"

namespace zel::app {
namespace {

using gui::resize_method_dialog::kMethodList;

}  // namespace

ResizeMethodDialog::ResizeMethodDialog(JobSettings& settings, QWidget* owner)
    : gui::OkCancelDialog(*gui::FindDialogTemplate(gui::kResizeMethodDialogId), owner),
      settings_(settings) {
  // The list order must match the method codes, because the index is stored directly as the code.
  auto* list = gui::Control<QComboBox>(*this, kMethodList);
  // The entries in ResampleMethod order: the index is the method's code.
  list->addItems({QStringLiteral("ニアレストネイバ法"), QStringLiteral("バイリニア法"),
                  QStringLiteral("キュービックコンボリューション法")});
  list->setCurrentIndex(settings_.resizeMethod);
}

void ResizeMethodDialog::Store() {
  // Index 1, for example, stores the bilinear method's code.
  settings_.resizeMethod = gui::Control<QComboBox>(*this, kMethodList)->currentIndex();
}

int ShowResizeMethodDialog(JobSettings& settings, QWidget* owner) {
  ResizeMethodDialog dialog(settings, owner);
  // exec returns the code the dialog passed to done, so the caller can tell OK from cancel.
  return dialog.exec();
}

}  // namespace zel::app
