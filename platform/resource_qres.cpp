/*
 * Reads named files out of a resource archive held whole in memory. Open checks the header, then
 * walks the tree once with CheckTree, which tests every reachable node, name and data block
 * against the size of the bytes. Find and the methods built on it rely on that walk and read data
 * without testing its range again. A version_ of 0 marks an archive that is not open, and Find
 * then returns nothing.
 */
#include "platform/resource_qres.h"

#include <cstring>

#include "platform/code_page.h"
#include "platform/file_lock.h"

namespace sq5 {
namespace {

constexpr uint16_t kFlagZlib = 0x01;
constexpr uint16_t kFlagDirectory = 0x02;
constexpr uint16_t kFlagZstd = 0x04;
constexpr int kMaxDepth = 32;
constexpr size_t kMaxFileSize = size_t{64} << 20;

// Makes no range check: the caller must know that four bytes from `at` on lie inside `b`. The
// casts to unsigned char keep bytes of 0x80 and above from being sign-extended into the higher
// bits.
uint32_t Be32(const std::string& b, size_t at) {
  return (uint32_t{static_cast<unsigned char>(b[at])} << 24) |
         (uint32_t{static_cast<unsigned char>(b[at + 1])} << 16) |
         (uint32_t{static_cast<unsigned char>(b[at + 2])} << 8) |
         uint32_t{static_cast<unsigned char>(b[at + 3])};
}

uint16_t Be16(const std::string& b, size_t at) {
  return static_cast<uint16_t>((static_cast<unsigned char>(b[at]) << 8) |
                               static_cast<unsigned char>(b[at + 1]));
}

size_t NodeSize(int version) { return version >= 2 ? 22 : 14; }

}  // namespace

bool QresArchive::Open(std::string bytes, std::string* error) {
  bytes_ = std::move(bytes);
  version_ = 0;
  if (bytes_.size() < 20 || bytes_.compare(0, 4, "qres") != 0) {
    *error = "not a resource file";
    return false;
  }
  const uint32_t version = Be32(bytes_, 4);
  if (version < 1 || version > 3) {
    *error = "unsupported resource file version " + std::to_string(version);
    return false;
  }
  const size_t headerSize = version >= 3 ? 24 : 20;
  if (bytes_.size() < headerSize) {
    *error = "truncated header";
    return false;
  }
  // Has to be set before the node count and ReadNode, which take the node size from it; the
  // failures below put it back to 0.
  version_ = static_cast<int>(version);
  treeOffset_ = Be32(bytes_, 8);
  dataOffset_ = Be32(bytes_, 12);
  namesOffset_ = Be32(bytes_, 16);
  if (treeOffset_ > bytes_.size() || dataOffset_ > bytes_.size() ||
      namesOffset_ > bytes_.size()) {
    *error = "offset beyond the end of the file";
    version_ = 0;
    return false;
  }
  // The header stores no node count, so this is the number of whole nodes that fit between the
  // tree offset and the end of the file, an upper bound. With version 2, 1000 bytes and the tree
  // at 780, it is 220 / 22 = 10, and indexes 0 to 9 can be read in full.
  nodeCount_ = static_cast<uint32_t>((bytes_.size() - treeOffset_) /
                                     NodeSize(version_));
  Node root;
  if (!ReadNode(0, &root, error) || !CheckTree(0, 0, error)) {
    version_ = 0;
    return false;
  }
  if (!(root.flags & kFlagDirectory)) {
    *error = "the root is not a folder";
    version_ = 0;
    return false;
  }
  return true;
}

// When reading the file fails, Open is not reached and an archive opened earlier stays as it was.
bool QresArchive::OpenFile(const std::string& path, std::string* error) {
  std::string bytes;
  const int rc = ReadWholeFile(path, &bytes, kMaxFileSize);
  if (rc == EFBIG) {
    *error = "file too large";
    return false;
  }
  if (rc == kNotRegularFile) {
    *error = "not a regular file";
    return false;
  }
  if (rc != 0) {
    *error = std::strerror(rc);
    return false;
  }
  return Open(std::move(bytes), error);
}

// The index test alone keeps the fixed fields inside the file, because nodeCount_ counts whole
// nodes only. The flags decide how the bytes from 6 on are read: child count and first child for a
// folder, data offset at 10 for a file, whose territory and language are passed over.
bool QresArchive::ReadNode(uint32_t index, Node* node,
                           std::string* error) const {
  if (index >= nodeCount_) {
    *error = "tree node " + std::to_string(index) + " out of range";
    return false;
  }
  const size_t at = treeOffset_ + size_t{index} * NodeSize(version_);
  *node = Node();
  node->flags = Be16(bytes_, at + 4);
  if (node->flags & kFlagDirectory) {
    node->childCount = Be32(bytes_, at + 6);
    node->firstChild = Be32(bytes_, at + 10);
  } else {
    node->dataOffset = Be32(bytes_, at + 10);
  }
  if (index == 0) return true;  // the root has no name
  return ReadName(Be32(bytes_, at), &node->name, error);
}

bool QresArchive::ReadName(uint32_t offset, std::string* name,
                           std::string* error) const {
  // Computed in size_t, since the sum of two 32-bit offsets may not fit in 32 bits.
  const size_t at = size_t{namesOffset_} + offset;
  if (at + 6 > bytes_.size()) {
    *error = "name out of range";
    return false;
  }
  const size_t units = Be16(bytes_, at);
  // The first test covered only the length and the hash; the characters can be checked once their
  // number is known.
  if (at + 6 + units * 2 > bytes_.size()) {
    *error = "name out of range";
    return false;
  }
  name->clear();
  for (size_t i = 0; i < units; ++i) {
    char32_t c = Be16(bytes_, at + 6 + i * 2);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
      const char32_t low = Be16(bytes_, at + 6 + (i + 1) * 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
        // extra step of `i` passes over the low half.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(c, name);
  }
  return true;
}

// Ends on any input, because children must have a higher index than their folder, so a descent
// cannot come back to a node. The depth limit bounds the recursion.
bool QresArchive::CheckTree(uint32_t index, int depth,
                            std::string* error) const {
  if (depth > kMaxDepth) {
    *error = "folder tree too deep";
    return false;
  }
  Node node;
  if (!ReadNode(index, &node, error)) return false;
  if (!(node.flags & kFlagDirectory)) {
    const size_t at = size_t{dataOffset_} + node.dataOffset;
    // The length field must itself lie inside the file before Be32 may read it, hence the order of
    // the two tests.
    if (at + 4 > bytes_.size() || at + 4 + Be32(bytes_, at) > bytes_.size()) {
      *error = "data of '" + node.name + "' out of range";
      return false;
    }
    return true;
  }
  // The sum is taken in 64 bits so that two large 32-bit values cannot wrap around and pass. An
  // empty folder may have any first child up to nodeCount_.
  if (node.childCount > nodeCount_ ||
      uint64_t{node.firstChild} + node.childCount > nodeCount_ ||
      (node.childCount > 0 && node.firstChild <= index)) {
    *error = "folder '" + node.name + "' has children out of range";
    return false;
  }
  for (uint32_t i = 0; i < node.childCount; ++i) {
    if (!CheckTree(node.firstChild + i, depth + 1, error)) return false;
  }
  return true;
}

std::optional<QresArchive::Node> QresArchive::Find(
    std::string_view path) const {
  if (version_ == 0) return std::nullopt;
  std::string error;
  Node node;
  if (!ReadNode(0, &node, &error)) return std::nullopt;
  size_t pos = 0;
  while (pos < path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    pos = end + 1;
    // Skipping empty parts makes "/a//b.txt" equal to "a/b.txt" and lets "" stand for the root.
    if (part.empty()) continue;
    if (!(node.flags & kFlagDirectory)) return std::nullopt;
    bool found = false;
    for (uint32_t i = 0; i < node.childCount && !found; ++i) {
      Node child;
      if (!ReadNode(node.firstChild + i, &child, &error)) return std::nullopt;
      // The first child of that name wins; territory and language play no part.
      if (child.name == part) {
        // `node` now describes the child, so the loop must stop here; `found` in its condition
        // sees to that.
        node = std::move(child);
        found = true;
      }
    }
    if (!found) return std::nullopt;
  }
  return node;
}

// The view points into bytes_ and lasts only until the archive is opened anew or replaced.
std::optional<std::string_view> QresArchive::File(
    std::string_view path) const {
  const std::optional<Node> node = Find(path);
  if (!node || (node->flags & kFlagDirectory) ||
      (node->flags & (kFlagZlib | kFlagZstd))) {
    return std::nullopt;
  }
  const size_t at = size_t{dataOffset_} + node->dataOffset;
  const uint32_t size = Be32(bytes_, at);
  return std::string_view(bytes_).substr(at + 4, size);
}

std::vector<std::string> QresArchive::FileNames(
    std::string_view folder) const {
  return Names(folder, false);
}

std::vector<std::string> QresArchive::FolderNames(
    std::string_view folder) const {
  return Names(folder, true);
}

// A path that is missing or names a file gives an empty list, just like an empty folder.
std::vector<std::string> QresArchive::Names(std::string_view folder,
                                            bool folders) const {
  std::vector<std::string> names;
  const std::optional<Node> dir = Find(folder);
  if (!dir || !(dir->flags & kFlagDirectory)) return names;
  std::string error;
  for (uint32_t i = 0; i < dir->childCount; ++i) {
    Node child;
    if (!ReadNode(dir->firstChild + i, &child, &error)) break;
    if (((child.flags & kFlagDirectory) != 0) == folders) {
      names.push_back(child.name);
    }
  }
  return names;
}

}  // namespace sq5
