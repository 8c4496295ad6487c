/** \file
 * Deferred tasks: work that runs later, when the host services its deferred tasks
 * (boxhost: the `idle` command, and every turn of the window's event loop). */
#ifndef HOST_TASKS_H
#define HOST_TASKS_H

#include "host/types.h"

HOST_BEGIN_DECLS

/** A deferred task. */
typedef struct h_qelem h_qelem;
/** The routine of a task, called with the X given to qelem_new. [main thread] */
typedef void (*h_task_method)(void *x);

/** A task that calls FN (an h_task_method) with X, on the main thread when the host
 * services its tasks. Owned by the caller; free it with qelem_free.
 * Null FN: null (X may be anything). [any thread] */
HOST_API h_qelem *qelem_new(void *x, h_method fn);
/** Schedules the task; setting it again before it ran schedules it once.
 * Null Q: nothing. [any thread] */
HOST_API void qelem_set(h_qelem *q);
/** Unschedules the task if it waits. Null Q: nothing. [any thread] */
HOST_API void qelem_unset(h_qelem *q);
/** Unschedules and frees the task. Null Q: nothing happens. [any thread] */
HOST_API void qelem_free(h_qelem *q);

HOST_END_DECLS

#endif
