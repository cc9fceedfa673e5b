// mksample: writes synthetic switch files for the quick start, the tests and the benchmark.
//
//   mksample detail OUT [--records N | --mib M] [--no-prefix] [--days D] [--cycle]
//                       [--day-values V] [--callers C] [--no-end]
//   mksample taxil  OUT [--records N | --mib M] [--no-end]
//
// Detail-billing calls are spread over D call dates (1 to 366) ending on the header's date
// (3 May 2005; days after it in the year are those of 2004, so 366 dates are every day of a
// year), with times and durations that vary from call to call: in runs of one date, oldest
// first, or with --cycle one date after the other on every call (two days alternate). With
// --day-values the two day bytes of the calls instead cycle through V distinct values spread
// over all 65,536, most of them no BCD digits: the day fields of a damaged file. The calling
// numbers cycle through C distinct numbers from 23450000 on (10,000 unless --callers says).
// The last record is the end-of-data record unless --no-end is given.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>

#include "switch_files/switch_file_builder.h"

namespace {

using varnex::switch_files::BytesOfHex;
using varnex::switch_files::CallRecordSpec;
using varnex::switch_files::DetailFileSpec;
using varnex::switch_files::FileSink;
using varnex::switch_files::TaxilFileSpec;
using varnex::switch_files::TaxilRecordSpec;

std::uint8_t Bcd(int value) {
  return static_cast<std::uint8_t>((value / 10) * 16 + value % 10);
}

// Writes `value` as BCD digits into `count` bytes, high digits first.
void PutBcd(std::uint8_t* at, int count, std::int64_t value) {
  for (int i = count - 1; i >= 0; --i) {
    at[i] = Bcd(static_cast<int>(value % 100));
    value /= 100;
  }
}

void PutNumber(std::uint8_t* at, int count, std::uint64_t value) {
  for (int i = count - 1; i >= 0; --i) {
    at[i] = static_cast<std::uint8_t>(value & 0xFF);
    value >>= 8;
  }
}

constexpr int kHeaderDay = 123;         // 3 May 2005
constexpr int kDaysOfYearBefore = 366;  // 2004
constexpr std::int64_t kFirstCaller = 23450000;
constexpr std::int64_t kCallersMost = 99999999 - kFirstCaller + 1;  // eight digits

// The dates of the calls: in runs, oldest first, or cycling through them call by call.
enum class DateOrder { Runs, Cycle };

// What varies from call to call besides the call's place in the file.
struct CallSpread {
  int takenDay = kHeaderDay;  // the day of 2005 of the label, the last call date
  int days = 3;
  DateOrder order = DateOrder::Runs;
  int dayValues = 0;  // above 0: raw day bytes cycling through this many values
  std::int64_t callers = 10000;
};

// The two day bytes of call `index` of `total`: the BCD day of the year of its date, or with
// dayValues one of that many distinct raw values (an odd multiplier visits all 65,536).
void PutDay(std::uint8_t* at, std::int64_t index, std::int64_t total, const CallSpread& spread) {
  if (spread.dayValues > 0) {
    PutNumber(at, 2, static_cast<std::uint64_t>((index % spread.dayValues) * 40503 + 4660));
    return;
  }
  const std::int64_t dateIndex = spread.order == DateOrder::Cycle
                                     ? index % spread.days
                                     : index * spread.days / (total > 0 ? total : 1);
  int day = spread.takenDay - (spread.days - 1) + static_cast<int>(dateIndex);
  if (day < 1)
    day += kDaysOfYearBefore;  // a day after the header's day: one of the year before
  PutBcd(at, 2, day);
}

// Call `index` of `total`.
void MakeCall(std::int64_t index, std::int64_t total, const CallSpread& spread,
              std::uint8_t* record, const std::string& base) {
  std::memcpy(record, base.data(), 42);
  const std::int64_t perDay = 86400;
  PutDay(record + 3, index, total, spread);
  const std::int64_t second = (index * 7) % perDay;
  record[5] = Bcd(static_cast<int>(second / 3600));
  record[6] = Bcd(static_cast<int>(second / 60 % 60));
  record[7] = Bcd(static_cast<int>(second % 60));
  PutBcd(record + 8, 4, kFirstCaller + index % spread.callers);  // calling number, then FF
  record[12] = 0xFF;
  PutNumber(record + 30, 2, static_cast<std::uint64_t>(index % 3600));    // duration
  PutNumber(record + 32, 3, static_cast<std::uint64_t>(index % 50 + 1));  // units
}

int MakeDetail(const std::string& out, std::int64_t records, bool prefix, const CallSpread& spread,
               bool end) {
  DetailFileSpec spec;
  spec.withPrefix = prefix;
  const std::string day = std::to_string(spread.takenDay);
  spec.label.dayOfYear = std::string(4 - day.size(), '0') + day;  // four BCD digits
  const std::string base = CallRecordSpec().Bytes();
  const std::string endRecord = CallRecordSpec::EndOfData().Bytes();
  FileSink file(out);
  const std::int64_t total = records + (end ? 1 : 0);
  varnex::switch_files::StreamDetailFile(
      spec, total,
      [&](std::int64_t i, std::uint8_t* record) {
        if (end && i == records) {
          std::memcpy(record, endRecord.data(), 42);
        } else {
          MakeCall(i, records, spread, record, base);
        }
      },
      file.sink());
  file.Close();
  return 0;
}

int MakeTaxil(const std::string& out, std::int64_t records, bool end) {
  TaxilFileSpec spec;
  spec.endMarker = end;
  const std::string base = TaxilRecordSpec().Bytes();
  FileSink file(out);
  varnex::switch_files::StreamTaxilFile(
      spec, records,
      [&](std::int64_t i, std::uint8_t* record) {
        std::memcpy(record, base.data(), 32);
        PutBcd(record + 2, 2, 1 + i % 64);
        PutBcd(record + 7, 2, 1000 + i % 9000);
        PutNumber(record + 13, 3, static_cast<std::uint64_t>(i % 16777216));
        PutNumber(record + 25, 3, static_cast<std::uint64_t>((i * 13) % 16777216));
      },
      file.sink());
  file.Close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"mksample: writes synthetic OCB-283 switch files"};
  app.require_subcommand(1);
  std::string out;
  std::int64_t records = 1000;
  double mib = 0;
  bool noPrefix = false;
  bool noEnd = false;
  bool cycle = false;
  CallSpread spread;

  CLI::App* detail = app.add_subcommand("detail", "a detail-billing file");
  detail->add_option("OUT", out, "the file to write")->required();
  detail->add_option("--records", records, "number of calls")->check(CLI::NonNegativeNumber);
  detail->add_option("--mib", mib, "size in MiB instead of a number of calls");
  detail->add_flag("--no-prefix", noPrefix, "without the 928-byte prefix");
  detail->add_option("--days", spread.days, "number of call dates")->check(CLI::Range(1, 366));
  detail->add_flag("--cycle", cycle, "one date after the other on every call");
  detail
      ->add_option("--day-values", spread.dayValues,
                   "raw day bytes cycling through this many values (a damaged file)")
      ->check(CLI::Range(1, 65536));
  detail->add_option("--callers", spread.callers, "number of distinct calling numbers")
      ->check(CLI::Range(std::int64_t{1}, kCallersMost));
  detail->add_flag("--no-end", noEnd, "without the end-of-data record");
  detail
      ->add_option("--taken-day", spread.takenDay,
                   "the day of 2005 the file was taken on, its last call date (default: 123, "
                   "3 May)")
      ->check(CLI::Range(1, 365));

  CLI::App* taxil = app.add_subcommand("taxil", "a TAXIL file");
  taxil->add_option("OUT", out, "the file to write")->required();
  taxil->add_option("--records", records, "number of records")->check(CLI::NonNegativeNumber);
  taxil->add_option("--mib", mib, "size in MiB instead of a number of records");
  taxil->add_flag("--no-end", noEnd, "without the end marker");

  CLI11_PARSE(app, argc, argv);
  try {
    if (detail->parsed()) {
      if (mib > 0)
        records = static_cast<std::int64_t>(mib * 1048576 / 2052) * 48;
      spread.order = cycle ? DateOrder::Cycle : DateOrder::Runs;
      return MakeDetail(out, records, !noPrefix, spread, !noEnd);
    }
    if (mib > 0)
      records = static_cast<std::int64_t>(mib * 1048576 / 2052) * 63;
    return MakeTaxil(out, records, !noEnd);
  } catch (const std::exception& e) {
    std::cerr << "mksample: " << e.what() << "\n";
    return 1;
  }
}
