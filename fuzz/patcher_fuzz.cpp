// Opening random and mutated patcher files. A file is either refused with a message and
// nothing made, or opened; an opened patcher's boxes keep their promises, and saving it,
// opening what was saved and saving again gives the same text (nothing is lost).
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::start_host();
  const std::string text(reinterpret_cast<const char *>(data), size);

  host::Patcher patcher;
  std::string error;
  if (!boxhost::load_patcher(text, "fuzz.json", patcher, error)) {
    if (error.empty()) fuzz::fail("a file was refused without a message");
    if (error.find("fuzz.json") == std::string::npos)
      fuzz::fail("the message does not name the file: " + error.substr(0, 400));
    // A message quotes a short excerpt of the file, escaped for a terminal.
    if (error.size() > 1000) fuzz::fail("a message of " + std::to_string(error.size()) + " bytes");
    for (char c : error) {
      if (static_cast<unsigned char>(c) < 0x20) fuzz::fail("a control character in: " + error);
    }
    return 0;
  }
  for (const auto &[id, box] : patcher.boxes()) {
    if (host::box_classname(box) != gensym("number") &&
        host::box_classname(box) != gensym("floatbox"))
      continue;
    fuzz::check_box(box, "opening");
  }

  fuzz::check_saving(patcher);
  return 0;
}
