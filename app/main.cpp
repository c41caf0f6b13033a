// zelresize: the desktop program. Settings and state, the decoder plug-ins, the current album and
// the main dialog; the program ends when the main dialog is closed.
#include <QApplication>
#include <QSessionManager>
#include <QTimer>
#include <memory>
#include <string>

#include "album/zel_document.h"
#include "app/main_dialog.h"
#include "app/message_box_notifier.h"
#include "app/quit_signals.h"
#include "cmdline/program_options.h"
#include "gui/look.h"
#include "gui/qt_translations.h"
#include "imagein/plugin_host.h"
#include "job/job_settings.h"
#include "platform/memory.h"

namespace {

// What the program holds from start-up to shutdown.
struct Application {
  zel::JobSettings settings;
  zel::AppState state;
  zel::app::MessageBoxNotifier albumErrors;
  std::unique_ptr<zel::ZelPictureDocument> album;
  std::unique_ptr<zel::app::MainDialog> mainDialog;
};

// Closes the main dialog's world: the dialog, the settings' title, the album, the plug-ins.
int ShutdownApp(Application& app) {
  app.mainDialog.reset();
  app.settings.outputAlbumTitle.clear();
  app.album.reset();
  zel::UnloadPlugins();
  return 0;
}

// How often the event loop looks for a quit signal: soon enough for a person, rare enough to
// cost nothing.
constexpr int kQuitSignalPollMs = 200;

}  // namespace

int main(int argc, char** argv) {
  // First of all, so that a quit request that comes early is not lost: it is acted on as soon as
  // the event loop runs.
  zel::app::InstallQuitSignalHandlers();
  // The command line is read before any window exists, so --help and --version need no display.
  CLI::App cli{"ZelResize: batch-resizes the pictures of an album.", "zelresize"};
  zel::cmdline::ProgramOptions options(cli);
  std::string albumPath;
  // A name the program cannot hold is told in a box over the window, not on a terminal that a
  // file manager does not show.
  options.KeepAnyText(cli.add_option(
      "album", albumPath, "An album (.zel) to open, as if it were dropped on the window"));
  if (auto status = options.Parse(argc, argv)) return *status;
  // A job's pictures reuse the blocks of the one before; the window gives them back after the job.
  zel::platform::KeepFreedBlocksForReuse();

  QApplication application(argc, argv);
  // The desktop's menu entry, its icon and the windows are matched by this name (on Wayland too).
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zelresize.ZelResize"));
  zel::gui::SetUpLook(application);
  // Not having them is no error: the standard buttons then stay English.
  zel::gui::LoadQtJapaneseTranslations(application);

  Application app;
  zel::InitJobSettings(app.settings, app.state);
  zel::LoadStartupPlugins();  // finding none is no error: BMP, JPEG and PMP still load
  app.album = std::make_unique<zel::ZelPictureDocument>();
  app.album->SetThumbnailEdge(zel::app::MainDialog::kThumbnailEdge);
  app.album->SetNotifier(&app.albumErrors);
  app.mainDialog = std::make_unique<zel::app::MainDialog>(app.settings, app.state, *app.album);
  zel::app::MainDialog& dialog = *app.mainDialog;
  app.albumErrors.SetOwner(&dialog);
  QObject::connect(&dialog, &zel::app::MainDialog::Closed, &application,
                   [] { QCoreApplication::exit(0); });

  QTimer quitSignalPoll;
  // A quit already requested is asked again: a dialog that was still being built when it came
  // (a folder listing pumps events) is closed once it shows.
  QObject::connect(&quitSignalPoll, &QTimer::timeout, &dialog, [&app, &dialog] {
    if (zel::app::QuitSignalReceived() || app.state.quitRequested) dialog.RequestQuit();
  });
  quitSignalPoll.start(kQuitSignalPollMs);
  // The session ends: quit as a signal would, after a running job.
  QObject::connect(&application, &QGuiApplication::commitDataRequest, &dialog,
                   [&dialog](QSessionManager&) { dialog.RequestQuit(); });

  dialog.show();
  // Opened from the event loop, so that a box it shows is answered, or closed by a quit, there.
  if (!albumPath.empty()) {
    QTimer::singleShot(0, &dialog, [&dialog, &albumPath] { dialog.OpenArgument(albumPath); });
  }
  const int exitCode = application.exec();
  ShutdownApp(app);
  return exitCode;
}
