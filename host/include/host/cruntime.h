/** \file
 * The C runtime pieces the host provides: floating-point classification and
 * bounded, checked formatting and scanning. */
#ifndef HOST_CRUNTIME_H
#define HOST_CRUNTIME_H

#include "host/types.h"

HOST_BEGIN_DECLS

/** Classification bits answered by _fpclass. */
enum {
  FPCLASS_SNAN = 1,  /**< signalling NaN */
  FPCLASS_QNAN = 2,  /**< quiet NaN */
  FPCLASS_NINF = 4,  /**< negative infinity */
  FPCLASS_NN = 8,    /**< negative normal */
  FPCLASS_ND = 16,   /**< negative subnormal */
  FPCLASS_NZ = 32,   /**< negative zero */
  FPCLASS_PZ = 64,   /**< positive zero */
  FPCLASS_PD = 128,  /**< positive subnormal */
  FPCLASS_PN = 256,  /**< positive normal */
  FPCLASS_PINF = 512 /**< positive infinity */
};
/** The class of X, one bit above. Takes no pointer. [any thread] */
HOST_API int32_t _fpclass(double x);

/** The host's formatting: the C formats, written into BUF of SIZE bytes at most
 * (always terminated when SIZE > 0). Answers the length the full text would have.
 * FORMAT must be a constant of the caller's: the compiler checks it.
 * Null BUF or SIZE 0: nothing written, the length answered; null FORMAT: "" and 0.
 * [any thread] */
HOST_API int32_t host_sprintf(char *buf, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
/** The host's scanning: the C formats. Answers the number of items read.
 * Null TEXT or FORMAT: 0, nothing read. [any thread] */
HOST_API int32_t host_sscanf(const char *text, const char *format, ...)
    __attribute__((format(scanf, 2, 3)));

HOST_END_DECLS

#endif
