// Conversion of settings from the host's older saved-box format: stdargs turns an
// older argument list into creation-dictionary keys, and the flags message applies
// an older flags word to a live box. Both read the word through the one table of
// flag bits below.
#include "number/value/value.h"

namespace {

// The bits of the older flags word; bits 3, 9 and 14 and up mean nothing.
enum : uint32_t {
  LEGACY_MINIMUM = 0x1,         // the saved minimum is in force
  LEGACY_MAXIMUM = 0x2,         // the saved maximum is in force
  LEGACY_BOLD = 0x4,            // bold font: fontface 1
  LEGACY_HEX = 0x10,            // format 1
  LEGACY_NOTRIANGLE = 0x20,     // no triangle
  LEGACY_MOUSEUP = 0x40,        // mousefilter
  LEGACY_CANTCHANGE = 0x80,     // cantchange
  LEGACY_MIDI = 0x100,          // format 4
  LEGACY_ROLAND = 0x400,        // format 2
  LEGACY_BINARY = 0x800,        // format 3
  LEGACY_MIDIC4 = 0x1000,       // format 5
  LEGACY_TRANSPARENT = 0x2000,  // transparent background and no triangle
};

// The format bits in the order in which they take precedence when several are set.
struct LegacyFormat {
  uint32_t mask;
  int32_t format;
};
constexpr LegacyFormat kLegacyFormats[] = {
    {LEGACY_HEX, NUMBER_FORMAT_HEX},       {LEGACY_BINARY, NUMBER_FORMAT_BINARY},
    {LEGACY_ROLAND, NUMBER_FORMAT_ROLAND}, {LEGACY_MIDIC4, NUMBER_FORMAT_MIDIC4},
    {LEGACY_MIDI, NUMBER_FORMAT_MIDI},
};

int32_t legacy_format(uint32_t bits) {
  for (const LegacyFormat &f : kLegacyFormats)
    if (bits & f.mask) return f.format;
  return NUMBER_FORMAT_DECIMAL;
}

int64_t legacy_triangle(uint32_t bits) {
  return (bits & (LEGACY_NOTRIANGLE | LEGACY_TRANSPARENT)) ? 0 : 1;
}

int64_t legacy_bit(uint32_t bits, uint32_t mask) {
  return (bits & mask) ? 1 : 0;
}

// A flags word read from an atom: as an integer, its low 32 bits. A NaN, or a float
// beyond the 64-bit range, is no flags word at all: no flags (the integer it saturates to
// would set every bit).
uint32_t legacy_bits(const h_atom *a) {
  if (atom_gettype(a) == ATOM_FLOAT) {
    const double f = atom_getfloat(a);
    if (!(f >= -9223372036854775808.0 && f < 9223372036854775808.0)) return 0;
  }
  return static_cast<uint32_t>(static_cast<uint64_t>(number_getlong(a)));
}

// Colour components 0 to 255 at AV[0..2] as a colour of 4 float atoms, alpha 1.
void legacy_color(const h_atom *av, h_atom *out) {
  for (int i = 0; i < 3; ++i)
    atom_setfloat(&out[i], static_cast<double>(number_getlong(&av[i])) / 255.0);
  atom_setfloat(&out[3], 1.0);
}

}  // namespace

h_err number_stdargs(h_dictionary *d, h_symbol *s, int64_t ac, h_atom *av) {
  if (!d || !av || ac < 3) return H_ERR_NONE;
  const t_number_module &m = number_module;
  const h_common_symbols *cs = m.common;

  h_atom rect[4] = {av[0], av[1], av[2], {}};
  atom_setlong(&rect[3], 0);
  dictionary_appendatoms(d, m.s_patching_rect, 4, rect);

  double fontsize = 0.0;
  if (ac >= 4) fontsize = fontinfo_getsize(number_getlong(&av[3]));
  if (ac >= 8) {
    const uint64_t fontnum = static_cast<uint64_t>(number_getlong(&av[7])) & 0xffffu;
    void *patcher = nullptr;
    if (dictionary_getobject(d, cs->s_parentpatcher, &patcher) == H_ERR_NONE && patcher) {
      h_symbol *fontname = nullptr;
      jpatcher_getboxfont(static_cast<h_patcher *>(patcher),
                          static_cast<int16_t>(static_cast<uint16_t>(fontnum)), &fontsize,
                          &fontname);
      if (fontname) dictionary_appendsym(d, m.s_fontname, fontname);
    }
  }
  if (fontsize > 0.0) dictionary_appendfloat(d, m.s_fontsize, fontsize);

  const double minimum = ac >= 5 ? atom_getfloat(&av[4]) : 0.0;
  const double maximum = ac >= 6 ? atom_getfloat(&av[5]) : 0.0;
  const uint32_t bits = ac >= 7 ? legacy_bits(&av[6]) : 0;

  // An integer box keeps integer limits.
  if (s == cs->s_number) {
    if (bits & LEGACY_MINIMUM) dictionary_appendlong(d, m.s_minimum, number_truncate(minimum));
    if (bits & LEGACY_MAXIMUM) dictionary_appendlong(d, m.s_maximum, number_truncate(maximum));
  } else {
    if (bits & LEGACY_MINIMUM) dictionary_appendfloat(d, m.s_minimum, minimum);
    if (bits & LEGACY_MAXIMUM) dictionary_appendfloat(d, m.s_maximum, maximum);
  }

  if (bits & LEGACY_TRANSPARENT) {
    const h_rgba clear = {1.0, 1.0, 1.0, 0.0};
    dictionary_appendjrgba(d, cs->s_bgcolor, &clear);
    dictionary_appendjrgba(d, m.s_hbgcolor, &clear);
    dictionary_appendjrgba(d, m.s_bordercolor, &clear);
  }
  dictionary_appendlong(d, cs->s_triangle, legacy_triangle(bits));
  dictionary_appendlong(d, cs->s_mousefilter, legacy_bit(bits, LEGACY_MOUSEUP));
  dictionary_appendlong(d, m.s_cantchange, legacy_bit(bits, LEGACY_CANTCHANGE));
  dictionary_appendfloat(d, m.s_triscale, 0.9);
  if (bits & LEGACY_BOLD) dictionary_appendlong(d, m.s_fontface, 1);
  dictionary_appendlong(d, m.s_format, legacy_format(bits));

  if (ac >= 11) {
    h_atom color[4];
    legacy_color(&av[8], color);
    dictionary_appendatoms(d, cs->s_textcolor, 4, color);
  }
  if (!(bits & LEGACY_TRANSPARENT) && ac >= 14) {
    h_atom color[4];
    legacy_color(&av[11], color);
    dictionary_appendatoms(d, cs->s_bgcolor, 4, color);
  }
  return H_ERR_NONE;
}

// Each setting goes through the host's attribute calls, so that the setters run. The
// limits come before the format: a kept limit is stored anew in the type of the
// value as it stands, before a float box turns into an integer box.
void number_flags(t_number *x, int64_t n) {
  const t_number_module &m = number_module;
  const h_common_symbols *cs = m.common;
  const uint32_t bits = static_cast<uint32_t>(static_cast<uint64_t>(n));

  h_atom limit = (bits & LEGACY_MINIMUM) ? x->minimum : m.noneatom;
  object_attr_setvalueof(x, m.s_minimum, 1, &limit);
  limit = (bits & LEGACY_MAXIMUM) ? x->maximum : m.noneatom;
  object_attr_setvalueof(x, m.s_maximum, 1, &limit);

  object_attr_setlong(x, cs->s_triangle, legacy_triangle(bits));
  object_attr_setlong(x, cs->s_mousefilter, legacy_bit(bits, LEGACY_MOUSEUP));
  object_attr_setlong(x, m.s_cantchange, legacy_bit(bits, LEGACY_CANTCHANGE));
  object_attr_setlong(x, m.s_format, legacy_format(bits));

  h_rgba bg = {0.0, 0.0, 0.0, 1.0};
  object_attr_getcolor(x, cs->s_bgcolor, &bg);
  bg.alpha = (bits & LEGACY_TRANSPARENT) ? 0.0 : 1.0;
  object_attr_setcolor(x, cs->s_bgcolor, &bg);

  object_attr_setlong(x, m.s_fontface, legacy_bit(bits, LEGACY_BOLD));
}
