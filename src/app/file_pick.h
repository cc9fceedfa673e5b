// The file-open dialog Dlg of the two "Browse" buttons, and its filter lists.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string_view>

#include "core/window_design.h"

class QWidget;

namespace varnex::app {

// The filter lists of the two "Browse" buttons.
using design::kDetailInputFilter;
using design::kTaxilInputFilter;

// A "description| pattern| ..." list in Qt's form, "description (pattern);;...": the same
// entries in the same order, the first one shown first. Blanks around each part are dropped.
QString QtFilterOf(std::string_view filterList);

// Asks for one existing file; nothing when the user cancelled or the dialog failed.
// `startPath` is the box's text: the dialog opens in its folder.
using FilePicker = std::function<std::optional<QString>(QWidget* parent, const QString& filter,
                                                        const QString& startPath)>;

// The toolkit's file-open dialog.
std::optional<QString> PickFileWithDialog(QWidget* parent, const QString& filter,
                                          const QString& startPath);

}  // namespace varnex::app
