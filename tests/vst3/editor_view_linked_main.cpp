// The editor view's tests with the plug-in linked into the test program rather than loaded from
// the bundle: the shipped module reads nothing that would put its editor on another road, so the
// program itself sets each plug-in's editor on the road it runs on (windows_road_win32.h) before
// the plug-in's views are created.

#include <gtest/gtest.h>

#include "effect/halcyra.h"
#include "tests/editor/editor_road_win32.h"
#include "tests/vst3/editor_host.h"
#include "vst3/module_factory.h"

namespace {

Steinberg::IPluginFactory* LinkedFactory() { return halcyra::MakeModuleFactory(nullptr); }

void OnTestedRoad(halcyra_test::PluginInstance& plugin) {
  auto* halcyra = dynamic_cast<halcyra::Halcyra*>(plugin.controller);
  if (halcyra == nullptr) {
    ADD_FAILURE() << "the linked plug-in's controller is no HALCYRA";
    return;
  }
  halcyra_test::OpenEditorsOnTestedRoad(*halcyra);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  halcyra_test::UseLinkedPlugin({&LinkedFactory, &OnTestedRoad});
  return RUN_ALL_TESTS();
}
