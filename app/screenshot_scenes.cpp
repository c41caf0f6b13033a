#include "app/screenshot_scenes.h"

#include "app/gui_job_ui.h"
#include "app/jpeg_settings_dialog.h"
#include "app/resize_method_dialog.h"
#include "job/job_progress.h"
#include "job/job_texts.h"

namespace zel::app {
namespace {

// A dialog of type Dialog, shown.
template <class Dialog>
QWidget* ShowDialog(SceneContext& context) {
  auto dialog = std::make_shared<Dialog>(context.settings, nullptr);
  context.keep.push_back(dialog);
  dialog->show();
  return dialog.get();
}

// The progress window as a job shows it while it resizes the second of four pictures.
QWidget* ProgressScene(SceneContext& context) {
  auto owner = std::make_shared<QWidget>();
  auto ui = std::make_shared<GuiJobUi>(owner.get(), context.state);
  context.keep.push_back(owner);
  context.keep.push_back(ui);
  ui->OpenProgress(job_text::kProgressStarting);
  JobProgress progress(*ui, context.state.cancelRequested);
  progress.SetStepPrefix(2, 4);
  progress.ShowStep(job_text::kStepResize);
  JobProgress::GuiProgress(0, 480, progress.UserData());
  JobProgress::GuiProgress(300, 480, progress.UserData());
  return ui->Window();
}

constexpr Scene kScenes[] = {
    {kResizeMethodDialogId, ShowDialog<ResizeMethodDialog>},
    {kJpegSettingsDialogId, ShowDialog<JpegSettingsDialog>},
    {kProgressDialogId, ProgressScene},
};

}  // namespace

std::span<const Scene> AllScenes() { return kScenes; }

}  // namespace zel::app
