#include "app/jpeg_settings_dialog.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <optional>

#include "gui/dialog_builder.h"
#include "gui/templates/dialog_templates.h"

namespace zel::app {
namespace {

using gui::jpeg_settings_dialog::kQualityBar;
using gui::jpeg_settings_dialog::kQualityField;
using gui::jpeg_settings_dialog::kSmoothingBar;
using gui::jpeg_settings_dialog::kSmoothingField;

// The signed number a field holds; none for an empty field or one out of range.
std::optional<int> FieldNumber(const QLineEdit& field) {
  bool ok = false;
  const int number = field.text().toInt(&ok);
  return ok ? std::optional<int>(number) : std::nullopt;
}

// The bar follows its field, kept within its range; moving it this way is not a move by the
// user, so the fields are left as typed.
void BindBarToField(QSlider& bar, const QLineEdit& field) {
  QObject::connect(&field, &QLineEdit::textChanged, &bar, [&bar, &field] {
    const QSignalBlocker quiet(bar);
    bar.setValue(FieldNumber(field).value_or(0));
  });
}

}  // namespace

JpegSettingsDialog::JpegSettingsDialog(JobSettings& settings, QWidget* owner)
    : gui::OkCancelDialog(*gui::FindDialogTemplate(gui::kJpegSettingsDialogId), owner),
      settings_(settings),
      qualityBar_(gui::Control<QSlider>(*this, kQualityBar)),
      qualityField_(gui::Control<QLineEdit>(*this, kQualityField)),
      smoothingBar_(gui::Control<QSlider>(*this, kSmoothingBar)),
      smoothingField_(gui::Control<QLineEdit>(*this, kSmoothingField)) {
  for (QSlider* bar : {qualityBar_, smoothingBar_}) {
    bar->setRange(0, 100);
    bar->setPageStep(10);
    bar->setTickInterval(10);
  }
  qualityBar_->setValue(settings_.jpegQuality);
  smoothingBar_->setValue(settings_.jpegSmoothing);
  qualityField_->setText(QString::number(settings_.jpegQuality));
  smoothingField_->setText(QString::number(settings_.jpegSmoothing));

  BindBarToField(*qualityBar_, *qualityField_);
  BindBarToField(*smoothingBar_, *smoothingField_);
  for (QSlider* bar : {qualityBar_, smoothingBar_}) {
    connect(bar, &QSlider::valueChanged, this, &JpegSettingsDialog::ShowBarPositions);
  }
}

void JpegSettingsDialog::ShowBarPositions() {
  qualityField_->setText(QString::number(qualityBar_->value()));
  smoothingField_->setText(QString::number(smoothingBar_->value()));
}

void JpegSettingsDialog::Store() {
  // A field without a number keeps its setting as it was.
  settings_.jpegQuality = FieldNumber(*qualityField_).value_or(settings_.jpegQuality);
  settings_.jpegSmoothing = FieldNumber(*smoothingField_).value_or(settings_.jpegSmoothing);
}

int ShowJpegSettingsDialog(JobSettings& settings, QWidget* owner) {
  JpegSettingsDialog dialog(settings, owner);
  return dialog.exec();
}

}  // namespace zel::app
