// Writes Qt binary resource files ("qres") for tests: the same layout the
// rcc tool produces, with options to produce flagged-compressed entries.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sq5test {

// Turns a flat list of paths and contents into the bytes of a resource file, held in one string.
// BuildQres sorts the entries into a tree of Dir nodes, walks it breadth first to fill separate
// data, name and tree blocks, then joins them behind a header once their sizes are known. Put16
// and Put32 append numbers high byte first.
struct QresEntry {
  std::string path;  // "a/b.txt"
  std::string data;
  bool compressed = false;  // only sets the zlib flag
};

namespace detail {

// Subdirectories are owned, but files point into the caller's entries, which must outlive the
// tree. Names are sorted and unique, so of two equal paths the later entry stays.
struct Dir {
  std::map<std::string, std::unique_ptr<Dir>> dirs;
  std::map<std::string, const QresEntry*> files;
};

inline void Put32(std::string* out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out->push_back(static_cast<char>(v >> s));
}
inline void Put16(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v >> 8));
  out->push_back(static_cast<char>(v));
}
inline void Set32(std::string* out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

}  // namespace detail

// Builds the bytes of a resource file (version 1, 2 or 3). Names are ASCII.
inline std::string BuildQres(const std::vector<QresEntry>& entries,
                             int version = 3) {
  using namespace detail;
  Dir root;
  for (const QresEntry& e : entries) {
    Dir* dir = &root;
    size_t pos = 0;
    for (;;) {
      // For "a/b.txt" the slash at 1 gives directory "a", pos becomes 2, and the rest, "b.txt", is
      // the file name.
      const size_t slash = e.path.find('/', pos);
      if (slash == std::string::npos) break;
      auto& sub = dir->dirs[e.path.substr(pos, slash - pos)];
      if (!sub) sub = std::make_unique<Dir>();
      dir = sub.get();
      pos = slash + 1;
    }
    dir->files[e.path.substr(pos)] = &e;
  }
  std::string data, names, tree;
  auto addName = [&names](const std::string& name) {
    const uint32_t at = static_cast<uint32_t>(names.size());
    Put16(&names, static_cast<uint16_t>(name.size()));
    Put32(&names, 0);  // hash: not needed by readers that compare names
    for (char c : name) Put16(&names, static_cast<uint16_t>(static_cast<unsigned char>(c)));
    return at;
  };
  struct Pending { const Dir* dir; const QresEntry* file; std::string name; };
  std::vector<Pending> order{{&root, nullptr, ""}};
  const size_t nodeSize = version >= 2 ? 22 : 14;
  for (size_t i = 0; i < order.size(); ++i) {
    // A copy, because the push_back calls below may reallocate order.
    const Pending p = order[i];
    const uint32_t nameOffset = i == 0 ? 0 : addName(p.name);
    Put32(&tree, nameOffset);
    if (p.dir != nullptr) {
      Put16(&tree, 2);
      Put32(&tree, static_cast<uint32_t>(p.dir->dirs.size() + p.dir->files.size()));
      // The children are appended next, so the current length of order is the index of the first;
      // they must stay adjacent, as only count and first index are stored.
      Put32(&tree, static_cast<uint32_t>(order.size()));
      for (const auto& [name, sub] : p.dir->dirs) order.push_back({sub.get(), nullptr, name});
      for (const auto& [name, file] : p.dir->files) order.push_back({nullptr, file, name});
    } else {
      Put16(&tree, p.file->compressed ? 1 : 0);
      Put16(&tree, 0);
      Put16(&tree, 0);
      Put32(&tree, static_cast<uint32_t>(data.size()));
      Put32(&data, static_cast<uint32_t>(p.file->data.size()));
      data += p.file->data;
    }
    // Both kinds of node have 14 bytes so far; these make it 22.
    if (version >= 2) tree.append(8, '\0');
    (void)nodeSize;
  }
  std::string out = "qres";
  Put32(&out, static_cast<uint32_t>(version));
  const size_t headerSize = version >= 3 ? 24 : 20;
  // One entry "a/b.txt" holding "hi", version 3: data starts at 24 and takes 4 + 2 bytes, names
  // start at 30 and take 8 + 16, the tree starts at 54.
  const uint32_t dataOffset = static_cast<uint32_t>(headerSize);
  const uint32_t namesOffset = dataOffset + static_cast<uint32_t>(data.size());
  const uint32_t treeOffset = namesOffset + static_cast<uint32_t>(names.size());
  Put32(&out, treeOffset);
  Put32(&out, dataOffset);
  Put32(&out, namesOffset);
  if (version >= 3) Put32(&out, 0);
  return out + data + names + tree;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace sq5test
