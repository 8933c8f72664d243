// Damaged files for the tests that feed them to a reader: a file's bytes
// with one to four of them changed at random places.
#pragma once

#include <random>
#include <string>

namespace sq5_test {

// Changes 1 to 4 bytes of `bytes` (a string or a vector of bytes) at places
// `random` picks, to values it picks. Returns what was changed, `name`
// followed by " offset=value" for each change, for the failure messages.
template <class Bytes>
std::string ChangeSomeBytes(Bytes& bytes, std::mt19937& random, const std::string& name) {
  const int changes = 1 + static_cast<int>(random() % 4);
  std::string what = name + ":";
  for (int c = 0; c < changes; ++c) {
    const size_t at = random() % bytes.size();
    bytes[at] = static_cast<typename Bytes::value_type>(random());
    what += " " + std::to_string(at) + "=" + std::to_string(static_cast<unsigned char>(bytes[at]));
  }
  return what;
}

}  // namespace sq5_test
