// The ROM-writer link and the ROM operations against a simulated writer on
// a pseudo-terminal, in both prompt forms and both data forms, and on ROM
// image files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "app/message_ids.h"
#include "machinedata/hex_image.h"
#include "machinedata/rom_link.h"
#include "machinedata/rom_operations.h"
#include "platform/clock.h"
#include "serial/checked_port.h"
#include "serial/pty_pair.h"
#include "serial/simulated_rom_writer.h"

namespace {

using sq5test::PtyPair;
using sq5test::SimulatedRomWriter;
using sq5test::WriterOptions;

// The bytes depend on size and seed alone, so a second call with the same arguments gives the same
// data to compare with. Indexes 3, 10, 17 and so on are forced to 0xFF, the value of an erased
// cell, so data that looks erased has to survive too.
std::vector<uint8_t> Bytes(size_t size, uint32_t seed) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    data[i] = static_cast<uint8_t>(seed >> 16);
    if (i % 7 == 3) data[i] = 0xFF;  // 0xFF data in the middle of dump lines
  }
  return data;
}

// Wraps raw bytes as the HEX text of an image with one pattern, the form TransferPatternToRom
// takes. WriteHexImage reports success as 1, unlike the ROM operations below, which return 0.
std::string SingleImage(const std::vector<uint8_t>& data, int type, int number) {
  std::string hex;
  EXPECT_EQ(WriteHexImage(std::string(data.begin(), data.end()), type, number, &hex), 1);
  return hex;
}

// The pattern of a single-pattern image (slot 0).
std::vector<uint8_t> PatternOf(const std::string& image, int number) {
  std::vector<uint8_t> memory;
  std::vector<bool> written;
  EXPECT_EQ(ParseHexRecords(image, &memory, &written), 1);
  const RomDirectoryEntry e = ReadRomEntry(memory, 0);
  EXPECT_EQ(e.number, number);
  // A wrong number or a reversed range gives an empty result, so the caller's comparison fails
  // instead of a vector being built from crossed iterators. The last address is inclusive, hence
  // the + 1 below: first 512 and last 611 give 100 bytes.
  if (e.number != number || e.last < e.first) return {};
  return std::vector<uint8_t>(memory.begin() + e.first, memory.begin() + e.last + 1);
}

// A writer on a pty and a target that reaches it.
struct Bench {
  // Unless a test passes a format, the target's text follows the writer's data form, so both ends
  // agree. The lambdas capture this, so a Bench has to stay where it was built.
  explicit Bench(WriterOptions options, const std::string& format = "")
      : clock(500, 3000), writer(pty.master(), options) {
    target.writer = true;
    target.settings.timeoutSeconds = 10;
    target.settings.outFormat = format.empty() ? (options.dumpList ? "dump list" : "INTELEX expansion HEX")
                                               : format;
    target.clock = &clock;
    const std::string path = pty.path();
    // The path is captured by value because the local is gone when this runs. A device that cannot
    // be opened gives null; otherwise the wrapped port reports into use, which tests check after
    // an operation.
    target.openPort = [this, path]() -> std::unique_ptr<sq5::SerialPort> {
      auto port = sq5::OpenSerialDevice(path);
      if (!port) return nullptr;
      return std::make_unique<sq5test::CheckedPort>(std::move(port), &use);
    };
    // Plays the operator: the question's number is logged in asked and the current answer is
    // returned, so a test refuses by setting answer to false beforehand.
    target.confirm = [this](int n) {
      asked.push_back(n);
      return answer;
    };
  }
  PtyPair pty;
  sq5::FastClock clock;
  SimulatedRomWriter writer;
  RomTarget target;
  sq5test::PortUse use;
  std::vector<int> asked;
  bool answer = true;
};

// Kind 1 means that no error text was found, which holds for an empty reply as well. The failures
// split into 0, -1 and -2, and the text may stand behind other characters, as in xxER15.
TEST(RomReply, Classes) {
  struct Case {
    const char* reply;
    int kind;
  } cases[] = {{"TR\r\n*", 1},
               {"\r\nER20\r\n*", 0},
               {"No device\r\n", 0},
               {"xxER15", -1},
               {"ER32", -2},
               {"Not EEPROM", -2},
               {"Sum check error*", -1},
               {"Buffer RAM error", -1},
               {"ER1A then Device fail", -1},  // the first match from the start decides
               {"", 1}};
  for (const Case& c : cases) EXPECT_EQ(ParseRomReply(c.reply), c.kind) << c.reply;
}

TEST(RomDataText, DumpListKeepsEveryPairByAddress) {
  // Zero fill makes the 0xFF checks count: 0x211 and 0x21F can hold 0xFF only if the parser stored
  // those pairs. The text also puts the higher address first and has other characters around the
  // dump lines, which must not disturb the result.
  std::vector<uint8_t> memory(0x2000, 0);
  const std::string text =
      "0\r\n#000210 01 FF 02 FF FF FF 03 04 05 06 07 08 09 0A 0B FF\r\n"
      "#000200 AA BB\r\n!\r\n*";
  ASSERT_TRUE(ParseRomDataText(text, true, &memory));
  EXPECT_EQ(memory[0x200], 0xAA);
  EXPECT_EQ(memory[0x201], 0xBB);
  EXPECT_EQ(memory[0x210], 0x01);
  EXPECT_EQ(memory[0x211], 0xFF);
  // The seventh pair of the line that starts at 0x210 belongs to 0x216; it would land lower if the
  // 0xFF pairs before it were skipped.
  EXPECT_EQ(memory[0x216], 0x03);
  EXPECT_EQ(memory[0x21F], 0xFF);
  // The bytes 01, 00, 00, 00 and 01 add up to 2, so the check that brings the sum to zero is FE,
  // not FF.
  EXPECT_FALSE(ParseRomDataText(":0100000001FF\r\n", false, &memory));  // bad check
  EXPECT_FALSE(ParseRomDataText("#00FFFF 01 02\r\n", true, &memory));    // outside the device
  // The lines the writer is sent split at 16 pairs (dump) and 32 bytes.
  const std::vector<std::string> lines =
      FormatRomRecords({{0x400, std::vector<uint8_t>(20, 0x11)}}, true);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "#000410 11 11 11 11\r\n");
  const std::vector<std::string> hex = FormatRomRecords({{0, {0, 0, 0, 0}}}, false);
  // The sum is just the length, 4, and 0x100 - 4 gives the check FC.
  EXPECT_EQ(hex[0], ":0400000000000000FC\r\n");
}

TEST(RomLink, PromptFormsAndFaults) {
  for (bool star : {true, false}) {
    SCOPED_TRACE(star ? "'*' prompt" : "'> ' prompt");
    WriterOptions options;
    options.starPrompt = star;
    Bench bench(options);
    auto port = bench.target.openPort();
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->Configure(RomLineSettings(bench.target.settings)));
    RomWriterLink link(*port, bench.clock, bench.target.settings);
    // With an empty command the return value tells the prompt form: 1 for '*', 2 for '> '.
    EXPECT_EQ(link.SendRomCommand("", ""), star ? 1 : 2);
    EXPECT_EQ(link.StartRomSession(), 0);

    // The writer holds the other data form: the format check fails.
    RomSettings dump = bench.target.settings;
    dump.outFormat = "dump list";
    RomWriterLink other(*port, bench.clock, dump);
    EXPECT_EQ(other.StartRomSession(), -1);
    EXPECT_EQ(other.message(), sq5::kMsgRomLink);
    EXPECT_EQ(other.messageDetail(), "FM");

    // A device-side failure: ESC, no message of the link's own.
    options.errorCommand = "TR";
    options.errorText = "No device";
    bench.writer.SetOptions(options);
    std::vector<uint8_t> memory(0x8000, 0xFF);
    EXPECT_EQ(link.ReadArea(0, 0x1FF, &memory), -1);
    // Only the return value reports this failure; message() stays 0, so a caller must not take a
    // zero message for success.
    EXPECT_EQ(link.message(), 0);
    // The writer may count the ESC later than ReadArea returns, so the count is polled for about a
    // second at most; testing it at once would be a race. The check after the loop then wants
    // exactly one ESC.
    for (int i = 0; i < 1000 && bench.writer.escapesSeen() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(bench.writer.escapesSeen(), 1);

    // Write-protected: 265.
    options.errorCommand = "ER";
    options.errorText = "ER32";
    bench.writer.SetOptions(options);
    EXPECT_EQ(link.EraseDevice(), -1);
    EXPECT_EQ(link.message(), sq5::kMsgEpRomNoDelete);
    port->Close();
  }
}

TEST(RomLink, EchoCorruptionAndSilence) {
  WriterOptions options;
  options.corruptEchoAt = 1;  // the 'R' of "TR"
  Bench bench(options);
  std::vector<uint8_t> memory;
  EXPECT_EQ(ReadRomDirectory(bench.target, 11, &memory), sq5::kMsgRomLink);
  EXPECT_EQ(bench.target.detail, "FM");  // the first typed command after the attention

  // A writer that answers the attention and then stays silent never
  // echoes the next command: that is a link fault (246) naming the
  // command, not a time-out.
  WriterOptions silent;
  silent.silentAfterLines = 1;  // answers the attention only
  Bench quiet(silent);
  EXPECT_EQ(ReadRomDirectory(quiet.target, 11, &memory), sq5::kMsgRomLink);
  EXPECT_EQ(quiet.target.detail, "FM");
  EXPECT_EQ(quiet.use.callsAfterClose.load(), 0);
  EXPECT_TRUE(quiet.use.closed.load());

  // The time-out (177) is for a writer that echoes but never shows its
  // prompt.
  WriterOptions promptless;
  promptless.noPrompt = true;
  Bench mute(promptless);
  EXPECT_EQ(ReadRomDirectory(mute.target, 11, &memory), sq5::kMsgTimeout);
}

// Three patterns stored, listed, read back, replaced, packed, deleted and
// erased in every prompt and data form.
struct Form {
  bool star;
  bool dump;
  int type;
};

class RomWriterForms : public ::testing::TestWithParam<Form> {};

// One device goes through the whole life of its patterns, and each step builds on the contents the
// last one left, so steps cannot be reordered or dropped alone. ASSERT stops the test where later
// steps would make no sense.
TEST_P(RomWriterForms, RoundTrips) {
  {
    const Form form = GetParam();
    SCOPED_TRACE(std::string(form.star ? "'*' " : "'> ' ") + (form.dump ? "dump list " : "Intel HEX ") +
                 std::to_string(form.type));
    WriterOptions options;
    options.starPrompt = form.star;
    options.dumpList = form.dump;
    options.romType = form.type;
    Bench bench(options);
    const int type = form.type;
    const int dataArea = RomGeometryOf(type).romSize - RomGeometryOf(type).directorySize;
    // A third of the data area sets up the later packing case: patterns 7 and 12 take a third each
    // and pattern 3 only 300 bytes, so about big - 300 bytes stay free.
    const int big = dataArea / 3;
    const std::vector<uint8_t> a = Bytes(static_cast<size_t>(big), 1), b = Bytes(300, 2),
                               c = Bytes(static_cast<size_t>(big), 3);
    ASSERT_EQ(TransferPatternToRom(bench.target, type, SingleImage(a, type, 7)), 0);
    ASSERT_EQ(TransferPatternToRom(bench.target, type, SingleImage(b, type, 3)), 0);
    ASSERT_EQ(TransferPatternToRom(bench.target, type, SingleImage(c, type, 12)), 0);
    EXPECT_TRUE(bench.asked.empty());

    std::vector<uint8_t> memory;
    ASSERT_EQ(ReadRomDirectory(bench.target, type, &memory), 0);
    const RomUsedMap used = RomUsedPatterns(memory, type);
    // The map is indexed by number less one: patterns 7, 3 and 12 are at 6, 2 and 11.
    EXPECT_EQ(used[6] + used[2] + used[11], 3);
    EXPECT_EQ(ReadRomEntry(memory, 0).first, RomGeometryOf(type).directorySize);
    EXPECT_EQ(ListRomNumbers(used).firstUsed, 3);

    for (const auto& [number, data] : {std::pair{7, a}, std::pair{3, b}, std::pair{12, c}}) {
      std::string image;
      ASSERT_EQ(ReadRomPattern(bench.target, type, number, &image), 0) << number;
      // The image read back holds its pattern in slot 0, whatever slot the device uses, so
      // PatternOf fits all three.
      EXPECT_EQ(PatternOf(image, number), data) << number;
    }
    std::string none;
    EXPECT_EQ(ReadRomPattern(bench.target, type, 50, &none), sq5::kMsgRomPatternMissing);

    // Pattern 3 replaced by a larger one: it moves and keeps its slot.
    const std::vector<uint8_t> b2 = Bytes(600, 4);
    ASSERT_EQ(TransferPatternToRom(bench.target, type, SingleImage(b2, type, 3)), 0);
    EXPECT_EQ(bench.asked, std::vector<int>{sq5::kConfirmOverwriteRomPattern});
    ASSERT_EQ(ReadRomDirectory(bench.target, type, &memory), 0);
    EXPECT_EQ(ReadRomEntry(memory, 1).number, 3);
    std::string image;
    ASSERT_EQ(ReadRomPattern(bench.target, type, 3, &image), 0);
    EXPECT_EQ(PatternOf(image, 3), b2);

    // Deleting 7: the slot is free, the bytes stay.
    ASSERT_EQ(DeleteRomPatterns(bench.target, type, 7, 7), 0);
    ASSERT_EQ(ReadRomDirectory(bench.target, type, &memory), 0);
    EXPECT_EQ(RomUsedPatterns(memory, type)[6], 0);
    const std::vector<uint8_t> device = bench.writer.Memory();
    const int base = RomGeometryOf(type).directorySize;
    EXPECT_TRUE(std::equal(a.begin(), a.end(), device.begin() + base));

    // A pattern that fits only after packing: asked first, then packed by
    // number with the new pattern last; nothing else lost.
    // (free: the deleted pattern's place, pattern 3's old place, the tail)
    const std::vector<uint8_t> d = Bytes(static_cast<size_t>(big + 400), 5);
    // Drops the overwrite question asked earlier, since the check below compares the whole list.
    bench.asked.clear();
    // Pattern 7 freed big bytes and the old pattern 3 freed 300, so even side by side they hold
    // big + 300, less than the big + 400 needed, and the tail has only about big - 900. Together
    // that is about 2 * big - 600, enough once packed.
    ASSERT_EQ(TransferPatternToRom(bench.target, type, SingleImage(d, type, 1)), 0);
    EXPECT_EQ(bench.asked, std::vector<int>{sq5::kConfirmPackRom});
    ASSERT_EQ(ReadRomDirectory(bench.target, type, &memory), 0);
    // Packing sorts by number, which puts 3 before 12, but the new pattern goes last although its
    // number is 1.
    EXPECT_EQ(ReadRomEntry(memory, 0).number, 3);
    EXPECT_EQ(ReadRomEntry(memory, 0).first, base);
    EXPECT_EQ(ReadRomEntry(memory, 1).number, 12);
    EXPECT_EQ(ReadRomEntry(memory, 2).number, 1);
    for (const auto& [number, data] : {std::pair{3, b2}, std::pair{12, c}, std::pair{1, d}}) {
      ASSERT_EQ(ReadRomPattern(bench.target, type, number, &image), 0) << number;
      EXPECT_EQ(PatternOf(image, number), data) << number;
    }
    // No room even packed: 264, the device unchanged.
    const std::vector<uint8_t> before = bench.writer.Memory();
    // Patterns 3, 12 and 1 now use 600, big and big + 400 bytes, which leaves about big - 1000,
    // too little for another big.
    EXPECT_EQ(TransferPatternToRom(bench.target, type, SingleImage(Bytes(static_cast<size_t>(big), 6), type, 40)),
              sq5::kMsgRomNoSpaceDevice);
    EXPECT_EQ(bench.writer.Memory(), before);

    ASSERT_EQ(EraseRom(bench.target, type), 0);
    const std::vector<uint8_t> erased = bench.writer.Memory();
    EXPECT_TRUE(std::all_of(erased.begin(), erased.end(), [](uint8_t v) { return v == 0xFF; }));
    EXPECT_EQ(bench.use.callsAfterClose.load(), 0);
  }
}

// Type 16 runs only with the '> ' prompt and the dump list; the three type 11 cases cover both
// prompts and both data forms.
INSTANTIATE_TEST_SUITE_P(RomOperations, RomWriterForms,
                         ::testing::Values(Form{true, false, 11}, Form{false, false, 11},
                                           Form{true, true, 11}, Form{false, true, 16}),
                         [](const ::testing::TestParamInfo<Form>& info) {
                           return std::string(info.param.star ? "Star" : "Command") +
                                  (info.param.dump ? "DumpList" : "IntelHex") +
                                  std::to_string(info.param.type);
                         });

TEST(RomOperations, WriterRefusals) {
  WriterOptions options;
  Bench bench(options);
  // Pattern 5 gives the refusals something to protect. The replace attempts use the same number,
  // while 6 and 8 further down are free numbers, so no overwrite question gets in the way there.
  ASSERT_EQ(TransferPatternToRom(bench.target, 11, SingleImage(Bytes(100, 1), 11, 5)), 0);
  // Cancel at the replace question: nothing written.
  bench.answer = false;
  const std::vector<uint8_t> before = bench.writer.Memory();
  EXPECT_EQ(TransferPatternToRom(bench.target, 11, SingleImage(Bytes(50, 2), 11, 5)), kRomCancelled);
  EXPECT_EQ(bench.writer.Memory(), before);
  bench.answer = true;
  // An EP-ROM refuses replacing.
  bench.target.settings.romType = 2;
  // The answer is yes again, so this refusal comes from romType 2 and not from the question.
  EXPECT_EQ(TransferPatternToRom(bench.target, 11, SingleImage(Bytes(50, 2), 11, 5)), sq5::kMsgEpRomNoOverwrite);
  bench.target.settings.romType = 1;
  // A device of the other ROM type: 244.
  EXPECT_EQ(TransferPatternToRom(bench.target, 16, SingleImage(Bytes(50, 2), 16, 6)), sq5::kMsgRomTypeMismatch);
  // An error sent together with the prompt after the data stops the
  // programming.
  options.errorWithPrompt = true;
  bench.writer.SetOptions(options);
  // The count of programming runs is compared as well as the memory, because a run that left the
  // same bytes would not show in the memory.
  const int programs = bench.writer.programs();
  EXPECT_EQ(TransferPatternToRom(bench.target, 11, SingleImage(Bytes(80, 3), 11, 8)), sq5::kMsgRomLink);
  EXPECT_EQ(bench.writer.programs(), programs);
  EXPECT_EQ(bench.writer.Memory(), before);
  // A write-protected device: 265.
  options.errorWithPrompt = false;
  options.writeProtected = true;
  bench.writer.SetOptions(options);
  EXPECT_EQ(TransferPatternToRom(bench.target, 11, SingleImage(Bytes(80, 3), 11, 8)), sq5::kMsgEpRomNoDelete);
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(RomOperations, ImageFiles) {
  const std::string folder = ::testing::TempDir() + "/rom_images";
  std::filesystem::create_directories(folder);
  for (int type : {11, 16}) {
    SCOPED_TRACE(type);
    const std::string path = folder + (type == 11 ? "/UXM11ROM.HEX" : "/QJ000ROM.QJ");
    ASSERT_EQ(WriteFillHexRecords(path, type), 0);
    // At 32 data bytes a record, type 11 needs 256 records for 8192 bytes and type 16 needs 1024
    // for 32768; two more lines complete the file.
    EXPECT_EQ(LineCount(Slurp(path)), 1 + (type == 11 ? 256 : 1024) + 1);
    RomTarget target;
    target.imagePath = path;
    std::vector<int> asked;
    target.confirm = [&](int n) {
      asked.push_back(n);
      return true;
    };
    const int base = RomGeometryOf(type).directorySize;
    const int third = (RomGeometryOf(type).romSize - base) / 3;
    const auto a = Bytes(static_cast<size_t>(third), 1), b = Bytes(200, 2), c = Bytes(static_cast<size_t>(third), 3);
    ASSERT_EQ(TransferPatternToRom(target, type, SingleImage(a, type, 7)), 0);
    ASSERT_EQ(TransferPatternToRom(target, type, SingleImage(b, type, 3)), 0);
    ASSERT_EQ(TransferPatternToRom(target, type, SingleImage(c, type, 12)), 0);
    std::vector<uint8_t> memory;
    ASSERT_EQ(ReadRomDirectory(target, type, &memory), 0);
    // An image is kept packed by number, the pattern just put last.
    EXPECT_EQ(ReadRomEntry(memory, 0).number, 3);
    EXPECT_EQ(ReadRomEntry(memory, 0).first, base);
    EXPECT_EQ(ReadRomEntry(memory, 2).number, 12);
    std::string image;
    ASSERT_EQ(ReadRomPattern(target, type, 7, &image), 0);
    EXPECT_EQ(PatternOf(image, 7), a);
    EXPECT_EQ(ReadRomPattern(target, type, 8, &image), sq5::kMsgRomPatternMissing);
    // Deleting keeps the other slots byte for byte.
    const std::vector<uint8_t> before = memory;
    ASSERT_EQ(DeleteRomPatterns(target, type, 7, 7), 0);
    ASSERT_EQ(ReadRomDirectory(target, type, &memory), 0);
    // A directory entry takes 16 bytes, so slot 2 is bytes 32 to 47. Slot 1 belonged to the
    // deleted pattern 7 and is left out.
    for (int s : {0, 2})
      EXPECT_TRUE(std::equal(before.begin() + s * 16, before.begin() + s * 16 + 16, memory.begin() + s * 16));
    EXPECT_EQ(RomUsedPatterns(memory, type)[6], 0);
    // Too large for what is free: 243.
    EXPECT_EQ(TransferPatternToRom(target, type, SingleImage(Bytes(static_cast<size_t>(2 * third), 9), type, 20)),
              sq5::kMsgRomNoSpace);
    // A damaged image: 292, nothing written.
    std::string text = Slurp(path);
    // Offset 12 is the low digit of the second data byte: the colon, two length digits, four
    // address digits and two type digits fill 0 to 8, and data starts at 9. The check stays as it
    // was, so the record no longer adds up.
    text[text.find(":20") + 12] = text[text.find(":20") + 12] == '0' ? '1' : '0';
    // The stream is a temporary that closes at the end of the statement, so the damaged text is in
    // the file before the next read.
    std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(ReadRomDirectory(target, type, &memory), sq5::kMsgFileFaulty);
    EXPECT_EQ(TransferPatternToRom(target, type, SingleImage(b, type, 30)), sq5::kMsgFileFaulty);
    EXPECT_EQ(Slurp(path), text);
    EXPECT_TRUE(asked.empty() || asked == std::vector<int>{sq5::kConfirmOverwriteRomPattern});
  }
  // A ROM of the other type is refused.
  const std::string path11 = folder + "/other.HEX";
  ASSERT_EQ(WriteFillHexRecords(path11, 11), 0);
  RomTarget target;
  target.imagePath = path11;
  ASSERT_EQ(TransferPatternToRom(target, 11, SingleImage(Bytes(10, 1), 11, 1)), 0);
  EXPECT_EQ(TransferPatternToRom(target, 16, SingleImage(Bytes(10, 1), 16, 2)), sq5::kMsgRomTypeMismatch);
  std::filesystem::remove_all(folder);
}

TEST(RomOperations, HexFileCommands) {
  const std::string folder = ::testing::TempDir() + "/rom_hex";
  // A folder left by an earlier run would spoil the check that the copy creates missing folders.
  std::filesystem::remove_all(folder);
  for (bool dump : {false, true}) {
    SCOPED_TRACE(dump ? "dump list" : "Intel HEX");
    WriterOptions options;
    options.dumpList = dump;
    Bench bench(options);
    ASSERT_EQ(TransferPatternToRom(bench.target, 11, SingleImage(Bytes(500, 1), 11, 4)), 0);
    // The whole device into a file in a folder that does not exist yet.
    const std::string path = folder + "/sub/READ.HEX";
    ASSERT_EQ(CopyRomToHexFile(bench.target, 11, path), 0);
    const std::string text = Slurp(path);
    EXPECT_EQ(LineCount(text), 1 + 256 + 1);
    std::vector<uint8_t> file;
    std::vector<bool> written;
    ASSERT_EQ(ParseHexRecords(text, &file, &written), 1);
    const std::vector<uint8_t> device = bench.writer.Memory();
    EXPECT_TRUE(std::equal(device.begin(), device.end(), file.begin()));

    // A file of another ROM type: 244.
    const std::string qj = folder + "/x.QJ";
    ASSERT_EQ(WriteFillHexRecords(qj, 16), 0);
    RomTarget img;
    img.imagePath = qj;
    ASSERT_EQ(TransferPatternToRom(img, 16, SingleImage(Bytes(10, 1), 16, 1)), 0);
    EXPECT_EQ(WriteHexFileToRom(bench.target, qj), sq5::kMsgRomTypeMismatch);
    // The device holds patterns: No keeps it; an EP-ROM refuses at once.
    const std::string other = folder + "/other.HEX";
    std::string otherImage = SingleImage(Bytes(900, 7), 11, 9);
    std::ofstream(other, std::ios::binary) << otherImage;
    bench.answer = false;
    EXPECT_EQ(WriteHexFileToRom(bench.target, other), kRomCancelled);
    // One question in total also shows that the file of the wrong type was refused without asking.
    EXPECT_EQ(bench.asked, std::vector<int>{sq5::kConfirmDeleteRomData});
    bench.target.settings.romType = 2;
    // The answer is still no here, so getting the EP-ROM message instead of kRomCancelled shows
    // that this check comes before the question.
    EXPECT_EQ(WriteHexFileToRom(bench.target, other), sq5::kMsgEpRomNoOverwrite);
    bench.target.settings.romType = 1;
    bench.answer = true;
    ASSERT_EQ(WriteHexFileToRom(bench.target, other), 0);
    std::string image;
    ASSERT_EQ(ReadRomPattern(bench.target, 11, 9, &image), 0);
    EXPECT_EQ(PatternOf(image, 9), Bytes(900, 7));
    std::filesystem::remove_all(folder);
  }
}

TEST(RomOperations, NumberListTakesThreeDigitsOnly) {
  const std::string folder = ::testing::TempDir() + "/numbers";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // Only UXM00005.M3 and UXM00012.m3 count, the ending matching in either case. The others fail by
  // letters, a fourth digit, number 0, a minus sign that a lax number parser would accept, and
  // another prefix.
  for (const char* name : {"UXM00005.M3", "UXM00012.m3", "UXM00abc.M3", "UXM001234.M3", "UXM00000.M3",
                           "UXM00-01.M3", "ZLX00007.M3"})
    std::ofstream(folder + "/" + name) << "x";
  PatternNumberList list;
  ASSERT_EQ(ListNumberedFiles(folder, "UXM00", "M3", &list), 0);
  // There is one line for each number from 1 to 999, so number n is at index n - 1; unused numbers
  // are listed without the star.
  ASSERT_EQ(list.lines.size(), 999u);
  EXPECT_EQ(list.firstUsed, 5);
  EXPECT_EQ(list.lines[4], "          005             *");
  EXPECT_EQ(list.lines[11], "          012             *");
  EXPECT_EQ(list.lines[6], "          007");
  int marked = 0;
  for (const std::string& line : list.lines) marked += line.back() == '*';
  // A wrongly accepted name could put a star on a line that the single checks above do not look
  // at, so the total is checked too.
  EXPECT_EQ(marked, 2);
  EXPECT_EQ(ListNumberedFiles(folder, "VD00", "VDT", &list), 49);
  EXPECT_EQ(ListNumberedFiles(folder + "/missing", "VD00", "VDT", &list), 145);
  std::filesystem::remove_all(folder);
}

}  // namespace
