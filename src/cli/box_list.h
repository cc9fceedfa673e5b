// BoxList: the LIST of --fields and --columns, the boxes of the window it ticks. A LIST is
// comma-separated items, each a box's name in any case, "all", or, where the boxes are
// numbered (the Data Options), an index or a range of indices such as 1-8; "" ticks none.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace varnex::cli {

// A row of boxes, by the names the command line knows them by.
struct BoxNames {
  const char* kind;                    // "field" or "column", for the messages
  std::span<const char* const> names;  // in the order of the boxes
  int firstIndex;                      // the index of names[0]
  bool numbered;                       // whether indices and ranges are taken
};

// The Data Options boxes 1..18 and the TAXIL column boxes 0..9.
BoxNames FieldBoxes();
BoxNames ColumnBoxes();

// The indices of the boxes `list` ticks, ascending, each once. Throws CLI::ValidationError
// for `option` naming the first item it cannot use: an empty one, an unknown name, an index
// out of range or a range that runs backwards.
std::vector<int> ParseBoxList(const std::string& option, const std::string& list,
                              const BoxNames& boxes);

// The words a LIST item may be, for the completion: the names, the indices, and "all".
std::vector<std::string> BoxListWords(const BoxNames& boxes);

// "1 HEAD_FN  7 NO_ACC_AF ...": the numbered boxes as a table of `columns` columns, each line
// starting with `indent` spaces, for a help text.
std::string BoxTable(const BoxNames& boxes, int columns, int indent);

}  // namespace varnex::cli
