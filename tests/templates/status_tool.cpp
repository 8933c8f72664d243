// A generator stand-in whose every run ends with a status that asks for
// another run: it writes the result file of the generator it is started
// as (by its name) with the status "not computed" (button sewing, 1) or
// "no needle points" (buttonhole, 496) and nothing else.
#include <cstdio>
#include <cstring>

int main(int, char** argv) {
  const bool buttonhole = std::strstr(argv[0], "kfn_make") != nullptr;
  const char* name = buttonhole ? "Kfn2630_outdt.bin" : "Yvk514_outdt.bin";
  const int status = buttonhole ? 496 : 1;
  std::FILE* f = std::fopen(name, "wb");
  if (f == nullptr) return 1;
  const unsigned char word[2] = {static_cast<unsigned char>(status & 0xFF),
                                 static_cast<unsigned char>(status >> 8)};
  const bool written = std::fwrite(word, 1, 2, f) == 2;
  return std::fclose(f) == 0 && written ? 0 : 1;
}
