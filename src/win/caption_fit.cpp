#include "win/caption_fit.h"

#include <cstdlib>
#include <string>

#include "win/win_text.h"

namespace varnex::win {
namespace {

// What a control draws beside its caption, in pixels at 96 DPI: the box of a check box or an
// option button and the gap after it, the edges of a push button, the indent of a frame's
// caption and the gap after it.
constexpr int kCheckBoxAllowance = 18;
constexpr int kButtonAllowance = 8;
constexpr int kFrameAllowance = 16;

constexpr design::Page kPages[] = {design::Page::DetailBilling, design::Page::TaxilReport,
                                   design::Page::About, design::Page::BasicInformation};

// The width of the ink of `text`: its advance, less the blank after its last letter or plus the
// part of the letter drawn beyond its advance (a Tahoma "r").
int InkWidth(HDC dc, const std::wstring& text) {
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ABC last{};
  if (!text.empty() && ::GetCharABCWidthsW(dc, text.back(), text.back(), &last))
    return size.cx - last.abcC;
  return size.cx;
}

bool AllFit(const LOGFONTW& font, int dpi) {
  LOGFONTW bold = font;
  bold.lfWeight = FW_BOLD;
  const HFONT standardFont = ::CreateFontIndirectW(&font);
  const HFONT boldFont = ::CreateFontIndirectW(&bold);
  const HDC dc = ::CreateCompatibleDC(nullptr);
  const HGDIOBJ old = ::SelectObject(dc, standardFont);
  bool fit = true;
  for (const design::Page page : kPages) {
    for (const design::Control& control : design::ControlsOf(page)) {
      if (!fit || !HasFixedCaption(control))
        continue;
      ::SelectObject(dc, control.look == design::Look::Bold ? boldFont : standardFont);
      fit = NeededWidth(dc, control, dpi) <= ::MulDiv(control.place.width, dpi, 96);
    }
  }
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(standardFont);
  ::DeleteObject(boldFont);
  return fit;
}

}  // namespace

bool HasFixedCaption(const design::Control& control) {
  if (control.caption == nullptr || *control.caption == '\0' || control.text != nullptr)
    return false;
  if (control.look != design::Look::Standard && control.look != design::Look::Bold)
    return false;
  switch (control.kind) {
    case design::Kind::Label:
      return !control.wraps;
    case design::Kind::Frame:
    case design::Kind::Button:
    case design::Kind::CheckBox:
    case design::Kind::OptionButton:
      return true;
    default:
      return false;
  }
}

int NeededWidth(HDC dc, const design::Control& control, int dpi) {
  const int ink = InkWidth(dc, Wide(design::PlainCaption(control.caption)));
  switch (control.kind) {
    case design::Kind::CheckBox:
    case design::Kind::OptionButton:
      return ink + ::MulDiv(kCheckBoxAllowance, dpi, 96);
    case design::Kind::Button:
      return ink + ::MulDiv(kButtonAllowance, dpi, 96);
    case design::Kind::Frame:
      return ink + ::MulDiv(kFrameAllowance, dpi, 96);
    default:
      return ink;
  }
}

LOGFONTW FittingFont(LOGFONTW font, int dpi) {
  // Heights as the system gives them: negative, the size of the letters without their leading.
  const LONG own = std::labs(font.lfHeight);
  const LONG least = (own * 3 + 3) / 4;
  const LONG sign = font.lfHeight < 0 ? -1 : 1;
  for (LONG height = own; height > least; --height) {
    font.lfHeight = sign * height;
    if (AllFit(font, dpi))
      return font;
  }
  font.lfHeight = sign * least;
  return font;
}

}  // namespace varnex::win
