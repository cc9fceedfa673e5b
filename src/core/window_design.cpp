#include "core/window_design.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace varnex::design {
namespace {

using V = WindowValues;

// An option button of a pair: the first at the left of its frame, the second beside it.
Control OptionButton(const char* frame, int index, const char* caption, bool V::*enabled) {
  static constexpr std::array<const char*, kRadCount> kNames = {"rad0", "rad1", "rad2", "rad3",
                                                                "rad4", "rad5", "rad6", "rad7"};
  const int k = index % 2;
  Control control{Page::DetailBilling,
                  kNames[index],
                  Kind::OptionButton,
                  frame,
                  caption,
                  {8 + k * 84, 18, k == 0 ? 82 : 94, 22}};
  control.index = index;
  control.enabled = enabled;
  return control;
}

Control WithText(Control control, std::string V::*text, OnChange onChange = OnChange::None) {
  control.text = text;
  control.onChange = onChange;
  return control;
}

Control EnabledBy(Control control, bool V::*enabled) {
  control.enabled = enabled;
  return control;
}

Control Named(Control control, const char* buddy) {
  control.buddy = buddy;
  return control;
}

Control Doing(Control control, Command command) {
  control.command = command;
  return control;
}

Control Status(Page page, const char* name, const char* frame, Rect place, Elide elide,
               std::string V::*text) {
  Control control{page, name, Kind::StatusLabel, frame, nullptr, place};
  control.colour = Colour::DarkBlue;
  control.elide = elide;
  control.text = text;
  return control;
}

Control ReportFrame(Page page, const char* name, Rect place) {
  Control control{page, name, Kind::Frame, nullptr, "Report", place};
  control.look = Look::Bold;
  control.colour = Colour::DarkBlue;
  return control;
}

std::vector<Control> DetailBillingPage() {
  constexpr Page p = Page::DetailBilling;
  std::vector<Control> page;
  page.push_back({p, "FrameDataOptions", Kind::Frame, nullptr, "Data Options", {6, 4, 358, 214}});
  static constexpr std::array<const char*, kFieldCount + 1> kBoxNames = {
      "",          "optData1",  "optData2",  "optData3",  "optData4",  "optData5",  "optData6",
      "optData7",  "optData8",  "optData9",  "optData10", "optData11", "optData12", "optData13",
      "optData14", "optData15", "optData16", "optData17", "optData18"};
  for (const CallField& field : kCallRecordLayout) {
    const int index = field.field;
    const int column = (index - 1) / 9;
    const int row = (index - 1) % 9;
    Control box{p,
                kBoxNames[static_cast<std::size_t>(index)],
                Kind::CheckBox,
                "FrameDataOptions",
                field.caption,
                {10 + column * 174, 20 + row * 21, 170, 20}};
    box.index = index;
    page.push_back(box);
  }
  std::sort(page.begin() + 1, page.end(),
            [](const Control& a, const Control& b) { return a.index < b.index; });

  page.push_back({p, "FrameFiles", Kind::Frame, nullptr, "Files", {6, 222, 358, 80}});
  page.push_back(
      {p, "lblIPF", Kind::Label, "FrameFiles", "Input Binary File Name", {10, 22, 120, 22}});
  page.push_back(
      Named(WithText({p, "txtIPF", Kind::Edit, "FrameFiles", nullptr, {132, 22, 156, 22}},
                     &V::txtIPF, OnChange::InputPath),
            "lblIPF"));
  page.push_back(Doing({p, "cmdBrowse", Kind::Button, "FrameFiles", "&Browse", {292, 21, 58, 24}},
                       Command::Browse));
  page.push_back(EnabledBy(
      {p, "lblSOPF", Kind::Label, "FrameFiles", "O/P Single File Name", {10, 50, 120, 22}},
      &V::txtSingFileEnabled));
  page.push_back(Named(
      EnabledBy(WithText({p, "txtSingFile", Kind::Edit, "FrameFiles", nullptr, {132, 50, 218, 22}},
                         &V::txtSingFile),
                &V::txtSingFileEnabled),
      "lblSOPF"));

  page.push_back({p, "FrameFileType", Kind::Frame, nullptr, "O/P File Type", {370, 4, 188, 48}});
  page.push_back(OptionButton("FrameFileType", kRadMultiFile, "&Multi File ", nullptr));
  page.push_back(OptionButton("FrameFileType", kRadSingleFile, "&Single File ", nullptr));

  page.push_back(
      {p, "FrameWriteMode", Kind::Frame, nullptr, "Data Write Mode", {370, 56, 188, 74}});
  page.push_back(OptionButton("FrameWriteMode", kRadFixedWidth, "&Fixed Width", nullptr));
  page.push_back(OptionButton("FrameWriteMode", kRadDelimited, "&Delimited", nullptr));
  page.push_back(
      EnabledBy({p, "lblCombo", Kind::Label, "FrameWriteMode", "Delimiter", {10, 46, 70, 20}},
                &V::combo1Enabled));
  page.push_back(Named(
      EnabledBy(WithText({p, "Combo1", Kind::ComboBox, "FrameWriteMode", nullptr, {86, 44, 92, 22}},
                         &V::combo1),
                &V::combo1Enabled),
      "lblCombo"));

  page.push_back(
      {p, "FrameRecordSelection", Kind::Frame, nullptr, "Record Selection", {370, 134, 188, 98}});
  page.push_back(OptionButton("FrameRecordSelection", kRadAllRecords, "&All", nullptr));
  page.push_back(OptionButton("FrameRecordSelection", kRadSelectedOnly, "Se&lected", nullptr));
  page.push_back(EnabledBy(
      {p, "lblCgID", Kind::Label, "FrameRecordSelection", "Calling Number", {10, 46, 80, 20}},
      &V::filtersEnabled));
  page.push_back(Named(
      EnabledBy(
          WithText({p, "txtCgID", Kind::Edit, "FrameRecordSelection", nullptr, {92, 45, 86, 22}},
                   &V::txtCgID),
          &V::filtersEnabled),
      "lblCgID"));
  page.push_back(EnabledBy(
      {p, "lblCdID", Kind::Label, "FrameRecordSelection", "Called Number", {10, 71, 80, 20}},
      &V::filtersEnabled));
  page.push_back(Named(
      EnabledBy(
          WithText({p, "txtCdID", Kind::Edit, "FrameRecordSelection", nullptr, {92, 70, 86, 22}},
                   &V::txtCdID),
          &V::filtersEnabled),
      "lblCdID"));

  page.push_back({p, "FrameFileChange", Kind::Frame, nullptr, "File Change", {370, 236, 188, 66}});
  page.push_back(OptionButton("FrameFileChange", kRadByDate, "Date&wise", &V::fileChangeEnabled));
  page.push_back(
      OptionButton("FrameFileChange", kRadByCount, "&No of Records", &V::fileChangeEnabled));
  page.push_back(
      EnabledBy({p, "lblRec", Kind::Label, "FrameFileChange", "No of Records", {10, 40, 80, 20}},
                &V::txtRecEnabled));
  page.push_back(Named(
      EnabledBy(
          WithText({p, "txtRec", Kind::RecordsEdit, "FrameFileChange", nullptr, {92, 39, 86, 22}},
                   &V::txtRec, OnChange::RecordsText),
          &V::txtRecEnabled),
      "lblRec"));

  page.push_back(ReportFrame(p, "FrameReport", {6, 308, 552, 76}));
  page.push_back(Status(p, "lbldir", "FrameReport", {10, 22, 534, 20}, Elide::Middle, &V::lbldir));
  // The second row is laid out for its texts (LayOutStatusRow); the block label is cut at its
  // start, so that the number of the block being read stays in sight.
  page.push_back(Status(p, "lblRpt", "FrameReport", {}, Elide::Right, &V::lblRpt));
  page.push_back(Status(p, "lblrcd", "FrameReport", {}, Elide::Left, &V::lblrcd));

  page.push_back(Doing({p, "cmdGO", Kind::Button, nullptr, "&Extract Data", {8, 398, 104, 30}},
                       Command::ExtractData));
  page.push_back(Doing({p, "cmdNO", Kind::Button, nullptr, "&Cancel", {120, 398, 104, 30}},
                       Command::EndProgram));
  Control progress =
      WithText({p, "lblProgress", Kind::Label, nullptr, "", {250, 390, 300, 44}}, &V::lblProgress);
  progress.look = Look::Progress;
  page.push_back(progress);
  return page;
}

std::vector<Control> TaxilReportPage() {
  constexpr Page p = Page::TaxilReport;
  std::vector<Control> page;
  page.push_back(
      {p, "FrameOutPutOptions", Kind::Frame, nullptr, "Out Put Options", {6, 4, 552, 138}});
  for (int c = 0; c < kTaxilColumnCount; ++c) {
    const int column = c / 5;
    const int row = c % 5;
    Control box{p,
                kTaxilRecordLayout[static_cast<std::size_t>(c)].box,
                Kind::CheckBox,
                "FrameOutPutOptions",
                kTaxilRecordLayout[static_cast<std::size_t>(c)].caption,
                {20 + column * 270, 22 + row * 22, 250, 20}};
    box.index = c;
    page.push_back(box);
  }

  page.push_back({p, "FrameFileDetails", Kind::Frame, nullptr, "File Details", {6, 148, 552, 84}});
  page.push_back(
      {p, "lblIPF1", Kind::Label, "FrameFileDetails", "Input Binary File Name", {10, 24, 124, 22}});
  page.push_back(
      Named(WithText({p, "txtIPF1", Kind::Edit, "FrameFileDetails", nullptr, {138, 24, 334, 22}},
                     &V::txtIPF1, OnChange::InputPath),
            "lblIPF1"));
  page.push_back(
      Doing({p, "cmdBrowse1", Kind::Button, "FrameFileDetails", "&Browse", {480, 23, 62, 24}},
            Command::Browse));
  page.push_back(
      {p, "lblOPF1", Kind::Label, "FrameFileDetails", "Out Put File Name", {10, 52, 124, 22}});
  page.push_back(
      Named(WithText({p, "txtOPF1", Kind::Edit, "FrameFileDetails", nullptr, {138, 52, 404, 22}},
                     &V::txtOPF1, OnChange::ReportPath),
            "lblOPF1"));

  page.push_back(ReportFrame(p, "FrameReport1", {6, 238, 552, 56}));
  page.push_back(
      Status(p, "lblRpt1", "FrameReport1", {10, 24, 534, 22}, Elide::Right, &V::lblRpt1));

  page.push_back(Doing({p, "cmdGO1", Kind::Button, nullptr, "&Generate Report", {8, 308, 124, 30}},
                       Command::GenerateReport));
  page.push_back(EnabledBy(
      Doing({p, "cmdVRF1", Kind::Button, nullptr, "&View Report File", {140, 308, 124, 30}},
            Command::ViewReportFile),
      &V::cmdVRF1Enabled));
  page.push_back(Doing({p, "cmdNO1", Kind::Button, nullptr, "&Cancel", {272, 308, 124, 30}},
                       Command::EndProgram));
  return page;
}

// The rows of the "About" page: caption and value; a value of nullptr is lblVer.
struct AboutRow {
  const char* caption;
  const char* value;
};
constexpr std::array<AboutRow, 7> kAboutRows = {{
    {"Program Name", "Varnex (OCB-283)"},
    {"Version", nullptr},
    {"Programmer", "The Varnex developers"},
    {"Support", "Exchange billing support, Varnex project"},
    {"Copyright", "(C) The Varnex authors. MIT licence: see LICENSE."},
    {"DesCription     ",
     "Post Processing of the Binary File Coppied from OCB System into Formated Text File."},
    {"Date", "9 Oct 2005"},
}};
constexpr const char* kMakerLine = "Made by the Varnex project for the OCB-283 exchange staff";

std::vector<Control> AboutPage() {
  constexpr Page p = Page::About;
  std::vector<Control> page;
  page.push_back({p, "Image1", Kind::Picture, nullptr, nullptr, {20, 14, 89, 97}});
  Control banner{p, "lblVarnex", Kind::Label, nullptr, "VARNEX", {130, 14, 400, 97}};
  banner.look = Look::Banner;
  banner.colour = Colour::BannerBlue;
  banner.align = Align::CentreLeft;
  page.push_back(banner);

  page.push_back({p, "FrameAbout", Kind::Frame, nullptr, "", {6, 122, 552, 252}});
  int y = 16;
  for (const AboutRow& row : kAboutRows) {
    const bool wraps = row.value != nullptr && std::string_view(row.value).size() > 60;
    const int height = wraps ? 40 : 20;
    Control caption{p, "", Kind::Label, "FrameAbout", row.caption, {14, y, 130, 20}};
    caption.look = Look::Bold;
    caption.align = Align::TopLeft;
    page.push_back(caption);
    Control value{p,
                  row.value != nullptr ? "" : "lblVer",
                  Kind::Label,
                  "FrameAbout",
                  row.value != nullptr ? row.value : "",
                  {150, y, 380, height}};
    value.align = Align::TopLeft;
    value.wraps = wraps;
    if (row.value == nullptr)
      value.text = &V::lblVer;
    page.push_back(value);
    y += height + 12;
  }

  Control maker{p, "lblMaker", Kind::Label, nullptr, kMakerLine, {150, 384, 408, 20}};
  maker.align = Align::CentreRight;
  page.push_back(maker);
  return page;
}

std::vector<Control> BasicInformationDialog() {
  constexpr Page p = Page::BasicInformation;
  static constexpr std::array<const char*, kBasicInfoRows> kValueNames = {
      "lblBasInfo0", "lblBasInfo1", "lblBasInfo2", "lblBasInfo3", "lblBasInfo4", "lblBasInfo5"};
  std::vector<Control> page;
  page.push_back({p, "Frame1", Kind::Box, nullptr, nullptr, {8, 6, 295, 138}});
  for (int row = 0; row < kBasicInfoRows; ++row) {
    const int y = 8 + row * 21;
    Control caption{p, "", Kind::Label, "Frame1", kBasicInfoCaptions[row], {10, y, 124, 20}};
    caption.look = Look::Bold;
    page.push_back(caption);
    Control value{p, kValueNames[row], Kind::Label, "Frame1", "", {138, y, 150, 20}};
    value.colour = Colour::DarkBlue;
    value.index = row;
    page.push_back(value);
  }
  page.push_back(Doing({p, "Command1", Kind::Button, nullptr, "&Proceed", {48, 152, 96, 28}},
                       Command::Proceed));
  page.push_back(
      Doing({p, "Command2", Kind::Button, nullptr, "&Abort", {167, 152, 96, 28}}, Command::Abort));
  return page;
}

const std::array<std::vector<Control>, 4>& Pages() {
  static const std::array<std::vector<Control>, 4> pages = {DetailBillingPage(), TaxilReportPage(),
                                                            AboutPage(), BasicInformationDialog()};
  return pages;
}

// The status row of the detail page's "Report" frame.
constexpr int kRowLeft = 10;
constexpr int kRowRight = 546;
constexpr int kRowTop = 48;
constexpr int kRowHeight = 20;
constexpr int kRowGap = 2;
constexpr int kStatusLineWidth = 358;
constexpr int kBlockLabelRoom = 150;

constexpr std::array<const char*, 5> kStandardFamilies = {
    "MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"};
constexpr std::array<const char*, 3> kProgressFamilies = {"Arial", "Liberation Sans",
                                                          "DejaVu Sans"};
constexpr std::array<const char*, 4> kBannerFamilies = {"Impact", "Liberation Sans Narrow",
                                                        "DejaVu Sans Condensed", "Arial"};

double Linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

std::span<const Control> ControlsOf(Page page) {
  return Pages()[static_cast<std::size_t>(page)];
}

const Control* Find(std::string_view name) {
  if (name.empty())
    return nullptr;
  for (const std::vector<Control>& page : Pages()) {
    for (const Control& control : page) {
      if (control.name == name)
        return &control;
    }
  }
  return nullptr;
}

Rect PlaceInPage(const Control& control) {
  Rect place = control.place;
  if (control.frame != nullptr) {
    if (const Control* frame = Find(control.frame)) {
      place.x += frame->place.x;
      place.y += frame->place.y;
    }
  }
  return place;
}

std::string PlainCaption(std::string_view caption) {
  std::string plain;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size())
      ++i;
    plain += caption[i];
  }
  return plain;
}

char MnemonicOf(std::string_view caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&')
      continue;
    if (caption[i + 1] != '&')
      return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
    ++i;
  }
  return 0;
}

std::string AccessibleName(const Control& control) {
  if (control.buddy != nullptr) {
    if (const Control* buddy = Find(control.buddy))
      return PlainCaption(buddy->caption);
  }
  return PlainCaption(control.caption != nullptr ? control.caption : "");
}

std::vector<FilterEntry> FilterEntries(std::string_view filterList) {
  auto trimmed = [](std::string_view part) {
    while (!part.empty() && part.front() == ' ')
      part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ')
      part.remove_suffix(1);
    return std::string(part);
  };
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t bar = filterList.find('|'); bar != std::string_view::npos;
       bar = filterList.find('|', start)) {
    parts.push_back(trimmed(filterList.substr(start, bar - start)));
    start = bar + 1;
  }
  parts.push_back(trimmed(filterList.substr(start)));
  std::vector<FilterEntry> entries;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
    entries.push_back({parts[i], parts[i + 1]});
  return entries;
}

StatusRow LayOutStatusRow(int statusNeeded, int blockNeeded) {
  const int row = kRowRight - kRowLeft - kRowGap;
  const int statusWidth =
      std::clamp(statusNeeded, kStatusLineWidth, row - std::min(blockNeeded, kBlockLabelRoom));
  return {{kRowLeft, kRowTop, statusWidth, kRowHeight},
          {kRowLeft + statusWidth + kRowGap, kRowTop, row - statusWidth, kRowHeight}};
}

Face FaceOf(Look look) {
  switch (look) {
    case Look::Standard:
      return {kStandardFamilies, 8.25, false};
    case Look::Bold:
      return {kStandardFamilies, 8.25, true};
    case Look::Progress:
      return {kProgressFamilies, 21.75, false};
    case Look::Banner:
      return {kBannerFamilies, 48, false};
  }
  return {kStandardFamilies, 8.25, false};
}

bool IsDark(Rgb colour) {
  const double luminance =
      0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green) + 0.0722 * Linear(colour.blue);
  return luminance < 0.179;
}

Rgb TextColourOn(Rgb designed, Rgb window, Rgb link) {
  return IsDark(window) ? link : designed;
}

}  // namespace varnex::design
