// Build tool: turns a control table in text form into a control file
// (little-endian int16: counts S, M, P; sewing and machine numbers; their
// six-value definitions; P rows of S values, parameter 1 of row p being p;
// the machine values).
//
//   make_control_file <table.txt> <output.bin>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One table line after its kind word: eight integers, the last being the default. The number is
// written in a list of its own, and values[1] to values[6] form the six-value definition.
struct Param {
  int values[7];  // number, min, max, bairitu, keta, unit, mode
  int defaultValue;
};

bool FitsInt16(int v) { return v >= -32768 && v <= 32767; }

void Put16(std::string* out, int v) {
  // Negative values go out in two's complement: -2 becomes 0xFFFE, stored as FE FF.
  const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
  out->push_back(static_cast<char>(u & 0xFF));
  out->push_back(static_cast<char>(u >> 8));
}

bool ReadTable(std::istream& in, std::vector<Param>* sewing,
               std::vector<Param>* machine, int* patterns) {
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    const size_t hash = line.find('#');
    // A line holding only a comment is blank after this and is skipped below.
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string kind;
    if (!(fields >> kind)) continue;
    if (kind == "patterns") {
      if (!(fields >> *patterns) || *patterns < 1 || *patterns > 1000) {
        std::cerr << "line " << lineNumber << ": bad pattern count\n";
        return false;
      }
      continue;
    }
    Param p{};
    // After a failed read the stream stays failed and later reads do nothing, so the one test of
    // the stream below covers all eight numbers.
    for (int& v : p.values) fields >> v;
    fields >> p.defaultValue;
    bool fits = FitsInt16(p.defaultValue);
    for (int v : p.values) fits = fits && FitsInt16(v);
    if (!fields || !fits || (kind != "sewing" && kind != "machine")) {
      std::cerr << "line " << lineNumber << ": bad parameter line\n";
      return false;
    }
    (kind == "sewing" ? sewing : machine)->push_back(p);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_control_file <table.txt> <output.bin>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::vector<Param> sewing, machine;
  int patterns = 0;
  // Zero patterns means the table had no such line. Parameter 1 must come first because the row
  // loop writes the row number in the first column; the empty test has to precede sewing[0].
  if (!in || !ReadTable(in, &sewing, &machine, &patterns) || patterns == 0 ||
      sewing.empty() || sewing[0].values[0] != 1) {
    std::cerr << argv[1] << ": not a control table\n";
    return 1;
  }
  // The file holds 3 + 7 * (S + M) + P * S + M values of two bytes: S = 2, M = 1, P = 3 gives 31
  // values, 62 bytes.
  std::string out;
  Put16(&out, static_cast<int>(sewing.size()));
  Put16(&out, static_cast<int>(machine.size()));
  Put16(&out, patterns);
  for (const Param& p : sewing) Put16(&out, p.values[0]);
  for (const Param& p : machine) Put16(&out, p.values[0]);
  for (const auto* list : {&sewing, &machine}) {
    for (const Param& p : *list) {
      for (int i = 1; i < 7; ++i) Put16(&out, p.values[i]);
    }
  }
  for (int row = 0; row < patterns; ++row) {
    Put16(&out, row);  // parameter 1: the pattern number
    for (size_t i = 1; i < sewing.size(); ++i) Put16(&out, sewing[i].defaultValue);
  }
  for (const Param& p : machine) Put16(&out, p.defaultValue);
  // Written beside the target and renamed over it, so a failed write leaves an earlier output file
  // as it was.
  const std::string temporary = std::string(argv[2]) + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Flushing brings out errors that buffering would hide until the close, such as a full disk.
    // The enclosing block then closes the file before the rename.
    if (!file.flush()) {
      std::cerr << temporary << ": cannot write\n";
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), argv[2]) != 0) {
    std::cerr << argv[2] << ": cannot replace\n";
    return 1;
  }
  return 0;
}
