// Reader of Qt binary resource files (the output of "rcc -binary"), without
// Qt. The layout, all numbers big-endian:
//
//   header  "qres", version (1 to 3), tree offset, data offset, names offset,
//           and from version 3 on a flags word
//   tree    fixed-size nodes (14 bytes, 22 from version 2 on): name offset,
//           flags (1 zlib, 2 directory, 4 zstd), then for a directory the
//           child count and the index of the first child, for a file the
//           territory, the language and the data offset; version 2 and later
//           add an 8-byte modification time. Node 0 is the root directory.
//   names   length in UTF-16 units (2 bytes), hash (4), UTF-16BE characters
//   data    length (4) followed by the bytes
//
// Only uncompressed files are read; a compressed one is refused. Every
// offset and count is checked against the file, so a damaged file gives an
// error, never a read outside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sq5 {

class QresArchive {
 public:
  // Takes the bytes of a resource file and checks its header and tree.
  // False with a reason on a damaged or unsupported file.
  bool Open(std::string bytes, std::string* error);

  // Reads a file from disk and opens it. Only a regular file is read (a
  // FIFO or a device is refused without waiting); the reason given does not
  // repeat the path.
  bool OpenFile(const std::string& path, std::string* error);

  // The contents of a file by its path inside the archive ("a/b.txt", a
  // leading '/' allowed). Empty optional when there is no such file or it
  // is a directory or compressed.
  std::optional<std::string_view> File(std::string_view path) const;

  // The names of the files (not folders) directly in a folder ("" is the
  // root), in stored order.
  std::vector<std::string> FileNames(std::string_view folder) const;
  // The names of the folders directly in a folder.
  std::vector<std::string> FolderNames(std::string_view folder) const;

  int version() const { return version_; }

 private:
  struct Node {
    std::string name;  // UTF-8
    uint16_t flags = 0;
    uint32_t childCount = 0;
    uint32_t firstChild = 0;
    uint32_t dataOffset = 0;
  };
  bool ReadNode(uint32_t index, Node* node, std::string* error) const;
  bool ReadName(uint32_t offset, std::string* name, std::string* error) const;
  bool CheckTree(uint32_t index, int depth, std::string* error) const;
  std::optional<Node> Find(std::string_view path) const;
  std::vector<std::string> Names(std::string_view folder, bool folders) const;

  std::string bytes_;
  int version_ = 0;
  uint32_t treeOffset_ = 0;
  uint32_t dataOffset_ = 0;
  uint32_t namesOffset_ = 0;
  uint32_t nodeCount_ = 0;
};

}  // namespace sq5
