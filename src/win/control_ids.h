// The identifiers of the Win32 window's controls: 1000 + 100 x page + the control's place in its
// page's list of the design, so that a program driving the window (tests/windows/window_driver)
// finds each control by its design name.
#pragma once

#include <string_view>

#include "core/window_design.h"

namespace varnex::win {

inline constexpr int kNoControlId = 0;

inline int ControlIdOf(design::Page page, std::size_t indexInPage) {
  return 1000 + 100 * static_cast<int>(page) + static_cast<int>(indexInPage);
}

// The identifier of the control named `name`; kNoControlId when the design has none.
inline int ControlIdOf(std::string_view name) {
  for (const design::Page page : {design::Page::DetailBilling, design::Page::TaxilReport,
                                  design::Page::About, design::Page::BasicInformation}) {
    const auto controls = design::ControlsOf(page);
    for (std::size_t i = 0; i < controls.size(); ++i) {
      if (controls[i].name == name)
        return ControlIdOf(page, i);
    }
  }
  return kNoControlId;
}

}  // namespace varnex::win
