// What a TAXIL report holds for the builder's synthetic files, spelled out for the tests that
// compare whole reports: the header block of the builder's default TAXIL label (day 64 of 2005,
// 09:07:30, disk A1) and prefix, the column-name line of the start-up columns, and the record
// line of the builder's default record under them.
#pragma once

#include <string>

namespace varnex::testing {

inline const std::string kTaxilHeaderBlock =
    "REPORT TAKEN   ON               :         5/3/ 2005 \r\n"
    "REPORT TAKEN TIME               :         9:7:30\r\n"
    "VOLUME NAME (VOL)               :         VOL001\r\n"
    "FILE NAME (IDFIC)               :         FDTIL.0001.DAT   \r\n"
    "REPORT TYPE                     :         Taxil\r\n"
    "REPORT TAKEN FROM DISK          :         A1\r\n"
    "\r\n"
    "\r\n";
// The column-name line of the start-up columns and the empty line after it.
inline const std::string kTaxilColumnNames =
    "DATE          TIME          CIRCUIT_ID    COUNTER_1     COUNTER_2     COUNTER_3     "
    "COUNTER_4     EXTRA_INFO    \r\n"
    "\r\n";
inline const std::string kTaxilDefaultLine =
    "5/3/2005      09:30:15      1234           258           10            0             "
    "100000       2005-03-17    \r\n";
inline const std::string kTaxilStatusLine =
    "Data Type  : Taxil       Taken On  :5-3-2005        Time  :9:7          From Disk  :A1";

}  // namespace varnex::testing
