// runbox: a host program of its own, on the host library's C++ interface (host/embed.hpp).
// It loads one plug-in file, makes one box of a class, sends it the messages given on the
// command line and prints what the box sends:
//
//   runbox PLUGIN CLASS MESSAGE...
//
// Each MESSAGE is one word: a number is sent as "int" or "float", any other word as a
// message without arguments. It prints the host library's version first.
#include <cstdio>
#include <host/embed.hpp>
#include <string>
#include <vector>

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: runbox PLUGIN CLASS MESSAGE...\n");
    return 2;
  }
  host::init();
  std::printf("host API %s\n", hostapi_version_string());
  // A program built against newer headers than the library it runs with may call what the
  // library lacks: refuse to go on.
  if (hostapi_version() < HOSTAPI_VERSION) {
    std::fprintf(stderr, "runbox: the host library %s is older than its headers %s\n",
                 hostapi_version_string(), HOSTAPI_VERSION_STRING);
    return 2;
  }

  std::string error;
  std::vector<std::string> warnings;
  if (!host::load_plugin(argv[1], error, &warnings)) {
    std::fprintf(stderr, "runbox: %s\n", error.c_str());
    return 2;
  }
  for (const std::string &w : warnings) std::fprintf(stderr, "runbox: warning: %s\n", w.c_str());

  host::Listener listener;
  listener.outlet = [](h_box *, int index, h_symbol *selector, int64_t ac, const h_atom *av) {
    std::printf("outlet %d: %s %s\n", index, selector->s_name, host::atoms_text(av, ac).c_str());
  };
  host::set_listener(listener);

  host::Patcher patcher;
  h_box *box = patcher.create("box", gensym(argv[2]), dictionary_new(), error);
  if (!box) {
    std::fprintf(stderr, "runbox: %s\n", error.c_str());
    return 1;
  }
  int status = 0;
  for (int i = 3; i < argc; ++i) {
    std::vector<h_atom> atoms = host::parse_atoms(argv[i]);
    if (atoms.size() != 1) continue;
    h_atom a = atoms[0];
    h_symbol *selector = a.a_type == ATOM_LONG    ? gensym("int")
                         : a.a_type == ATOM_FLOAT ? gensym("float")
                                                  : atom_getsym(&a);
    const int64_t ac = a.a_type == ATOM_SYM ? 0 : 1;
    host::Event event;  // one outside event: what the message sets off is bounded
    if (!host::send_message(box, selector, ac, &a, error)) {
      std::fprintf(stderr, "runbox: %s: %s\n", argv[i], error.c_str());
      status = 1;
    }
  }
  return status;
}
