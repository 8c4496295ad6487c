/** \file
 * Base types shared by every family of the host API: the error code, the object
 * header every host object starts with, and the plain records (rectangles, points,
 * colours) that cross the API. All declarations are C, usable from C and C++.
 *
 * Every declaration of the API ends its comment with one line of promises:
 * - what a null or bad argument does. A bad handle is one the host did not make or has
 *   already freed; the host recognises bad objects (boxes, views, text fields, attributes,
 *   dictionaries, outlets) and ignores them as it does null, but a bad class, font, layout,
 *   graphics context, task or hash table cannot be told from a good one and is undefined;
 * - who owns what the call takes or returns, where anything changes hands;
 * - the thread: [any thread] may be called from any thread once the host has started;
 *   [main thread] only from the thread that loads plug-ins and calls their methods;
 *   [paint] only on that thread while a paint of the view is running. */
#ifndef HOST_TYPES_H
#define HOST_TYPES_H

#include <stddef.h>
#include <stdint.h>

/** Opens the declarations of a header: C linkage when compiled as C++. */
#ifdef __cplusplus
#define HOST_BEGIN_DECLS extern "C" {
#else
#define HOST_BEGIN_DECLS
#endif
/** Closes what HOST_BEGIN_DECLS opened. */
#ifdef __cplusplus
#define HOST_END_DECLS }
#else
#define HOST_END_DECLS
#endif

/** Functions of the host library are exported with default visibility even when a
 * plug-in or the library itself is built with hidden visibility. */
#define HOST_API __attribute__((visibility("default")))

HOST_BEGIN_DECLS

/** Error codes: 0 means no error; H_ERR_INVALID_PTR answers a null or bad argument. */
typedef int64_t h_err;
enum { H_ERR_NONE = 0, H_ERR_GENERIC = -1, H_ERR_INVALID_PTR = -2, H_ERR_OUT_OF_MEM = -3 };

struct h_symbol;
struct h_class;
struct h_outlet;

/** The header at the start of every object the host knows: boxes made from plug-in
 * classes and the host's own objects (attributes, text fields, views, dictionaries).
 * `o_outlet` is the head of the object's outlet list: the most recently created
 * outlet, which is the leftmost one (index 0). `o_host` is the host's private state
 * of the object; plug-ins never touch it. */
typedef struct h_object {
  struct h_class *o_class;   /**< the object's class */
  struct h_outlet *o_outlet; /**< the leftmost outlet, or null */
  void *o_host;              /**< the host's private state */
} h_object;

/** A rectangle in pixels (doubles). */
typedef struct h_rect {
  double x;      /**< the left edge */
  double y;      /**< the top edge */
  double width;  /**< the width, never negative */
  double height; /**< the height, never negative */
} h_rect;

/** A point or a movement in pixels. */
typedef struct h_point {
  double x; /**< to the right */
  double y; /**< downward */
} h_point;

/** A colour: red, green, blue, alpha, each 0 to 1. */
typedef struct h_rgba {
  double red;   /**< 0 to 1 */
  double green; /**< 0 to 1 */
  double blue;  /**< 0 to 1 */
  double alpha; /**< 0 transparent to 1 opaque */
} h_rgba;

/** A colour as 32-bit components 0 to 255 (legacy form). */
typedef struct h_color {
  int32_t red;   /**< 0 to 255 */
  int32_t green; /**< 0 to 255 */
  int32_t blue;  /**< 0 to 255 */
  int32_t alpha; /**< 0 transparent to 255 opaque */
} h_color;

/** A generic routine pointer. Methods, accessors and task routines are registered
 * through this type and called back by the host through their exact type. */
typedef void (*h_method)(void);

HOST_END_DECLS

#endif
