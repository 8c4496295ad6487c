/** \file
 * Objects and classes: class registration with methods, name spaces and class
 * extras, object allocation, message dispatch by name and notifications. */
#ifndef HOST_OBJECTS_H
#define HOST_OBJECTS_H

#include "host/atoms.h"

HOST_BEGIN_DECLS

/** A class: made by class_new, registered by class_register, never freed. */
typedef struct h_class h_class;

/** Argument-type codes of class_addmethod and class_new. */
enum {
  ARG_NONE = 0,  /**< the instance only */
  ARG_LONG = 1,  /**< the instance and one int64_t */
  ARG_FLOAT = 2, /**< the instance and one double */
  ARG_ATOMS = 8, /**< the instance, the message symbol, int64_t count, h_atom array */
  ARG_DIRECT = 9 /**< the instance and the method's own arguments, called directly */
};

/** Class flags word bits. */
enum {
  CLASS_FLAG_NEWDICTIONARY = 4 /**< the creation routine receives a dictionary */
};

/** The creation routine of a class made with ARG_ATOMS: the name the box is created
 * under (the class's name or an alias), the argument count and the atoms, among which
 * the creation dictionary (object_dictionaryarg). Answers the new instance, made by
 * object_alloc, or null when it gives up (having freed what it made). [main thread] */
typedef void *(*h_new_method)(h_symbol *name, int16_t ac, h_atom *av);
/** The free routine: releases what the instance holds (jbox_free for a box, tasks, its
 * own memory); the host frees the record itself afterwards. Called by object_free, also
 * for an instance that its creation routine gave up on half-way. [main thread] */
typedef void (*h_free_method)(void *x);

/* Method shapes the host calls a method through, by argument-type code. */
/** ARG_NONE: the instance only ("bang", "reset"). [main thread] */
typedef void (*h_method_none)(void *x);
/** ARG_LONG: one integer ("int"; a float sent is truncated toward zero). [main thread] */
typedef void (*h_method_long)(void *x, int64_t n);
/** ARG_FLOAT: one double ("float"; an int sent is converted). [main thread] */
typedef void (*h_method_float)(void *x, double f);
/** ARG_ATOMS: the message's selector S and its AC atoms AV, the caller's (AV null when
 * AC is 0). [main thread] */
typedef void (*h_method_atoms)(void *x, h_symbol *s, int64_t ac, h_atom *av);

/** A new class NAME whose instances are SIZE bytes (the record starts with an
 * h_object, or an h_box for box classes). NEWFN is cast from an h_new_method;
 * MENUFN is unused and may be null; ARGCODE must be ARG_ATOMS. The class is not
 * usable until class_register.
 * Null or empty NAME, null NEWFN, SIZE below an h_object, ARGCODE other than ARG_ATOMS:
 * null, and while a plug-in loads a warning naming its file. The host's, never freed.
 * [main thread] */
HOST_API h_class *class_new(const char *name, h_method newfn, h_method freefn, int64_t size,
                            h_method menufn, int64_t argcode);

/** Sets bits in the class's flags word. Null C: nothing happens. [main thread] */
HOST_API void class_addflags(h_class *c, int64_t flags);
/** The class's flags word. Null C: 0. [main thread] */
HOST_API int64_t class_getflags(const h_class *c);

/** Adds method NAME with the argument-type code ARGCODE (terminate the code list
 * with 0: class_addmethod(c, m, "int", ARG_LONG, 0)). The method table is kept in
 * registration order and is also reachable as the class extra "methods", a hash
 * table of method objects keyed by name. Adding a name again replaces the routine. A
 * selector the host calls directly (host/boxes.h: "paint", "mousedown", ...) is called
 * only when registered with ARG_DIRECT; with another code a loading plug-in is warned.
 * Null C or M, null or empty NAME: H_ERR_INVALID_PTR, nothing added; a code that is none
 * of ARG_*: H_ERR_GENERIC, nothing added (and a warning). [main thread] */
HOST_API h_err class_addmethod(h_class *c, h_method m, const char *name, ...);

/** Registers the class in name space NAMESPACE (the box classes' is "box").
 * Null argument: H_ERR_INVALID_PTR; a name already taken, or a class jbox_initclass
 * refused: H_ERR_GENERIC. [main thread] */
HOST_API h_err class_register(h_symbol *name_space, h_class *c);
/** Registers ALIAS as another name of the registered class NAME in NAME_SPACE.
 * Null argument: H_ERR_INVALID_PTR; NAME unknown or ALIAS another's: H_ERR_GENERIC.
 * [main thread] */
HOST_API h_err class_alias(h_symbol *name_space, h_symbol *name, h_symbol *alias);
/** The class registered under NAME (or an alias) in NAME_SPACE, or null.
 * Null argument: null. [main thread] */
HOST_API h_class *class_findbyname(h_symbol *name_space, h_symbol *name);
/** The name the class was made with. Null C: null. [main thread] */
HOST_API h_symbol *class_nameget(const h_class *c);

/* Class extras: named values a class carries for the host and itself. */
/** The value stored under NAME, or null. Null C or NAME: null. [main thread] */
HOST_API void *class_extra_lookup(h_class *c, h_symbol *name);
/** Stores VALUE under NAME, replacing an earlier one; the class keeps VALUE but never
 * frees it. Null C or NAME: nothing is stored. [main thread] */
HOST_API void class_extra_store(h_class *c, h_symbol *name, void *value);

/** A new zero-filled instance of C with its object header set; the caller owns it and
 * frees it with object_free. Null C, a class of the host's own objects, or no memory:
 * null. [main thread] */
HOST_API void *object_alloc(h_class *c);
/** Calls the class's free routine, then releases the instance.
 * Null or bad X: nothing happens. [main thread] */
HOST_API void object_free(void *x);
/** The class of object X. Null X: null; X must be an object. [main thread] */
HOST_API h_class *object_class(const void *x);
/** The name of X's class. Null X: null; X must be an object. [main thread] */
HOST_API h_symbol *object_classname(const void *x);

/** Calls method S of X directly with up to four pointer-sized arguments and answers
 * its result (null for methods that answer nothing). For plug-in classes the host
 * knows the shape of the well-known direct methods ("tostring": buffer and size;
 * code-0 methods: nothing) and calls each through its exact type; for the host's
 * own objects (text fields, attributes, views) each selector is documented with its
 * object. A missing method answers null.
 * The arguments of plug-in methods, by code: 0 none; 1 A the integer (intptr_t);
 * 2 A points to the double; 8 A the count (intptr_t), B the atoms. Direct methods:
 * "tostring" A buffer, B size; "enter" none; "focusgained"/"focuslost" A view;
 * "assist" A box, B kind, C index, D buffer of ASSIST_TEXT_MAX; "getvalueof" A
 * int64_t *, B h_atom **; "setvalueof" A count, B atoms; "oksize" A h_rect *;
 * "notify" A s, B msg, C sender, D data (integer results come back as intptr_t).
 * Any other direct method answers null without being called.
 * Null or bad X, null S, or no such method: null, nothing is called. [main thread] */
HOST_API void *object_method_imp(void *x, h_symbol *s, void *a, void *b, void *c, void *d);

/** Sends message S with atoms to X as the host sends messages: a code-0 method gets
 * nothing, code 1 the first atom as a long, code 2 the first atom as a float, code 8
 * the symbol and all atoms. A number ("int", "float") to a class with only the other
 * number's method goes to that one, as along a cord. RV, when given, receives nothing
 * (set to ATOM_NOTHING).
 * Null or bad X, null S: H_ERR_INVALID_PTR; no such message: H_ERR_GENERIC; null AV
 * sends no atoms. The atoms stay the caller's. [main thread] */
HOST_API h_err object_method_typed(void *x, h_symbol *s, int64_t ac, h_atom *av, h_atom *rv);

/** Sends notification MSG with DATA from X to every object registered as its
 * dependent (the host program listens this way).
 * Null or bad X, null MSG: H_ERR_INVALID_PTR, nobody is told. [main thread] */
HOST_API h_err object_notify(void *x, h_symbol *msg, void *data);

/* Method objects: an entry of the "methods" class extra. Its attributes are set with
 * object_addattr_parse and listed by the host (an "undocumented" marking). */
/** Adds (or replaces) attribute NAME of TYPE to object X, its value parsed from TEXT
 * in that type.
 * Null or bad X, null or empty NAME: H_ERR_INVALID_PTR; null TEXT: an empty value.
 * [main thread] */
HOST_API h_err object_addattr_parse(void *x, const char *name, h_symbol *type, int64_t flags,
                                    const char *text);

/** A hash table: symbol keys, pointer values. */
typedef struct h_hashtab h_hashtab;
/** Flags of hashtab_flags. */
enum {
  HASHTAB_FLAG_NOFREE = 2 /**< the table does not free its values */
};
/** A new empty table (SLOTCOUNT is a hint, unused). Never null; the caller owns it and
 * frees it with hashtab_free. [main thread] */
HOST_API h_hashtab *hashtab_new(int64_t slotcount);
/** Sets the table's flags (HASHTAB_FLAG_NOFREE). Null T: nothing happens. [main thread] */
HOST_API void hashtab_flags(h_hashtab *t, int64_t flags);
/** Stores VALUE under KEY, replacing an earlier value. Unless the table has
 * HASHTAB_FLAG_NOFREE it owns the values that are host objects and frees them with
 * itself. Null T or KEY: H_ERR_INVALID_PTR, nothing is stored. [main thread] */
HOST_API h_err hashtab_store(h_hashtab *t, h_symbol *key, void *value);
/** Answers 0 and sets *value when KEY is present; H_ERR_GENERIC otherwise. The value
 * stays the table's. Null T or KEY: H_ERR_INVALID_PTR; null VALUE only tests. [main thread] */
HOST_API h_err hashtab_lookup(h_hashtab *t, h_symbol *key, void **value);
/** The number of keys. Null T: 0. [main thread] */
HOST_API int64_t hashtab_getsize(h_hashtab *t);
/** Frees the table, and the host objects among its values unless it has
 * HASHTAB_FLAG_NOFREE. Null T: nothing happens. [main thread] */
HOST_API void hashtab_free(h_hashtab *t);

HOST_END_DECLS

#endif
