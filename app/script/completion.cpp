// Completion: the word before the cursor is matched against what the command's usage
// text says belongs there (ID: a box id, CLASS: a class name, NAME: an attribute of the
// box or class named before it, a|b: one of the words), or against the command names
// when it is the first word.
#include "script/completion.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "script/runner.hpp"

namespace boxhost {

namespace {

std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// The usage's argument words without brackets and repeat marks: "[ID] FILE [SCALE]"
// gives ID, FILE, SCALE.
std::vector<std::string> usage_words(const char *usage) {
  std::vector<std::string> out;
  for (std::string w : split(usage)) {
    std::erase_if(w, [](char c) { return c == '[' || c == ']'; });
    if (!w.empty() && w != "...") out.push_back(w);
  }
  return out;
}

h_class *class_named(const std::string &name) {
  h_symbol *s = gensym(name.c_str());
  if (h_class *c = class_findbyname(common_symbols_gettable()->s_box, s)) return c;
  for (const host::ClassEntry &entry : host::registered_classes())
    if (entry.name == s) return entry.cls;
  return nullptr;
}

void add_attributes(h_class *c, const std::string &prefix, std::vector<std::string> &out) {
  if (!c) return;
  for (const host::AttrInfo &a : host::class_attributes(c))
    if (a.name) out.push_back(prefix + a.name->s_name);
}

// Everything that may stand at argument INDEX of COMMAND, given the words before it.
std::vector<std::string> candidates(Runner &runner, const Command &command,
                                    const std::vector<std::string> &args, size_t index,
                                    const std::string &word) {
  std::vector<std::string> out;
  const std::vector<std::string> usage = usage_words(command.usage);
  // Past the named arguments of "new", each @NAME is an attribute of the class.
  if (!word.empty() && word[0] == '@' &&
      std::string_view(command.usage).find("@NAME") != std::string_view::npos) {
    if (args.size() >= 2) add_attributes(class_named(args[1]), "@", out);
    return out;
  }
  if (index >= usage.size()) return out;
  std::string_view kind = usage[index];
  for (size_t bar = 0; bar != std::string_view::npos;) {
    const size_t next = kind.find('|', bar);
    const std::string_view part =
        kind.substr(bar, next == std::string_view::npos ? std::string_view::npos : next - bar);
    bar = next == std::string_view::npos ? next : next + 1;
    // The first id of new and legacy names a box yet to be made.
    const bool new_id = index == 0 && (std::string_view(command.name) == "new" ||
                                       std::string_view(command.name) == "legacy");
    if ((part == "ID" || part == "ID2") && !new_id) {
      for (const auto &[id, box] : runner.patcher().boxes()) out.push_back(id);
    } else if (part == "CLASS") {
      for (const host::ClassEntry &entry : host::registered_classes())
        if (entry.name) out.push_back(entry.name->s_name);
    } else if (part == "COMMAND") {
      for (const Command &c : commands()) out.push_back(c.name);
    } else if (part == "NAME" && index > 0) {
      // The attribute of the box or class named just before.
      const std::string &owner = args[index - 1];
      if (usage[index - 1] == "CLASS") {
        add_attributes(class_named(owner), "", out);
      } else if (h_box *box = runner.patcher().find(owner)) {
        add_attributes(host::box_class(box), "", out);
      }
    } else if (!part.empty() && std::islower(static_cast<unsigned char>(part[0]))) {
      out.emplace_back(part);  // a fixed word: inlet, store, none, ...
    }
  }
  return out;
}

}  // namespace

Completion complete_line(Runner &runner, const std::string &line) {
  Completion result;
  size_t start = line.size();
  while (start > 0 && line[start - 1] != ' ' && line[start - 1] != '\t') --start;
  result.start = start;
  const std::string word = line.substr(start);
  const std::vector<std::string> before = split(std::string_view(line).substr(0, start));
  std::vector<std::string> all;
  if (before.empty()) {
    for (const Command &c : commands()) all.push_back(c.name);
  } else {
    for (const Command &c : commands()) {
      if (before[0] != c.name) continue;
      const std::vector<std::string> args(before.begin() + 1, before.end());
      all = candidates(runner, c, args, args.size(), word);
    }
  }
  for (std::string &w : all)
    if (w.compare(0, word.size(), word) == 0) result.words.push_back(std::move(w));
  std::sort(result.words.begin(), result.words.end());
  result.words.erase(std::unique(result.words.begin(), result.words.end()), result.words.end());
  return result;
}

std::string common_prefix(const std::vector<std::string> &words) {
  if (words.empty()) return "";
  std::string prefix = words[0];
  for (const std::string &w : words) {
    size_t n = 0;
    while (n < prefix.size() && n < w.size() && prefix[n] == w[n]) ++n;
    prefix.resize(n);
  }
  return prefix;
}

}  // namespace boxhost
