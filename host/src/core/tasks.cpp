// Deferred tasks (qelem): a queue of scheduled tasks that host::service_tasks runs in
// the order they were set. Setting a scheduled task again keeps its one place; a task
// set while the queue is being serviced runs at the next service. Each task is an outside
// event of its own (unless an event is in progress already, which it then belongs to).
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include "core/core.hpp"

struct h_qelem {
  void *x;
  h_task_method fn;
  bool scheduled = false;
  uint64_t serial = 0;  // when it was scheduled
};

namespace {

struct TaskQueue {
  std::mutex mutex;
  std::deque<h_qelem *> due;  // scheduled tasks, oldest first
  uint64_t next_serial = 1;
  std::function<void()> wake;  // the host program's wake-up call, if any
};

TaskQueue &queue() {
  static auto *q = new TaskQueue;
  return *q;
}

void unschedule(TaskQueue &q, h_qelem *e) {
  if (!e->scheduled) return;
  e->scheduled = false;
  std::erase(q.due, e);
}

}  // namespace

h_qelem *qelem_new(void *x, h_method fn) {
  if (!fn) return nullptr;
  return new h_qelem{x, reinterpret_cast<h_task_method>(fn)};
}

void qelem_set(h_qelem *e) {
  if (!e) return;
  TaskQueue &q = queue();
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (e->scheduled) return;
    e->scheduled = true;
    e->serial = q.next_serial++;
    q.due.push_back(e);
    wake = q.wake;
  }
  if (wake) wake();
}

void qelem_unset(h_qelem *e) {
  if (!e) return;
  TaskQueue &q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  unschedule(q, e);
}

void qelem_free(h_qelem *e) {
  if (!e) return;
  TaskQueue &q = queue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    unschedule(q, e);
  }
  delete e;
}

namespace host {

bool tasks_pending() {
  TaskQueue &q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  return !q.due.empty();
}

void set_task_wakeup(std::function<void()> wake) {
  TaskQueue &q = queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.wake = std::move(wake);
}

void service_tasks(const std::function<void(const std::string &why)> &stopped) {
  TaskQueue &q = queue();
  uint64_t limit;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    limit = q.next_serial;  // tasks set from here on wait for the next service
  }
  for (;;) {
    h_qelem *e = nullptr;
    {
      std::lock_guard<std::mutex> lock(q.mutex);
      if (q.due.empty() || q.due.front()->serial >= limit) return;
      e = q.due.front();
      q.due.pop_front();
      e->scheduled = false;
    }
    // Run without the lock: the task may set or free tasks, itself included.
    Event event;
    e->fn(e->x);
    if (stopped && !event.stopped().empty()) stopped(event.stopped());
  }
}

}  // namespace host
