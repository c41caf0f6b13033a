// The scenes of scripts/screenshots: each dialog of the program opened in a state worth looking
// at. To add a dialog, write a function that builds and shows it and add one line to the table in
// screenshot_scenes.cpp.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <span>
#include <vector>

#include "job/job_settings.h"

namespace zel::app {

// What every scene may use: the start settings, and the bundled sample album.
struct SceneContext {
  JobSettings settings;
  AppState state;
  QString sampleAlbum;  // host path of resources/sample/sample.zel
  // Whatever a scene builds lives here until its picture is taken.
  std::vector<std::shared_ptr<void>> keep;
};

// Builds the dialog, shows it, brings it to the state to be pictured and returns the window to
// picture; what it built is kept in the context.
using MakeScene = QWidget* (*)(SceneContext& context);

struct Scene {
  int dialogId;  // 0 for a window that is no dialog template
  MakeScene make;
  // The picture's file name without ".png"; "dialog-ID" when none.
  const char* name = nullptr;
};

std::span<const Scene> AllScenes();

}  // namespace zel::app
