#include "app/ui_work.h"

#include <utility>

namespace plugfw {

namespace {

struct WorkState {
  int depth = 0;
  std::function<void()> waiting;
};

WorkState& State() {
  static WorkState state;
  return state;
}

}  // namespace

UiWork::Scope::Scope() { ++State().depth; }

UiWork::Scope::~Scope() {
  WorkState& state = State();
  if (--state.depth > 0 || !state.waiting) return;
  // Taken out first: the action may start work of its own.
  std::function<void()> action = std::move(state.waiting);
  state.waiting = nullptr;
  action();
}

bool UiWork::UnderWay() { return State().depth > 0; }

void UiWork::AfterWork(std::function<void()> action) {
  if (!UnderWay()) {
    if (action) action();
    return;
  }
  State().waiting = std::move(action);
}

}  // namespace plugfw
