/*
 * Looks up dialog templates by id in one fixed table of the six templates, and also hands out that
 * whole table.
 */
#include "gui/dialog_template.h"

#include "gui/templates/dialog_templates.h"

namespace zel::gui {
namespace {

constexpr const DialogTemplate* kTemplates[] = {
    &kMainDialogTemplate,     &kResizeMethodDialogTemplate, &kJpegSettingsDialogTemplate,
    &kProgressDialogTemplate, &kOpenAlbumDialogTemplate,    &kDirectoryPickerDialogTemplate,
};

}  // namespace

// A linear scan, so if two templates shared an id the earlier one would be returned.
const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate* t : kTemplates) {
    if (t->id == id) return t;
  }
  return nullptr;
}

std::span<const DialogTemplate* const> AllDialogTemplates() { return kTemplates; }

}  // namespace zel::gui
