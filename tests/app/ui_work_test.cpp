/*
 * Checks how UiWork defers an action while UI work is under way. Scope objects nest, and UnderWay
 * reports whether any Scope is alive. AfterWork runs its action at once when no Scope is open;
 * otherwise it holds the action until the outermost Scope ends. A later held action replaces an
 * earlier one, and a Scope opened inside the running action does not make it run a second time.
 */
#include "app/ui_work.h"

#include <gtest/gtest.h>

#include <vector>

namespace plugfw {
namespace {

TEST(UiWorkTest, AnActionAskedForDuringWorkWaitsForTheOutermostScope) {
  std::vector<const char*> steps;
  {
    UiWork::Scope outer;
    {
      UiWork::Scope inner;
      UiWork::AfterWork([&] { steps.push_back("close"); });
      EXPECT_TRUE(UiWork::UnderWay());
    }
    steps.push_back("inner ended");
    EXPECT_TRUE(UiWork::UnderWay());
  }
  steps.push_back("outer ended");
  // The action runs after "inner ended" is recorded and before "outer ended", so the inner Scope's
  // end does not release it; only the outermost one does.
  EXPECT_EQ(steps, (std::vector<const char*>{"inner ended", "close", "outer ended"}));
  EXPECT_FALSE(UiWork::UnderWay());
}

TEST(UiWorkTest, WithoutWorkTheActionRunsAtOnceAndOnlyOnce) {
  int runs = 0;
  UiWork::AfterWork([&] { ++runs; });
  EXPECT_EQ(runs, 1);
  { UiWork::Scope work; }
  // A Scope opened after the action already ran must not replay it.
  EXPECT_EQ(runs, 1);
}

TEST(UiWorkTest, TheLaterOfTwoWaitingActionsRuns) {
  std::vector<int> ran;
  {
    UiWork::Scope work;
    UiWork::AfterWork([&] { ran.push_back(1); });
    UiWork::AfterWork([&] { ran.push_back(2); });
  }
  // Only one action is held at a time: the second AfterWork replaces the first, so 1 never runs.
  EXPECT_EQ(ran, std::vector<int>{2});
}

TEST(UiWorkTest, AnActionThatStartsWorkOfItsOwnDoesNotRunAgain) {
  int runs = 0;
  {
    UiWork::Scope work;
    UiWork::AfterWork([&] {
      ++runs;
      UiWork::Scope more;
    });
  }
  EXPECT_EQ(runs, 1);
  // The Scope made inside the action is closed again before the outer release finishes, so nothing
  // is left under way.
  EXPECT_FALSE(UiWork::UnderWay());
}

}  // namespace
}  // namespace plugfw
