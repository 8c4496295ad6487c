/// \file
/// The host library's C++ interface for host programs (boxhost, the tests, the
/// benchmarks): starting the host, loading plug-ins, inspecting the class registry,
/// building patchers of boxes and cords, views with their editors, focus and mouse
/// gestures, painting, and listening to what boxes send. Plug-ins never include it.
/// Everything here runs on the main thread.
#pragma once

#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

/// The host library builds with hidden visibility: each class and function declared here
/// carries HOST_API, which exports it, and nothing else of the library's C++ is exported.
namespace host {

// ---- Atoms by value ----------------------------------------------------------------

/// A long atom, for host programs building messages, attribute values and dictionaries.
inline h_atom long_atom(int64_t n) {
  h_atom a;
  atom_setlong(&a, n);
  return a;
}
/// A float atom.
inline h_atom float_atom(double f) {
  h_atom a;
  atom_setfloat(&a, f);
  return a;
}
/// A symbol atom of TEXT (gensym).
inline h_atom sym_atom(const char *text) {
  h_atom a;
  atom_setsym(&a, gensym(text));
  return a;
}

// ---- Start-up, language and plug-ins -------------------------------------------

/// Interns the common symbols; idempotent. Every other call does it implicitly.
HOST_API void init();

/// Loads the catalogue of LANG ("en" needs none) from DIR/LANG.po, the standard
/// gettext form. Must come before plug-ins load. False with a message on failure.
HOST_API bool set_language(const std::string &lang, const std::string &dir, std::string &error);
/// The language set_language set last, "en" before.
HOST_API std::string language();
/// The text S was translated from when gensym_tr made it from a translation (the English
/// "<none>" for the German "<keine>"); S's own text otherwise. Files written with it read
/// the same in every language.
HOST_API std::string untranslated(const h_symbol *s);
/// The folder holding the catalogues: $BOXHOST_LOCALE_DIR, else the installed one,
/// else the source tree's locale/ (set at build time).
HOST_API std::string default_locale_dir();

/// Opens the plug-in file at PATH, finds ext_main and calls it once. A file that
/// cannot be opened, or has no ext_main, gives false and a message naming the file
/// and the reason; the host goes on without it. Loading the same file twice is a
/// no-op that succeeds. With WARNINGS, each class name the file tried to register that
/// another file had registered first (the first one keeps it) adds a message naming
/// both files.
HOST_API bool load_plugin(const std::string &path, std::string &error,
                          std::vector<std::string> *warnings = nullptr);

/// Registers the host's own box classes in the box name space, once: `message` (atoms
/// that a click in a running patcher, a bang or a number sends from its outlet; `set`
/// changes them), `comment` (text) and `uncreated` (what stands for an object box whose
/// class could not be made: its typed text, drawn dashed, inert). Each keeps what it shows
/// in its saved attribute `text`. A class a plug-in registered under one of these names
/// keeps it. Call it after set_language, so that their labels are translated.
HOST_API void register_host_classes();

// ---- Words and atoms ------------------------------------------------------------

/// One word of a line of text: white space separates words; a word in double quotes is
/// one symbol (may be empty or hold spaces; `\"` and `\\` inside stand for `"` and `\`).
struct Word {
  std::string text;  ///< without the quotes, escapes resolved
  bool quoted;       ///< the word was in double quotes
};
/// Splits LINE into words. A word that begins with # (unquoted) starts a comment that
/// runs to the end of the line. False with a message on an unterminated quote.
HOST_API bool split_words(const std::string &line, std::vector<Word> &words, std::string &error);
/// The atom a word reads as: a long (optional sign and decimal digits within the 64-bit
/// range), a float (a literal with a point or an exponent, or inf, -inf, nan), else a
/// symbol. A quoted word is always a symbol.
HOST_API h_atom word_atom(const Word &word);
/// The atoms of TEXT by the rules above (an unterminated quote runs to the end).
HOST_API std::vector<h_atom> parse_atoms(const std::string &text);

// Atoms as text that reads back as the same atoms by the rules above.
/// A float in the shortest text that reads back as the same double, with ".0" appended
/// where it would read as a long ("inf", "-inf", "nan" for the others).
HOST_API std::string float_text(double value);
/// A symbol's text as it reads back as that symbol: in double quotes, with a backslash
/// before each double quote and backslash inside, when it is empty, holds white space, a
/// double quote or '#', or would read as a number.
HOST_API std::string symbol_text(std::string_view text);
/// An atom as text: a long in decimal, a float as float_text, a symbol as symbol_text.
HOST_API std::string atom_text(const h_atom &atom);
/// COUNT atoms as atom_text gives each, separated by spaces.
HOST_API std::string atoms_text(const h_atom *atoms, size_t count);
/// The atoms of ATOMS as atom_text gives each, separated by spaces.
inline std::string atoms_text(const std::vector<h_atom> &atoms) {
  return atoms_text(atoms.data(), atoms.size());
}

// ---- Class registry ------------------------------------------------------------

/// A named value: a meta-attribute of an attribute, or an attribute of a method.
struct MetaValue {
  h_symbol *name;             ///< its name
  std::vector<h_atom> value;  ///< its atoms
};

/// A method of a class, as class_addmethod registered it.
struct MethodInfo {
  h_symbol *name;                ///< the selector
  int64_t code;                  ///< ARG_*
  h_method fn;                   ///< the routine
  std::vector<MetaValue> attrs;  ///< the method object's attributes, in the order set
};

/// An attribute of a class, as class_addattr and the class_attr_* calls made it.
struct AttrInfo {
  h_attr *attr;                 ///< the attribute, the class's
  h_symbol *name;               ///< its name
  h_symbol *type;               ///< "char", "long", "float64", "atom", "symbol"
  int64_t size;                 ///< fixed count of an array attribute, 0 for a scalar
  std::vector<MetaValue> meta;  ///< meta-attributes in the order set
  bool clip_usemin = false;     ///< the clip filter (attr_addfilter_clip) has a lower end
  bool clip_usemax = false;     ///< it has an upper end
  double clip_min = 0;          ///< the lower end, when clip_usemin
  double clip_max = 0;          ///< the upper end, when clip_usemax
};

/// A registered class name: a class_register or a class_alias.
struct ClassEntry {
  h_symbol *name_space;  ///< the name space ("box")
  h_symbol *name;        ///< the registered name or alias
  h_class *cls;          ///< the class
  std::string file;      ///< the real path of the plug-in file that registered it; empty when
                         ///< the host program registered it itself
};

/// Every registered class name, in registration order.
HOST_API std::vector<ClassEntry> registered_classes();
/// The methods of C, in registration order; empty for a null C.
HOST_API std::vector<MethodInfo> class_methods(h_class *c);
/// The method NAME of C, or null when absent.
HOST_API const MethodInfo *class_method(h_class *c, h_symbol *name);
/// The attributes of C, in registration order; empty for a null C.
HOST_API std::vector<AttrInfo> class_attributes(h_class *c);
/// The meta-attribute META of ATTR, or null.
HOST_API const std::vector<h_atom> *attr_meta(h_attr *attr, h_symbol *meta);

// ---- Attribute sheets -------------------------------------------------------------

/// One attribute of a class's attribute sheet: what it is called and how it is edited.
struct SheetRow {
  /// How the attribute is edited.
  enum class Editor {
    kMenu,      ///< "enumvals": a choice among CHOICES, the value the index
    kCheckbox,  ///< style "onoff": 0 or 1
    kColour,    ///< style "rgba": red, green, blue, alpha, each 0 to 1
    kNumbers,   ///< a char, long or float64 (COUNT of them): number fields
    kText,      ///< anything else: atoms as text
  };
  AttrInfo info;                     ///< the attribute
  std::string label;                 ///< its "label", or its name without one
  Editor editor = Editor::kText;     ///< how it is edited
  std::vector<std::string> choices;  ///< kMenu: the enumeration's labels, by index
  bool whole = false;                ///< kNumbers: whole numbers (char, long)
  size_t count = 1;                  ///< kNumbers: how many numbers the value holds
  /// kText: the symbol the default is, meaning no value ("<none>" for a limit without
  /// one), or null. An emptied field stands for it.
  h_symbol *none = nullptr;
};

/// The attributes of one category of an attribute sheet.
struct SheetGroup {
  std::string category;        ///< the category's name ("Other" for those without one)
  std::vector<SheetRow> rows;  ///< by the attributes' "order", then registration order
};

/// How C's settings are shown for editing, read from what the class registered for each
/// attribute: one group a category (in the order the class first used them; the
/// attributes without one last, under "Other"; the groups of what every box has, its
/// rectangle and font, after the class's own), each attribute by its "order" within its
/// group, labelled by its "label", and edited as its style, enumeration and type ask.
/// Attributes marked invisible or obsolete are left out. The inspector of a host program
/// and the properties dialog of a peer host are made from it, so an attribute a class
/// adds shows up in both by itself. Empty for a null C.
HOST_API std::vector<SheetGroup> attribute_sheet(h_class *c);

// ---- Listening -------------------------------------------------------------------

/// What a host program hears of the boxes. Every callback is optional.
struct Listener {
  /// A box's outlet INDEX sent SELECTOR ("int", "float", "bang" or any) with atoms,
  /// before the message is delivered along the cords. The numbers of an outlet with a
  /// tap (tap_numbers) go to the tap instead.
  std::function<void(h_box *box, int index, h_symbol *selector, int64_t ac, const h_atom *av)>
      outlet;
  /// The box sent the value-modified notification.
  std::function<void(h_box *box)> modified;
  /// The box asked for a redraw (each jbox_redraw call).
  std::function<void(h_box *box)> redraw;
  /// The host told the box that its attribute NAME changed.
  std::function<void(h_box *box, h_symbol *name)> attr_changed;
  /// A message SELECTOR came along a cord to BOX, which has no method for it (nor for
  /// what it stands for: a list, a number of the other type).
  std::function<void(h_box *box, h_symbol *selector)> unhandled;
};
/// Makes LISTENER the one the host tells, in place of the one before.
HOST_API void set_listener(Listener listener);

/// A host program's own ear for the numbers of one outlet (tap_numbers).
struct NumberTap {
  void (*on_int)(void *context, int64_t n) = nullptr;   ///< hears each int, or null
  void (*on_float)(void *context, double f) = nullptr;  ///< hears each float, or null
  void *context = nullptr;                              ///< passed to both
};
/// Gives the numbers that outlet INDEX of BOX sends (outlet_int, outlet_float) to TAP's
/// routine of their type, in place of the listener's outlet callback, and then along the
/// outlet's cords as before: a program that forwards a box's numbers elsewhere hears each
/// in one plain call. The listener still hears the outlet's other messages, and a number
/// whose routine is null. Null TAP takes the tap away; the outlet's tap goes with it
/// when the box is freed. False, and nothing changes, when BOX is no live box or has no
/// outlet INDEX, or that outlet sends only bangs.
HOST_API bool tap_numbers(h_box *box, int index, const NumberTap *tap);

/// The routines through which a number reaches the objects of a class at once: its
/// "int" method when that takes a long (ARG_LONG), its "float" method when that takes a
/// double (ARG_FLOAT), else null.
struct NumberMethods {
  h_method_long on_int = nullptr;     ///< the "int" method taking a long, or null
  h_method_float on_float = nullptr;  ///< the "float" method taking a double, or null
};
/// C's number routines, kept current as methods are added and valid while the host
/// runs. on_int(X, N) on a live object X of C does what object_method_typed does with
/// "int" and the long N (on_float the same with "float" and a double), without checking
/// X: a program that holds its own boxes and sends them many numbers calls them
/// directly. Null for a null C or a class of the host's own objects.
HOST_API const NumberMethods *number_methods(h_class *c);

// ---- Outside events ----------------------------------------------------------------

/// Everything a host program does to boxes on behalf of the world outside is an outside
/// event: one command, one mouse or key event, one deferred task. What one event sets
/// off along patch cords is bounded twice: a message nested deeper than kMaxNesting
/// deliveries (a cord loop) or a delivery beyond the event's kDeliveryBudget (a loop or
/// a web of cords that fans out) stops delivery along cords for the rest of the event.
/// Boxes finish what they are doing; their outlet calls are still heard by the listener
/// but reach no cord. The next event starts afresh.
inline constexpr int kMaxNesting = 256;
/// The deliveries along cords that one outside event may make (see kMaxNesting).
inline constexpr int64_t kDeliveryBudget = 1000000;

/// One outside event, while the object lives: every delivery in that time counts
/// against one budget. A host program makes one around each command, mouse or key
/// event it hands to the boxes. An Event made while another is alive belongs to the
/// outer one. Outside any Event, each outermost outlet call is an event of its own.
class HOST_API Event {
 public:
  Event();
  ~Event();
  Event(const Event &) = delete;
  Event &operator=(const Event &) = delete;
  /// Why delivery was stopped during this event ("stack overflow: a cord loop was cut
  /// after 256 nested messages", or the budget's message), or empty.
  std::string stopped() const;
};

// ---- Patchers, boxes and cords -----------------------------------------------------

class View;

/// A patcher: boxes with ids, the cords between them and the views that show them.
class HOST_API Patcher {
 public:
  Patcher();
  ~Patcher();  ///< frees every box
  Patcher(const Patcher &) = delete;
  Patcher &operator=(const Patcher &) = delete;

  /// Creates a box named ID under CLASSNAME from the creation dictionary D (taken
  /// over by the box). Null with a message when the class is unknown, the id taken,
  /// or the class's creation routine answers null.
  h_box *create(const std::string &id, h_symbol *classname, h_dictionary *d, std::string &error);
  /// Creates a box from an older saved-box argument list through the class's
  /// "stdargs" (the dictionary is marked legacy and holds this patcher under the
  /// s_parentpatcher key).
  h_box *create_legacy(const std::string &id, h_symbol *classname, int64_t ac, h_atom *av,
                       std::string &error);
  /// Builds the dictionary the class's stdargs makes from the atoms (the caller owns
  /// it). Null with a message when the class has no stdargs.
  h_dictionary *build_legacy_dictionary(h_symbol *classname, int64_t ac, h_atom *av,
                                        std::string &error);

  bool remove(const std::string &id);                          ///< frees the box and its cords
  void clear();                                                ///< frees everything
  h_box *find(const std::string &id) const;                    ///< null when there is no box ID
  const std::string *id_of(const h_box *box) const;            ///< null when BOX is not here
  std::vector<std::pair<std::string, h_box *>> boxes() const;  ///< creation order
  /// Those of IDS that are boxes of this patcher, each once, in creation order: as
  /// boxes() keeps them, at a cost in proportion to IDS alone.
  std::vector<std::pair<std::string, h_box *>> boxes(const std::vector<std::string> &ids) const;
  /// The box made before BOX among this patcher's boxes, or null (BOX is the first, or
  /// not in this patcher).
  h_box *box_before(const h_box *box) const;
  /// A note shown beside the box in pictures of the whole patcher (and the window);
  /// kept in patcher files. False when there is no box ID.
  bool set_comment(const std::string &id, const std::string &text);
  std::string comment(const std::string &id) const;  ///< empty when none

  /// A patch cord.
  struct Cord {
    h_box *from;  ///< the sending box
    int outlet;   ///< its outlet, 0 the leftmost
    h_box *to;    ///< the receiving box
    int inlet;    ///< its inlet
  };
  /// Adds a cord; false with a message when a box or port is missing or the cord exists.
  bool connect(h_box *from, int outlet, h_box *to, int inlet, std::string &error);
  /// Removes a cord; false with a message when there is no such cord.
  bool disconnect(h_box *from, int outlet, h_box *to, int inlet, std::string &error);
  std::vector<Cord> cords() const;  ///< in the order made
  /// The cords that leave BOX or end at it (a cord from the box to itself once).
  std::vector<Cord> cords_of(h_box *box) const;
  /// The cords from or to any of BOXES (boxes of this patcher), each once, in the order
  /// made, as cords() gives them: a cost in proportion to those boxes' cords alone.
  std::vector<Cord> cords_of(const std::vector<h_box *> &boxes) const;

  /// What changed in the patcher's pictures, for a program that paints again only that.
  struct Changes {
    /// The boxes that asked to be drawn again, or whose rectangle, font, text or comment
    /// changed, each once, in the order first marked (all still in the patcher).
    std::vector<h_box *> boxes;
    /// Cords were made or removed, or boxes left the patcher: cords run between boxes
    /// anywhere, so such a program paints everything again.
    bool layout = false;
  };
  /// What changed since the last call (one reader at a time).
  Changes take_changes();
  bool has_changes() const;  ///< whether take_changes would find anything

  /// The patcher's views; view 1 exists from the start.
  View &view(int n);             ///< created on first use
  View &current_view();          ///< the view commands act in, view 1 at first
  void set_current_view(int n);  ///< makes view N current, creating it on first use

  h_patcher *handle();  ///< the C handle the API's h_patcher calls take

  /// \cond
  struct Impl;
  Impl *impl() { return impl_.get(); }
  /// \endcond

 private:
  std::unique_ptr<Impl> impl_;
};

/// A number that changes whenever the rectangle of any box in any patcher may have
/// changed (set, proposed, or fitted by the box to its text), so that a host program can
/// keep an index of where boxes lie and know when to read it again.
HOST_API uint64_t geometry_generation();

// What the host knows of a box; a null or bad box answers 0, false or null.
/// The box's outlets.
HOST_API int box_outlet_count(h_box *box);
/// The box's inlets: 1 when it set b_firstin, else 0.
HOST_API int box_inlet_count(h_box *box);
/// The name the box was created under.
HOST_API h_symbol *box_classname(h_box *box);
/// The box's class.
HOST_API h_class *box_class(h_box *box);
/// The box's s_opaque flag.
HOST_API bool box_opaque(h_box *box);
/// Marked for the next paint (by the box or the host).
HOST_API bool box_needs_paint(h_box *box);
/// Drag-delta mode of the current gesture.
HOST_API bool box_dragdelta(h_box *box);
/// Made with BOX_FLAG_FOCUS: a click gives it keys.
HOST_API bool box_takes_focus(h_box *box);
/// The box's text field, or null.
HOST_API h_textfield *box_textfield(h_box *box);
/// The text field's text; empty for null.
HOST_API std::string textfield_text(h_textfield *tf);
/// The char flags set on the text field with object_attr_setchar, in the order first set.
HOST_API std::vector<std::pair<h_symbol *, int>> textfield_flags(h_textfield *tf);

/// Messages as the host sends them (see object_method_typed); false with a message
/// ("no method NAME", "NAME is not a message").
HOST_API bool send_message(h_box *box, h_symbol *selector, int64_t ac, h_atom *av,
                           std::string &error);
/// Sets an attribute as a patcher or the inspector does (filters, setter,
/// notification). False with a message when the class has no such attribute.
HOST_API bool set_attribute(h_box *box, h_symbol *name, int64_t ac, h_atom *av, std::string &error);
/// Reads an attribute through its getter into OUT. False with a message when the class
/// has no such attribute or the getter fails.
HOST_API bool get_attribute(h_box *box, h_symbol *name, std::vector<h_atom> &out,
                            std::string &error);

/// Presets: store asks every box of the patcher for its record; recall sends them. A
/// record belongs to the box that stored it: once that box is freed, the record is
/// skipped, even when a later box was given the freed box's address.
struct PresetRecord {
  h_box *box;                 ///< the box that stored it
  std::vector<h_atom> items;  ///< after the box: class name, message, arguments
};
/// Stores preset SLOT: asks every box of P for its record, in creation order.
HOST_API void preset_store(Patcher &p, int slot);
/// Sends each record of SLOT to its box as a message; false with a message on a failure.
HOST_API bool preset_recall(Patcher &p, int slot, std::string &error);
HOST_API std::vector<PresetRecord> preset_records(int slot);  ///< those whose boxes still live

/// Runs the deferred tasks that are due (the focus task of select, for one), each as an
/// outside event; STOPPED hears why when one's delivery along cords was stopped.
HOST_API void service_tasks(const std::function<void(const std::string &why)> &stopped = {});
/// Whether a deferred task is waiting to run.
HOST_API bool tasks_pending();
/// WAKE is called (on the thread that schedules it) whenever a task is scheduled, so
/// that a host program's event loop that sleeps until something happens wakes up to
/// run it. Empty by default; WAKE must be safe to call from any thread.
HOST_API void set_task_wakeup(std::function<void()> wake);

// ---- Views --------------------------------------------------------------------------

/// A view of a patcher: each keeps its own box rectangles (view 1 shows the boxes at their
/// patching_rect), keyboard focus, text editor and mouse gestures. Patcher::view makes them.
class HOST_API View {
 public:
  /// View NUMBER of P; P keeps its views (use Patcher::view).
  View(Patcher &p, int number);
  ~View();
  View(const View &) = delete;
  View &operator=(const View &) = delete;

  int number() const;  ///< the number the patcher knows it by
  h_view *handle();    ///< the C handle the API's h_view calls take

  /// The box's rectangle in this view (a new view copies the patcher's rectangle).
  h_rect rect(h_box *box);
  /// Proposes a rectangle: asks the box's "oksize" and applies what it answers.
  h_rect propose_rect(h_box *box, h_rect r);

  /// Paints the box as the host does when it draws, into a surface of the box's size
  /// at SCALE device pixels per pixel (painted boxes are no longer marked for redraw).
  /// Answers the surface (owned by the caller, cairo_surface_destroy).
  cairo_surface_t *paint_box(h_box *box, double scale);
  /// The part of the patcher that a picture of the whole patcher shows, in patcher
  /// pixels: the bounding box of every box with its comment and of the origin, with a
  /// margin of 10 pixels beyond the boxes (x and y are negative when boxes lie before
  /// the origin), at least 20 by 20. The window opens at this extent too.
  h_rect patcher_extent();
  /// Paints the whole patcher (background, cords, boxes at their rectangles with their
  /// inlet and outlet marks, comments): the area patcher_extent() gives, or, with WIDTH
  /// and HEIGHT, that much of it from the origin.
  cairo_surface_t *paint_patcher(double scale, int width = 0, int height = 0);
  /// Paints the part AREA of the patcher (patcher pixels) into a picture of AREA's size.
  /// A picture beyond the limits of picture_fits is cut down to them; callers that must
  /// not cut ask picture_fits first.
  cairo_surface_t *paint_area(const h_rect &area, double scale);
  /// What paint_patcher_into draws besides the patcher itself.
  struct PatcherPaint {
    std::vector<h_box *> outlined;  ///< boxes drawn with an outline (focused, selected)
    double grid = 0;                ///< spacing of a grid of dots under everything; 0 none
    std::vector<Patcher::Cord> selected_cords;  ///< drawn in the outline's colour
    /// When set, the boxes (in the patcher's order) that may meet the clip, found by a
    /// caller that keeps track of where they lie: only they are looked at, not the whole
    /// patcher. Those that have left the patcher since are skipped.
    const std::vector<h_box *> *boxes = nullptr;
    /// When set, the cords that may meet the clip, as boxes is; cords that have gone are
    /// skipped.
    const std::vector<Patcher::Cord> *cords = nullptr;
  };
  /// The mark of BOX's inlet (OUTLET false) or outlet INDEX, in patcher pixels, as the
  /// patcher is painted; empty when there is no such port.
  h_rect port_rect(h_box *box, bool outlet, int index);
  /// Where cord C leaves its outlet's mark and enters its inlet's.
  void cord_ends(const Patcher::Cord &c, h_point &from, h_point &to);
  /// The area that painting BOX at rectangle R touches, in patcher pixels: R with its
  /// inlet and outlet marks, its outline when outlined, and its comment.
  h_rect footprint(h_box *box, const h_rect &r);
  /// Paints the patcher as paint_area does into CR, whose user space is patcher pixels
  /// (the caller translates and scales it; SCALE is the device pixels per patcher pixel
  /// that gives). Fills the whole clip with the background; boxes outside the clip are
  /// not painted.
  void paint_patcher_into(cairo_t *cr, double scale, const PatcherPaint &how);
  /// Paints every box marked for redraw once, into the given context (window use).
  void paint_into(cairo_t *cr, double scale);
  /// What the last paint of the box drew as text: its text field's text (integer
  /// box), its layout's text (float box), "editing" when this view's editor showed
  /// the typed text, or empty when nothing was drawn.
  std::string last_painted_text(h_box *box);

  /// A press at PT, in the box's coordinates, with the MOD_* bits MODS: the box's
  /// "mousedown". A new gesture: drag-delta mode is off until the box turns it on.
  void mouse_down(h_box *box, h_point pt, int64_t mods);
  /// A movement by DELTA with the button held: the box's "mousedragdelta", only while its
  /// drag-delta mode is on.
  void mouse_drag(h_box *box, h_point delta, int64_t mods);
  /// The release at PT: the box's "mouseup"; the gesture and its drag-delta mode end.
  void mouse_up(h_box *box, h_point pt, int64_t mods);

  /// Keyboard focus: the box that had it gets focuslost, the new one focusgained.
  void focus(h_box *box);  ///< null takes focus away
  h_box *focused();        ///< the box that has the keyboard in this view, or null

  /// A keystroke for BOX: while this view edits the box's text, keyfilter decides
  /// and the editor takes it on 1; otherwise the box's key method.
  void key(h_box *box, int32_t keycode, int32_t mods, int32_t textchar);
  /// A paste followed by Return: opens an edit if none, replaces its text, commits.
  void commit(h_box *box, const std::string &text);
  h_box *editing();           ///< the box being edited, or null
  std::string editor_text();  ///< the text being edited
  size_t editor_cursor();     ///< the cursor position in bytes
  /// The selection's other end in bytes: the cursor when nothing is selected.
  size_t editor_anchor();
  /// A click at PT (patcher pixels from BOX's top-left corner) on the box this view is
  /// editing: one click puts the cursor there, a double click (CLICKS 2 or more) selects
  /// the word under it. False when the view is not editing BOX.
  bool editor_click(h_box *box, h_point pt, int clicks);
  /// Ends the edit, if any, and commits it, unless the box itself set the edited text
  /// last (its cancel key puts the value's text back): then nothing is committed.
  void end_edit();

  /// \cond
  struct Impl;
  Impl *impl() { return impl_.get(); }
  /// \endcond

 private:
  std::unique_ptr<Impl> impl_;
};

// ---- Text rendering --------------------------------------------------------------

/// Subpixel (LCD) antialiasing of text on opaque backgrounds. Off by default. While on,
/// text onto a transparent background cannot be antialiased the same way, and
/// jgraphics_system_canantialiastexttotransparentbg answers 0.
HOST_API void set_subpixel_text(bool on);
/// Whether subpixel antialiasing is on (set_subpixel_text).
HOST_API bool subpixel_text();

// ---- Drawing of a host program's own -------------------------------------------------

/// The graphics a box's paint draws through (h_graphics), made for a Cairo context of the
/// host program's own, so that it can draw and measure with the API's jgraphics and
/// jtextlayout calls as a box does. CR is already scaled by SCALE device pixels per pixel;
/// it stays the caller's and must outlive the graphics. With a null CR nothing is drawn,
/// and layouts still measure.
class HOST_API Graphics {
 public:
  /// Graphics drawing into CR at SCALE device pixels per pixel.
  Graphics(cairo_t *cr, double scale);
  ~Graphics();
  Graphics(const Graphics &) = delete;
  Graphics &operator=(const Graphics &) = delete;

  h_graphics *handle();  ///< the C handle the API's h_graphics calls take
  /// Each text a layout drew through it, as it was shown (ending in "…" when the layout
  /// ellipsized it), in the order drawn.
  const std::vector<std::string> &drawn_texts() const;

 private:
  std::unique_ptr<h_graphics> g_;
};

// ---- Files -------------------------------------------------------------------------

/// Replaces the file at PATH with BYTES, whole or not at all: through a temporary file
/// in the target's folder, flushed, then renamed over it. The new file keeps the old
/// one's permission bits and, where the user may, its owner; a symbolic link is written
/// through to its target. A folder, a device, a FIFO and a read-only file are refused
/// and left alone. On failure the old file is kept, no temporary file is left, and
/// ERROR is "PATH: cannot write: REASON". A program that wants a file size limit
/// (ulimit -f) reported as "File too large" rather than being killed ignores SIGXFSZ.
HOST_API bool write_file_atomically(const std::string &path, std::string_view bytes,
                                    std::string &error);

// ---- Pictures -----------------------------------------------------------------------

/// The largest picture the host makes: kPictureMaxSide device pixels a side and
/// kPictureMaxPixels in all (128 MB of pixels).
inline constexpr int kPictureMaxSide = 16384;
/// The most device pixels a picture has in all (see kPictureMaxSide).
inline constexpr int64_t kPictureMaxPixels = int64_t{1} << 25;
/// Whether a picture of WIDTH by HEIGHT pixels at SCALE device pixels per pixel is within
/// those limits. When it is not, ERROR says the size it would have, the limit it passes
/// and the largest scale at which it fits ("the picture would be 40000 by 40 pixels,
/// more than 16384 pixels a side (scale 0.409 would fit)").
HOST_API bool picture_fits(double width, double height, double scale, std::string &error);

/// Writes SURFACE as a PNG file through write_file_atomically. False with a message.
HOST_API bool write_png(cairo_surface_t *surface, const std::string &path, std::string &error);

}  // namespace host
