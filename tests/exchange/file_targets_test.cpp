// Files that are not what they claim and targets that must be kept: the
// developer tools refuse what the editor refuses, every writer keeps a
// read-only file and the mode of the file it replaces, and a file that
// cannot be read or written is answered with the real reason and the
// system's text.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/document_session.h"
#include "app/file_formats.h"
#include "app/master_table_reader.h"
#include "common/run_program.h"
#include "machinedata/device_files.h"
#include "exchange/exchange_formats.h"
#include "tests/exchange/vector_fixture.h"

namespace sq5test {
namespace {

namespace fs = std::filesystem;

class FileTargetsTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    RegisterMachineDataFormats();
    RegisterExchangeFormats();
    folder_ = MakeTempFolder("sq5_targets");
    ASSERT_FALSE(folder_.empty());
    UseModel(b_.doc, "UXM", "UXM-2516", 100);
    b_.doc.header.machineType = 15;
    b_.Feed({{-100, 0}});
    b_.Polyline({{-100, 0}, {0, 60}, {80, 0}}, 20);
  }
  void TearDown() override {
    fs::remove_all(folder_);
    VectorTest::TearDown();
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int Write(const std::string& path) {
    const FileFormat& format = FileFormatOrDocument(path);
    return format.write(path, b_.doc, FileFormatOptions{});
  }
  int Run(const std::string& tool, const std::string& arguments) {
    return RunProgramIn(folder_, "/bin/sh",
                        {"-c", SQ5_BINARY_DIR "/bin/" + tool + " " + arguments + " >out.txt 2>err.txt"});
  }

  PatternBuilder b_;
  fs::path folder_;
};

// A zero-filled file, machine data and a vector file named as documents
// read as documents of no model the table has: the editor refuses them,
// and so do the converter and the dump.
TEST_F(FileTargetsTest, ToolsRefuseNonDocumentsAsTheEditorDoes) {
  ASSERT_EQ(Write(Path("a.sqd")), 0);
  ASSERT_EQ(Write(Path("a.M3")), 0);
  ASSERT_EQ(Write(Path("a.VD2")), 0);
  std::ofstream(Path("zero.sqd"), std::ios::binary) << std::string(4096, '\0');
  fs::copy_file(Path("a.M3"), Path("m3.sqd"));
  fs::copy_file(Path("a.VD2"), Path("vd2.sqd"));
  {
    CSUBDoc doc;
    std::string failure;
    FileFormatOptions options;
    options.accept = AcceptDocumentModel;
    ASSERT_EQ(sq5::ReadDocumentFile(Path("a.sqd"), doc, &failure, options, nullptr), 0) << failure;
  }
  EXPECT_EQ(Run("sq5-convert", "a.sqd b.sqd"), 0) << Bytes(Path("err.txt"));
  EXPECT_EQ(Run("sq5-dump", "a.sqd"), 0) << Bytes(Path("err.txt"));
  for (const char* name : {"zero.sqd", "m3.sqd", "vd2.sqd"}) {
    CSUBDoc doc;
    std::string failure;
    FileFormatOptions options;
    options.accept = AcceptDocumentModel;
    EXPECT_NE(sq5::ReadDocumentFile(Path(name), doc, &failure, options, nullptr), 0) << name;
    EXPECT_EQ(Run("sq5-convert", std::string(name) + " out.sqd"), 1) << name;
    EXPECT_FALSE(fs::exists(Path("out.sqd"))) << name;
    EXPECT_EQ(Run("sq5-dump", name), 1) << name;
    EXPECT_NE(Bytes(Path("err.txt")).find("refused"), std::string::npos) << name;
  }
}

// Every writer (document, DXF, DAT, machine data, vector file) goes
// through the one write path: a read-only file is refused and kept, the
// mode of a replaced file stays, a missing folder is named as such.
TEST_F(FileTargetsTest, ReadOnlyTargetsAreKeptAndModesStay) {
  for (const char* name : {"t.SQD", "t.DXF", "t.DAT", "t.M3", "t.VDT"}) {
    const std::string path = Path(name);
    ASSERT_EQ(Write(path), 0) << name;
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(Write(path), 0) << name;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
    const std::string before = Bytes(path);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(Write(path), 378) << name;  // "The specified file is read-only."
    EXPECT_EQ(Bytes(path), before) << name;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u) << name;
    EXPECT_NE(b_.doc.LastFailure().find(name), std::string::npos) << name << ": " << b_.doc.LastFailure();
    EXPECT_EQ(Write(Path(std::string("missing/") + name)), 119) << name;  // the folder cannot be found
    EXPECT_NE(b_.doc.LastFailure().find("No such file or directory"), std::string::npos) << b_.doc.LastFailure();
  }
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder_, ignored))
    EXPECT_EQ(entry.path().filename().string().find(".t"), std::string::npos) << entry.path();
}

// What the model table's reader reports while a tool loads it (lines it
// skipped, 287; a model whose fold file is missing, 311) is printed with
// the text of the bundle beside the tool, in UTF-8, or by its number where
// no bundle is: never as an empty line.
TEST_F(FileTargetsTest, ToolsPrintTheModelTablesMessages) {
  const fs::path tools = folder_ / "tools";
  fs::create_directory(tools);
  const fs::path bin = SQ5_BINARY_DIR "/bin";
  for (const auto& entry : fs::directory_iterator(bin)) {
    const std::string name = entry.path().filename().string();
    if (name == "sq5-dump" || name == "sq5-convert" || name == "SQ-5_ENG.rcc" || name == "SQ-5_JPN.rcc" ||
        name.find(".bin") != std::string::npos)
      fs::copy_file(entry.path(), tools / name);
  }
  {
    std::string table = Bytes((bin / "SQMST.MTS").string());
    const size_t model = table.find("UXM-2516");
    ASSERT_NE(model, std::string::npos);
    const size_t dummy = table.find("DUMMY", model);
    ASSERT_NE(dummy, std::string::npos);
    table.replace(dummy, 5, "NOFOLD.BIN");
    std::ofstream(tools / "SQMST.MTS", std::ios::binary) << table << "UXM\tBROKEN\tx\n";
  }
  const std::string document = SQ5_SOURCE_DIR "/tests/fixtures/documents/golden_v6.sqd";
  const auto run = [&](const std::string& command) {
    RunProgramIn(folder_, "/bin/sh", {"-c", (tools / command).string() + " >out.txt 2>err.txt"});
    return Bytes(Path("err.txt"));
  };
  const struct {
    int language;  // LANG_SEL; 0: no bundle beside the tools
    const char* skipped;
    const char* noFold;
  } cases[] = {
      {2, "There were errors in the model settings file", "The fold information file does not exist"},
      {1, "\xE6\xA9\x9F\xE7\xA8\xAE\xE8\xA8\xAD\xE5\xAE\x9A", "\xE6\x8A\x98\xE3\x82\x8A\xE6\x83\x85\xE5\xA0\xB1"},
      {0, "message 287", "message 311"},
  };
  for (const auto& c : cases) {
    std::ofstream(tools / "SQ-5v5.INI") << "[LANG]\nLANG_SEL=" << (c.language == 0 ? 2 : c.language) << "\n";
    if (c.language == 0) fs::remove(tools / "SQ-5_ENG.rcc");
    for (const std::string tool : {"sq5-dump " + document, "sq5-convert " + document + " " + Path("x.sqd")}) {
      SCOPED_TRACE(tool + " in language " + std::to_string(c.language));
      const std::string err = run(tool);
      const std::string name = tool.substr(0, tool.find(' '));
      EXPECT_NE(err.find(name + ": " + c.skipped), std::string::npos) << err;
      EXPECT_NE(err.find(name + ": " + c.noFold), std::string::npos) << err;
      EXPECT_NE(err.find("UXM-2516"), std::string::npos) << err;
      EXPECT_EQ(err.find(name + ": \n"), std::string::npos) << err;
    }
  }
}

// A write refused where the file could be replaced was refused by its
// folder: "Write protected" (152) and the folder named, for a writable
// file as for a new one, not "The specified file is read-only" (378),
// which stays the answer for a read-only file. (As the superuser the
// folder takes the file all the same: the system's answer is given.)
TEST_F(FileTargetsTest, AFolderThatTakesNoFileIsNamedNotItsFile) {
  const std::string writable = Path("w.M3"), readOnly = Path("r.M3"), missing = Path("n.M3");
  ASSERT_EQ(Write(writable), 0);
  ASSERT_EQ(Write(readOnly), 0);
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  const struct {
    const std::string& path;
    int error;
    int message;
  } cases[] = {{writable, EACCES, 152}, {writable, EROFS, 152}, {writable, EPERM, 152},
               {missing, EACCES, 152},  {readOnly, EACCES, 378}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.error));
    EXPECT_EQ(FileErrorMessage(c.error, true, c.path), c.message);
    CSUBDoc doc;
    EXPECT_EQ(FileFailure(doc, c.path, c.error, true), c.message);
    const bool folder = doc.LastFailure().find("the folder " + folder_.string() + " cannot be written") !=
                        std::string::npos;
    EXPECT_EQ(folder, c.message == 152) << doc.LastFailure();
  }
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);
    EXPECT_EQ(Write(writable), 152);
    EXPECT_NE(b_.doc.LastFailure().find("the folder " + folder_.string()), std::string::npos)
        << b_.doc.LastFailure();
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
  }
}

// What cannot be read as a file at all is not a format error: a folder and
// a FIFO "cannot be read in", a missing file "does not exist", each with
// the system's text; an unreadable file cannot be accessed (not testable as
// the superuser, who reads it all the same).
TEST_F(FileTargetsTest, UnreadableInputsNameTheRealReason) {
  ASSERT_EQ(mkfifo(Path("fifo.sqd").c_str(), 0644), 0);
  fs::create_directory(Path("folder.sqd"));
  ASSERT_EQ(mkfifo(Path("fifo.DAT").c_str(), 0644), 0);
  fs::create_directory(Path("folder.DAT"));
  ASSERT_EQ(Write(Path("locked.sqd")), 0);
  ASSERT_EQ(chmod(Path("locked.sqd").c_str(), 0), 0);
  const struct {
    const char* name;
    int message;
    const char* text;
  } cases[] = {
      {"fifo.sqd", 376, "not a regular file"},        {"folder.sqd", 376, "Is a directory"},
      {"missing.sqd", 49, "No such file or directory"}, {"fifo.DAT", 376, "not a regular file"},
      {"folder.DAT", 376, "Is a directory"},          {"missing.M3", 49, "No such file or directory"},
      {"locked.sqd", 379, "Permission denied"},
  };
  for (const auto& c : cases) {
    if (std::string(c.name) == "locked.sqd" && geteuid() == 0) continue;
    CSUBDoc doc;
    std::string failure;
    EXPECT_EQ(sq5::ReadDocumentFile(Path(c.name), doc, &failure), c.message) << c.name;
    EXPECT_NE(failure.find(c.text), std::string::npos) << c.name << ": " << failure;
  }
  // The DAT pre-check of the open command says the same.
  int kind = 0, reference = 0;
  const FileFormat* dat = FindFileFormat(".DAT");
  ASSERT_NE(dat, nullptr);
  ASSERT_NE(dat->scan, nullptr);
  EXPECT_EQ(dat->scan(Path("folder.DAT"), &kind, &reference), 376);
  EXPECT_EQ(dat->scan(Path("fifo.DAT"), &kind, &reference), 376);
}

}  // namespace
}  // namespace sq5test
